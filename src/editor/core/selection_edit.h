// The selection replacement every ordinary edit of a control goes through, and the undo logging it
// does: replace transactions, command groups, the runs block indent logs, and the switches that keep
// replays out of the log. One per control; the control forwards its public editing calls here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quintor {

class TCustomCodeMemo;
class TUndoStack;

class TSelectionEdit {
 public:
  explicit TSelectionEdit(TCustomCodeMemo& memo) noexcept : memo_(memo) {}
  TSelectionEdit(const TSelectionEdit&) = delete;
  TSelectionEdit& operator=(const TSelectionEdit&) = delete;

  // Replaces the selection with text (empty: deletes it) and logs it as one replace transaction, in a
  // group of its own unless a command's group is open.
  void ReplaceSel(std::string_view text);

  // Opens a replace transaction: the selection and the text it holds now, and the text to come.
  // Raises ECodeMemo 4199 (after clearing the log) when one is open already.
  void BeginReplace(std::optional<std::string_view> newText);
  // Records the open transaction with the selection after it; 4199 without one.
  void EndReplace();
  // The group markers with the current selection; a group inside an open one (or during a replay)
  // records nothing, so only the outermost command's group is kept.
  void BeginGroup(std::int32_t id);
  void EndGroup(std::int32_t id);
  // Replacements that changed the store directly: count characters of the control's indent buffer
  // inserted at offset; count spaces removed at offset; the characters removed at offset (TABs and
  // non-breaking spaces as they were).
  void LogInsertedRun(int offset, int count);
  void LogRemovedSpaces(int offset, int count);
  void LogRemovedRun(int offset, std::string_view removed);

  void EnableLogging() noexcept { logging_ = true; }
  void DisableLogging() noexcept { logging_ = false; }
  [[nodiscard]] bool LoggingEnabled() const noexcept { return logging_; }
  [[nodiscard]] bool Replaying() const noexcept { return replaying_; }
  // Undo and redo replay the log through ReplaceSel: nothing they do is logged.
  void BeginReplay() noexcept {
    logging_ = false;
    replaying_ = true;
  }
  void EndReplay() noexcept {
    logging_ = true;
    replaying_ = false;
  }
  void ClearLog();

 private:
  [[noreturn]] void TransactionError();
  // The undo log when logging is on, else none.
  [[nodiscard]] TUndoStack* LoggingStack() const noexcept;

  TCustomCodeMemo& memo_;
  bool logging_ = true;
  bool replaying_ = false;
  bool transactionOpen_ = false;
  int beforeAnchor_ = 0;
  int beforeCaret_ = 0;
  std::optional<std::string> replacedText_;
  std::optional<std::string> insertedText_;
};

}  // namespace quintor
