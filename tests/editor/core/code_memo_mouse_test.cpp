#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/core/cursor_numbers.h"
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

// While selecting, the view scrolls sideways only with the pointer over the gutter or past the client
// area's edges: over the margin strip the selection stops at the first visible column, and the
// two-character zones at the edges belong to drags (DragNearTheEdgesScrollsAColumnPerMove).
TEST_F(MouseTest, SelectingAutoscrollsOnlyOverTheGutterAndPastTheEdges) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += std::string(300, 'x') + "\r";
  Load(text);
  memo.ScrollTo(10, 0, false);
  host.ButtonDown = true;
  memo.MouseDown(Button::mbLeft, {}, X(5), Y(0));
  ASSERT_EQ(memo.SelCaret(), 15);
  ASSERT_GT(memo.Margin(), 0);
  memo.MouseMove(TShiftFlag::ssLeft, memo.TextLeft() - 1, Y(0));  // the margin strip
  EXPECT_FALSE(memo.Autoscrolling());
  EXPECT_EQ(memo.SelCaret(), 10);
  // Inside the client area, within two characters or lines of its edges.
  const int nearRight = host.ClientWidth() - 2 * memo.CharWidth() + 1;
  for (const TPoint inside : {TPoint{nearRight, Y(0)}, TPoint{X(5), host.ClientHeight() - 1}, TPoint{X(0), 0}}) {
    memo.MouseMove(TShiftFlag::ssLeft, inside.x, inside.y);
    EXPECT_FALSE(memo.Autoscrolling()) << inside.x << "," << inside.y;
  }
  EXPECT_EQ(memo.LeftColumn(), 10);
  memo.MouseMove(TShiftFlag::ssLeft, memo.TextLeft() - memo.Margin() - 1, Y(0));  // the gutter
  ASSERT_TRUE(memo.Autoscrolling());
  host.FireTimers();
  EXPECT_EQ(memo.LeftColumn(), 9);
  EXPECT_EQ(memo.SelCaret(), 9);
  memo.MouseMove(TShiftFlag::ssLeft, host.ClientWidth() + 1, Y(0));
  host.FireTimers();
  EXPECT_EQ(memo.LeftColumn(), 10);
  host.ButtonDown = false;
  memo.MouseUp(Button::mbLeft, {}, host.ClientWidth() + 1, Y(0));
  EXPECT_FALSE(memo.Autoscrolling());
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

// A host that reports the second press of a quick pair as a double click sends the press and then the
// double-click message; it does so for the fourth quick press as well.
TEST_F(MouseTest, DoubleClickMessageSelectsAWordOnlyForTheSecondClickInTheText) {
  Enable(TCodeMemoOption::smoShowGutter);
  memo.SetGutter(40);
  memo.SetMargin(6);
  Load("alpha beta\rgamma delta\r");
  const auto doubleClickAt = [&](int x, int y) {
    host.Ticks += 10;
    host.ButtonDown = true;
    memo.MouseDown(Button::mbLeft, {}, x, y);
    memo.DoubleClick(TPoint{x, y});
    host.ButtonDown = false;
    memo.MouseUp(Button::mbLeft, {}, x, y);
  };
  // In the margin strip the line the press selected stays selected.
  host.Ticks = 100;
  Click(memo.TextLeft() - 2, Y(0));
  doubleClickAt(memo.TextLeft() - 2, Y(0));
  EXPECT_EQ(memo.SelStart(), 0);
  EXPECT_EQ(SelLength(), 11);
  // In the text: the second click selects the word, the third the line, the fourth is a single click.
  host.Ticks += 5000;
  Click(X(7), Y(1));
  doubleClickAt(X(7), Y(1));
  EXPECT_EQ(memo.GetSelText(), "delta");
  host.Ticks += 10;
  Click(X(7), Y(1));
  EXPECT_EQ(SelLength(), 12);
  doubleClickAt(X(2), Y(0));
  EXPECT_EQ(memo.SelStart(), 2);
  EXPECT_EQ(SelLength(), 0);
}

