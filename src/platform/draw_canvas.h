// The surface the editor paints on: filled rectangles, opaque or transparent text runs, thin lines and
// a clip. The Qt host implements it over a QPainter; the recording canvas keeps the calls for tests.
#pragma once

#include <span>
#include <string_view>

#include "platform/canvas.h"
#include "platform/types.h"

namespace quintor {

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
};

}  // namespace quintor
