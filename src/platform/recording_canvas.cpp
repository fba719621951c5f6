/*
 * Implements a canvas that paints nothing and appends one TCanvasOp per drawing call to Ops, in
 * call order, so tests can inspect what was drawn. Each drawing method fills only the fields its
 * kind uses and leaves the rest at their defaults. TextOut and DrawMaskedImage first reject
 * arguments whose sizes disagree by throwing std::logic_error, and then record nothing. OfKind and
 * Texts return filtered copies of Ops, and Clear empties it between checks.
 */
#include "platform/recording_canvas.h"

#include <algorithm>
#include <stdexcept>

namespace quintor {

void TRecordingCanvas::FillRect(const TRect& rect, TColor color) {
  TCanvasOp op;
  op.Kind = TCanvasOpKind::okFill;
  op.Rect = rect;
  op.Color = color;
  Ops.push_back(std::move(op));
}

void TRecordingCanvas::TextOut(int x, int y, const TRect& clip, const TFont& font, TColor text, TColor back,
                               std::string_view chars, std::span<const int> advances) {
  // A caller handing fewer advances than characters would make a real backend read past its array.
  if (!advances.empty() && advances.size() != chars.size())
    throw std::logic_error("text output with an advance array of the wrong length");
  TCanvasOp op;
  op.Kind = TCanvasOpKind::okText;
  op.Rect = clip;
  op.At = TPoint(x, y);
  op.Text = std::string(chars);
  op.FontStyle = font.Style;
  op.FontName = font.Name;
  op.Color = text;
  op.Back = back;
  op.Advances = static_cast<int>(advances.size());
  // Only the count of advances and whether they are uniform are kept, not their values: {8, 8, 8}
  // gives Advances 3 and true, {8, 9} gives 2 and false, and no advances give 0 and true.
  op.AdvancesMatchCells =
      advances.empty() || std::all_of(advances.begin(), advances.end(), [&](int a) { return a == advances[0]; });
  Ops.push_back(std::move(op));
}

void TRecordingCanvas::Line(TPoint from, TPoint to, TColor color, bool dotted) {
  TCanvasOp op;
  op.Kind = TCanvasOpKind::okLine;
  // The two ends are stored as given, (from.x, from.y)-(to.x, to.y), without ordering them, so
  // left may exceed right or top exceed bottom.
  op.Rect = TRect(from.x, from.y, to.x, to.y);
  op.Color = color;
  op.Dotted = dotted;
  Ops.push_back(std::move(op));
}

void TRecordingCanvas::SetClip(const TRect& rect) {
  TCanvasOp op;
  op.Kind = TCanvasOpKind::okClip;
  op.Rect = rect;
  Ops.push_back(std::move(op));
}

void TRecordingCanvas::DrawMaskedImage(int x, int y, const TGlyphImage& image, TColor transparent) {
  // An image whose pixels do not fill it would make a real backend read past them.
  if (image.Width < 0 || image.Height < 0 ||
      image.Pixels.size() != static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height))
    throw std::logic_error("image with the wrong number of pixels");
  TCanvasOp op;
  op.Kind = TCanvasOpKind::okImage;
  op.At = TPoint(x, y);
  // Rect is the area the image covers, so a 0 by 0 image records an empty rectangle at (x, y).
  op.Rect = TRect(x, y, x + image.Width, y + image.Height);
  op.Color = transparent;
  op.Image = &image;
  Ops.push_back(std::move(op));
}

void TRecordingCanvas::XorGlyph(int x, int y, int height, const TRect& clip, TShowCharGlyph glyph, const TFont& font) {
  TCanvasOp op;
  op.Kind = TCanvasOpKind::okXorGlyph;
  op.At = TPoint(x, y);
  op.Rect = clip;
  op.Glyph = glyph;
  op.GlyphHeight = height;
  op.FontName = font.Name;
  op.FontStyle = font.Style;
  Ops.push_back(std::move(op));
}

std::vector<TCanvasOp> TRecordingCanvas::OfKind(TCanvasOpKind kind) const {
  std::vector<TCanvasOp> ops;
  // Matching ops are copied out, so changing the returned vector leaves Ops as it was.
  for (const TCanvasOp& op : Ops)
    if (op.Kind == kind) ops.push_back(op);
  return ops;
}

std::vector<TCanvasOp> TRecordingCanvas::Texts() const { return OfKind(TCanvasOpKind::okText); }

}  // namespace quintor
