// The control's side of the undo log: the logging calls go to the selection edit, and the log is
// replayed through the control.
#include "editor/core/code_memo.h"
#include "editor/core/edit_guards.h"

namespace quintor {

// These logging calls pass straight to edit_; the control itself holds none of the log's state.
void TCustomCodeMemo::BeginReplace(std::optional<std::string_view> newText) { edit_.BeginReplace(newText); }
void TCustomCodeMemo::EndReplace() { edit_.EndReplace(); }
void TCustomCodeMemo::BeginGroup(std::int32_t id) { edit_.BeginGroup(id); }
void TCustomCodeMemo::EndGroup(std::int32_t id) { edit_.EndGroup(id); }
void TCustomCodeMemo::LogInsertedRun(int offset, int count) { edit_.LogInsertedRun(offset, count); }
void TCustomCodeMemo::LogRemovedSpaces(int offset, int count) { edit_.LogRemovedSpaces(offset, count); }
void TCustomCodeMemo::ClearLog() { edit_.ClearLog(); }

void TCustomCodeMemo::Undo() {
  // With no undo stack from the store, Undo does nothing. Otherwise the stack is handed the
  // control itself to replay the step through.
  if (TUndoStack* stack = store_->UndoStack()) stack->UndoStep(*this);
}

void TCustomCodeMemo::Redo() {
  if (TUndoStack* stack = store_->UndoStack()) stack->RedoStep(*this);
}

bool TCustomCodeMemo::CanUndo() const noexcept {
  const TUndoStack* stack = store_->UndoStack();
  // No undo stack means nothing can be undone; the same holds below for redo and for Modified.
  return stack != nullptr && stack->CanUndo();
}

bool TCustomCodeMemo::CanRedo() const noexcept {
  const TUndoStack* stack = store_->UndoStack();
  return stack != nullptr && stack->CanRedo();
}

bool TCustomCodeMemo::Modified() const noexcept {
  const TUndoStack* stack = store_->UndoStack();
  return stack != nullptr && stack->Modified();
}

void TCustomCodeMemo::SetModified(bool value) {
  // Only false has an effect: it clears the log. SetModified(true) does nothing.
  if (!value) ClearLog();
}

int TCustomCodeMemo::HistoryQuery(int code, THistoryValue& out) {
  TUndoStack* stack = store_->UndoStack();
  // With no undo stack, every query answers hrUnknownCode and out is left untouched.
  if (stack == nullptr) return hrUnknownCode;
  return stack->HistoryQuery(code, out);
}

void TCustomCodeMemo::UndoToEntry(const TStackEntry* entry) {
  TUndoStack* stack = store_->UndoStack();
  if (stack == nullptr) return;
  // The lock is held across every step the stack takes back to entry. It is released when the
  // scope ends, also if a step throws.
  const TUpdateLock lock(*this);
  stack->UndoToEntry(entry, *this);
}

// --- replay ---

void TCustomCodeMemo::ReplayBegin() { BeginUpdate(); }

void TCustomCodeMemo::ReplayEnd(bool afterUndo) {
  // This pairs with ReplayDisableLogging, so logging is back on before the notifications below
  // run.
  edit_.EndReplay();
  if (afterUndo) Rehighlight();
  // The user sees what the step took back or put again, however far away it lies.
  ScrollCaretIntoView(view_.SelCaret);
  // EndUpdate must come before SyncScrollBars, which returns early while Updating().
  EndUpdate();
  SyncScrollBars();
  NoteChange(cfText | cfCaret);
  Changed();
  CheckAfterEdit();
}

void TCustomCodeMemo::ReplayDisableLogging() { edit_.BeginReplay(); }

// noRedraw keeps each replayed selection from redrawing; ReplayEnd does the scrolling and
// notifying once.
void TCustomCodeMemo::ReplaySelect(std::int32_t anchor, std::int32_t caret) { SetSelection(anchor, caret, true); }

void TCustomCodeMemo::ReplayReplaceSelection(const std::optional<std::string>& text) {
  // A text that is not set replaces the selection with an empty string, which deletes it.
  ReplaceSel(text ? std::string_view(*text) : std::string_view());
}

void TCustomCodeMemo::ReplayForgetFirstChangedLine() { view_.FirstChangedLine = nullptr; }

void TCustomCodeMemo::ReplayHighlight() { Rehighlight(); }

void TCustomCodeMemo::ReplayBeep() { host_.Beep(); }

}  // namespace quintor
