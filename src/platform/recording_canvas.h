// A canvas that draws nothing and remembers every call, for tests of what the painter draws.
#pragma once

#include <string>
#include <vector>

#include "platform/draw_canvas.h"

namespace quintor {

enum class TCanvasOpKind : std::uint8_t { okFill, okText, okLine, okClip, okImage, okXorGlyph };

struct TCanvasOp {
  TCanvasOpKind Kind = TCanvasOpKind::okFill;
  TRect Rect;      // fill rectangle, text clip, clip, glyph clip; a line's two ends as (left, top)-(right,
                   // bottom); the area an image covers
  TPoint At;       // text, image or glyph origin
  std::string Text;
  std::uint8_t FontStyle = 0;
  std::string FontName;
  TColor Color = clBlack;  // fill colour, text colour, line colour, an image's transparent colour
  TColor Back = clNone;    // text background (clNone: transparent)
  int Advances = 0;        // advances handed with the text (0: none)
  bool AdvancesMatchCells = true;  // every advance equal to the first
  bool Dotted = false;
  const TGlyphImage* Image = nullptr;  // the image drawn (the caller keeps it alive)
  TShowCharGlyph Glyph = TShowCharGlyph::scgHardBreak;
  int GlyphHeight = 0;
};

class TRecordingCanvas : public TCanvas {
 public:
  void FillRect(const TRect& rect, TColor color) override;
  void TextOut(int x, int y, const TRect& clip, const TFont& font, TColor text, TColor back,
               std::string_view chars, std::span<const int> advances) override;
  void Line(TPoint from, TPoint to, TColor color, bool dotted) override;
  void SetClip(const TRect& rect) override;
  void DrawMaskedImage(int x, int y, const TGlyphImage& image, TColor transparent) override;
  void XorGlyph(int x, int y, int height, const TRect& clip, TShowCharGlyph glyph, const TFont& font) override;

  void Clear() noexcept { Ops.clear(); }
  // The text outputs only, in order.
  [[nodiscard]] std::vector<TCanvasOp> Texts() const;
  // The operations of one kind, in order.
  [[nodiscard]] std::vector<TCanvasOp> OfKind(TCanvasOpKind kind) const;

  std::vector<TCanvasOp> Ops;
};

}  // namespace quintor
