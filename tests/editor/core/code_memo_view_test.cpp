// Selection, column tracking, scrolling, pixel mapping, scroll bars and the caret of the control.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "editor/core/memo_fixture.h"

namespace quintor {
namespace {

using ViewTest = test::MemoTest;

TEST_F(ViewTest, SelectionIsClampedAndMinusOneSelectsAll) {
  Load("0123456789abcdefghij");
  memo.SetSelection(5, 1000);
  EXPECT_EQ(memo.SelAnchor(), 5);
  EXPECT_EQ(memo.SelCaret(), 20);
  memo.SetSelection(-1, 3);
  EXPECT_EQ(memo.SelStart(), 0);
  EXPECT_EQ(memo.SelEnd(), 20);
  memo.SetSelection(-7, -7);
  EXPECT_EQ(memo.SelCaret(), 0);
}

TEST_F(ViewTest, SelectionLengthAndTextFollowTheLineEndStyle) {
  Load("a\r\nb");
  memo.SetSelection(0, 3);
  EXPECT_EQ(memo.SelLength(), 4);
  EXPECT_EQ(memo.SelText(), "a\r\nb");
  memo.SetSelLineStyle(lsLF);
  EXPECT_EQ(memo.SelLength(), 3);
  EXPECT_EQ(memo.SelText(), "a\rb");
  memo.SetSelStart(1);
  memo.SetSelLength(2);
  EXPECT_EQ(memo.SelStart(), 1);
  EXPECT_EQ(memo.SelEnd(), 3);
}

TEST_F(ViewTest, ColumnTrackingReturnsToTheRememberedColumn) {
  Load("0123456789abc\rxyz\r0123456789abcdef");
  Caret(10);
  EXPECT_EQ(memo.RememberedColumn(), 10);
  memo.SetVerticalMovePending();
  memo.SetSelection(14, 14);
  EXPECT_EQ(memo.SelCaret(), 17);  // the short line's end
  memo.SetVerticalMovePending();
  memo.SetSelection(18, 18);
  EXPECT_EQ(memo.SelCaret(), 28);  // column 10 again

  memo.Settings().Options &= ~smoColumnTrack;
  Caret(10);
  memo.SetVerticalMovePending();
  memo.SetSelection(17, 17);
  memo.SetVerticalMovePending();
  memo.SetSelection(21, 21);
  EXPECT_EQ(memo.SelCaret(), 21);  // stays at column 3
  EXPECT_EQ(memo.RememberedColumn(), 3);
}

TEST_F(ViewTest, VirtualSpaceNeedsAFixedPitch) {
  memo.Settings().Options |= smoCaretAfterEOL;
  EXPECT_TRUE(memo.FixedPitch());
  memo.SetVirtualCaret(true, 12);
  EXPECT_TRUE(memo.VirtualCaret());
  host.SetMetrics(std::make_unique<THeadlessProportionalMetrics>());
  memo.MeasureFont();
  EXPECT_FALSE(memo.FixedPitch());
  EXPECT_FALSE(memo.VirtualCaret());
  memo.SetVirtualCaret(true, 12);
  EXPECT_FALSE(memo.VirtualCaret());
}

TEST_F(ViewTest, ScrollToClampsLineAndColumn) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += "line " + std::to_string(i) + "\r";
  Load(text);
  memo.ScrollTo(-4, 999, true);
  EXPECT_EQ(memo.LeftColumn(), 0);
  EXPECT_EQ(memo.TopLine(), memo.Store().LineCount() - 1);
  EXPECT_EQ(memo.TopLineOffset(), memo.Store().LineByIndex(memo.TopLine()).Start);
  memo.ScrollTo(3, 10, true);
  EXPECT_EQ(memo.TopLine(), 10);
  EXPECT_EQ(memo.TopLineOffset(), memo.Store().LineByIndex(10).Start);
  EXPECT_EQ(memo.LeftColumn(), 3);
}

TEST_F(ViewTest, CaretIsScrolledIntoView) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "row " + std::to_string(i) + "\r";
  Load(text);
  EXPECT_EQ(memo.VisibleRows(), 10);
  const int target = memo.Store().LineByIndex(100).Start;
  Caret(target);
  EXPECT_EQ(memo.TopLine(), 91);
  Caret(memo.Store().LineByIndex(20).Start);
  EXPECT_EQ(memo.TopLine(), 20);
  // Far to the right: the left column moves in steps of 8 until the caret is visible.
  Load(std::string(300, 'w'));
  Caret(250);
  EXPECT_GT(memo.LeftColumn(), 250 - memo.VisibleColumns());
  EXPECT_LE(memo.LeftColumn(), 250);
  EXPECT_EQ(memo.LeftColumn() % 8, 0);
  Caret(0);
  EXPECT_EQ(memo.LeftColumn(), 0);
}

