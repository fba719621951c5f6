#include "editor/view/code_painter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/core/code_memo_hosting.h"
#include "editor/core/effect_colors.h"
#include "editor/view/gutter_glyphs.h"
#include "editor/view/line_draw_data.h"
#include "lang/builtin/builtin_languages.h"
#include "lang/code_memo_parser.h"
#include "lang/option_bits.h"
#include "platform/headless_host.h"
#include "platform/recording_canvas.h"

namespace quintor {
namespace {

constexpr int kRow = 17;   // headless line height
constexpr int kCell = 8;   // headless character width

// A focused control on a headless host, its painter and a canvas that records what is drawn.
class PainterTest : public ::testing::Test {
 protected:
  explicit PainterTest(int width = 640, int height = 170) : host(width, height), memo(host), painter(memo, host) {
    host.SetFocused(true);
    memo.MeasureFont();
  }
  void Load(const std::string& text) {
    memo.SetSelection(-1, 0, true);
    memo.ReplaceSel(text);
    memo.SetSelection(0, 0, true);
    memo.ClearLog();
  }
  // Paints and returns what was drawn.
  const TRecordingCanvas& Paint() {
    canvas.Clear();
    painter.Paint(canvas);
    return canvas;
  }
  // The text outputs of the text area (the gutter numbers excluded).
  [[nodiscard]] std::vector<TCanvasOp> TextRuns() const {
    std::vector<TCanvasOp> runs;
    for (const TCanvasOp& op : canvas.Texts())
      if (op.At.x >= memo.TextLeft()) runs.push_back(op);
    return runs;
  }
  [[nodiscard]] std::vector<TCanvasOp> GutterTexts() const {
    std::vector<TCanvasOp> texts;
    for (const TCanvasOp& op : canvas.Texts())
      if (op.At.x < memo.TextLeft()) texts.push_back(op);
    return texts;
  }
  [[nodiscard]] std::vector<TCanvasOp> RowRuns(int row) const {
    std::vector<TCanvasOp> runs;
    for (const TCanvasOp& op : TextRuns())
      if (op.At.y == row * kRow) runs.push_back(op);
    return runs;
  }
  [[nodiscard]] std::string RowText(int row) const {
    std::string text;
    for (const TCanvasOp& op : TextRuns())
      if (op.At.y == row * kRow) text += op.Text;
    return text;
  }
  [[nodiscard]] TEffectColors Plain() const { return ResolveEffectColors(memo.Settings(), 0, host.SystemColors()); }

  THeadlessHost host;
  TCodeMemo memo;
  TCodePainter painter;
  TRecordingCanvas canvas;
};

TEST_F(PainterTest, AfterTypingOnlyTheChangedLineIsDrawnAgain) {
  Load("alpha\nbeta\ngamma\ndelta\n");
  Paint();
  EXPECT_EQ(RowText(0), "alpha");
  EXPECT_EQ(RowText(3), "delta");
  EXPECT_EQ(painter.LastPaint().LinesDrawn, 4);

  Paint();
  EXPECT_TRUE(TextRuns().empty());
  EXPECT_EQ(painter.LastPaint().LinesDrawn, 0);
  // The rows past the end are filled again but look as they did: the paint changed nothing.
  EXPECT_GE(painter.LastPaint().DrawnTop, painter.LastPaint().DrawnBottom);

  memo.SetSelection(8, 8);  // after "be"
  char key = 'x';
  memo.KeyPress(key);
  Paint();
  EXPECT_EQ(painter.LastPaint().LinesDrawn, 1);
  EXPECT_EQ(painter.LastPaint().DrawnTop, 1 * kRow);
  EXPECT_EQ(painter.LastPaint().DrawnBottom, 2 * kRow);
  ASSERT_FALSE(TextRuns().empty());
  for (const TCanvasOp& op : TextRuns()) EXPECT_EQ(op.At.y, 1 * kRow) << op.Text;
  EXPECT_EQ(RowText(1), "bexta");

  // Scrolling invalidates every line on screen, with no line marked by the control.
  memo.ScrollTo(0, 1, true);
  Paint();
  EXPECT_EQ(RowText(0), "bexta");
  EXPECT_EQ(RowText(2), "delta");
  EXPECT_EQ(painter.LastPaint().DrawnTop, 0);
  EXPECT_EQ(painter.LastPaint().DrawnBottom, 170);  // every row of the view

  // Lines taken away leave rows past the end where text stood: those rows change.
  memo.SetSelection(0, memo.Store().TextLength(), true);
  memo.ReplaceSel("");
  Paint();
  EXPECT_EQ(painter.LastPaint().DrawnTop, 0);
  EXPECT_GE(painter.LastPaint().DrawnBottom, 3 * kRow);
}

TEST_F(PainterTest, AHiddenControlPaintsNothingUntilItIsShown) {
  Load("alpha\nbeta\n");
  memo.Visible = false;
  EXPECT_TRUE(Paint().Ops.empty());
  memo.SetDesignMode(true);  // at design time a hidden control still shows
  EXPECT_FALSE(Paint().Ops.empty());
  memo.SetDesignMode(false);
  memo.SetSelection(1, 1);
  char key = 'x';
  memo.KeyPress(key);
  EXPECT_TRUE(Paint().Ops.empty());
  // The line changed while hidden is drawn once the control shows again.
  memo.Visible = true;
  Paint();
  EXPECT_EQ(RowText(0), "axlpha");
  // A print job of the control leaves the screen alone too.
  memo.SetPrinting(true);
  memo.KeyPress(key);
  EXPECT_TRUE(Paint().Ops.empty());
  memo.SetPrinting(false);
  Paint();
  EXPECT_EQ(RowText(0), "axxlpha");
}

TEST_F(PainterTest, LinesPastTheEndAndAnEmptyTextAreFilledWithThePlainBackground) {
  Paint();
  const TEffectColors plain = Plain();
  int fills = 0;
  for (const TCanvasOp& op : canvas.Ops) {
    if (op.Kind != TCanvasOpKind::okFill || op.Rect.left != memo.TextLeft()) continue;
    EXPECT_EQ(op.Color, plain.Back);
    EXPECT_EQ(op.Rect.right, 640);
    ++fills;
  }
  EXPECT_EQ(fills, 10);  // 170 pixels of 17-pixel rows
  EXPECT_TRUE(TextRuns().empty());
}

TEST_F(PainterTest, SelectionColoursFollowFocusAndHideSelection) {
  Load("abcd\nefgh\n");
  const TColor selText = ColorToRGB(clHighlightText, host.SystemColors());
  const TColor selBack = ColorToRGB(clHighlight, host.SystemColors());
  ASSERT_NE(selBack, Plain().Back);
  memo.SetSelection(1, 3);
  Paint();
  std::vector<TCanvasOp> runs = RowRuns(0);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].Text, "a");
  EXPECT_EQ(runs[0].Back, Plain().Back);
  EXPECT_EQ(runs[1].Text, "bc");
  EXPECT_EQ(runs[1].Color, selText);
  EXPECT_EQ(runs[1].Back, selBack);
  EXPECT_EQ(runs[1].At.x, memo.TextLeft() + kCell);
  EXPECT_EQ(runs[2].Text, "d");
  EXPECT_EQ(runs[2].Back, Plain().Back);

