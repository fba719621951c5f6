// How a control's text meets the screen: the font and what measuring it gave (character width, line
// height, fixed pitch, the advances of fixed-pitch output), the columns the client area shows and the
// first of them, the vertical bar's thumb factor, the widest line painted, and the one measure of a
// display line that the painter draws by and that the caret and the mouse map columns by. The first
// visible line is the store's view state (the store keeps it as the text changes).
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "editor/core/display_line.h"
#include "lang/sm_settings.h"
#include "platform/canvas.h"
#include "platform/control_host.h"

namespace quintor {

// Display columns [From, From + Count) of one style byte: drawn in one effect, in one font.
struct TStyleRun {
  int From = 0;
  int Count = 0;
  int Effect = 0;
};

class TViewMetrics {
 public:
  // The character codes a fixed-pitch font has advances for.
  static constexpr int kCharWidthCount = 301;

  explicit TViewMetrics(TControlHost& host) : host_(host) {}
  TViewMetrics(const TViewMetrics&) = delete;
  TViewMetrics& operator=(const TViewMetrics&) = delete;

  // --- font ---
  [[nodiscard]] const TFont& Font() const noexcept { return font_; }
  void SetFont(const TFont& font) { font_ = font; }
  // Character width, line height and pitch of the font through the host's metrics.
  void MeasureFont();
  [[nodiscard]] bool FontMeasured() const noexcept { return fontMeasured_; }
  [[nodiscard]] int CharWidth() const noexcept { return charWidth_; }
  [[nodiscard]] int LineHeight() const noexcept { return lineHeight_; }
  [[nodiscard]] bool FixedPitch() const noexcept { return fixedPitch_; }
  // The advances of the character codes a fixed-pitch font draws (all the cell width); empty for a
  // proportional font, whose runs are measured instead.
  [[nodiscard]] const std::vector<int>& CharWidths() const noexcept { return charWidths_; }
  [[nodiscard]] int FixedCell() const noexcept { return fixedCell_; }

  // --- the visible area and the scroll position ---
  // x where the text starts: the gutter (when shown) and the margin.
  [[nodiscard]] static int TextLeft(const TSM_Settings& settings) noexcept;
  // The first visible display column.
  [[nodiscard]] int LeftColumn() const noexcept { return leftColumn_; }
  void SetLeftColumn(int column) noexcept { leftColumn_ = column; }
  [[nodiscard]] int VisibleColumns() const noexcept { return visibleColumns_; }
  // Visible columns for a client area and the rows it holds (80 and 40 before the font is measured).
  [[nodiscard]] int FitClient(int clientWidth, int clientHeight, int textLeft) noexcept;
  // The vertical bar's values are divided by this, so that they fit the scroll messages' 16 bits.
  [[nodiscard]] int ThumbFactor() const noexcept { return thumbFactor_; }
  int FitThumbFactor(int lineCount) noexcept { return thumbFactor_ = lineCount / 32000 + 1; }
  // The widest display line painted (TABs expanded) since the text last went as a whole.
  [[nodiscard]] int DisplayExtent() const noexcept { return displayExtent_; }
  void WidenDisplayExtent(int columns) noexcept { displayExtent_ = std::max(displayExtent_, columns); }
  void ResetDisplayExtent() noexcept { displayExtent_ = 0; }

  // --- pixels and columns of a segment, from LeftColumn on ---
  // The segment as the screen shows it (TABs expanded, style bytes along); empty for none.
  [[nodiscard]] static TDisplayLine DisplayLineOf(const TLineNode* segment, const TSM_Settings& settings);
  // Client x of column: -1 left of LeftColumn, TextLeft without a segment.
  [[nodiscard]] int PixelOfColumn(int column, const TLineNode* segment, const TSM_Settings& settings) const;
  // The column at client x: the next one in a character's right half, past the text the one after it.
  [[nodiscard]] int ColumnAtPixel(int x, const TLineNode* segment, const TSM_Settings& settings) const;

  // --- the run measure ---
  // The font a run of effect is drawn in: the control's font in the effect's style (the plain
  // effect's while highlighting is off).
  [[nodiscard]] TFont RunFont(const TSM_Settings& settings, int effect) const;
  // Width of text drawn as one run in font: whole cells with a fixed pitch, else the measured extent
  // and the font's overhang.
  [[nodiscard]] int RunWidth(const TFont& font, std::string_view text) const;
  // Calls visit(run) for the maximal runs of equal style byte in display columns [from, to), left to
  // right, while it returns true. A line without style bytes is one run of the plain effect.
  template <class Visit>
  static void ForEachRun(const TDisplayLine& line, const TSM_Settings& settings, int from, int to, Visit&& visit);
  // Columns a line shows: its display characters without the line break.
  [[nodiscard]] static int ShownLength(const TDisplayLine& line) noexcept;
  // Pixels from display column first to column as the painter draws the line from first (columns
  // past the text end at its end).
  [[nodiscard]] int ColumnOffset(const TDisplayLine& line, const TSM_Settings& settings, int first, int column) const;
  // The character whose cell holds dx pixels right of column first: its column and whether dx lies in
  // its right half. Past the text: Beyond, with Column the shown length (or first when that is more).
  struct TCell {
    int Column = 0;
    bool RightHalf = false;
    bool Beyond = false;
  };
  [[nodiscard]] TCell CellAt(const TDisplayLine& line, const TSM_Settings& settings, int first, int dx) const;

 private:
  [[nodiscard]] const TFontMetrics& Measurer() const { return host_.Metrics(); }

  TControlHost& host_;
  TFont font_;
  int charWidth_ = 8;
  int lineHeight_ = 17;
  bool fixedPitch_ = false;
  bool fontMeasured_ = false;
  std::vector<int> charWidths_;  // empty, or kCharWidthCount entries of fixedCell_
  int fixedCell_ = 8;
  int leftColumn_ = 0;
  int visibleColumns_ = 1;  // one until the first resize
  int thumbFactor_ = 1;
  int displayExtent_ = 0;
};

template <class Visit>
void TViewMetrics::ForEachRun(const TDisplayLine& line, const TSM_Settings& settings, int from, int to,
                              Visit&& visit) {
  while (from < to) {
    TStyleRun run{from, to - from, 0};
    if (line.HasStyles()) {
      const std::uint8_t style = line.Styles[static_cast<std::size_t>(from)];
      int end = from + 1;
      while (end < to && line.Styles[static_cast<std::size_t>(end)] == style) ++end;
      run.Count = end - from;
      run.Effect = settings.GetMap(style);
    }
    if (!visit(run)) return;
    from += run.Count;
  }
}

}  // namespace quintor