TEST_F(ViewTest, VerticalRangeIsDividedByTheThumbFactor) {
  std::string text;
  text.reserve(200000);
  for (int i = 0; i < 100000; ++i) text += "x\r";
  Load(text);
  memo.SyncScrollBars();
  EXPECT_EQ(memo.ThumbFactor(), 4);
  EXPECT_EQ(host.ScrollBars[TScrollBarKind::sbVertical].Max, 25000);
  memo.VScroll(4, 1000);  // thumb position
  EXPECT_EQ(memo.TopLine(), 4000);
}

TEST_F(ViewTest, PointsAndOffsetsMapBothWays) {
  Load("abc\r\tx\rlast");
  const int left = memo.TextLeft();
  EXPECT_EQ(left, 34 + 2);
  EXPECT_EQ(memo.PointFromOffset(2), (TPoint{left + 16, 0}));
  EXPECT_EQ(memo.PointFromOffset(5), (TPoint{left + 4 * 8, 17}));  // after the TAB
  EXPECT_EQ(memo.OffsetFromPoint(left + 17, 0), 2);
  EXPECT_EQ(memo.OffsetFromPoint(left + 21, 0), 3);  // right half of the c
  EXPECT_EQ(memo.OffsetFromPoint(left + 500, 0), 3);  // beyond the text: the line end
  EXPECT_EQ(memo.OffsetFromPoint(left, 17 * 9), memo.Store().TextLength());  // below the last line
  memo.ScrollTo(0, 1, false);
  EXPECT_EQ(memo.PointFromOffset(0), (TPoint{-1, -1}));
}

// A proportional face with a bold and an italic style: columns are measured run by run, each run in
// its style's font (bold glyphs are a pixel wider in the headless face, an italic run adds its overhang
// at its end), so the caret and the clicks meet the text where the painter draws it.
TEST_F(ViewTest, ProportionalColumnsAreMeasuredInTheirStylesFonts) {
  host.SetMetrics(std::make_unique<THeadlessProportionalMetrics>());
  memo.MeasureFont();
  ASSERT_FALSE(memo.FixedPitch());
  TEffect bold;
  bold.FontStyle = fsBold;
  TEffect italic;
  italic.FontStyle = fsItalic;
  memo.Settings().SetEffect(1, bold);
  memo.Settings().SetEffect(2, italic);
  memo.Settings().SetMap(1, 1);
  memo.Settings().SetMap(2, 2);
  Load("abWWcd");
  const std::uint8_t styles[] = {0, 0, 1, 1, 2, 2};
  ASSERT_EQ(memo.SetStyles(0, 0, styles, sizeof styles), 6);
  const TLineNode* line = memo.Store().FirstSegment();
  const int left = memo.TextLeft();
  // a, b plain (7 each); W, W bold (12 each); c, d italic (7 each) with an overhang of 2 after d.
  struct Case {
    int Column;
    int X;
  };
  for (const Case& c : {Case{0, 0}, Case{2, 14}, Case{3, 26}, Case{4, 38}, Case{5, 45}, Case{6, 54}, Case{9, 54}})
    EXPECT_EQ(memo.PixelOfColumn(c.Column, line), left + c.X) << "column " << c.Column;
  struct Hit {
    int X;
    int Column;
  };
  for (const Hit& h : {Hit{-5, 0}, Hit{2, 0}, Hit{3, 1}, Hit{19, 2}, Hit{31, 3}, Hit{37, 4}, Hit{40, 4}, Hit{41, 5},
                       Hit{48, 5}, Hit{50, 6}, Hit{300, 6}})
    EXPECT_EQ(memo.ColumnAtPixel(left + h.X, line), h.Column) << "x " << h.X;
  // Scrolled by one column, the walk starts at the b.
  memo.ScrollTo(1, 0, false);
  EXPECT_EQ(memo.PixelOfColumn(4, line), left + 31);
  EXPECT_EQ(memo.ColumnAtPixel(left + 33, line), 4);
}