  // Settings colours that are not marked default win.
  memo.Settings().SelTextColor = 0x00FF00;
  memo.Settings().SelTextBack = 0x123456;
  memo.SetSelection(1, 3);
  painter.RequestRepaintAll();
  Paint();
  EXPECT_EQ(RowRuns(0).at(1).Color, 0x00FF00u);
  EXPECT_EQ(RowRuns(0).at(1).Back, 0x123456u);

  host.SetFocused(false);  // HideSelection is on: no selection without focus
  Paint();
  for (const TCanvasOp& op : TextRuns()) EXPECT_EQ(op.Back, Plain().Back) << op.Text;
  memo.HideSelection = false;
  Paint();
  EXPECT_EQ(RowRuns(0).at(1).Back, 0x123456u);
}

TEST_F(PainterTest, ASelectionFillsToTheRightEdgeOnlyWhenItContinuesPastTheLine) {
  Load("abcd\nefgh\nijkl");
  const TColor selBack = ColorToRGB(clHighlight, host.SystemColors());
  auto trailingFill = [this](int row) {
    TColor color = clNone;
    for (const TCanvasOp& op : canvas.Ops)
      if (op.Kind == TCanvasOpKind::okFill && op.Rect.top == row * kRow && op.Rect.right == 640 &&
          op.Rect.left > memo.TextLeft())
        color = op.Color;
    return color;
  };
  memo.SetSelection(2, 4);  // "cd", up to the line end
  Paint();
  EXPECT_EQ(trailingFill(0), Plain().Back);
  memo.SetSelection(2, 7);  // "cd", the line end and "ef"
  Paint();
  EXPECT_EQ(trailingFill(0), selBack);
  EXPECT_EQ(trailingFill(1), Plain().Back);
  EXPECT_EQ(RowText(1), "efgh");
  memo.SetSelection(12, 14);  // "jk" of a last line without a line break
  Paint();
  EXPECT_EQ(trailingFill(2), Plain().Back);
}

TEST_F(PainterTest, GutterShowsLineNumbersOfTheFirstDisplayLineOfEachLine) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line\n";
  Load(text);
  memo.Settings().Options |= smoLineNumbers;
  memo.Store().LineByIndex(2).Segment->LineFlags = 1;  // a bookmark takes the number's place
  Paint();
  std::vector<std::string> numbers;
  for (const TCanvasOp& op : GutterTexts()) {
    numbers.push_back(op.Text);
    EXPECT_EQ(op.At.x, 2);
    EXPECT_EQ(op.Back, clNone);  // drawn transparently over the gutter
    EXPECT_EQ(op.FontName, memo.Settings().GutterFont.Name);
    EXPECT_EQ(op.At.y % kRow, (kRow - 8) / 2);
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "4", "5", "6", "7", "8", "9", "10"}));

  memo.ScrollTo(0, 20, true);
  Paint();
  ASSERT_FALSE(GutterTexts().empty());
  EXPECT_EQ(GutterTexts().front().Text, "21");
  EXPECT_EQ(GutterTexts().front().At.y, (kRow - 8) / 2);

  // Gutter off: no numbers, and the text starts at the margin.
  memo.Settings().Options &= ~smoShowGutter;
  Paint();
  EXPECT_TRUE(GutterTexts().empty());
  ASSERT_FALSE(TextRuns().empty());
  EXPECT_EQ(TextRuns().front().At.x, memo.Settings().MarginWidth);
}