TEST_F(MouseTest, AReleaseThatWentElsewhereEndsSelectingAndTheGuideDrag) {
  LoadLines();
  host.Ticks = 100;
  host.ButtonDown = true;
  memo.MouseDown(Button::mbLeft, {}, X(1), Y(0));
  memo.MouseMove(TShiftFlag::ssLeft, X(3), Y(1));
  ASSERT_TRUE(memo.MouseSelecting());
  // The release went to a dialog; the next move comes with the button up.
  host.ButtonDown = false;
  memo.MouseMove({}, X(2), Y(4));
  EXPECT_FALSE(memo.MouseSelecting());
  EXPECT_EQ(memo.SelStart(), 1);
  EXPECT_EQ(SelEnd(), 6 + 3);

  // A guide drag ends without taking the column it was dragged to.
  Enable(TCodeMemoOption::smoShowRMargin);
  memo.SetRightMargin(20);
  host.Ticks += 5000;
  host.ButtonDown = true;
  memo.MouseDown(Button::mbLeft, {}, X(20), Y(0));
  ASSERT_TRUE(memo.GuideDragging());
  memo.MouseMove(TShiftFlag::ssLeft, X(25), Y(0));
  host.ButtonDown = false;
  memo.MouseMove({}, X(26), Y(0));
  EXPECT_FALSE(memo.GuideDragging());
  EXPECT_EQ(memo.GuideDragX(), -1);
  EXPECT_EQ(memo.RightMargin(), 20);

  // Losing the focus with the button held ends the selecting too.
  host.ButtonDown = true;
  memo.MouseDown(Button::mbLeft, {}, X(1), Y(2));
  ASSERT_TRUE(memo.MouseSelecting());
  memo.DoExit();
  EXPECT_FALSE(memo.MouseSelecting());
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
  memo.HyperCursor = crHandPoint;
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

TEST_F(HyperlinkTest, HyperCursorDecidesTheShapeOverALink) {
  // A new control shows the default arrow over a link until the application picks a cursor.
  EXPECT_EQ(memo.HyperCursor, crDefault);
  const struct {
    TCursor hyper;
    TCursorShape shape;
  } cases[] = {
      {crDefault, TCursorShape::csArrow},
      {crHandPoint, TCursorShape::csHand},
      {crIBeam, TCursorShape::csIBeam},
      {crHSplit, TCursorShape::csHSplit},
      {crCross, TCursorShape::csArrow},  // no shape of its own in the host: the arrow
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hyper);
    memo.HyperCursor = c.hyper;
    memo.MouseMove({}, X(8), Y(0));
    EXPECT_EQ(memo.Cursor(), c.hyper);
    EXPECT_EQ(host.Cursor, c.shape);
    // Off the link again the I-beam comes back, whatever the hyperlink cursor was.
    memo.MouseMove({}, X(1), Y(1));
    EXPECT_EQ(memo.Cursor(), crIBeam);
    EXPECT_EQ(host.Cursor, TCursorShape::csIBeam);
  }
}

TEST_F(HyperlinkTest, TheCharacterUnderThePointerDecidesTheLinkNotTheNearestCaretPlace) {
  std::vector<std::string> clicks;
  memo.OnHyperlinkClick = [&](TCustomCodeMemo&, const std::string& data, int) { clicks.push_back(data); };
  const int cell = memo.CharWidth();
  const struct {
    int x;
    bool link;
    int caret;
  } cases[] = {
      // Right half of the link's last character: still the link, though the caret goes after it.
      {memo.TextLeft() + 15 * cell + cell - 2, true, 16},
      // Right half of the blank before the link: no link, though the caret goes to the link's start.
      {memo.TextLeft() + 3 * cell + cell - 2, false, 4},
  };
  std::uint32_t tick = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    clicks.clear();
    tick += 5000;
    host.Ticks = tick;
    memo.MouseMove({}, c.x, Y(0));
    Click(c.x, Y(0));
    EXPECT_EQ(clicks.size(), c.link ? 1U : 0U);
    if (c.link && !clicks.empty()) {
      EXPECT_EQ(clicks[0], "http://a.b/c");
    }
    EXPECT_EQ(memo.SelStart(), c.caret);
    EXPECT_EQ(SelLength(), 0);
  }
}

TEST_F(MouseTest, ApplicationCursorIsLeftAloneUntilTheApplicationResetsIt) {
  LoadLines();
  memo.MouseMove({}, X(2), Y(1));
  ASSERT_EQ(host.Cursor, TCursorShape::csIBeam);
  memo.SetCursor(crHourGlass);
  EXPECT_EQ(host.Cursor, TCursorShape::csArrow);
  // Over text, the gutter and the margin strip alike the control does not touch a cursor it did not set.
  for (int x : {X(2), 3, memo.TextLeft() - 1}) {
    memo.MouseMove({}, x, Y(1));
    EXPECT_EQ(memo.Cursor(), crHourGlass);
    EXPECT_EQ(host.Cursor, TCursorShape::csArrow);
  }
  memo.SetCursor(crDefault);
  memo.MouseMove({}, X(2), Y(1));
  EXPECT_EQ(memo.Cursor(), crIBeam);
  EXPECT_EQ(host.Cursor, TCursorShape::csIBeam);
}

