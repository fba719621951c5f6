// Typing in insert and overwrite mode, Enter with auto-indent, Tab to columns and stops, blank
// filling, word selection, block indent and unindent with their undo, ReadOnly.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "editor/core/memo_fixture.h"
#include "platform/messages.h"
#include "platform/exceptions.h"

namespace quintor {
namespace {

using TypingTest = test::MemoTest;

TEST_F(TypingTest, OverwriteReplacesButNotTheLineEnd) {
  Load("abc\rdef");
  memo.SetInsertMode(false);
  Caret(2);
  Type("x");
  EXPECT_EQ(memo.Text(), "abx\rdef");
  Type("y");
  EXPECT_EQ(memo.Text(), "abxy\rdef");  // at the line end it inserts
  memo.SetInsertMode(true);
  Caret(0);
  Type("z");
  EXPECT_EQ(memo.Text(), "zabxy\rdef");
}

TEST_F(TypingTest, EnterIndentsLikeTheLineAbove) {
  Load("  ab");
  Caret(4);
  Type("\r");
  EXPECT_EQ(memo.Text(), "  ab\r  ");
  Type("x\r\r");
  // After an empty line the indent of the nearest line with text above is taken.
  EXPECT_EQ(memo.Text(), "  ab\r  x\r  \r  ");

  Load("plain");
  Caret(5);
  Type("\r");
  EXPECT_EQ(memo.Text(), "plain\r");
}

TEST_F(TypingTest, EnterWithAutoIndentOffAddsNothing) {
  memo.Settings().Options &= ~smoAutoIndent;
  Load("    ab");
  Caret(6);
  Type("\r");
  EXPECT_EQ(memo.Text(), "    ab\r");
}

TEST_F(TypingTest, TabMovesToTheNextWordColumnOfTheLineAbove) {
  memo.Settings().Options &= ~smoUseTAB;
  Load("if (x\r");
  Caret(6);
  Type("\t");
  EXPECT_EQ(memo.Text(), "if (x\r   ");
  Type("\t");
  EXPECT_EQ(memo.Text(), "if (x\r    ");  // the last character of the line above
}

TEST_F(TypingTest, TabGoesToTheTabStopsWithoutAColumnAbove) {
  memo.Settings().Options &= ~(smoTabToColumn | smoUseTAB);
  memo.SetTabColumns("5 9");
  memo.SetTabDefault(4);
  Load("abcdef");
  Caret(6);
  memo.TabKey();
  EXPECT_EQ(memo.Text(), "abcdef  ");  // column 6 -> 8
  memo.TabKey();
  EXPECT_EQ(memo.Text(), "abcdef      ");  // 8 -> 12
}

TEST_F(TypingTest, FillColumnsUsesTabsOnlyWithSmartFill) {
  memo.SetTabDefault(4);
  EXPECT_EQ(memo.FillColumns(0, 10, false), "\t\t  ");
  EXPECT_EQ(memo.FillColumns(3, 9, false), "\t\t ");
  memo.Settings().Options &= ~smoSmartFill;
  EXPECT_EQ(memo.FillColumns(0, 10, false), std::string(10, ' '));
  EXPECT_EQ(memo.FillColumns(5, 5, false), "");
}

TEST_F(TypingTest, TabCharacterTypedWhenTabToColumnIsOff) {
  memo.Settings().Options &= ~smoTabToColumn;
  Load("ab");
  Caret(1);
  Type("\t");
  EXPECT_EQ(memo.Text(), "a\tb");
}

TEST_F(TypingTest, WordSelection) {
  Load("  foo_bar  baz\r");
  struct {
    int caret, start, end;
  } cases[] = {{3, 2, 9}, {2, 2, 9}, {9, 2, 9}, {10, 2, 9}, {11, 11, 14}, {0, 2, 9}};
  for (auto c : cases) {
    Caret(c.caret);
    EXPECT_EQ(memo.SelectWordAtCaret(), c.start) << c.caret;
    EXPECT_EQ(memo.SelStart(), c.start) << c.caret;
    EXPECT_EQ(memo.SelEnd(), c.end) << c.caret;
  }
  Load("   \rx");
  Caret(1);
  EXPECT_EQ(memo.SelectWordAtCaret(), -1);
  EXPECT_EQ(memo.SelCaret(), 0);
}

TEST_F(TypingTest, BlockIndentSkipsALineSelectedOnlyAtItsStart) {
  memo.SetIndentStep(2);
  Load("one\rtwo\rthree\r");
  memo.SetSelection(1, 8);  // ends at the start of "three"
  memo.BlockIndent(0, false);
  EXPECT_EQ(memo.Text(), "  one\r  two\rthree\r");
  EXPECT_EQ(memo.SelStart(), 1);
  EXPECT_EQ(memo.SelEnd(), 12);
  memo.Undo();
  EXPECT_EQ(memo.Text(), "one\rtwo\rthree\r");
  memo.Redo();
  EXPECT_EQ(memo.Text(), "  one\r  two\rthree\r");
}

TEST_F(TypingTest, BlockUnindentRemovesAtMostTheStepAndUndoesExactly) {
  memo.SetIndentStep(3);
  Load("\t\xa0  a\r    b\rc\r\r");
  memo.SetSelection(0, memo.Store().TextLength());
  memo.BlockUnindent(0);
  EXPECT_EQ(memo.Text(), " a\r b\rc\r\r");
  memo.Undo();
  EXPECT_EQ(memo.Text(), "\t\xa0  a\r    b\rc\r\r");  // the TAB and the 160 come back, not spaces
  memo.CheckInvariants();
}

// A block edit that fails part way (here a text-change handler raises on the second line) leaves
// undo logging on, screen updates released and its undo group closed.
TEST_F(TypingTest, AFailedBlockEditLeavesLoggingUpdatesAndItsGroupAsTheyWere) {
  for (const bool indent : {true, false}) {
    SCOPED_TRACE(indent ? "indent" : "unindent");
    Load("  one\r  two\r  three");
    memo.SetSelection(0, 12);
    int changes = 0;
    memo.OnTextChange = [&changes](TCustomCodeMemo&, int, int) {
      if (++changes == 2) throw std::runtime_error("handler failed");
    };
    if (indent) EXPECT_THROW(memo.BlockIndent(2, false), std::runtime_error);
    else EXPECT_THROW(memo.BlockUnindent(2), std::runtime_error);
    memo.OnTextChange = nullptr;
    EXPECT_TRUE(memo.LoggingEnabled());
    EXPECT_FALSE(memo.Updating());
    ASSERT_NE(memo.Store().UndoStack(), nullptr);
    EXPECT_FALSE(memo.Store().UndoStack()->GroupOpen());
    // The next edit is logged and undone on its own.
    const std::string before = memo.Text();
    memo.SetSelection(0, 0);
    memo.ReplaceSel("x");
    memo.Undo();
    EXPECT_EQ(memo.Text(), before);
  }
}

TEST_F(TypingTest, IndentStepOutOfRangeIsIgnored) {
  memo.SetIndentStep(5);
  memo.SetIndentStep(0);
  memo.SetIndentStep(20);
  EXPECT_EQ(memo.IndentStep(), 5);
  EXPECT_THROW(memo.SetTabDefault(0), ECodeMemo);
  EXPECT_EQ(memo.TabDefault(), 4);
}

TEST_F(TypingTest, ReadOnlyStopsTypingButNotReplaceSel) {
  Load("abc");
  memo.SetReadOnly(true);
  Caret(1);
  Type("xy\r\t");
  EXPECT_EQ(memo.Text(), "abc");
  // The application still edits a read-only control through the replace-selection message.
  memo.SetSelection(0, 1);
  const char z[] = "Z";
  memo.Perform(SMM_REPLACESEL, 0, reinterpret_cast<LPARAM>(z));
  EXPECT_EQ(memo.Text(), "Zbc");
  EXPECT_EQ(memo.SelCaret(), 1);
}

TEST_F(TypingTest, ReturnKeysFollowWantReturns) {
  Load("ab");
  Caret(1);
  memo.WantReturns = false;
  Type("\r");
  EXPECT_EQ(memo.Text(), "ab");
  Type("\n");  // Ctrl+Enter
  EXPECT_EQ(memo.Text(), "a\rb");
  Type("\x01");  // other control characters are ignored
  EXPECT_EQ(memo.Text(), "a\rb");
}

TEST_F(TypingTest, EachTypedKeyUndoesSeparately) {
  Load("");
  Type("ab\r");
  EXPECT_EQ(memo.Text(), "ab\r");
  memo.Undo();
  EXPECT_EQ(memo.Text(), "ab");
  memo.Undo();
  EXPECT_EQ(memo.Text(), "a");
}

}  // namespace
}  // namespace quintor