TEST_F(PainterTest, GutterSeparatorMarginStripAndRightMarginLine) {
  Load("text\n");
  memo.Settings().RightMargin = 10;
  Paint();
  const int gutter = memo.Settings().GutterWidth;
  const TColor gutterColor = ColorToRGB(clBtnFace, host.SystemColors());
  bool separator = false, rightMargin = false, strip = false, gutterFill = false;
  for (const TCanvasOp& op : canvas.Ops) {
    if (op.Kind == TCanvasOpKind::okLine && op.Rect.left == gutter - 2 && op.Color == clWhite) separator = true;
    if (op.Kind == TCanvasOpKind::okLine && op.Rect.left == memo.TextLeft() + 10 * kCell &&
        op.Color == TCodePainter::kGuideColor)
      rightMargin = true;
    if (op.Kind == TCanvasOpKind::okFill && op.Rect == TRect(gutter, 0, memo.TextLeft(), kRow) && op.Color == clWhite)
      strip = true;
    if (op.Kind == TCanvasOpKind::okFill && op.Rect == TRect(0, 0, gutter, kRow) && op.Color == gutterColor)
      gutterFill = true;
  }
  EXPECT_TRUE(separator);
  EXPECT_TRUE(rightMargin);
  EXPECT_TRUE(strip);
  EXPECT_TRUE(gutterFill);

  // The wrap column, dotted, only with word wrap and its guide on.
  const auto dottedAt = [this](int x) {
    int lines = 0;
    for (const TCanvasOp& op : canvas.Ops)
      if (op.Kind == TCanvasOpKind::okLine && op.Dotted && op.Rect.left == x && op.Color == TCodePainter::kGuideColor)
        ++lines;
    return lines;
  };
  memo.Settings().WordWrapColumn = 20;
  memo.Settings().Options &= ~smoWordWrap;
  Paint();
  EXPECT_EQ(dottedAt(memo.TextLeft() + 20 * kCell), 0);
  memo.Settings().Options |= smoWordWrap | smoShowWrapColumn;
  Paint();
  EXPECT_EQ(dottedAt(memo.TextLeft() + 20 * kCell), 10);  // every row, text or not
  memo.Settings().Options &= ~smoWordWrap;

  memo.Settings().Options &= ~smoShowRMargin;
  memo.Settings().GutterWidth = 9;
  Paint();
  for (const TCanvasOp& op : canvas.Ops) EXPECT_NE(op.Kind, TCanvasOpKind::okLine);
}

TEST_F(PainterTest, ALinesOwnPaintColoursGiveWayToTheSelection) {
  Load("abcd\nefgh\n");
  memo.Store().SetPaintArgs(memo.Store().FirstSegment(), 0x00FFFF, 0x0000FF);
  memo.SetSelection(0, 1);
  Paint();
  const std::vector<TCanvasOp> runs = RowRuns(0);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].Back, ColorToRGB(clHighlight, host.SystemColors()));
  EXPECT_EQ(runs[1].Back, 0x00FFFFu);
  EXPECT_EQ(runs[1].Color, 0x0000FFu);
  EXPECT_EQ(RowRuns(1).at(0).Back, Plain().Back);
  bool lineFill = false;  // the rest of the line in the line's own back colour
  for (const TCanvasOp& op : canvas.Ops)
    if (op.Kind == TCanvasOpKind::okFill && op.Rect.top == 0 && op.Rect.right == 640 && op.Color == 0x00FFFFu)
      lineFill = true;
  EXPECT_TRUE(lineFill);
}

TEST_F(PainterTest, TheFocusLineFollowsTheCaretAndItsOldLineIsRedrawn) {
  Load("one\ntwo\nthree\n");
  memo.SetShowFocusLine(true);
  memo.SetSelection(5, 5);
  Paint();
  const auto frame = [this] {
    std::vector<int> ys;
    for (const TCanvasOp& op : canvas.Ops)
      if (op.Kind == TCanvasOpKind::okLine && op.Rect.top == op.Rect.bottom) {
        EXPECT_EQ(op.Color, Plain().Back ^ 0xFFFFFFu);
        EXPECT_EQ(op.Rect.left, memo.TextLeft());
        EXPECT_EQ(op.Rect.right, 640);
        ys.push_back(op.Rect.top);
      }
    return ys;
  };
  EXPECT_EQ(frame(), (std::vector<int>{kRow, 2 * kRow - 1}));
  memo.SetSelection(9, 9);
  Paint();
  EXPECT_EQ(frame(), (std::vector<int>{2 * kRow, 3 * kRow - 1}));
  EXPECT_EQ(RowText(1), "two");  // the old frame is painted over
  EXPECT_EQ(RowText(2), "three");
  EXPECT_EQ(RowText(0), "");
}

TEST_F(PainterTest, ADisabledControlDrawsOnSilver) {
  Load("abc\n");
  memo.Enabled = false;
  Paint();
  ASSERT_FALSE(TextRuns().empty());
  for (const TCanvasOp& op : TextRuns()) EXPECT_EQ(op.Back, TCodePainter::kDisabledBack);
}

TEST_F(PainterTest, SegmentsVisitedDoNotGrowWithTheText) {
  auto visited = [this](int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "some line of text\n";
    Load(text);
    memo.ScrollTo(0, lines / 2, true);
    Paint();
    EXPECT_GT(painter.LastPaint().LinesDrawn, 0);
    return painter.LastPaint().SegmentsVisited;
  };
  const int small = visited(30);
  const int big = visited(50000);
  EXPECT_EQ(small, big);
  EXPECT_EQ(big, 10);
  EXPECT_EQ(RowText(0), "some line of text");

  // Word wrap: every line takes two display lines, still found without a walk from the start.
  memo.SetWrapAtColumn(10);
  memo.SetWordWrap(true);
  const int wrappedSmall = visited(30);
  ASSERT_GT(memo.Store().LineCount(), 50);
  const int wrappedBig = visited(50000);
  ASSERT_GT(memo.Store().LineCount(), 90000);
  EXPECT_EQ(wrappedSmall, wrappedBig);
  EXPECT_EQ(wrappedBig, 10);
}

