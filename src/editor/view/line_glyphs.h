// The glyphs one display line shows in the gutter: its bookmark or wrap glyph from LineFlags, a
// breakpoint glyph beside it, and the glyph of its highest MarkBits bit.
#pragma once

#include <cstdint>

#include "platform/draw_canvas.h"

namespace quintor {

struct TLineGlyphs {
  std::uint16_t LineFlags = 0;
  std::uint16_t MarkBits = 0;
  bool ShowWrapGlyph = false;  // a continuation line shows the wrapped glyph
  // The strip image number + 1 of a breakpoint on the line; 0 when the line has none.
  int BreakpointGlyph = 0;
};

// The index of the highest set bit of bits (at most 15); -1 when none is set.
[[nodiscard]] int HighestBit(std::uint16_t bits) noexcept;

// Draws the glyphs of a line whose top is top and that is lineHeight pixels high. Each glyph is centred
// vertically when the line is taller than it, else drawn at the top.
void DrawLineGlyphs(TCanvas& canvas, int top, int lineHeight, const TLineGlyphs& line);

}  // namespace quintor
