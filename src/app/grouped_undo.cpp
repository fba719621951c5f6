/*
 * Drives the memo's history iterator through HistoryQuery. Each entry point first resets the
 * iterator and peeks at the next group's id. The captions use that id to name the kind. Grouped
 * undo and redo step across every following group with the same id, and then one UndoToEntry call
 * applies the whole run.
 */
#include "app/grouped_undo.h"

#include <array>
#include <optional>
#include <string_view>

#include "editor/core/code_memo.h"
#include "editor/core/undo_stack.h"
#include "lang/action_codes.h"

namespace quintor {

namespace {

// The group the history iterator would meet next, going down (undo) or up (redo).
std::optional<int> NextGroup(TCustomCodeMemo& memo, bool undo) {
  THistoryValue value;
  // A zero result means no group lies in that direction.
  if (memo.HistoryQuery(undo ? hqUndoGroupId : hqRedoGroupId, value) == 0) return std::nullopt;
  return value.GroupId;
}

void StepOverRun(TCustomCodeMemo& memo, bool undo) {
  // As the editor's own undo command: a read-only text stays as it is.
  if (memo.ReadOnly()) return;
  THistoryValue value;
  // The reset makes the peek below start from the iterator's start, rather than from wherever an
  // earlier query left it.
  memo.HistoryQuery(hqReset, value);
  const std::optional<int> kind = NextGroup(memo, undo);
  if (!kind) return;
  // Typing and deleting also step over the neighbours each of their groups joins up with.
  const int step = (undo ? hqUndoStep : hqRedoStep) + (*kind == gidTyping || *kind == gidDelete ? hqMerge : 0);
  const TStackEntry* last = nullptr;
  // The loop stops at a group of another kind or at the end of the history. It also stops when a
  // step returns no entry or the same entry again, which keeps it from spinning forever.
  while (NextGroup(memo, undo) == kind) {
    THistoryValue stepped;
    if (memo.HistoryQuery(step, stepped) == hrNoGroup || stepped.Entry == nullptr || stepped.Entry == last) break;
    last = stepped.Entry;
  }
  // The stepping only moved the iterator; the text changes once, here, back to the last entry
  // reached.
  if (last != nullptr) memo.UndoToEntry(last);
}

std::string Caption(TCustomCodeMemo& memo, bool undo) {
  const std::string plain = undo ? "&Undo" : "&Redo";
  THistoryValue value;
  memo.HistoryQuery(hqReset, value);
  const std::optional<int> kind = NextGroup(memo, undo);
  const std::string name = kind ? UndoKindName(*kind) : std::string();
  // An unnamed kind leaves the plain caption; a Paste group, for example, gives "&Undo Paste".
  return name.empty() ? plain : plain + " " + name;
}

bool HasGroup(TCustomCodeMemo& memo, bool undo) {
  THistoryValue value;
  memo.HistoryQuery(hqReset, value);
  return NextGroup(memo, undo).has_value();
}

}  // namespace

std::string UndoKindName(int groupId) {
  static constexpr std::array<std::string_view, 6> kNames = {"Drag/drop", "Typing", "Delete",
                                                             "Paste",     "Cut",    "Template"};
  // The ids are taken as consecutive from gidDragDrop to gidTemplate, and they map in order onto
  // the six names.
  if (groupId < gidDragDrop || groupId > gidTemplate) return {};
  return std::string(kNames[static_cast<std::size_t>(groupId - gidDragDrop)]);
}

void GroupedUndo(TCustomCodeMemo& memo) { StepOverRun(memo, true); }
void GroupedRedo(TCustomCodeMemo& memo) { StepOverRun(memo, false); }

void UndoCommand(TCustomCodeMemo& memo, bool grouped) {
  if (grouped) {
    GroupedUndo(memo);
  } else {
    memo.ExecuteCommand(caUNDO, 0, false);
  }
}

void RedoCommand(TCustomCodeMemo& memo, bool grouped) {
  if (grouped) {
    GroupedRedo(memo);
  } else {
    memo.ExecuteCommand(caREDO, 0, false);
  }
}

bool HasUndoGroup(TCustomCodeMemo& memo) { return HasGroup(memo, true); }
bool HasRedoGroup(TCustomCodeMemo& memo) { return HasGroup(memo, false); }

std::string UndoCaption(TCustomCodeMemo& memo) { return Caption(memo, true); }
std::string RedoCaption(TCustomCodeMemo& memo) { return Caption(memo, false); }

}  // namespace quintor
