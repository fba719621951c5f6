// ReplaceSel and the undo logging of a control's edits.
#include "editor/core/selection_edit.h"

#include <algorithm>

#include "editor/core/code_memo.h"
#include "platform/exceptions.h"

namespace quintor {

namespace {
// Turns an absent or empty text into nullopt, so an undo record holds either real text or nothing;
// any other text is copied into an owned string.
std::optional<std::string> Copy(std::optional<std::string_view> text) {
  if (!text || text->empty()) return std::nullopt;
  return std::string(*text);
}
}  // namespace

// The undo stack that edits go to, or nullptr while logging is off or the store has none; each
// logging method below returns early then.
TUndoStack* TSelectionEdit::LoggingStack() const noexcept { return logging_ ? memo_.Store().UndoStack() : nullptr; }

// Reached when Begin and End replacements are misnested: the transaction is closed and the whole
// undo log cleared before the beep and the throw, so no half-recorded step stays behind.
void TSelectionEdit::TransactionError() {
  transactionOpen_ = false;
  ClearLog();
  memo_.Host().Beep();
  throw ECodeMemo::FromRes(4199);
}

// Saves the state before a replacement: both selection ends, the selected text (only when SelStart
// < SelEnd) and a copy of the new text. A second call before EndReplace is an error.
void TSelectionEdit::BeginReplace(std::optional<std::string_view> newText) {
  if (LoggingStack() == nullptr) return;
  if (transactionOpen_) TransactionError();
  std::optional<std::string> replaced;
  if (memo_.SelStart() < memo_.SelEnd()) replaced = memo_.SelText();
  std::optional<std::string> inserted = Copy(newText);
  beforeAnchor_ = memo_.SelAnchor();
  beforeCaret_ = memo_.SelCaret();
  replacedText_ = std::move(replaced);
  insertedText_ = std::move(inserted);
  transactionOpen_ = true;
}

// Pairs the saved before-state with the selection as it is now, so it must run after the store has
// changed the text.
void TSelectionEdit::EndReplace() {
  TUndoStack* stack = LoggingStack();
  if (stack == nullptr) return;
  if (!transactionOpen_) TransactionError();
  transactionOpen_ = false;
  stack->PushReplace(beforeAnchor_, beforeCaret_, std::move(replacedText_), std::move(insertedText_), memo_.SelAnchor(),
                     memo_.SelCaret());
  replacedText_.reset();
  insertedText_.reset();
}

void TSelectionEdit::BeginGroup(std::int32_t id) {
  TUndoStack* stack = LoggingStack();
  if (stack == nullptr || replaying_) return;
  stack->BeginGroup(id, memo_.SelAnchor(), memo_.SelCaret());
}

void TSelectionEdit::EndGroup(std::int32_t id) {
  if (TUndoStack* stack = LoggingStack()) stack->EndGroup(id, memo_.SelAnchor(), memo_.SelCaret());
}

// Logs an insertion of count characters at offset, taken from the front of IndentBuffer; with
// offset 10 and count 4 the record replaces [10, 10) and puts the caret at 14. A count of 0 or
// less logs no text.
void TSelectionEdit::LogInsertedRun(int offset, int count) {
  TUndoStack* stack = LoggingStack();
  if (stack == nullptr) return;
  const auto n = static_cast<std::size_t>(std::max(0, count));
  std::optional<std::string> inserted;
  if (n > 0) inserted = memo_.IndentBuffer.substr(0, n);
  stack->PushReplace(offset, offset, std::nullopt, std::move(inserted), offset + count, offset + count);
}

// The removed text is rebuilt as count spaces rather than read from the store.
void TSelectionEdit::LogRemovedSpaces(int offset, int count) {
  TUndoStack* stack = LoggingStack();
  if (stack == nullptr) return;
  std::optional<std::string> replaced;
  if (count > 0) replaced = std::string(static_cast<std::size_t>(count), ' ');
  stack->PushReplace(offset, offset + count, std::move(replaced), std::nullopt, offset, offset);
}

void TSelectionEdit::LogRemovedRun(int offset, std::string_view removed) {
  TUndoStack* stack = LoggingStack();
  if (stack == nullptr) return;
  const int end = offset + static_cast<int>(removed.size());
  stack->PushReplace(offset, end, std::string(removed), std::nullopt, offset, offset);
}

void TSelectionEdit::ClearLog() {
  if (TUndoStack* stack = memo_.Store().UndoStack()) stack->Clear();
}

void TSelectionEdit::ReplaceSel(std::string_view text) {
  TCustomCodeMemo& m = memo_;
  std::string filled;
  if (m.virtualCaret_ && m.SelStart() == m.SelEnd()) {
    // Leaving virtual space: the gap between the line end and the caret's column is filled first.
    const int endColumn = m.CaretLineEndColumn();
    m.virtualCaret_ = false;
    filled = m.FillColumns(endColumn, m.virtualColumn_, false);
    // The fill comes before the caller's text, and filled lives for the whole call because text
    // now views it.
    filled.append(text);
    text = filled;
  }
  BeginGroup(gidReplaceSel);
  bool opened = false;
  try {
    const int start = m.SelStart();
    const int end = m.SelEnd();
    // Only an outermost call opens a transaction: inside an open one, or during a replay, the
    // caller does the logging. opened tells whether this call must close it.
    if (!transactionOpen_ && !replaying_) {
      BeginReplace(text.empty() ? std::nullopt : std::optional<std::string_view>(text));
      opened = transactionOpen_;
    }
    TTextStore& store = m.Store();
    if (start < end) {
      const int linesBefore = store.LineCount();
      store.DeleteRange(m);
      if (store.LineCount() != linesBefore) m.Host().InvalidateAll();
    }
    // Both ends collapse to the old start, clamped to the text length, and the insertion goes
    // there.
    m.view_.SelAnchor = m.view_.SelCaret = std::min(start, store.TextLength());
    if (!text.empty()) store.InsertText(m, text.data(), static_cast<int>(text.size()));

    const TLineLocation at = store.LineFromOffset(m, m.view_.SelCaret);
    // The display column (tabs expanded) of the caret within its segment, or 0 when the caret is
    // past the last line or has no segment.
    m.rememberedColumn_ = at.Segment == nullptr || at.Line >= store.LineCount()
                              ? 0
                              : TTextStore::DisplayColumn(m.view_.SelCaret - at.Start, at.Segment, m.Tabs());
    // Runs after the insertion so the recorded after-selection is the caret past the new text.
    if (opened) EndReplace();
    m.Rehighlight();
    EndGroup(gidReplaceSel);
    m.virtualColumn_ = m.rememberedColumn_;
    m.virtualCaret_ = false;
    m.NoteChange(cfText | cfCaret);
    // A replay checks once it has walked its steps.
    if (!replaying_) m.CheckAfterEdit();
  } catch (...) {
    // A replacement that failed half way cannot be undone faithfully: drop the log rather than keep
    // one that no longer matches the text, and close what this call opened.
    if (opened) transactionOpen_ = false;
    ClearLog();
    throw;
  }
}

}  // namespace quintor