// Highlighting through the built-in HTML language: every run is drawn in the colours and font style of
// the effect its style byte maps to.
TEST_F(PainterTest, HighlightedHtmlLineIsDrawnInItsEffects) {
  TCodeMemoParser html;
  LoadBuiltinLanguage(html, TBuiltinLanguage::blHtml);
  memo.SetParser1(&html);
  const std::string line = "<b class=\"x\">hi &amp; there</b> <!-- note -->";
  Load(line + "\n");
  const TLineNode* segment = memo.Store().FirstSegment();
  ASSERT_NE(segment->StyleBytes(), nullptr);
  Paint();
  const std::vector<TCanvasOp> runs = TextRuns();
  EXPECT_EQ(RowText(0), line);
  int column = 0;
  std::set<TColor> colours;
  std::set<std::uint8_t> styles;
  for (const TCanvasOp& op : runs) {
    EXPECT_EQ(op.At.x, memo.TextLeft() + column * kCell);
    for (std::size_t i = 0; i < op.Text.size(); ++i) {
      const int effect = memo.Settings().GetMap(segment->StyleBytes()[column + static_cast<int>(i)]);
      const TEffectColors want = ResolveEffectColors(memo.Settings(), effect, host.SystemColors());
      EXPECT_EQ(op.Color, want.Text) << op.Text;
      EXPECT_EQ(op.Back, want.Back) << op.Text;
      EXPECT_EQ(op.FontStyle, memo.Settings().GetEffect(effect).FontStyle) << op.Text;
    }
    // Runs are maximal: the next run starts with a different style byte.
    const int next = column + static_cast<int>(op.Text.size());
    if (next < static_cast<int>(line.size())) {
      EXPECT_NE(segment->StyleBytes()[next], segment->StyleBytes()[next - 1]);
    }
    column = next;
    colours.insert(op.Color);
    styles.insert(op.FontStyle);
  }
  // Tags, attribute, string, entity, text and comment: several colours.
  EXPECT_GE(colours.size(), 4u);
  const auto runAt = [&](const std::string& text) {
    for (const TCanvasOp& op : runs)
      if (op.Text.find(text) != std::string::npos) return op;
    ADD_FAILURE() << text;
    return TCanvasOp{};
  };
  EXPECT_NE(runAt("note").Color, runAt("hi").Color);
  EXPECT_NE(runAt("class").Color, runAt("hi").Color);

  // Highlighting off: everything in the plain effect.
  memo.Settings().Options &= ~smoSyntaxHighlight;
  Paint();
  for (const TCanvasOp& op : TextRuns()) {
    EXPECT_EQ(op.Color, Plain().Text);
    EXPECT_EQ(op.Back, Plain().Back);
  }
}

class WidePainterTest : public PainterTest {
 protected:
  WidePainterTest() : PainterTest(4000, 40) {}
};

TEST_F(WidePainterTest, LongRunsGoOutInPiecesWithinTheAdvanceArray) {
  const std::string line(400, 'a');
  Load(line + "\n");
  Paint();
  const std::vector<TCanvasOp> runs = TextRuns();
  ASSERT_EQ(runs.size(), 2u);
  std::string drawn;
  int x = memo.TextLeft();
  for (const TCanvasOp& op : runs) {
    EXPECT_LE(op.Text.size(), static_cast<std::size_t>(TCodePainter::kSpacingCount));
    EXPECT_EQ(op.Advances, static_cast<int>(op.Text.size()));
    EXPECT_TRUE(op.AdvancesMatchCells);
    EXPECT_EQ(op.At.x, x);  // the pieces stay on the column grid
    x += static_cast<int>(op.Text.size()) * kCell;
    drawn += op.Text;
  }
  EXPECT_EQ(drawn, line);
}

TEST_F(PainterTest, ARunPastTheRightEdgeIsCutShortAndClipped) {
  Load(std::string(1000, 'b') + "\n");
  Paint();
  const std::vector<TCanvasOp> runs = TextRuns();
  ASSERT_EQ(runs.size(), 1u);
  const int fits = (640 - memo.TextLeft()) / kCell;  // 75
  EXPECT_EQ(static_cast<int>(runs[0].Text.size()), 3 * fits / 2);
  EXPECT_EQ(runs[0].Rect.right, 640);
  EXPECT_EQ(runs[0].Advances, static_cast<int>(runs[0].Text.size()));
}

TEST_F(PainterTest, TabsAreDrawnAsSpacesInTheTabsStyle) {
  memo.Tabs().SetTabDefault(8);
  Load("abc\tx\n");
  Paint();
  EXPECT_EQ(RowText(0), "abc     x");
  EXPECT_EQ(memo.DisplayExtent(), 10);
  EXPECT_EQ(memo.Store().LongestLine(), 6);  // the store keeps segment lengths
}

}  // namespace
}  // namespace quintor

namespace quintor {
namespace {

TEST_F(PainterTest, ProportionalRunsAreMeasuredAndDrawnWithoutAdvances) {
  host.SetMetrics(std::make_unique<THeadlessProportionalMetrics>());
  memo.MeasureFont();
  ASSERT_FALSE(memo.FixedPitch());
  Load("Wide mill\n");
  memo.SetSelection(0, 2);
  Paint();
  const std::vector<TCanvasOp> runs = RowRuns(0);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].Text, "Wi");
  EXPECT_EQ(runs[1].Text, "de mill");
  TFont font = memo.Font();
  font.Style = runs[0].FontStyle;
  const int width = host.Metrics().TextWidth(font, "Wi") + host.Metrics().Metrics(font).Overhang;
  EXPECT_EQ(runs[1].At.x, memo.TextLeft() + width);
  EXPECT_EQ(runs[0].Rect.right, runs[1].At.x);
  for (const TCanvasOp& op : runs) EXPECT_EQ(op.Advances, 0);
}

