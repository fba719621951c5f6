/*
 * Builds a document's editor: a hidden code-memo widget with three parsers, one word-byte rule and
 * the memo's events forwarded to the optional OnChange, OnFocus and OnCommand callbacks. A paint
 * filter on the viewport fires OnFirstPaint once each time the editor is shown, and
 * SetVisible(false) arms it again. Loading and saving go through the held TDocumentFile.
 */
#include "app/ui/document_editor_widget.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "editor/core/code_memo_hosting.h"
#include "lang/code_memo_parser.h"
#include "platform/types.h"
#include "widgets/code_memo_widget.h"

namespace quintor {

namespace {

// Notes the viewport's first paint after the editor became visible.
class TPaintWatch final : public QObject {
 public:
  TPaintWatch(QObject* parent, std::function<void()> painted) : QObject(parent), painted_(std::move(painted)) {}

 protected:
  // Returning the base result lets the paint go ahead; the filter only watches.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> painted_;
};

}  // namespace

bool IsDocumentWordChar(unsigned char c) noexcept {
  // For example "a_1" is one word and "a-1" is two; bytes 0x80 to 0xBF are not word bytes.
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0xC0;
}

TDocumentEditorWidget::TDocumentEditorWidget(QWidget* panel, TCodeMemoParser& web, TCodeMemoParser& text,
                                             TCodeMemoParser& sql, int defParser)
    : widget_(new TCodeMemoWidget(panel)) {
  widget_->hide();
  TCodeMemo& memo = widget_->Memo();
  memo.SetBorderStyle(TBorderStyle::bsNone);
  memo.HideSelection = false;
  memo.SetSelLineStyle(lsLF);
  memo.SetParser1(&web);
  memo.SetParser2(&text);
  memo.SetParser3(&sql);
  memo.SetActiveParser(defParser);
  // Converting to unsigned char first keeps bytes above 0x7F from turning negative before the
  // range checks.
  const auto wordChar = [](char c) { return IsDocumentWordChar(static_cast<unsigned char>(c)); };
  memo.fn_CharIsInWord = wordChar;
  memo.fn_CharStartsWord = wordChar;
  // Each handler checks its callback, so an unset one is skipped; focus entering and leaving both
  // report through OnFocus.
  memo.OnChange = [this](TCustomCodeMemo&) {
    if (OnChange) OnChange();
  };
  memo.OnEnter = [this](TCustomCodeMemo&) {
    if (OnFocus) OnFocus();
  };
  memo.OnExit = [this](TCustomCodeMemo&) {
    if (OnFocus) OnFocus();
  };
  memo.OnCommandRecognised = [this](TCustomCodeMemo&, int& action) {
    if (OnCommand) OnCommand(action);
  };
  // The filter is a child of the widget and is deleted with it; painted_ lets only the first paint
  // since showing through.
  widget_->viewport()->installEventFilter(new TPaintWatch(widget_, [this] {
    if (painted_) return;
    painted_ = true;
    if (OnFirstPaint) OnFirstPaint();
  }));
}

TDocumentEditorWidget::~TDocumentEditorWidget() { delete widget_; }

TCodeMemo& TDocumentEditorWidget::Memo() const noexcept { return widget_->Memo(); }

void TDocumentEditorWidget::SetVisible(bool visible) {
  if (!visible) painted_ = false;
  widget_->setVisible(visible);
}

void TDocumentEditorWidget::BringToFront() { widget_->raise(); }

bool TDocumentEditorWidget::HasFocus() const { return widget_->hasFocus(); }

void TDocumentEditorWidget::SetShade(bool focused) {
  // A focused editor gets a white background, the others the button-face colour.
  widget_->Memo().SetDef_BackColor(focused ? clWhite : clBtnFace);
}

void TDocumentEditorWidget::LoadFile(const std::string& fileName) { file_.Load(widget_->Memo(), fileName); }

void TDocumentEditorWidget::SaveFile() { file_.Save(widget_->Memo()); }

}  // namespace quintor