TEST_F(MouseTest, StyleAtMouseReadsTheStyleByteUnderTheLastMove) {
  Load("ab\tc\rplain\r");
  TLineNode* first = memo.Store().FirstSegment();
  std::uint8_t* styles = first->EnsureStyleBytes();
  const std::uint8_t values[] = {7, 8, 9, 10, 11};  // a, b, TAB, c, line break
  std::copy(std::begin(values), std::end(values), styles);
  ASSERT_EQ(first->Next->StyleBytes(), nullptr);
  EXPECT_EQ(memo.StyleAtMouse(), 255) << "no move yet";
  const int tabEnd = memo.Tabs().NextTabStop(2);  // c's column
  ASSERT_GE(tabEnd, 4);
  const struct {
    int x;
    int y;
    int style;
  } cases[] = {
      {X(0), Y(0), 7},
      {X(1) + 6, Y(0), 8},    // the right half of b is still b
      {X(tabEnd - 1), Y(0), 9},  // inside the TAB's expansion
      {X(tabEnd), Y(0), 10},
      {X(tabEnd + 1), Y(0), 255},  // past the text of the line; its line break is no character here
      {X(1), Y(1), 255},      // a line without style bytes
      {X(1), Y(6), 255},      // below the text
      {3, Y(0), 255},         // the gutter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    memo.MouseMove({}, c.x, c.y);
    EXPECT_EQ(memo.StyleAtMouse(), c.style);
  }
}

TEST_F(MouseTest, DisabledHiddenOrUntabbableControlIgnoresTheMouse) {
  LoadLines();
  bool TCustomCodeMemo::*flags[] = {&TCustomCodeMemo::Enabled, &TCustomCodeMemo::Visible, &TCustomCodeMemo::TabStop};
  std::uint32_t tick = 100;
  for (auto flag : flags) {
    memo.SetSelection(3, 3);
    memo.MouseMove({}, X(1), Y(0));
    ASSERT_EQ(host.Cursor, TCursorShape::csIBeam);
    memo.*flag = false;
    tick += 5000;
    host.Ticks = tick;
    Click(X(2), Y(2));
    memo.MouseMove({}, 3, Y(1));
    EXPECT_EQ(memo.SelStart(), 3);
    EXPECT_EQ(SelLength(), 0);
    EXPECT_FALSE(memo.MouseSelecting());
    EXPECT_EQ(host.Cursor, TCursorShape::csIBeam);
    memo.*flag = true;
  }
}

// ---------------------------------------------------------------------------------------------
// Right-margin and wrap-column guides

class GuideTest : public MouseTest {
 protected:
  // Row 0 is shorter than the guide at column 20, row 1 reaches past it, row 2 is empty.
  void SetUp() override {
    memo.SetRightMargin(20);
    Load("short\r" + std::string(30, 'x') + "\r\rend");
  }
};

TEST_F(GuideTest, HoverShowsTheSplitterOnlyOnTheGuideBeyondTheText) {
  const struct {
    int column;
    int row;
    TCursorShape shape;
  } cases[] = {
      {20, 0, TCursorShape::csHSplit}, {20, 2, TCursorShape::csHSplit},
      {20, 1, TCursorShape::csIBeam},  // the line's text reaches the guide
      {19, 0, TCursorShape::csIBeam},  {21, 0, TCursorShape::csIBeam},
      {20, 8, TCursorShape::csHSplit},  // below the text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
    memo.MouseMove({}, X(c.column), Y(c.row));
    EXPECT_EQ(host.Cursor, c.shape);
  }
  // No splitter when the guide is not shown.
  TCodeMemoOptions options = memo.Options();
  options.Exclude(TCodeMemoOption::smoShowRMargin);
  memo.SetOptions(options);
  memo.MouseMove({}, X(20), Y(0));
  EXPECT_EQ(host.Cursor, TCursorShape::csIBeam);
}