// Bold, italic and bold italic runs in a proportional face: every run is drawn where the control puts
// its first column, so the caret and a click land on the characters as drawn.
TEST_F(PainterTest, StyledProportionalRunsStartWhereTheControlPutsTheirColumns) {
  host.SetMetrics(std::make_unique<THeadlessProportionalMetrics>());
  memo.MeasureFont();
  ASSERT_FALSE(memo.FixedPitch());
  const std::uint8_t faces[] = {0, fsBold, fsItalic, fsBold | fsItalic};
  for (int i = 1; i < 4; ++i) {
    TEffect effect;
    effect.FontStyle = faces[i];
    memo.Settings().SetEffect(i, effect);
    memo.Settings().SetMap(i, i);
  }
  Load("Wim iW mmx\n");
  const std::uint8_t styles[] = {1, 1, 0, 2, 2, 3, 3, 0, 1, 2, 0};
  ASSERT_EQ(memo.SetStyles(0, 0, styles, sizeof styles), 11);
  const TLineNode* line = memo.Store().FirstSegment();
  for (const int left : {0, 2}) {
    memo.ScrollTo(left, 0, false);
    Paint();
    const std::vector<TCanvasOp> runs = RowRuns(0);
    ASSERT_GE(runs.size(), 6u);
    int column = left;
    for (const TCanvasOp& op : runs) {
      EXPECT_EQ(op.At.x, memo.PixelOfColumn(column, line)) << op.Text;
      EXPECT_EQ(memo.ColumnAtPixel(op.At.x, line), column) << op.Text;
      column += static_cast<int>(op.Text.size());
    }
    EXPECT_EQ(column, 10);
    EXPECT_EQ(runs.back().Rect.right, memo.PixelOfColumn(column, line));
  }
}

// The horizontal range is the widest display line painted since the text was loaded or cleared, and
// ScrollTo takes every position of the bar showing it: the thumb dragged to the end stays there.
TEST_F(PainterTest, HorizontalRangeFollowsTheTextAndItsEndStays) {
  memo.Tabs().SetTabDefault(8);
  Load(std::string(12, '\t') + "x\n");  // 14 stored characters, 98 display columns with the line break
  Paint();
  const TScrollInfo bar = host.ScrollBars[TScrollBarKind::sbHorizontal];
  ASSERT_EQ(bar.Max, 98);
  ASSERT_EQ(bar.Page, memo.VisibleColumns());
  const int end = bar.Max - bar.Page + 1;  // the thumb's last position
  memo.HScroll(5, end);                    // thumb tracking
  EXPECT_EQ(memo.LeftColumn(), end);
  Paint();
  EXPECT_EQ(host.ScrollBars[TScrollBarKind::sbHorizontal].Pos, end);
  memo.ScrollTo(1000, 0, false);
  EXPECT_EQ(memo.LeftColumn(), 97);

  const std::vector<std::pair<const char*, std::function<void()>>> resets = {
      {"clear", [&] { memo.Clear(); }},
      {"load", [&] { memo.Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("short")); }},
      {"store switch", [&] {
         auto store = std::make_shared<TTextStore>();
         memo.Perform(SMM_TEXTSTORE, 1, reinterpret_cast<LPARAM>(&store));
       }},
  };
  for (const auto& [name, reset] : resets) {
    Load(std::string(12, '\t') + "x\n");
    Paint();
    ASSERT_EQ(host.ScrollBars[TScrollBarKind::sbHorizontal].Max, 98) << name;
    reset();
    Paint();
    EXPECT_EQ(host.ScrollBars[TScrollBarKind::sbHorizontal].Max, memo.Store().LongestLine()) << name;
    EXPECT_EQ(memo.LeftColumn(), 0) << name;
  }
}

TEST_F(PainterTest, PaintEndsWithTheCaretAsABarOrAsABlockInOverwriteMode) {
  Load("abc\ndef\n");
  memo.SetSelection(5, 5);  // line 1, column 1
  Paint();
  EXPECT_TRUE(host.CaretShown);
  EXPECT_EQ(host.CaretWidth, 2);
  EXPECT_EQ(host.CaretHeight, kRow);
  EXPECT_EQ(host.CaretPos, TPoint(memo.TextLeft() + kCell, kRow));
  memo.Settings().Options |= smoBlockOverwriteCursor;
  memo.SetInsertMode(false);
  Paint();
  EXPECT_EQ(host.CaretWidth, kCell);
  host.SetFocused(false);
  host.DestroyCaret();
  Paint();
  EXPECT_FALSE(host.CaretShown);
}

}  // namespace
}  // namespace quintor

