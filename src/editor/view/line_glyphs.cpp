#include "editor/view/line_glyphs.h"

#include "editor/core/line_node.h"
#include "editor/view/gutter_glyphs.h"

namespace quintor {

namespace {

constexpr int kFirstListX = 1;
constexpr int kBreakpointShift = 4;  // right of a bookmark tile drawn at kFirstListX
constexpr int kSecondListX = 17;

// An image of the first list; the arrow's place there is taken by the wrapped glyph.
const TGlyphImage& FirstListImage(int index) {
  if (index == kGlyphArrow) return WrappedGlyph();
  return GutterGlyphs()[static_cast<std::size_t>(index)];
}

void Blit(TCanvas& canvas, int x, int top, int lineHeight, const TGlyphImage& image) {
  const int y = top + (lineHeight > image.Height ? (lineHeight - image.Height) / 2 : 0);
  BlitMaskedGlyph(canvas, x, y, TransparentColorOf(image), image);
}

}  // namespace

int HighestBit(std::uint16_t bits) noexcept {
  if (bits == 0) return -1;
  // Halving: test the upper half of the remaining range each time.
  int bit = 0;
  for (int width = 8; width > 0; width /= 2) {
    if ((bits >> width) != 0) {
      bits = static_cast<std::uint16_t>(bits >> width);
      bit += width;
    }
  }
  return bit;
}

void DrawLineGlyphs(TCanvas& canvas, int top, int lineHeight, const TLineGlyphs& line) {
  const int breakpointImage = line.BreakpointGlyph - 1;
  const bool breakpoint = breakpointImage >= 0 && breakpointImage < kGutterGlyphCount;
  if (line.LineFlags != 0 || breakpoint) {
    std::uint16_t shown = line.LineFlags;
    if (!line.ShowWrapGlyph) shown = static_cast<std::uint16_t>(shown & ~lfContinuation);
    const int bit = HighestBit(shown);
    if (bit >= 0) Blit(canvas, kFirstListX, top, lineHeight, FirstListImage(bit));
    if (breakpoint) {
      // Beside whatever LineFlags asked for, even when that was a hidden wrap glyph.
      const int x = line.LineFlags != 0 ? kFirstListX + kBreakpointShift : kFirstListX;
      Blit(canvas, x, top, lineHeight, FirstListImage(breakpointImage));
    }
  }
  const int mark = HighestBit(line.MarkBits);
  if (mark >= 0) Blit(canvas, kSecondListX, top, lineHeight, GutterGlyphs()[static_cast<std::size_t>(mark)]);
}

}  // namespace quintor
