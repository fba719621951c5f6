#include "editor/core/code_memo.h"

#include <algorithm>

#include "editor/core/caret_control.h"
#include "editor/core/code_memo_strings.h"
#include "editor/core/edit_guards.h"

namespace quintor {

TCustomCodeMemo::TCustomCodeMemo(TControlHost& host)
    : host_(host), store_(std::make_shared<TTextStore>()), caretControl_(std::make_unique<TSM_CaretControl>(*this)) {
  store_->AttachView(this);
  // One visible row (and column, and a character 8 pixels wide) until the font is measured.
  view_.VisibleRows = 1;
  appliedSettings_ = activeSettings_;
  NoteWrapApplied();
  lines_ = std::make_unique<TCodeMemoStrings>(*this);
  EnableLogging();
  ClearLog();
  for (int key : {8, 33, 34, 35, 36, 37, 38, 39, 40}) shiftNeutral_.set(static_cast<std::size_t>(key));
  host_.AcceptDroppedFiles(Settings().Has(smoProcessDroppedFiles));
  metrics_.SetFont(TFont{"Courier New", 10});
  SetBounds(185, 89);
  ownSettings_.OnSettingsString = [this] {
    if (activeSettings_ == &ownSettings_) ReapplySettings();
  };
}

TCustomCodeMemo::~TCustomCodeMemo() {
  // Nothing reports changes from here on.
  destroying_ = true;
  KeyController().ReleaseCommandTarget(this);
  // The undo log belongs to the store: it goes with the last control that shows the store, and stays
  // for the others.
  if (store_) {
    if (store_->Views().size() <= 1) ClearLog();
    store_->DetachView(this);
  }
}

void TCustomCodeMemo::StoreTextChanged(int start, int extent) {
  NoteChange(cfText);
  if (OnTextChange) OnTextChange(*this, start, extent);
}

void TCustomCodeMemo::Changed() {
  if (Updating() || Loading() || destroying_) return;
  if (view_.FirstChangedLine != nullptr) Rehighlight();
  view_.FirstChangedLine = nullptr;
  // Cleared before the handler runs, so that a handler that changes something (and so reaches
  // Changed again) reports only that; the handler still reads what it is told about in ChangeFlags.
  const std::uint32_t flags = changeFlags_;
  changeFlags_ = 0;
  if (flags == 0 || !OnChange) return;
  const TScopedValue<std::uint32_t> reporting(reportingFlags_, flags);
  OnChange(*this);
}

void TCustomCodeMemo::EndUpdate() {
  if (updateLock_ > 0 && --updateLock_ == 0) host_.InvalidateAll();
}

// Focus: the control that has it is the one the key map's commands, the templates and auto-replace
// of the active settings work on.
LRESULT TCustomCodeMemo::WmSetFocus() {
  if (!Visible) return 0;
  ListenToKeyController();
  FullRepaint();
  PlaceCaret();
  return 0;
}

LRESULT TCustomCodeMemo::WmKillFocus() {
  host_.DestroyCaret();
  EndAutoscroll();
  host_.InvalidateAll();
  return 0;
}

void TCustomCodeMemo::CheckAfterEdit() const {
#ifdef QUINTOR_CHECKS
  if (store_->TextLength() <= kCheckedTextLength) CheckInvariants();
#endif
}

void TCustomCodeMemo::CheckInvariants() const {
  store_->Check();
  if (const TUndoStack* stack = store_->UndoStack()) stack->Check();
  const int length = store_->TextLength();
  if (view_.SelAnchor < 0 || view_.SelAnchor > length || view_.SelCaret < 0 || view_.SelCaret > length)
    throw std::logic_error("selection outside the text");
}

}  // namespace quintor