namespace quintor {
namespace {

std::vector<TCanvasOp> OpsInRow(const TRecordingCanvas& canvas, TCanvasOpKind kind, int row) {
  std::vector<TCanvasOp> ops;
  for (const TCanvasOp& op : canvas.OfKind(kind))
    if (op.At.y >= row * kRow && op.At.y < (row + 1) * kRow) ops.push_back(op);
  return ops;
}

TEST_F(PainterTest, GutterGlyphsTakeTheNumbersPlaceAndContinuationsShowTheWrapGlyphOnlyWhenAsked) {
  std::string text;
  for (int i = 0; i < 6; ++i) text += "aaaa bbbb cccc\n";
  Load(text);
  memo.Settings().Options |= smoLineNumbers;
  memo.Settings().Options &= ~smoShowWrapGlyph;
  memo.SetWrapAtColumn(10);
  memo.SetWordWrap(true);
  ASSERT_EQ(memo.Store().LineCount(), 12);  // every line in two display lines
  memo.Store().LineByIndex(2).Segment->LineFlags |= 1 << 5;  // bookmark 5 on text line 2
  memo.Store().LineByIndex(4).Segment->MarkBits = 1 << 11;
  painter.RequestRepaintAll();
  Paint();
  // Rows 0-9: segments 0-9; the numbers of the first display lines without glyphs only.
  std::vector<std::string> numbers;
  for (const TCanvasOp& op : GutterTexts()) numbers.push_back(op.Text);
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "4", "5"}));
  const std::vector<TCanvasOp> images = canvas.OfKind(TCanvasOpKind::okImage);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].Image, &GutterGlyphs()[5]);
  EXPECT_EQ(images[0].At, TPoint(1, 2 * kRow));
  EXPECT_EQ(images[1].Image, &GutterGlyphs()[11]);
  EXPECT_EQ(images[1].At, TPoint(17, 4 * kRow));
  // Glyphs are drawn over the gutter's fill, not under it.
  std::size_t fill = 0, glyph = 0;
  for (std::size_t i = 0; i < canvas.Ops.size(); ++i) {
    const TCanvasOp& op = canvas.Ops[i];
    if (op.Kind == TCanvasOpKind::okFill && op.Rect.top == 2 * kRow && op.Rect.left == 0) fill = i;
    if (op.Kind == TCanvasOpKind::okImage && op.At.y == 2 * kRow) glyph = i;
  }
  EXPECT_LT(fill, glyph);
  // Each glyph is clipped to its gutter cell: the mark glyph at x = 17 is wider than what is left of
  // a narrow gutter.
  for (std::size_t i = 0; i < canvas.Ops.size(); ++i) {
    if (canvas.Ops[i].Kind != TCanvasOpKind::okImage) continue;
    std::size_t c = i;
    while (c > 0 && canvas.Ops[c].Kind != TCanvasOpKind::okClip) --c;
    ASSERT_EQ(canvas.Ops[c].Kind, TCanvasOpKind::okClip);
    EXPECT_EQ(canvas.Ops[c].Rect, TRect(0, canvas.Ops[i].At.y, memo.Gutter(), canvas.Ops[i].At.y + kRow));
  }

  memo.Settings().Options |= smoShowWrapGlyph;
  painter.RequestRepaintAll();
  Paint();
  std::vector<int> wrapRows;
  for (const TCanvasOp& op : canvas.OfKind(TCanvasOpKind::okImage))
    if (op.Image == &WrappedGlyph()) {
      EXPECT_EQ(op.At.x, 1);
      wrapRows.push_back(op.At.y / kRow);
    }
  EXPECT_EQ(wrapRows, (std::vector<int>{1, 3, 5, 7, 9}));
}

TEST_F(PainterTest, ShowAllCharactersMarksTabsSpacesAndLineEnds) {
  memo.Tabs().SetTabDefault(8);
  Load("abc\tx y\n\t\tz\nlast");
  memo.Settings().Options |= smoShowAllChars;
  Paint();
  const int left = memo.TextLeft();
  const TFont font = memo.Font();

  // A TAB at column 3 covers columns 3-7: one glyph centred over the five cells.
  std::vector<TCanvasOp> xors = OpsInRow(canvas, TCanvasOpKind::okXorGlyph, 0);
  ASSERT_EQ(xors.size(), 2u);
  EXPECT_EQ(xors[0].Glyph, TShowCharGlyph::scgTab);
  EXPECT_EQ(xors[0].At, TPoint(left + 3 * kCell + (5 * kCell - kCell) / 2, 0));
  EXPECT_EQ(xors[0].FontName, TCodePainter::kSymbolFace);
  EXPECT_EQ(xors[0].GlyphHeight, kRow);
  EXPECT_EQ(xors[0].Rect, TRect(left, 0, 640, kRow));
  // The line ends in a break: the pilcrow of the control's font after "abc<TAB>x y".
  EXPECT_EQ(xors[1].Glyph, TShowCharGlyph::scgHardBreak);
  EXPECT_EQ(xors[1].At, TPoint(left + 11 * kCell, 0));
  EXPECT_EQ(xors[1].FontName, font.Name);

  // The space: a dot in its cell, lifted by a quarter line, in the inverse of the background.
  std::vector<TCanvasOp> dots;
  for (const TCanvasOp& op : canvas.Texts())
    if (op.Text == ".") dots.push_back(op);
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_EQ(dots[0].At, TPoint(left + 9 * kCell, -(kRow / 4)));
  EXPECT_EQ(dots[0].Rect, TRect(left + 9 * kCell, 0, left + 10 * kCell, kRow));
  EXPECT_EQ(dots[0].Back, clNone);
  EXPECT_EQ(dots[0].Color, Plain().Back ^ 0xFFFFFF);

  // Two TABs in a row: one glyph each, not one per column.
  xors = OpsInRow(canvas, TCanvasOpKind::okXorGlyph, 1);
  ASSERT_EQ(xors.size(), 3u);
  EXPECT_EQ(xors[0].At.x, left + (8 * kCell - kCell) / 2);
  EXPECT_EQ(xors[1].At.x, left + 8 * kCell + (8 * kCell - kCell) / 2);
  EXPECT_EQ(xors[2].Glyph, TShowCharGlyph::scgHardBreak);

  // The text's last line has no line break and goes on nowhere: no glyph.
  EXPECT_TRUE(OpsInRow(canvas, TCanvasOpKind::okXorGlyph, 2).empty());

  // Every glyph of a line comes after the line's opaque output, so nothing paints over it.
  std::size_t lastOpaque = 0, firstXor = canvas.Ops.size();
  for (std::size_t i = 0; i < canvas.Ops.size(); ++i) {
    const TCanvasOp& op = canvas.Ops[i];
    const bool opaque = op.Kind == TCanvasOpKind::okFill || (op.Kind == TCanvasOpKind::okText && op.Back != clNone);
    if (opaque && op.Rect.top == 0 && op.Rect.left >= left) lastOpaque = i;
    if (op.Kind == TCanvasOpKind::okXorGlyph && op.At.y == 0) firstXor = std::min(firstXor, i);
  }
  ASSERT_GT(lastOpaque, 0u);
  EXPECT_LT(lastOpaque, firstXor);

  // Scrolled so that the view starts inside the TAB: the glyph stays centred over the whole TAB.
  memo.ScrollTo(5, 0, true);
  Paint();
  xors = OpsInRow(canvas, TCanvasOpKind::okXorGlyph, 0);
  ASSERT_EQ(xors.size(), 2u);
  EXPECT_EQ(xors[0].At.x, left - 2 * kCell + (5 * kCell - kCell) / 2);
  EXPECT_EQ(xors[1].At.x, left + 6 * kCell);

  // Off: no glyphs, no dots.
  memo.ScrollTo(0, 0, true);
  memo.Settings().Options &= ~smoShowAllChars;
  Paint();
  EXPECT_TRUE(canvas.OfKind(TCanvasOpKind::okXorGlyph).empty());
  for (const TCanvasOp& op : canvas.Texts()) EXPECT_NE(op.Text, ".");
}

