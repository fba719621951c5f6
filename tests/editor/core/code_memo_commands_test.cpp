// The editor commands by action code: moves with and without extending, deletions, line and word
// commands, paging and scrolling, ReadOnly.
#include <gtest/gtest.h>

#include "lang/action_codes.h"
#include "editor/core/memo_fixture.h"

namespace quintor {
namespace {

class CommandTest : public test::MemoTest {
 protected:
  // Runs one command with a zero second argument and then checks the memo's invariants, so a
  // command that leaves the store or selection inconsistent fails at that step. With extend set,
  // the move keeps the anchor.
  void Run(int action, bool extend = false) {
    memo.ExecuteCommand(action, 0, extend);
    memo.CheckInvariants();
  }
  // Returns the selection as (anchor, caret). The anchor stays where an extending move began, so
  // the pair follows the order of the moves, not the order of the positions.
  std::pair<int, int> Sel() const { return {memo.SelAnchor(), memo.SelCaret()}; }
};

TEST_F(CommandTest, ShiftMovesExtendAndPlainMovesCollapseFromTheCaret) {
  Load("0123456789");
  Caret(3);
  Run(caRIGHT, true);
  Run(caRIGHT, true);
  EXPECT_EQ(Sel(), std::make_pair(3, 5));
  // A plain move starts from the caret, not from either selection edge. Caret 5 plus one gives
  // (6,6), and further on caret 5 minus one gives (4,4) instead of collapsing to 3.
  Run(caRIGHT);
  EXPECT_EQ(Sel(), std::make_pair(6, 6));
  memo.SetSelection(3, 5);
  Run(caLEFT);
  EXPECT_EQ(Sel(), std::make_pair(4, 4));
}

TEST_F(CommandTest, MovesStopAtBothEnds) {
  Load("ab\rc");
  Caret(0);
  Run(caLEFT);
  EXPECT_EQ(memo.SelCaret(), 0);
  // Offset 4 is the end of the four-character text "ab\rc", so a right move there has nowhere to
  // go.
  Caret(4);
  Run(caRIGHT);
  EXPECT_EQ(memo.SelCaret(), 4);
  Run(caDOCSTART);
  EXPECT_EQ(memo.SelCaret(), 0);
  // DOCEND with extend keeps the anchor at 0, where DOCSTART left the caret.
  Run(caDOCEND, true);
  EXPECT_EQ(Sel(), std::make_pair(0, 4));
}

TEST_F(CommandTest, HomeAndEndSkipTrailingBlanks) {
  Load("  abc  \rnext");
  Caret(3);
  // In "  abc  " the text ends at offset 5, so End stops there and not at the CR at offset 7. Home
  // from 5 then goes to 0, the line start, in spite of the two leading blanks.
  Run(caLINEEND);
  EXPECT_EQ(memo.SelCaret(), 5);
  Run(caLINEHOME);
  EXPECT_EQ(memo.SelCaret(), 0);
  Caret(10);
  Run(caLINEEND);
  EXPECT_EQ(memo.SelCaret(), 12);  // a last line without CR ends at its very end
}

TEST_F(CommandTest, HomeInAWrappedLineGoesToTheSegmentStart) {
  memo.Settings().Options |= smoWordWrap;
  memo.Settings().WordWrapColumn = 20;
  Load("aaaa bbbb cccc dddd eeee ffff");
  // With wrapping at column 20, the 29-character text becomes two stored lines, the second
  // starting at offset 20 with "eeee". Home from 25 goes to that segment start, not to 0.
  ASSERT_EQ(memo.Store().LineCount(), 2);
  Caret(25);
  Run(caLINEHOME);
  EXPECT_EQ(memo.SelCaret(), 20);
}

TEST_F(CommandTest, UpAndDownTrackTheColumn) {
  Load("0123456789ab\rxy\r0123456789ab");
  Caret(8);
  // The first line takes offsets 0 to 12 with its CR, so "xy" runs from 13 to its end at 15 and
  // the third line starts at 16. Column 8 is remembered across the short line.
  Run(caDOWN);
  EXPECT_EQ(memo.SelCaret(), 15);  // end of "xy"
  Run(caDOWN);
  EXPECT_EQ(memo.SelCaret(), 16 + 8);
  Run(caUP);
  Run(caUP);
  EXPECT_EQ(memo.SelCaret(), 8);
  // An extending move keeps the old caret, 8, as the anchor.
  Run(caDOWN, true);
  EXPECT_EQ(memo.SelAnchor(), 8);
}

TEST_F(CommandTest, DownOnTheLastLineGoesAfterAFinalLineEnd) {
  Load("ab\rcd\r");
  Caret(4);
  // Offset 6 follows the final CR, an empty line after "cd". Coming back up gives offset 3, not
  // the column-1 offset 4 the caret started from.
  Run(caDOWN);
  EXPECT_EQ(memo.SelCaret(), 6);
  Run(caDOWN);
  EXPECT_EQ(memo.SelCaret(), 6);
  Run(caUP);
  EXPECT_EQ(memo.SelCaret(), 3);  // start of the last segment
}

TEST_F(CommandTest, PagingAtTheEndsChangesNothing) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\r";
  Load(text);
  Caret(2);
  Run(caPAGEUP);
  EXPECT_EQ(memo.SelCaret(), 2);
  EXPECT_EQ(memo.TopLine(), 0);
  Run(caPAGEDOWN);
  EXPECT_EQ(memo.TopLine(), 10);
  EXPECT_EQ(memo.Store().LocateOffset(memo.SelCaret()).Line, 10);
  Caret(memo.Store().LineByIndex(29).Start + 1);
  const int top = memo.TopLine();
  const int caret = memo.SelCaret();
  Run(caPAGEDOWN);
  EXPECT_EQ(memo.SelCaret(), caret);
  EXPECT_EQ(memo.TopLine(), top);
}

TEST_F(CommandTest, WordMoves) {
  Load("foo bar_1, baz\rqux");
  struct {
    int from, before, after;
  } cases[] = {{0, 0, 4}, {5, 4, 11}, {4, 0, 11}, {11, 4, 15}, {15, 11, 18}, {18, 15, -1}};
  for (auto c : cases) {
    EXPECT_EQ(memo.WordBefore(c.from), c.from == 0 ? 0 : c.before) << c.from;
    EXPECT_EQ(memo.WordAfter(c.from), c.after) << c.from;
  }
  // With no word after offset 18, WORDRIGHT leaves the caret at 18. WORDLEFT then goes to the
  // start of "qux" at 15.
  Caret(18);
  Run(caWORDRIGHT);
  EXPECT_EQ(memo.SelCaret(), 18);
  Run(caWORDLEFT);
  EXPECT_EQ(memo.SelCaret(), 15);
}

TEST_F(CommandTest, DeleteAndBackspaceRemoveTheSelectionOrOneCharacter) {
  Load("abc\rdef");
  memo.SetSelection(1, 5);
  Run(caDELETE);
  EXPECT_EQ(memo.Text(), "aef");
  Load("abc\rdef");
  // The same range is given caret-first. What is removed depends only on the range, not on which
  // end holds the caret.
  memo.SetSelection(5, 1);
  Run(caBACKSPACE);
  EXPECT_EQ(memo.Text(), "aef");
  Caret(1);
  Run(caDELETE);
  EXPECT_EQ(memo.Text(), "af");
  Run(caBACKSPACE);
  EXPECT_EQ(memo.Text(), "f");
  // The caret is now at 0, so backspace has nothing before it and the text stays.
  Run(caBACKSPACE);
  EXPECT_EQ(memo.Text(), "f");
}

TEST_F(CommandTest, DeleteJoinsLinesAndRecordsAnEmptyGroupAtTheEnd) {
  Load("ab\rcd");
  Caret(2);
  Run(caDELETE);
  EXPECT_EQ(memo.Text(), "abcd");
  // After ClearLog, the count below covers only the delete at offset 4. That offset is the very
  // end of "abcd", so the delete removes nothing, yet it is still recorded.
  memo.ClearLog();
  Caret(4);
  Run(caDELETE);
  EXPECT_EQ(memo.Text(), "abcd");
  EXPECT_EQ(memo.Store().UndoStack()->Count(), 6);  // begin and end triples of gidDelete
}

TEST_F(CommandTest, DeletePreviousWord) {
  struct {
    const char* text;
    const char* result;
  } cases[] = {{"foo bar", "foo "}, {"   ", ""}, {"foo\r   ", ""}, {"a b-c", "a "}};
  for (auto c : cases) {
    Load(c.text);
    Caret(memo.Store().TextLength());
    Run(caDELPREVWORD);
    EXPECT_EQ(memo.Text(), c.result) << c.text;
    memo.Undo();
    EXPECT_EQ(memo.Text(), c.text) << c.text;
  }
}

TEST_F(CommandTest, DeleteNextWordAndDeleteLine) {
  Load("one two\rthree\rfour");
  Caret(0);
  Run(caDELNEXTWORD);
  EXPECT_EQ(memo.Text(), "two\rthree\rfour");
  // Offset 5 lies inside "three", which starts at 4. DELETELINE removes that line with its CR, and
  // one Undo restores it.
  Caret(5);
  Run(caDELETELINE);
  EXPECT_EQ(memo.Text(), "two\rfour");
  memo.Undo();
  EXPECT_EQ(memo.Text(), "two\rthree\rfour");
}

TEST_F(CommandTest, ReadOnlyBlocksEditingCommandsOnly) {
  Load("abc def");
  memo.SetReadOnly(true);
  Caret(3);
  // Undo, redo and block indent/unindent count as editing commands here, just as the deletions do.
  for (int action : {caDELETE, caBACKSPACE, caBLOCKIND, caBLOCKUND, caDELETELINE, caUNDO, caREDO}) Run(action);
  EXPECT_EQ(memo.Text(), "abc def");
  Run(caDELNEXTWORD);  // moves over the word, deletes nothing
  EXPECT_EQ(memo.Text(), "abc def");
  // The range the deletion would have removed, from 3 to the next word start at 4, is left
  // selected. The right move below therefore goes from caret 4 to 5.
  EXPECT_EQ(memo.SelStart(), 3);
  EXPECT_EQ(memo.SelEnd(), 4);
  Run(caRIGHT);
  EXPECT_EQ(memo.SelCaret(), 5);
}

TEST_F(CommandTest, UndoRedoAndInsertToggle) {
  Load("x");
  Caret(1);
  Type("yz");
  // Undo takes back only the last typed character, "z", so each character typed here is its own
  // undo step.
  Run(caUNDO);
  EXPECT_EQ(memo.Text(), "xy");
  Run(caREDO);
  EXPECT_EQ(memo.Text(), "xyz");
  std::uint32_t seen = 0;
  // OnChange gathers the flags of every notification the toggle raises; the insert-mode flag must
  // be among them.
  memo.OnChange = [&seen](TCustomCodeMemo& m) { seen |= m.ChangeFlags(); };
  Run(caINSTOGGLE);
  EXPECT_FALSE(memo.InsertMode());
  EXPECT_NE(seen & cfInsertMode, 0u);
}

TEST_F(CommandTest, ScrollCommandsKeepTheCaretVisible) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line\r";
  Load(text);
  Caret(0);
  Run(caSCROLLDOWN);
  EXPECT_EQ(memo.TopLine(), 1);
  EXPECT_EQ(memo.Store().LocateOffset(memo.SelCaret()).Line, 1);
  Caret(memo.Store().LineByIndex(10).Start);
  Run(caSCROLLUP);
  EXPECT_EQ(memo.TopLine(), 0);
  EXPECT_EQ(memo.Store().LocateOffset(memo.SelCaret()).Line, 9);
}

