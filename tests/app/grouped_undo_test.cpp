#include "app/grouped_undo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/code_memo_hosting.h"
#include "editor/core/undo_stack.h"
#include "lang/action_codes.h"
#include "platform/headless_host.h"
#include "platform/virtual_keys.h"

namespace quintor {
namespace {

// A language-hosting control on the headless host, edited through its keys and commands as a user
// would, so that each change lands in the undo group the editor gives it.
class GroupedUndoTest : public ::testing::Test {
 protected:
  GroupedUndoTest() { host.SetFocused(true); }

  void Type(const std::string& text) {
    for (char c : text) {
      char key = c;
      memo.KeyPress(key);
    }
  }
  void Paste(const std::string& text) {
    host.Clipboard().SetData(kClipboardText, text);
    memo.ExecuteCommand(caPASTE, 0, false);
  }
  void Backspace(int times) {
    for (int i = 0; i < times; ++i) memo.ExecuteCommand(caBACKSPACE, 0, false);
  }
  void Caret(int offset) { memo.SetSelection(offset, offset); }
  // The captions and what Undo and Redo would do, in one line for the expectations.
  std::string Menu() {
    return UndoCaption(memo) + (HasUndoGroup(memo) ? "+" : "-") + " " + RedoCaption(memo) +
           (HasRedoGroup(memo) ? "+" : "-");
  }

  THeadlessHost host{640, 170};
  TCodeMemo memo{host};
};

TEST_F(GroupedUndoTest, ARunOfOneKindGoesInOneStepAndAnotherKindStopsIt) {
  EXPECT_EQ(Menu(), "&Undo- &Redo-");
  Paste("PASTE");
  Type("abc");
  Caret(0);
  Type("xy");  // typing elsewhere: not joined up, still the same run
  ASSERT_EQ(memo.Text(), "xyPASTEabc");
  EXPECT_EQ(Menu(), "&Undo Typing+ &Redo-");

  GroupedUndo(memo);
  EXPECT_EQ(memo.Text(), "PASTE");
  EXPECT_EQ(Menu(), "&Undo Paste+ &Redo Typing+");
  GroupedUndo(memo);
  EXPECT_EQ(memo.Text(), "");
  EXPECT_EQ(Menu(), "&Undo- &Redo Paste+");
  GroupedUndo(memo);  // nothing left: nothing happens
  EXPECT_EQ(memo.Text(), "");

  GroupedRedo(memo);
  EXPECT_EQ(memo.Text(), "PASTE");
  EXPECT_EQ(Menu(), "&Undo Paste+ &Redo Typing+");
  GroupedRedo(memo);
  EXPECT_EQ(memo.Text(), "xyPASTEabc");
  EXPECT_EQ(Menu(), "&Undo Typing+ &Redo-");
  memo.CheckInvariants();
}

TEST_F(GroupedUndoTest, KindsWithoutMergingRunTooAndTheRunEndsAtTheFirstOtherKind) {
  Type("one two");
  Backspace(3);  // deleting: a run of its own
  ASSERT_EQ(memo.Text(), "one ");
  Paste("A");
  Paste("B");  // two pastes in a row: one run, though pastes never merge
  ASSERT_EQ(memo.Text(), "one AB");
  EXPECT_EQ(UndoCaption(memo), "&Undo Paste");
  GroupedUndo(memo);
  EXPECT_EQ(memo.Text(), "one ");
  EXPECT_EQ(UndoCaption(memo), "&Undo Delete");
  GroupedUndo(memo);
  EXPECT_EQ(memo.Text(), "one two");
  EXPECT_EQ(UndoCaption(memo), "&Undo Typing");
  EXPECT_EQ(RedoCaption(memo), "&Redo Delete");
  GroupedRedo(memo);
  EXPECT_EQ(memo.Text(), "one ");
  EXPECT_EQ(RedoCaption(memo), "&Redo Paste");
  GroupedRedo(memo);
  EXPECT_EQ(memo.Text(), "one AB");
  memo.CheckInvariants();
}

TEST_F(GroupedUndoTest, KindsWithoutANameGiveThePlainCaptionAndStillUndoAsARun) {
  Type("ab");
  memo.SetSelection(0, 2);
  memo.ExecuteCommand(caBLOCKIND, 0, false);
  memo.SetSelection(0, 2);
  memo.ExecuteCommand(caBLOCKIND, 0, false);
  const std::string indented = memo.Text();
  ASSERT_NE(indented, "ab");
  EXPECT_EQ(UndoCaption(memo), "&Undo");
  EXPECT_TRUE(HasUndoGroup(memo));
  GroupedUndo(memo);
  EXPECT_EQ(memo.Text(), "ab");
  EXPECT_EQ(RedoCaption(memo), "&Redo");
  GroupedRedo(memo);
  EXPECT_EQ(memo.Text(), indented);
}

TEST_F(GroupedUndoTest, WithoutGroupingTheEditorsOwnUndoTakesOneStepAndReadOnlyTakesNone) {
  Type("abc");
  UndoCommand(memo, false);
  EXPECT_EQ(memo.Text(), "ab");
  RedoCommand(memo, false);
  EXPECT_EQ(memo.Text(), "abc");
  memo.SetReadOnly(true);
  UndoCommand(memo, true);
  EXPECT_EQ(memo.Text(), "abc");
  memo.SetReadOnly(false);
  UndoCommand(memo, true);
  EXPECT_EQ(memo.Text(), "");
  RedoCommand(memo, true);
  EXPECT_EQ(memo.Text(), "abc");
}

TEST(UndoKindName, NamesTheKindsTheMenuShows) {
  const std::vector<std::pair<int, std::string>> names = {
      {gidDragDrop - 1, ""}, {gidDragDrop, "Drag/drop"}, {gidTyping, "Typing"}, {gidDelete, "Delete"},
      {gidPaste, "Paste"},   {gidCut, "Cut"},            {gidTemplate, "Template"}, {gidIndent, ""},
  };
  for (const auto& [id, name] : names) EXPECT_EQ(UndoKindName(id), name) << id;
}

}  // namespace
}  // namespace quintor
