// The little pictures of the gutter, drawn in code: the strip of 16 line glyphs (numbered bookmark
// tiles 0-9, a red and a grey stop sign, a black arrow, and three fold glyphs: a box with a minus and a
// line going down, a vertical line, a box with a minus reached by a line from above) and the glyph of a
// wrapped continuation line. Every image's bottom-left pixel has the backdrop colour, which is drawn
// transparent so that the gutter shows through.
#pragma once

#include <array>

#include "platform/draw_canvas.h"

namespace quintor {

constexpr int kGutterGlyphWidth = 15;
constexpr int kGutterGlyphHeight = 16;
constexpr int kGutterGlyphCount = 16;
// Images of the strip by index.
constexpr int kGlyphRedStop = 10;
constexpr int kGlyphGreyStop = 11;
constexpr int kGlyphArrow = 12;
constexpr int kGlyphFoldStart = 13;
constexpr int kGlyphFoldLine = 14;
constexpr int kGlyphFoldEnd = 15;

// The strip; index is 0 .. kGutterGlyphCount - 1.
[[nodiscard]] const std::array<TGlyphImage, kGutterGlyphCount>& GutterGlyphs();
// The glyph of a display line that continues a wrapped line.
[[nodiscard]] const TGlyphImage& WrappedGlyph();
// The colour drawn transparent: the image's bottom-left pixel.
[[nodiscard]] TColor TransparentColorOf(const TGlyphImage& image) noexcept;

// Draws image at (x, y) leaving the destination under every pixel of colour transparent.
void BlitMaskedGlyph(TCanvas& canvas, int x, int y, TColor transparent, const TGlyphImage& image);

}  // namespace quintor