TEST_F(CommandTest, VirtualSpaceWithCaretAfterEndOfLine) {
  memo.Settings().Options |= smoCaretAfterEOL;
  Load("ab\rabcdef");
  Caret(2);
  Run(caRIGHT);
  EXPECT_TRUE(memo.VirtualCaret());
  EXPECT_EQ(memo.VirtualColumn(), 3);
  // The caret offset stays at the line end, 2, while the virtual column moves on. Columns count
  // from 0 here: offset 2 is column 2, and one step right gives 3.
  EXPECT_EQ(memo.SelCaret(), 2);
  Run(caRIGHT);
  EXPECT_EQ(memo.VirtualColumn(), 4);
  Type("x");  // fills the gap first: a TAB reaches the stop at column 4 under smart fill
  EXPECT_EQ(memo.Text(), "ab\tx\rabcdef");
  memo.Settings().Options &= ~smoSmartFill;
  Caret(memo.Store().LineByIndex(1).Start + 6);
  Run(caRIGHT);
  Run(caRIGHT);
  Type("y");  // without smart fill the gap is spaces
  EXPECT_EQ(memo.Text(), "ab\tx\rabcdef  y");
  // Home brings the caret back into the text and ends the virtual column.
  Run(caLINEHOME);
  EXPECT_FALSE(memo.VirtualCaret());
}

}  // namespace
}  // namespace quintor
