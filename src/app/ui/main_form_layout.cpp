// The main window's areas above the status bar: the three layouts of the editor area and the splitter
// between the browser and the editor, measured and applied here, decided in app/editor_area_layout.h.
#include <QStatusBar>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "app/ui/document_editor_widget.h"
#include "app/ui/main_form.h"
#include "app/ui/qtext.h"
#include "app/ui/splitter_bar.h"

namespace quintor {

namespace {

// An area the splitter drag never squeezes below (the editor area keeps its header row).
constexpr int kMinBrowserHeight = 1;

}  // namespace

int TMainForm::AvailableHeight() const { return central_->height(); }

int TMainForm::HeaderHeight() const { return header_->y() + header_->height(); }

void TMainForm::ApplyHeights(const TAreaHeights& heights) {
  const int width = central_->width();
  const int available = AvailableHeight();
  browserArea_->setVisible(heights.BrowserVisible);
  splitter_->setVisible(heights.SplitterVisible);
  const int editorTop = available - heights.Editor;
  editorArea_->setGeometry(0, editorTop, width, heights.Editor);
  if (heights.SplitterVisible) splitter_->setGeometry(0, editorTop - kSplitterHeight, width, kSplitterHeight);
  if (heights.BrowserVisible) browserArea_->setGeometry(0, 0, width, heights.Browser);
  browserHeight_ = heights.Browser;
  editorHeight_ = heights.Editor;
}

void TMainForm::Relayout() {
  const auto state = static_cast<TEditorState>(prefs_.EditorState);
  ApplyHeights(LayoutAreas(state, AvailableHeight(), prefs_.SplitterPercent, HeaderHeight()));
  // The percentage is what the user chose; a relayout applies it and never measures it back, so a
  // resize (the window growing to maximised at start, a small intermediate size) cannot wear it down.
  splitter_->setToolTip(QText(SplitterHint(prefs_.SplitterPercent)));
}

void TMainForm::RecomputePercent() {
  prefs_.SplitterPercent = SplitterPercentOf(browserHeight_, editorHeight_, prefs_.SplitterPercent);
  splitter_->setToolTip(QText(SplitterHint(prefs_.SplitterPercent)));
}

void TMainForm::SplitterDragged(int top) {
  if (prefs_.EditorState != 0) return;
  const int available = AvailableHeight();
  const int lowest = available - HeaderHeight() - kSplitterHeight;
  const int splitterTop = std::clamp(top, kMinBrowserHeight, std::max(kMinBrowserHeight, lowest));
  TAreaHeights heights;
  heights.Browser = splitterTop;
  heights.Editor = std::max(0, available - splitterTop - kSplitterHeight);
  ApplyHeights(heights);
  RecomputePercent();
}

void TMainForm::MoveSplitter(int step) {
  const auto state = static_cast<TEditorState>(prefs_.EditorState);
  if (step < 0 ? !CanMoveSplitterUp(state, browserHeight_) : !CanMoveSplitterDown(state, editorHeight_)) return;
  TAreaHeights heights;
  heights.Editor = editorHeight_ - step;
  heights.Browser = AvailableHeight() - heights.Editor - kSplitterHeight;
  ApplyHeights(heights);
  RecomputePercent();
}

void TMainForm::EditorMaximise() { SwitchLayout(TEditorState::Maximised); }

void TMainForm::EditorMinimise() { SwitchLayout(TEditorState::Minimised); }

void TMainForm::SwitchLayout(TEditorState target) {
  const auto state = static_cast<TEditorState>(prefs_.EditorState);
  if (state == target) {
    // The same command again restores the normal layout, with the focus where it was then.
    prefs_.EditorState = 0;
    if (editorHadFocus_)
      FocusEditor();
    else
      FocusBrowser();
    Relayout();
  } else {
    if (state == TEditorState::Normal) editorHadFocus_ = ActiveEditor() != nullptr && ActiveEditor()->HasFocus();
    prefs_.EditorState = static_cast<std::int32_t>(target);
    if (target == TEditorState::Maximised) FocusEditor();
    ApplyHeights(LayoutAreas(target, AvailableHeight(), prefs_.SplitterPercent, HeaderHeight()));
    if (target == TEditorState::Minimised) FocusBrowser();
  }
  ShowLayoutButtons();
}

void TMainForm::ShowLayoutButtons() {
  // Each button shows what a click on it does in the layout now in force.
  const auto show = [this](QToolButton* button, bool restores, const QString& hint, QStyle::StandardPixmap icon) {
    button->setToolTip(restores ? QStringLiteral("Restore") : hint);
    button->setIcon(style()->standardIcon(restores ? QStyle::SP_TitleBarNormalButton : icon));
  };
  show(minButton_, prefs_.EditorState == 1, QStringLiteral("Minimize"), QStyle::SP_TitleBarMinButton);
  show(maxButton_, prefs_.EditorState == 2, QStringLiteral("Maximize"), QStyle::SP_TitleBarMaxButton);
}

void TMainForm::ToggleStatusBar() {
  const bool visible = !statusBar()->isVisible();
  statusBar()->setVisible(visible);
  statusBarAction_->setChecked(visible);
  prefs_.VStatusBar = visible;
}

}  // namespace quintor
