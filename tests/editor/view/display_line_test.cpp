#include "editor/core/display_line.h"

#include <gtest/gtest.h>

#include "editor/core/code_memo.h"
#include "platform/headless_host.h"

namespace quintor {
namespace {

// The first segment of a control holding text.
struct TOneLine {
  explicit TOneLine(const std::string& text) {
    memo.SetSelection(-1, 0, true);
    memo.ReplaceSel(text);
  }
  const TLineNode& Segment() const { return *memo.Store().FirstSegment(); }
  THeadlessHost host;
  TCustomCodeMemo memo{host};
};

TEST(DisplayLineTest, TabsExpandToTheirStopsAndMoveTheSelection) {
  struct TCase {
    const char* Text;
    int TabDefault;
    const char* Display;
    int SelStart, SelEnd;          // offsets in the line
    int SelStartCol, SelEndCol;    // expected display columns
  };
  const TCase cases[] = {
      {"abc\tx", 8, "abc     x", 3, 4, 3, 8},     // a TAB at column 3 spans columns 3-7
      {"abcdefg\tx", 8, "abcdefg x", 0, 9, 0, 9},  // one column left before the stop
      {"\t\tx", 4, "        x", 1, 2, 4, 8},
      {"plain", 8, "plain", 1, 3, 1, 3},
      {"a\tb", 2, "a b", -5, 10, -5, 10},          // edges outside the line stay outside it
  };
  for (const TCase& c : cases) {
    TOneLine one(c.Text);
    one.memo.Tabs().SetTabDefault(c.TabDefault);
    TDisplayLine line;
    BuildDisplayLine(line, one.Segment(), 100 + c.SelStart, 100 + c.SelEnd, 100, one.memo.Tabs());
    EXPECT_EQ(line.Text, c.Display) << c.Text;
    EXPECT_EQ(line.SelStartColumn, c.SelStartCol) << c.Text;
    EXPECT_EQ(line.SelEndColumn, c.SelEndCol) << c.Text;
    EXPECT_EQ(line.CharToColumn.back(), line.Length()) << c.Text;
  }
}

TEST(DisplayLineTest, FillerColumnsTakeTheTabsStyleByte) {
  TOneLine one("a\tb");
  one.memo.Tabs().SetTabDefault(4);
  std::uint8_t* styles = const_cast<TLineNode&>(one.Segment()).EnsureStyleBytes();
  styles[0] = 1;
  styles[1] = 2;
  styles[2] = 3;
  TDisplayLine line;
  BuildDisplayLine(line, one.Segment(), 0, 0, 0, one.memo.Tabs());
  EXPECT_EQ(line.Text, "a   b");
  EXPECT_EQ(line.Styles, (std::vector<std::uint8_t>{1, 2, 2, 2, 3}));
}

}  // namespace
}  // namespace quintor
