// The caret counted from 1 as applications read and set it: lines, character and display columns,
// the end-of-text cases, and the first visible line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/caret_control.h"
#include "editor/core/memo_fixture.h"
#include "platform/messages.h"

namespace quintor {
namespace {

class CaretControlTest : public test::MemoTest {
 protected:
  TSM_CaretControl& caret() { return memo.CaretControl(); }
};

struct TReadCase {
  const char* name;
  std::string text;
  int offset;
  int line;
  int column;
  int displayColumn;
};

TEST_F(CaretControlTest, ReadsLinesAndColumnsFromOne) {
  // Tab stops every 4 columns: the TAB at column 2 reaches 4, so c stands at display column 4.
  const std::vector<TReadCase> cases = {
      {"text start", "ab\tc\rxyz\r", 0, 1, 1, 1},
      {"after a TAB", "ab\tc\rxyz\r", 3, 1, 4, 5},
      {"before a line end", "ab\tc\rxyz\r", 4, 1, 5, 6},
      {"second line start", "ab\tc\rxyz\r", 5, 2, 1, 1},
      {"after the final line end", "ab\tc\rxyz\r", 9, 3, 1, 1},
      {"end of a last line without line end", "ab\rxyz", 6, 2, 4, 4},
      {"empty text", "", 0, 1, 1, 1},
  };
  for (const TReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.text);
    Caret(c.offset);
    EXPECT_EQ(caret().CaretLine(), c.line);
    EXPECT_EQ(caret().CaretColumn(), c.column);
    EXPECT_EQ(caret().CaretDisplayColumn(), c.displayColumn);
    EXPECT_EQ(caret().CaretPos(), (TPoint{c.displayColumn, c.line}));
  }
}

TEST_F(CaretControlTest, VirtualSpaceReportsTheVirtualColumn) {
  memo.Settings().Options |= smoCaretAfterEOL;
  ASSERT_TRUE(memo.FixedPitch());
  Load("ab\rc");
  Caret(2);
  memo.SetVirtualCaret(true, 9);
  EXPECT_EQ(caret().CaretDisplayColumn(), 10);
  EXPECT_EQ(caret().CaretColumn(), 3);
}

TEST_F(CaretControlTest, SettingTheColumnStaysOnTheLineAndCollapsesTheSelection) {
  Load("ab\tc\rxyz\r");
  memo.SetSelection(0, 6);
  caret().SetCaretColumn(3);
  EXPECT_EQ(memo.SelAnchor(), 7);
  EXPECT_EQ(memo.SelCaret(), 7);
  caret().SetCaretColumn(99);  // never past the line's last character: before its line end
  EXPECT_EQ(memo.SelCaret(), 8);
  caret().SetCaretColumn(0);
  EXPECT_EQ(memo.SelCaret(), 5);
}

TEST_F(CaretControlTest, SettingTheLineKeepsTheColumnAndClampsPastTheEnd) {
  Load("ab\tc\rxyz\r");
  Caret(7);  // display column 2 of xyz
  caret().SetCaretLine(1);
  EXPECT_EQ(memo.SelCaret(), 2);
  Caret(8);  // display column 3: as a character index of "ab\tc" that is c, at display column 4
  caret().SetCaretLine(1);
  EXPECT_EQ(memo.SelCaret(), 4);
  Caret(3);
  caret().SetCaretLine(2);  // column 4 lies past xyz: its last character, the line end
  EXPECT_EQ(memo.SelCaret(), 8);
  caret().SetCaretLine(7);  // past the end of a text that ends with a line end: its end
  EXPECT_EQ(memo.SelCaret(), 9);
  EXPECT_EQ(memo.SelAnchor(), 9);

  Load("ab\rxyz");
  Caret(1);
  caret().SetCaretLine(7);  // past the end of a text without a final line end: start of the last line
  EXPECT_EQ(memo.SelCaret(), 3);
}

TEST_F(CaretControlTest, FirstVisibleLineCountsFromOne) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\r";
  Load(text);
  EXPECT_EQ(caret().FirstVisibleLine(), 1);
  caret().SetFirstVisibleLine(6);
  EXPECT_EQ(memo.TopLine(), 5);
  EXPECT_EQ(caret().FirstVisibleLine(), 6);
  EXPECT_EQ(memo.Perform(SMM_TOPLINE), 5);
}

}  // namespace
}  // namespace quintor
