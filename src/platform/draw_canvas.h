// The surface the editor paints on: filled rectangles, opaque or transparent text runs, thin lines, a
// clip, small pixel images with a transparent colour and the inverting glyphs that show blanks and line
// ends. The Qt host implements it over a QPainter; the recording canvas keeps the calls for tests.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "platform/types.h"

namespace quintor {

// A small picture as RGB pixels (0x00BBGGRR), row by row from the top.
struct TGlyphImage {
  int Width = 0;
  int Height = 0;
  std::vector<TColor> Pixels;  // Width * Height
  [[nodiscard]] TColor At(int x, int y) const noexcept {
    return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)];
  }
};

// The glyphs that make invisible characters visible.
enum class TShowCharGlyph : std::uint8_t {
  scgHardBreak,  // end of a line that ends with a line break (a pilcrow)
  scgTab,        // a TAB (an arrow pointing right)
  scgSoftBreak,  // end of a display line that a word wrap cut (a return arrow)
};

// The byte a glyph's cell is measured with: the pilcrow of the control's font, or the arrows of the
// symbol face. A cell is a quarter of the width of four of them.
[[nodiscard]] constexpr char ShowCharGlyphByte(TShowCharGlyph glyph) noexcept {
  switch (glyph) {
    case TShowCharGlyph::scgTab: return '\xAE';
    case TShowCharGlyph::scgSoftBreak: return '\xBF';
    case TShowCharGlyph::scgHardBreak: break;
  }
  return '\xB6';
}

class TCanvas {
 public:
  virtual ~TCanvas() = default;

  virtual void FillRect(const TRect& rect, TColor color) = 0;
  // Draws text with its first character cell at (x, y), clipped to clip. back clNone draws the glyphs
  // only; any other back colour fills clip first. advances, when not empty, holds one advance per
  // character (the column grid of a fixed-pitch font) and is exactly as long as text.
  virtual void TextOut(int x, int y, const TRect& clip, const TFont& font, TColor text, TColor back,
                       std::string_view chars, std::span<const int> advances) = 0;
  // A one-pixel line from `from` to `to`, both ends included.
  virtual void Line(TPoint from, TPoint to, TColor color, bool dotted) = 0;
  // Limits the following output to rect (an empty rect: no limit).
  virtual void SetClip(const TRect& rect) = 0;
  // Copies image with its top-left pixel at (x, y), one pixel per pixel, except the pixels whose
  // colour is transparent (an RGB value): under those the destination stays as it was.
  virtual void DrawMaskedImage(int x, int y, const TGlyphImage& image, TColor transparent) = 0;
  // Inverts the destination under the ink of glyph, drawn in font in a one-character cell whose top-left
  // corner is (x, y) and that is height pixels high; nothing outside clip changes. Drawn twice at the
  // same place, the glyph disappears again.
  virtual void XorGlyph(int x, int y, int height, const TRect& clip, TShowCharGlyph glyph, const TFont& font) = 0;
};

}  // namespace quintor
