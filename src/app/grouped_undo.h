// Undo and redo by runs of one kind of change: one Undo takes back a whole run of typing, or of
// deleting, or several pastes in a row, rather than one group at a time. And the Edit menu's Undo and
// Redo captions, which name the kind of change they would take back.
#pragma once

#include <string>

namespace quintor {

class TCustomCodeMemo;

// Undoes the newest undo group together with the whole run of groups of the same kind directly below
// it, whether or not they join up, in one step. Nothing when no group is there to undo or the control
// is read-only.
void GroupedUndo(TCustomCodeMemo& memo);
// The mirror image: redoes the next group and the run of groups of its kind after it.
void GroupedRedo(TCustomCodeMemo& memo);
// The Undo command as the preferences choose it: grouped, or one step of the editor's own undo.
void UndoCommand(TCustomCodeMemo& memo, bool grouped);
void RedoCommand(TCustomCodeMemo& memo, bool grouped);

// True when an undo (redo) group exists: the Undo (Redo) item is enabled with a document and this.
[[nodiscard]] bool HasUndoGroup(TCustomCodeMemo& memo);
[[nodiscard]] bool HasRedoGroup(TCustomCodeMemo& memo);

// "&Undo " or "&Redo " followed by the kind of the group it would take back ("Drag/drop", "Typing",
// "Delete", "Paste", "Cut", "Template"), or just "&Undo" / "&Redo" for any other kind or none.
[[nodiscard]] std::string UndoCaption(TCustomCodeMemo& memo);
[[nodiscard]] std::string RedoCaption(TCustomCodeMemo& memo);
// The kind's name for a group id, "" for one without a name.
[[nodiscard]] std::string UndoKindName(int groupId);

}  // namespace quintor