TEST_F(ViewTest, CaretAppearsOnlyWithFocusInsideTheTextArea) {
  Load("abc");
  memo.PlaceCaret();
  EXPECT_TRUE(host.CaretShown);
  EXPECT_EQ(host.CaretWidth, 2);
  EXPECT_EQ(host.CaretHeight, memo.LineHeight());
  memo.DoExit();
  EXPECT_FALSE(host.CaretShown);
  host.SetFocused(false);
  memo.PlaceCaret();
  EXPECT_FALSE(host.CaretShown);
  host.SetFocused(true);
  memo.SetInsertMode(false);
  memo.PlaceCaret();
  EXPECT_EQ(host.CaretWidth, 8);  // a block as wide as the character
  memo.DoExit();
  memo.ScrollTo(2, 0, false);  // the caret's column is now left of the text area
  memo.PlaceCaret();
  EXPECT_FALSE(host.CaretShown);
}

TEST_F(ViewTest, GutterAndMarginSettersIgnoreOutOfRangeValues) {
  memo.SetGutter(20);
  EXPECT_EQ(memo.Gutter(), 34);
  memo.SetGutter(200);  // more than a fifth of 640
  EXPECT_EQ(memo.Gutter(), 34);
  memo.SetGutter(0);
  EXPECT_EQ(memo.Gutter(), 0);
  memo.SetGutter(100);
  EXPECT_EQ(memo.Gutter(), 100);
  memo.SetMargin(9);  // wider than a character
  EXPECT_EQ(memo.Margin(), 2);
}

TEST_F(ViewTest, AutoscrollStepsOncePerTickWhileTheButtonIsDown) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line\r";
  Load(text);
  host.ButtonDown = true;
  memo.BeginAutoscroll({50, 500});  // below the client area
  EXPECT_EQ(memo.TopLine(), 0);
  host.FireTimers();
  EXPECT_EQ(memo.TopLine(), 1);
  host.FireTimers();
  EXPECT_EQ(memo.TopLine(), 2);
  EXPECT_EQ(memo.SelCaret(), memo.Store().LineByIndex(11).Start);
  host.ButtonDown = false;
  host.FireTimers();
  EXPECT_EQ(memo.TopLine(), 2);
  EXPECT_FALSE(memo.Autoscrolling());
  EXPECT_EQ(host.ActiveTimers(), 0u);
}

// A hidden control, and one that is printing, leave the scroll bars as they are: what they would
// show is not on screen.
TEST_F(ViewTest, HiddenOrPrintingControlLeavesTheScrollBarsAlone) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line\r";
  Load(text);
  for (const bool hidden : {true, false}) {
    memo.Visible = !hidden;
    memo.SetPrinting(!hidden);
    host.ScrollBars.clear();
    memo.ScrollTo(0, 5, true);
    memo.SyncScrollBars();
    EXPECT_TRUE(host.ScrollBars.empty()) << (hidden ? "hidden" : "printing");
    memo.ScrollTo(0, 0, false);
  }
  memo.Visible = true;
  memo.SetPrinting(false);
  memo.SyncScrollBars();
  EXPECT_EQ(host.ScrollBars[TScrollBarKind::sbVertical].Max, memo.Store().LineCount());
  // In design mode a hidden control is still drawn, and so are its bars.
  memo.Visible = false;
  memo.SetDesignMode(true);
  host.ScrollBars.clear();
  memo.SyncScrollBars();
  EXPECT_FALSE(host.ScrollBars.empty());
}

TEST_F(ViewTest, WheelScrollsBySystemLines) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line\r";
  Load(text);
  memo.MouseWheel(-2);
  EXPECT_EQ(memo.TopLine(), 6);
  memo.MouseWheel(1);
  EXPECT_EQ(memo.TopLine(), 3);
}

}  // namespace
}  // namespace quintor