TEST_F(PainterTest, AWrappedLineEndsInTheSoftBreakGlyph) {
  Load("aaaa bbbb cccc\n");
  memo.SetWrapAtColumn(10);
  memo.SetWordWrap(true);
  memo.Settings().Options |= smoShowAllChars;
  painter.RequestRepaintAll();
  Paint();
  const int left = memo.TextLeft();
  const std::vector<TCanvasOp> first = OpsInRow(canvas, TCanvasOpKind::okXorGlyph, 0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].Glyph, TShowCharGlyph::scgSoftBreak);
  // "aaaa bbbb " : the trailing blank is not drawn, the glyph stands in its cell.
  EXPECT_EQ(first[0].At.x, left + 9 * kCell);
  const std::vector<TCanvasOp> second = OpsInRow(canvas, TCanvasOpKind::okXorGlyph, 1);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].Glyph, TShowCharGlyph::scgHardBreak);
  EXPECT_EQ(second[0].At.x, left + 4 * kCell);
}

TEST_F(PainterTest, OnDrawLineSeesEachPaintedLineAndHandledSkipsItsDefaultDrawing) {
  memo.Tabs().SetTabDefault(4);
  Load("ab\tc\nxyz\nlast");
  memo.Settings().Options |= smoShowAllChars | smoShowRMargin;
  memo.Settings().RightMargin = 20;
  struct TSeen {
    std::int32_t Version;
    std::string Text;
    bool DisplayText;
    TCanvas* Canvas;
    TRect Rect;
    int Offset, FirstColumn, Columns;
    bool Handled;
  };
  std::vector<TSeen> seen;
  memo.OnDrawLine = [&](TCustomCodeMemo& sender, TLineDrawData& data) {
    EXPECT_EQ(&sender, &memo);
    seen.push_back({data.Version, data.Text, data.DisplayText, data.Canvas, data.Rect, data.Offset, data.FirstColumn,
                    data.Columns, data.Handled});
    if (std::string(data.Text) == "xyz\r") data.Handled = true;
  };
  Paint();
  const int left = memo.TextLeft();
  ASSERT_EQ(seen.size(), 3u);
  for (const TSeen& s : seen) {
    EXPECT_EQ(s.Version, 1);
    EXPECT_TRUE(s.DisplayText);
    EXPECT_EQ(s.Canvas, &canvas);
    EXPECT_FALSE(s.Handled);
  }
  EXPECT_EQ(seen[0].Text, "ab  c\r");  // TAB expanded
  EXPECT_EQ(seen[0].Rect, TRect(left, 0, left + 640, kRow));
  EXPECT_EQ(seen[0].Offset, 0);
  EXPECT_EQ(seen[0].Columns, 6);  // ends in a line break: no extra column
  EXPECT_EQ(seen[1].Offset, 5);
  EXPECT_EQ(seen[1].Rect.top, kRow);
  EXPECT_EQ(seen[2].Text, "last");
  EXPECT_EQ(seen[2].Offset, 9);
  EXPECT_EQ(seen[2].Columns, 5);  // one past the last character

  // The handled line keeps its gutter and margin but gets no text, glyph or guide from the control.
  EXPECT_EQ(RowText(0), "ab  c");
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(RowText(2), "last");
  EXPECT_TRUE(OpsInRow(canvas, TCanvasOpKind::okXorGlyph, 1).empty());
  EXPECT_FALSE(OpsInRow(canvas, TCanvasOpKind::okXorGlyph, 0).empty());
  std::set<int> guideRows, gutterRows;
  for (const TCanvasOp& op : canvas.Ops) {
    if (op.Kind == TCanvasOpKind::okLine && op.Color == TCodePainter::kGuideColor) guideRows.insert(op.Rect.top / kRow);
    if (op.Kind == TCanvasOpKind::okFill && op.Rect.left == 0) gutterRows.insert(op.Rect.top / kRow);
  }
  EXPECT_EQ(guideRows.count(1), 0u);
  EXPECT_EQ(guideRows.count(0), 1u);
  EXPECT_EQ(gutterRows.count(1), 1u);
  EXPECT_EQ(painter.LastPaint().LinesDrawn, 2);

  // Scrolled right: the record names the first visible column.
  seen.clear();
  memo.ScrollTo(2, 0, true);
  Paint();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].FirstColumn, 2);
}

TEST_F(PainterTest, AnOnDrawLineHandlerThatEditsTheTextStopsThePaintSafely) {
  Load("one\ntwo\nthree\nfour\n");
  bool edited = false;
  memo.OnDrawLine = [&](TCustomCodeMemo& sender, TLineDrawData&) {
    if (edited) return;
    edited = true;
    // Frees the segments the paint is walking.
    sender.SetSelection(0, sender.Store().TextLength());
    sender.ReplaceSel("new first\nnew second\n");
  };
  Paint();
  EXPECT_TRUE(edited);
  Paint();
  EXPECT_EQ(RowText(0), "new first");
  EXPECT_EQ(RowText(1), "new second");
  EXPECT_EQ(RowText(2), "");
}

