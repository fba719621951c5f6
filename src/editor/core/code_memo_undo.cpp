// The control's side of the undo log: recording replacements and groups, and replaying them.
#include "editor/core/code_memo.h"
#include "platform/exceptions.h"

namespace quintor {

namespace {
std::optional<std::string> Copy(std::optional<std::string_view> text) {
  if (!text || text->empty()) return std::nullopt;
  return std::string(*text);
}
}  // namespace

void TCustomCodeMemo::TransactionError() {
  transactionOpen_ = false;
  ClearLog();
  host_.Beep();
  throw ECodeMemo::FromRes(4199);
}

void TCustomCodeMemo::BeginReplace(std::optional<std::string_view> newText) {
  if (store_->UndoStack() == nullptr || !logging_) return;
  if (transactionOpen_) TransactionError();
  std::optional<std::string> replaced;
  if (SelStart() < SelEnd()) replaced = SelText();
  std::optional<std::string> inserted = Copy(newText);
  beforeAnchor_ = view_.SelAnchor;
  beforeCaret_ = view_.SelCaret;
  replacedText_ = std::move(replaced);
  insertedText_ = std::move(inserted);
  transactionOpen_ = true;
}

void TCustomCodeMemo::EndReplace() {
  TUndoStack* stack = store_->UndoStack();
  if (stack == nullptr || !logging_) return;
  if (!transactionOpen_) TransactionError();
  transactionOpen_ = false;
  stack->PushReplace(beforeAnchor_, beforeCaret_, std::move(replacedText_), std::move(insertedText_),
                     view_.SelAnchor, view_.SelCaret);
  replacedText_.reset();
  insertedText_.reset();
}

void TCustomCodeMemo::BeginGroup(std::int32_t id) {
  TUndoStack* stack = store_->UndoStack();
  if (stack == nullptr || !logging_ || replaying_) return;
  stack->BeginGroup(id, view_.SelAnchor, view_.SelCaret);
}

void TCustomCodeMemo::EndGroup(std::int32_t id) {
  TUndoStack* stack = store_->UndoStack();
  if (stack == nullptr || !logging_) return;
  stack->EndGroup(id, view_.SelAnchor, view_.SelCaret);
}

void TCustomCodeMemo::LogInsertedRun(int offset, int count) {
  TUndoStack* stack = store_->UndoStack();
  if (stack == nullptr || !logging_) return;
  const auto n = static_cast<std::size_t>(std::max(0, count));
  std::optional<std::string> inserted;
  if (n > 0) inserted = IndentBuffer.substr(0, n);
  stack->PushReplace(offset, offset, std::nullopt, std::move(inserted), offset + count, offset + count);
}

void TCustomCodeMemo::LogRemovedSpaces(int offset, int count) {
  TUndoStack* stack = store_->UndoStack();
  if (stack == nullptr || !logging_) return;
  std::optional<std::string> replaced;
  if (count > 0) replaced = std::string(static_cast<std::size_t>(count), ' ');
  stack->PushReplace(offset, offset + count, std::move(replaced), std::nullopt, offset, offset);
}

void TCustomCodeMemo::ClearLog() {
  if (TUndoStack* stack = store_->UndoStack()) stack->Clear();
}

void TCustomCodeMemo::Undo() {
  if (TUndoStack* stack = store_->UndoStack()) stack->UndoStep(*this);
}

void TCustomCodeMemo::Redo() {
  if (TUndoStack* stack = store_->UndoStack()) stack->RedoStep(*this);
}

bool TCustomCodeMemo::CanUndo() const noexcept {
  const TUndoStack* stack = store_->UndoStack();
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
  if (!value) ClearLog();
}

int TCustomCodeMemo::HistoryQuery(int code, THistoryValue& out) {
  TUndoStack* stack = store_->UndoStack();
  if (stack == nullptr) return hrUnknownCode;
  return stack->HistoryQuery(code, out);
}

void TCustomCodeMemo::UndoToEntry(const TStackEntry* entry) {
  TUndoStack* stack = store_->UndoStack();
  if (stack == nullptr) return;
  BeginUpdate();
  try {
    stack->UndoToEntry(entry, *this);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// --- replay ---

void TCustomCodeMemo::ReplayBegin() { BeginUpdate(); }

void TCustomCodeMemo::ReplayEnd(bool afterUndo) {
  logging_ = true;
  replaying_ = false;
  if (afterUndo) Rehighlight();
  // The user sees what the step took back or put again, however far away it lies.
  ScrollCaretIntoView(view_.SelCaret);
  EndUpdate();
  SyncScrollBars();
  NoteChange(cfText | cfCaret);
  Changed();
}

void TCustomCodeMemo::ReplayDisableLogging() {
  logging_ = false;
  replaying_ = true;
}

void TCustomCodeMemo::ReplaySelect(std::int32_t anchor, std::int32_t caret) { SetSelection(anchor, caret, true); }

void TCustomCodeMemo::ReplayReplaceSelection(const std::optional<std::string>& text) {
  ReplaceSel(text ? std::string_view(*text) : std::string_view());
}

void TCustomCodeMemo::ReplayForgetFirstChangedLine() { view_.FirstChangedLine = nullptr; }

void TCustomCodeMemo::ReplayHighlight() { Rehighlight(); }

void TCustomCodeMemo::ReplayBeep() { host_.Beep(); }

}  // namespace quintor
