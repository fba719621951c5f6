// The record a control's OnDrawLine handler receives for every line it paints, before the line's text
// is drawn. A handler that draws the line itself sets Handled: the control then skips the line's text,
// its end-of-line glyph and its guide lines (and its marks, once the control keeps them); the gutter
// and margin are drawn already.
#pragma once

#include <cstdint>

#include "platform/draw_canvas.h"
#include "platform/types.h"

namespace quintor {

struct TLineDrawData {
  std::int32_t Version = 1;            // always 1
  const char* Text = nullptr;          // the display text: TABs expanded to spaces, NUL-terminated
  bool DisplayText = true;             // always true: Text is the display text, not the stored one
  TCanvas* Canvas = nullptr;           // where the line is drawn
  TRect Rect;                          // text left, line top, text left + client width, top + line height
  int Offset = 0;                      // character offset of the line's first character
  int FirstColumn = 0;                 // first visible display column
  // Display columns to draw: one more than the display text when its last character is neither a line
  // break nor a space.
  int Columns = 0;
  bool Handled = false;
};

}  // namespace quintor