TEST_F(GuideTest, DragMovesTheGuideAndReleaseSetsRightMargin) {
  memo.SetSelection(2, 2);
  host.Ticks = 100;
  host.ButtonDown = true;
  memo.MouseDown(Button::mbLeft, {}, X(20), Y(0));
  ASSERT_TRUE(memo.GuideDragging());
  EXPECT_EQ(memo.GuideDragX(), memo.TextLeft() + 20 * memo.CharWidth());
  EXPECT_EQ(memo.SelStart(), 2) << "a press on the guide does not move the caret";
  EXPECT_FALSE(memo.MouseSelecting());

  // Within the same column nothing is redrawn; a new column moves the drawn line.
  int before = host.Invalidations;
  memo.MouseMove(TShiftFlag::ssLeft, X(20) + 3, Y(0));
  EXPECT_EQ(host.Invalidations, before);
  memo.MouseMove(TShiftFlag::ssLeft, X(26), Y(3));
  EXPECT_GT(host.Invalidations, before);
  EXPECT_EQ(memo.GuideDragColumn(), 26);
  EXPECT_EQ(memo.GuideDragX(), memo.TextLeft() + 26 * memo.CharWidth());
  EXPECT_EQ(host.Cursor, TCursorShape::csHSplit) << "the splitter stays while the guide moves over text";
  EXPECT_EQ(memo.RightMargin(), 20) << "only the release changes the margin";
  EXPECT_EQ(memo.SelStart(), 2);
  EXPECT_EQ(SelLength(), 0);

  // Left of the text the guide stops at the first visible column.
  memo.MouseMove(TShiftFlag::ssLeft, memo.TextLeft() - 1, Y(0));
  EXPECT_EQ(memo.GuideDragColumn(), 0);
  memo.MouseMove(TShiftFlag::ssLeft, X(12), Y(0));
  host.ButtonDown = false;
  memo.MouseUp(Button::mbLeft, {}, X(12), Y(0));
  EXPECT_FALSE(memo.GuideDragging());
  EXPECT_EQ(memo.GuideDragX(), -1);
  EXPECT_EQ(memo.RightMargin(), 12);
  EXPECT_EQ(memo.SelStart(), 2);
  // The guide is now at column 12: the short line's text stops before it.
  memo.MouseMove({}, X(12), Y(0));
  EXPECT_EQ(host.Cursor, TCursorShape::csHSplit);
}

TEST_F(GuideTest, DraggedPastTheVisibleColumnsTheGuideIsNotDrawnButStillSet) {
  host.Ticks = 100;
  host.ButtonDown = true;
  memo.MouseDown(Button::mbLeft, {}, X(20), Y(0));
  ASSERT_TRUE(memo.GuideDragging());
  const int x = host.ClientWidth() + 3 * memo.CharWidth();
  memo.MouseMove(TShiftFlag::ssLeft, x, Y(0));
  const int expected = memo.LeftColumn() + (x - memo.TextLeft()) / memo.CharWidth();
  EXPECT_GE(expected, memo.LeftColumn() + memo.VisibleColumns());
  EXPECT_EQ(memo.GuideDragColumn(), expected);
  EXPECT_EQ(memo.GuideDragX(), -1);
  host.ButtonDown = false;
  memo.MouseUp(Button::mbLeft, {}, x, Y(0));
  EXPECT_EQ(memo.RightMargin(), expected);
  EXPECT_EQ(memo.GuideDragX(), -1);
}

TEST_F(GuideTest, DragNearTheEdgesScrollsAColumnPerMove) {
  Load("short\r" + std::string(300, 'x'));
  host.Ticks = 100;
  host.ButtonDown = true;
  memo.MouseDown(Button::mbLeft, {}, X(20), Y(0));
  ASSERT_TRUE(memo.GuideDragging());
  // Within two character widths of the right edge.
  const int nearRight = host.ClientWidth() - memo.CharWidth();
  memo.MouseMove(TShiftFlag::ssLeft, nearRight, Y(0));
  memo.MouseMove(TShiftFlag::ssLeft, nearRight, Y(0));
  EXPECT_EQ(memo.LeftColumn(), 2);
  EXPECT_EQ(memo.GuideDragColumn(), 2 + (nearRight - memo.TextLeft()) / memo.CharWidth());
  // Over the gutter it scrolls back and the guide stays at the first visible column.
  memo.MouseMove(TShiftFlag::ssLeft, 5, Y(0));
  EXPECT_EQ(memo.LeftColumn(), 1);
  EXPECT_EQ(memo.GuideDragColumn(), 1);
  EXPECT_EQ(memo.GuideDragX(), memo.TextLeft());
  // In the middle nothing scrolls.
  memo.MouseMove(TShiftFlag::ssLeft, X(30), Y(0));
  EXPECT_EQ(memo.LeftColumn(), 1);
  EXPECT_EQ(memo.GuideDragColumn(), 31);
  host.ButtonDown = false;
  memo.MouseUp(Button::mbLeft, {}, X(30), Y(0));
  EXPECT_EQ(memo.RightMargin(), 31);
}

