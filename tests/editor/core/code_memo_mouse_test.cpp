#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "memo_fixture.h"

namespace quintor::test {
namespace {

using Button = TCustomCodeMemo::TMouseButton;

class MouseTest : public MemoTest {
 protected:
  // Ten lines "line0".."line9", each 5 characters plus a line break.
  void LoadLines(int count = 10) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "line" + std::to_string(i % 10) + "\r";
    Load(text);
  }
  void Click(int x, int y, TShiftState shift = {}) {
    host.ButtonDown = true;
    memo.MouseDown(Button::mbLeft, shift, x, y);
    host.ButtonDown = false;
    memo.MouseUp(Button::mbLeft, shift, x, y);
  }
  int X(int column) const { return memo.TextLeft() + column * memo.CharWidth() + 1; }
  int Y(int row) const { return row * memo.LineHeight() + 1; }
  int SelEnd() const { return std::max(memo.SelAnchor(), memo.SelCaret()); }
  int SelLength() const { return SelEnd() - memo.SelStart(); }
  void Enable(TCodeMemoOption option) {
    TCodeMemoOptions options = memo.Options();
    options.Include(option);
    memo.SetOptions(options);
  }
};

TEST_F(MouseTest, ClickPlacesCaretWhereTheMetricsPredict) {
  LoadLines();
  for (const auto& [column, row] : std::vector<std::pair<int, int>>{{0, 0}, {3, 1}, {2, 4}}) {
    Click(X(column), Y(row));
    EXPECT_EQ(memo.SelStart(), memo.OffsetFromPoint(X(column), Y(row)));
    EXPECT_EQ(memo.SelStart(), row * 6 + column);
    EXPECT_EQ(SelLength(), 0);
  }
}

TEST_F(MouseTest, DragSelectsFromPressToPointer) {
  LoadLines();
  host.ButtonDown = true;
  memo.MouseDown(Button::mbLeft, {}, X(1), Y(0));
  memo.MouseMove(TShiftFlag::ssLeft, X(3), Y(2));
  EXPECT_EQ(memo.SelStart(), 1);
  EXPECT_EQ(SelEnd(), 2 * 6 + 3);
  host.ButtonDown = false;
  memo.MouseUp(Button::mbLeft, {}, X(3), Y(2));
  EXPECT_FALSE(memo.MouseSelecting());
  // A move after release changes nothing.
  memo.MouseMove({}, X(0), Y(4));
  EXPECT_EQ(SelEnd(), 15);
}

TEST_F(MouseTest, DragBelowClientAutoscrollsOnTimerTicksUntilRelease) {
  LoadLines(40);
  host.ButtonDown = true;
  memo.MouseDown(Button::mbLeft, {}, X(0), Y(0));
  memo.MouseMove(TShiftFlag::ssLeft, X(0), host.ClientHeight() + 5);
  ASSERT_TRUE(memo.Autoscrolling());
  const int top = memo.TopLine();
  host.FireTimers();
  host.FireTimers();
  EXPECT_EQ(memo.TopLine(), top + 2);
  EXPECT_GT(SelEnd(), 0);
  EXPECT_EQ(memo.SelStart(), 0);
  const int afterTwo = SelEnd();
  host.ButtonDown = false;
  memo.MouseUp(Button::mbLeft, {}, X(0), host.ClientHeight() + 5);
  EXPECT_FALSE(memo.Autoscrolling());
  EXPECT_EQ(host.ActiveTimers(), 0U);
  host.FireTimers();
  EXPECT_EQ(memo.TopLine(), top + 2);
  EXPECT_EQ(SelEnd(), afterTwo);
}

TEST_F(MouseTest, ClickCountingAgainstDoubleClickTime) {
  Enable(TCodeMemoOption::smoWordSelect);
  LoadLines();
  Load("alpha beta\rgamma\r");
  const int limit = static_cast<int>(host.DoubleClickTime());
  // Three quick clicks on one line select the display line with its break.
  host.Ticks = 1000;
  Click(X(7), Y(0));
  host.Ticks += 10;
  Click(X(7), Y(0));
  memo.DoubleClick(TPoint{X(7), Y(0)});
  EXPECT_EQ(memo.GetSelText(), "beta");
  host.Ticks += 10;
  Click(X(7), Y(0));
  EXPECT_EQ(memo.SelStart(), 0);
  EXPECT_EQ(SelLength(), 11);
  // The fourth quick click acts as a single click.
  host.Ticks += 10;
  Click(X(2), Y(1));
  EXPECT_EQ(memo.SelStart(), 13);
  EXPECT_EQ(SelLength(), 0);
  // Slow clicks stay single clicks.
  host.Ticks += static_cast<std::uint32_t>(limit) + 1;
  Click(X(1), Y(0));
  host.Ticks += static_cast<std::uint32_t>(limit) + 1;
  Click(X(1), Y(0));
  host.Ticks += static_cast<std::uint32_t>(limit) + 1;
  Click(X(1), Y(0));
  EXPECT_EQ(memo.SelStart(), 1);
  EXPECT_EQ(SelLength(), 0);
}

TEST_F(MouseTest, TripleClickOnAnotherLinePlacesCaretAndEventKeepsSelection) {
  LoadLines();
  host.Ticks = 5000;
  Click(X(1), Y(0));
  host.Ticks += 10;
  Click(X(1), Y(0));
  host.Ticks += 10;
  Click(X(2), Y(3));
  EXPECT_EQ(memo.SelStart(), 3 * 6 + 2);
  EXPECT_EQ(SelLength(), 0);

  int fired = 0;
  int firedOffset = -1;
  memo.OnTripleClick = [&](TCustomCodeMemo&, TPoint, int offset) {
    ++fired;
    firedOffset = offset;
  };
  // After a third click the count runs 4 then 1 whatever the timing: this slow press is the fourth,
  // the quick one after it a first, so a triple click needs two more.
  host.Ticks += 5000;
  Click(X(1), Y(2));
  for (int i = 0; i < 2; ++i) {
    host.Ticks += 10;
    Click(X(1), Y(2));
  }
  memo.SetSelection(12, 14);
  host.Ticks += 10;
  Click(X(4), Y(2));
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(firedOffset, 16);
  EXPECT_EQ(memo.SelStart(), 12);
  EXPECT_EQ(SelLength(), 2);
}

TEST_F(MouseTest, ShiftClickExtendsKeepingTheOtherEnd) {
  LoadLines();
  memo.SetSelection(8, 14);
  host.Ticks = 100;
  Click(X(2), Y(0), TShiftFlag::ssShift);
  EXPECT_EQ(memo.SelStart(), 2);
  EXPECT_EQ(SelEnd(), 14);
  EXPECT_EQ(memo.SelCaret(), 14);
  host.Ticks += 5000;
  Click(X(1), Y(4), TShiftFlag::ssShift);
  EXPECT_EQ(memo.SelStart(), 2);
  EXPECT_EQ(SelEnd(), 25);
}

TEST_F(MouseTest, PressInsideSelectionAndReleasePlacesCaretAtRelease) {
  LoadLines();
  memo.SetSelection(6, 17);
  host.Ticks = 100;
  host.ButtonDown = true;
  memo.MouseDown(Button::mbLeft, {}, X(2), Y(1));
  EXPECT_EQ(SelLength(), 11);
  host.ButtonDown = false;
  memo.MouseUp(Button::mbLeft, {}, X(3), Y(1));
  EXPECT_EQ(memo.SelStart(), 9);
  EXPECT_EQ(SelLength(), 0);
}

TEST_F(MouseTest, MarginStripSelectsLinesAndGutterOnlyReports) {
  Enable(TCodeMemoOption::smoShowGutter);
  memo.SetGutter(40);
  memo.SetMargin(6);
  LoadLines();
  ASSERT_GT(memo.TextLeft(), memo.Margin());
  host.Ticks = 100;
  host.ButtonDown = true;
  memo.MouseDown(Button::mbLeft, {}, memo.TextLeft() - 2, Y(2));
  EXPECT_EQ(memo.SelStart(), 12);
  EXPECT_EQ(SelLength(), 6);
  memo.MouseMove(TShiftFlag::ssLeft, X(1), Y(4));
  EXPECT_EQ(memo.SelStart(), 12);
  EXPECT_EQ(SelEnd(), 25);
  host.ButtonDown = false;
  memo.MouseUp(Button::mbLeft, {}, X(1), Y(4));

  std::vector<int> lines;
  memo.OnGutterClick = [&](TCustomCodeMemo&, int lineNo) { lines.push_back(lineNo); };
  memo.SetSelection(3, 3);
  host.Ticks += 5000;
  Click(2, Y(5));
  EXPECT_EQ(lines, std::vector<int>{6});
  EXPECT_EQ(memo.SelStart(), 3);
  EXPECT_EQ(SelLength(), 0);
}

TEST_F(MouseTest, GutterClickBesideWrappedContinuationReportsItsFirstDisplayLine) {
  Enable(TCodeMemoOption::smoShowGutter);
  memo.SetGutter(40);
  memo.SetWrapAtColumn(10);
  memo.SetWordWrap(true);
  Load("top\raaaa bbbb cccc dddd eeee\rlast");
  ASSERT_GE(memo.Store().LineCount(), 4);
  std::vector<int> lines;
  memo.OnGutterClick = [&](TCustomCodeMemo&, int lineNo) { lines.push_back(lineNo); };
  host.Ticks = 100;
  Click(2, Y(2));  // beside a continuation of the second text line
  host.Ticks += 5000;
  Click(2, Y(0));
  EXPECT_EQ(lines, (std::vector<int>{2, 1}));
}

TEST_F(MouseTest, OnlyLeftButtonAndInsideClientCount) {
  LoadLines();
  memo.SetSelection(3, 3);
  memo.MouseDown(Button::mbRight, {}, X(2), Y(2));
  memo.MouseDown(Button::mbLeft, {}, -1, Y(2));
  memo.MouseDown(Button::mbLeft, {}, host.ClientWidth() + 1, Y(2));
  EXPECT_EQ(memo.SelStart(), 3);
  EXPECT_FALSE(memo.MouseSelecting());
}

// "see http://a.b/c now\rnext" with style 5 on the link, which spills onto the start of the next line
// ("ne"), and style 5 mapped to a hotspot effect.
class HyperlinkTest : public MouseTest {
 protected:
  void SetUp() override {
    Load("see http://a.b/c now\rnext\r");
    TLineNode* first = memo.Store().FirstSegment();
    std::uint8_t* styles = first->EnsureStyleBytes();
    for (int i = 0; i < first->Length(); ++i) styles[i] = (i >= 4 && i < 16) ? 5 : 0;
    styles[first->Length() - 1] = 5;  // the line break carries the link's style too
    TLineNode* second = first->Next;
    ASSERT_NE(second, nullptr);
    std::uint8_t* more = second->EnsureStyleBytes();
    for (int i = 0; i < second->Length(); ++i) more[i] = 0;
    TEffect hot = memo.Settings().GetEffect(3);
    hot.Hotspot = true;
    memo.Settings().SetEffect(3, hot);
    memo.Settings().SetMap(5, 3);
  }
};

TEST_F(HyperlinkTest, HoverShowsHandAndFiresHoverOnlyOverTheLink) {
  int hovers = 0;
  memo.OnHyperlinkHover = [&](TCustomCodeMemo&) { ++hovers; };
  memo.MouseMove({}, X(6), Y(0));
  EXPECT_EQ(host.Cursor, TCursorShape::csHand);
  EXPECT_EQ(hovers, 1);
  memo.MouseMove({}, X(1), Y(0));
  EXPECT_EQ(host.Cursor, TCursorShape::csIBeam);
  // The line break and the area past the end of the line are no link.
  memo.MouseMove({}, X(30), Y(0));
  EXPECT_EQ(host.Cursor, TCursorShape::csIBeam);
  EXPECT_EQ(hovers, 1);
  memo.OnHyperlinkHover = nullptr;
  memo.MouseMove({}, X(10), Y(0));
  EXPECT_EQ(host.Cursor, TCursorShape::csHand);
}

TEST_F(HyperlinkTest, ClickReportsTheWholeRunAndPlacesTheCaret) {
  std::vector<std::pair<std::string, int>> clicks;
  memo.OnHyperlinkClick = [&](TCustomCodeMemo&, const std::string& data, int kind) {
    clicks.emplace_back(data, kind);
  };
  host.Ticks = 100;
  memo.MouseMove({}, X(9), Y(0));
  Click(X(9), Y(0));
  ASSERT_EQ(clicks.size(), 1U);
  EXPECT_EQ(clicks[0].first, "http://a.b/c");
  EXPECT_EQ(clicks[0].second, 5);
  EXPECT_EQ(memo.SelStart(), 9);
  EXPECT_EQ(SelLength(), 0);
  // A click on plain text after a move away is no hyperlink click.
  host.Ticks += 5000;
  memo.MouseMove({}, X(1), Y(0));
  Click(X(1), Y(0));
  EXPECT_EQ(clicks.size(), 1U);
  EXPECT_EQ(memo.SelStart(), 1);
}

TEST_F(HyperlinkTest, ClickWithoutHandlerOnlyPlacesCaret) {
  host.Ticks = 100;
  memo.MouseMove({}, X(6), Y(0));
  Click(X(6), Y(0));
  EXPECT_EQ(memo.SelStart(), 6);
  EXPECT_EQ(SelLength(), 0);
}

TEST_F(MouseTest, CursorShapesAndTextDragStart) {
  TCodeMemoOptions options = memo.Options();
  options.Include(TCodeMemoOption::smoShowGutter);
  options.Include(TCodeMemoOption::smoOLEDragSource);
  memo.SetOptions(options);
  memo.SetGutter(40);
  LoadLines();
  memo.MouseMove({}, 3, Y(1));
  EXPECT_EQ(host.Cursor, TCursorShape::csArrow);
  memo.MouseMove({}, X(2), Y(1));
  EXPECT_EQ(host.Cursor, TCursorShape::csIBeam);
  memo.SetSelection(6, 11);
  memo.MouseMove({}, X(2), Y(1));
  EXPECT_EQ(host.Cursor, TCursorShape::csArrow);
  memo.MouseMove({}, X(2), Y(3));
  EXPECT_EQ(host.Cursor, TCursorShape::csIBeam);

  // A press inside the selection followed by a move drags the selected text out.
  host.Ticks = 100;
  host.ButtonDown = true;
  memo.MouseDown(Button::mbLeft, {}, X(2), Y(1));
  memo.MouseMove(TShiftFlag::ssLeft, X(3), Y(1));
  ASSERT_EQ(host.DraggedTexts.size(), 1U);
  EXPECT_EQ(host.DraggedTexts[0], "line1");
  EXPECT_EQ(host.Cursor, TCursorShape::csDrag);
  host.ButtonDown = false;
  memo.MouseUp(Button::mbLeft, {}, X(3), Y(1));
  EXPECT_EQ(memo.SelStart(), 6);
  EXPECT_EQ(SelLength(), 5);
}

TEST_F(MouseTest, PressInsideSelectionThenMoveWithoutDragSourceNeitherDragsNorSelects) {
  TCodeMemoOptions options = memo.Options();
  options.Exclude(TCodeMemoOption::smoOLEDragSource);
  memo.SetOptions(options);
  LoadLines();
  memo.SetSelection(6, 11);
  host.Ticks = 100;
  host.ButtonDown = true;
  memo.MouseDown(Button::mbLeft, {}, X(2), Y(1));
  memo.MouseMove(TShiftFlag::ssLeft, X(1), Y(3));
  EXPECT_TRUE(host.DraggedTexts.empty());
  EXPECT_EQ(memo.SelStart(), 6);
  EXPECT_EQ(SelLength(), 5);
  host.ButtonDown = false;
}

}  // namespace
}  // namespace quintor::test