TEST_F(PainterTest, DefaultMarkIsARedZigzagAlongTheBottomCutAtTheClientEdge) {
  struct TCase {
    TRect Rect;
    std::vector<std::pair<TPoint, TPoint>> Strokes;
  };
  const std::vector<TCase> cases = {
      {TRect(10, 0, 20, 16), {{{10, 16}, {13, 14}}, {{13, 14}, {16, 16}}, {{16, 16}, {19, 14}}, {{19, 14}, {20, 16}}}},
      {TRect(100, 30, 106, 46), {{{100, 46}, {103, 44}}, {{103, 44}, {106, 46}}}},
      {TRect(634, 0, 900, 16), {{{634, 16}, {637, 14}}, {{637, 14}, {640, 16}}}},
      {TRect(-1, 0, 20, 16), {}},
      {TRect(641, 0, 700, 16), {}},
      {TRect(10, 0, 10, 16), {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Rect.left << ".." << c.Rect.right);
    canvas.Clear();
    painter.DrawDefaultMark(canvas, c.Rect);
    ASSERT_EQ(canvas.Ops.size(), c.Strokes.size());
    for (std::size_t i = 0; i < c.Strokes.size(); ++i) {
      const TCanvasOp& op = canvas.Ops[i];
      EXPECT_EQ(op.Kind, TCanvasOpKind::okLine);
      EXPECT_EQ(op.Color, TCodePainter::kDefaultMarkColor);
      EXPECT_FALSE(op.Dotted);
      EXPECT_EQ(TPoint(op.Rect.left, op.Rect.top), c.Strokes[i].first) << i;
      EXPECT_EQ(TPoint(op.Rect.right, op.Rect.bottom), c.Strokes[i].second) << i;
    }
  }
}

// The numbers in the gutter, top to bottom, as (row, number).
std::vector<std::pair<int, std::string>> GutterNumbers(const TRecordingCanvas& canvas, int textLeft) {
  std::vector<std::pair<int, std::string>> numbers;
  for (const TCanvasOp& op : canvas.Texts())
    if (op.At.x < textLeft) numbers.emplace_back(op.At.y / kRow, op.Text);
  return numbers;
}

// What the gutter should show from the top line: worked out by walking the whole text.
std::vector<std::pair<int, std::string>> ExpectedNumbers(const TCustomCodeMemo& memo, int rows) {
  int number = 1;
  int index = 0;
  std::vector<std::pair<int, std::string>> numbers;
  for (const TLineNode* s = memo.Store().FirstSegment(); s != nullptr; s = s->Next, ++index) {
    const bool first = s->Prev == nullptr || s->Prev->EndsWithCR();
    const int row = index - memo.TopLine();
    if (row >= 0 && row < rows && first && s->LineFlags == 0 && s->MarkBits == 0)
      numbers.emplace_back(row, std::to_string(number));
    if (s->EndsWithCR()) ++number;
  }
  return numbers;
}

TEST_F(PainterTest, WrappedLineNumbersStayRightThroughEdits) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += i % 3 == 0 ? "short\n" : "a longer line that wraps twice or more\n";
  Load(text);
  memo.Settings().Options |= smoLineNumbers;
  memo.SetWrapAtColumn(12);
  memo.SetWordWrap(true);
  const auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    memo.CheckInvariants();
    painter.RequestRepaintAll();
    Paint();
    EXPECT_EQ(GutterNumbers(canvas, memo.TextLeft()), ExpectedNumbers(memo, 10));
  };
  memo.ScrollTo(0, 25, true);
  check("scrolled");
  memo.SetSelection(0, 0);
  memo.ReplaceSel("new\nlines\n");
  check("lines added above");
  memo.SetSelection(3, 40);
  memo.ReplaceSel("");
  check("line breaks removed above");
  memo.SetSelection(20, 20);
  memo.ReplaceSel(" more words to make this line wrap again and again");
  check("a line grew");
  memo.SetWrapAtColumn(7);
  check("narrower wrap");
  memo.SetWordWrap(false);
  check("wrap off");
}

TEST_F(PainterTest, WrappedLineNumberNearTheEndOfAHugeTextNeedsNoWalk) {
  memo.Settings().Options |= smoLineNumbers;
  memo.SetWrapAtColumn(10);
  memo.SetWordWrap(true);
  // Each text line takes two display lines.
  const auto paintNearEnd = [this](int lines) {
    std::string text;
    text.reserve(static_cast<std::size_t>(lines) * 18);
    for (int i = 0; i < lines; ++i) text += "some line of text\n";
    Load(text);
    EXPECT_EQ(memo.Store().LineCount(), 2 * lines);
    memo.ScrollTo(0, 2 * lines - 20, true);
    Paint();
    EXPECT_EQ(RowText(0), "some line");  // the blank the wrap left at the end is not output
    return painter.LastPaint().SegmentsVisited;
  };
  const int small = paintNearEnd(30);
  EXPECT_EQ(GutterNumbers(canvas, memo.TextLeft()).front(), std::make_pair(0, std::string("21")));
  const int lines = 200000;
  const int big = paintNearEnd(lines);
  EXPECT_EQ(small, big);
  const std::vector<std::pair<int, std::string>> numbers = GutterNumbers(canvas, memo.TextLeft());
  ASSERT_EQ(numbers.size(), 5u);
  EXPECT_EQ(numbers.front(), std::make_pair(0, std::to_string(lines - 10 + 1)));
  EXPECT_EQ(numbers.back(), std::make_pair(8, std::to_string(lines - 10 + 5)));
}

}  // namespace
}  // namespace quintor
