// Draws an editor control on a canvas: gutter with line glyphs and line numbers, margin strip, each
// visible line as runs coloured through the style map and the effects, the selection, the glyphs that
// show blanks and line ends, and the guide lines. Only the lines whose look changed are drawn, unless a
// repaint of everything is pending.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "editor/core/code_memo.h"
#include "editor/core/display_line.h"
#include "platform/draw_canvas.h"

namespace quintor {

struct TPaintRequest {
  TRect Area;                  // on screen: the client area from (0, 0)
  TCanvas* Canvas = nullptr;
  bool Printing = false;
  bool LineRange = false;
  int PageNumber = 0;
  int NextY = 0;
  int FirstLine = 0;
  int LastLine = 0;
};

// What the last paint did, for tests and benchmarks.
struct TPaintStats {
  int SegmentsVisited = 0;  // segments the paint walked over
  int LinesDrawn = 0;       // lines whose text was drawn
  // The band of rows the paint changed, [DrawnTop, DrawnBottom) in client pixels; empty when
  // DrawnTop >= DrawnBottom. A host that keeps what it showed need only bring this band to the screen.
  int DrawnTop = 0;
  int DrawnBottom = 0;
  void NoteDrawn(int top, int bottom) noexcept {
    if (DrawnTop >= DrawnBottom) {
      DrawnTop = top;
      DrawnBottom = bottom;
      return;
    }
    DrawnTop = std::min(DrawnTop, top);
    DrawnBottom = std::max(DrawnBottom, bottom);
  }
};

class TCodePainter {
 public:
  // Advances handed with fixed-pitch text: runs are output in pieces of at most this many characters.
  static constexpr int kSpacingCount = 301;
  static constexpr TColor kGuideColor = 0xC0C0C0;
  static constexpr TColor kDisabledBack = 0xC0C0C0;
  static constexpr TColor kDefaultMarkColor = 0x0000FF;
  // The face of the TAB and soft line-end glyphs (at the size of the control's font).
  static constexpr const char* kSymbolFace = "Symbol";

  TCodePainter(TCustomCodeMemo& memo, TControlHost& host) : memo_(memo), host_(host) {}

  // The next paint draws every visible line.
  void RequestRepaintAll() noexcept { repaintAll_ = true; }
  // A paint stopped early (a line-draw handler changed the text) and the next one draws everything.
  [[nodiscard]] bool RepaintPending() const noexcept { return repaintAll_; }
  // The whole client area, then the caret and the scroll bars.
  void Paint(TCanvas& canvas);
  void PaintLines(TPaintRequest& request);
  // Two lines framing the caret's line, in the inverse of the plain background.
  void DrawFocusLine(TCanvas& canvas);
  // A red zigzag along the bottom of rect, cut at the client area's right edge; nothing when rect
  // starts left of the client area or right of it.
  void DrawDefaultMark(TCanvas& canvas, const TRect& rect) const;

  [[nodiscard]] const TPaintStats& LastPaint() const noexcept { return stats_; }

 private:
  struct TViewKey {
    int TopLineOffset = -1, LeftColumn = -1, TextLeft = -1, CharWidth = -1, LineHeight = -1;
    int Width = -1, Height = -1, Gutter = -1, Margin = -1, RightMargin = -1;
    std::uint32_t Options = 0;
    bool Enabled = true, Focused = false, HideSelection = true;
    const TSM_Settings* Settings = nullptr;
    friend bool operator==(const TViewKey&, const TViewKey&) = default;
  };
  struct TColors {
    TColor Text;
    TColor Back;
  };
  // A show-all-characters glyph of the line being drawn, drawn once the line's text and fill are.
  struct TBlankMark {
    bool Tab = false;  // the TAB glyph at X, else a '.' in the cell at X
    int X = 0;
    int Width = 0;           // of the blank's cell
    TColor Color = clBlack;  // of the '.'
    TFont Font;              // of the '.'
  };

  [[nodiscard]] TViewKey CurrentKey() const;
  void PaintGutter(TCanvas& canvas, const TLineNode* segment, int y, int lineNumber, bool firstOfLine);
  void PaintGuides(TCanvas& canvas, int y);
  // The text of a line from the first visible column, with the selection; n is the draw count.
  void DrawLineText(TCanvas& canvas, const TLineNode& segment, int n, bool showSelection);
  // Notes the blanks of display columns [from, from + count), drawn from pixel left on.
  void NoteBlanks(const TFont& font, int from, int count, int left, TColor back);
  // The noted blanks and the glyph at the line's end.
  void DrawBlanksAndLineEnd(TCanvas& canvas, const TLineNode& segment);
  [[nodiscard]] TFont GlyphFont(TShowCharGlyph glyph) const;
  [[nodiscard]] int GlyphWidth(TShowCharGlyph glyph) const;
  [[nodiscard]] int CharWidthAt(const TFont& font, int column) const;
  // Draws display columns [from, to) (from at least the first visible column) as runs.
  void DrawRuns(TCanvas& canvas, const TLineNode& segment, int from, int to, bool selected);
  void DrawRun(TCanvas& canvas, const TLineNode& segment, int from, int count, int effectIndex, bool selected);
  void FillToRight(TCanvas& canvas, TColor color);
  [[nodiscard]] TColors RunColors(const TLineNode& segment, int effectIndex, bool selected) const;
  [[nodiscard]] TColor LineBack(const TLineNode& segment) const;
  // back, or the silver of a disabled control.
  [[nodiscard]] TColor RunColorsDisabled(TColor back) const;
  [[nodiscard]] const TSystemPalette& Palette() const { return host_.SystemColors(); }

  TCustomCodeMemo& memo_;
  TControlHost& host_;
  bool repaintAll_ = true;
  int pastEndTop_ = 0;  // where the rows past the end of the text began in the last paint
  TViewKey lastKey_;
  TPaintStats stats_;
  TDisplayLine line_;
  std::array<int, kSpacingCount> spacing_{};

  // Per paint.
  TRect area_;
  int x_ = 0;
  int y_ = 0;
  int right_ = 0;
  int lineHeight_ = 17;
  int charWidth_ = 8;
  bool showAllChars_ = false;
  int textLeft_ = 0;
  int lineEndX_ = -1;  // where the line-end glyph goes; -1: nowhere
  int tabGlyphWidth_ = 0;
  std::vector<TBlankMark> blanks_;
  TColor plainText_ = clBlack;
  TColor plainBack_ = clWhite;
  TColor highlightText_ = clWhite;
  TColor highlightBack_ = clBlack;
};

}  // namespace quintor