TEST_F(GuideTest, WrapColumnGuideDragSetsWrapAtColumn) {
  memo.SetWrapAtColumn(40);
  memo.SetWordWrap(true);
  Load("short\r" + std::string(30, 'x') + "\r\rend");
  ASSERT_EQ(memo.WrapAtColumn(), 40);
  memo.MouseMove({}, X(40), Y(0));
  EXPECT_EQ(host.Cursor, TCursorShape::csHSplit);
  host.Ticks = 100;
  host.ButtonDown = true;
  memo.MouseDown(Button::mbLeft, {}, X(40), Y(0));
  ASSERT_TRUE(memo.GuideDragging());
  memo.MouseMove(TShiftFlag::ssLeft, X(10), Y(0));
  host.ButtonDown = false;
  memo.MouseUp(Button::mbLeft, {}, X(10), Y(0));
  EXPECT_EQ(memo.WrapAtColumn(), 10);
  EXPECT_EQ(memo.RightMargin(), 20);
  // The new wrap column rewrapped the 30-character line.
  EXPECT_GT(memo.Store().LineCount(), 4);
  memo.CheckInvariants();
}

// ---------------------------------------------------------------------------------------------
// Caret past the end of a line

TEST_F(MouseTest, ClickPastTheLineEndPutsTheCaretInVirtualSpaceOnlyWhenAllowed) {
  LoadLines();
  ASSERT_TRUE(memo.FixedPitch());
  const struct {
    bool afterEOL;
    int column;
    int caret;
    bool virtualCaret;
    int virtualColumn;
  } cases[] = {
      {true, 12, 11, true, 12}, {true, 3, 9, false, 0}, {true, 5, 11, false, 0},
      {false, 12, 11, false, 0}, {false, 3, 9, false, 0},
  };
  std::uint32_t tick = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.afterEOL << " " << c.column);
    TCodeMemoOptions options = memo.Options();
    if (c.afterEOL) options.Include(TCodeMemoOption::smoCaretAfterEOL);
    else options.Exclude(TCodeMemoOption::smoCaretAfterEOL);
    memo.SetOptions(options);
    tick += 5000;
    host.Ticks = tick;
    Click(X(c.column), Y(1));
    EXPECT_EQ(memo.SelCaret(), c.caret);
    EXPECT_EQ(SelLength(), 0);
    EXPECT_EQ(memo.VirtualCaret(), c.virtualCaret);
    if (c.virtualCaret) {
      EXPECT_EQ(memo.VirtualColumn(), c.virtualColumn);
    }
    // Up and down go on from the clicked column.
    EXPECT_EQ(memo.RememberedColumn(), c.caret - 6);
  }
}

TEST_F(MouseTest, CaretPastTheEndFollowsDragsAndVerticalMoves) {
  Enable(TCodeMemoOption::smoCaretAfterEOL);
  LoadLines();
  host.Ticks = 100;
  Click(X(12), Y(1));
  ASSERT_TRUE(memo.VirtualCaret());
  memo.ExecuteCommand(caDOWN, 0, false);
  EXPECT_EQ(memo.SelCaret(), 17);
  EXPECT_TRUE(memo.VirtualCaret());
  EXPECT_EQ(memo.VirtualColumn(), 12);

  // Dragging past the end of a line selects to its end, with the caret at the pointer's column.
  host.Ticks += 5000;
  host.ButtonDown = true;
  memo.MouseDown(Button::mbLeft, {}, X(1), Y(0));
  EXPECT_FALSE(memo.VirtualCaret());
  memo.MouseMove(TShiftFlag::ssLeft, X(9), Y(2));
  EXPECT_EQ(memo.SelAnchor(), 1);
  EXPECT_EQ(memo.SelCaret(), 17);
  EXPECT_TRUE(memo.VirtualCaret());
  EXPECT_EQ(memo.VirtualColumn(), 9);
  memo.MouseMove(TShiftFlag::ssLeft, X(2), Y(2));
  EXPECT_EQ(memo.SelCaret(), 14);
  EXPECT_FALSE(memo.VirtualCaret());
  host.ButtonDown = false;
  memo.MouseUp(Button::mbLeft, {}, X(2), Y(2));

  // Typing there fills the gap up to the clicked column first.
  host.Ticks += 5000;
  Click(X(8), Y(0));
  Type("!");
  const std::string line = memo.Text().substr(0, memo.Text().find('\r'));
  ASSERT_EQ(line.back(), '!');
  EXPECT_EQ(TTextStore::DisplayColumn(static_cast<int>(line.size()) - 1, memo.Store().FirstSegment(), memo.Tabs()), 8);
}

}  // namespace
}  // namespace quintor::test
