// The editor's drawing surface over a QPainter: a widget's viewport while painting, or a QImage in
// tests and for printing previews. Coordinates are logical pixels; the device pixel ratio of the
// paint device scales them.
#pragma once

#include <QPaintDevice>
#include <QPainter>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw_canvas.h"
#include "platform/qt/qt_font_metrics.h"
#include "platform/system_colors.h"

namespace quintor {

class TQtCanvas : public TCanvas {
 public:
  // Paints on device for the lifetime of this object; system colours resolve through palette.
  explicit TQtCanvas(QPaintDevice& device, const TSystemPalette& palette = DefaultSystemPalette());
  TQtCanvas(const TQtCanvas&) = delete;
  TQtCanvas& operator=(const TQtCanvas&) = delete;
  ~TQtCanvas() override;

  void FillRect(const TRect& rect, TColor color) override;
  void TextOut(int x, int y, const TRect& clip, const TFont& font, TColor text, TColor back,
               std::string_view chars, std::span<const int> advances) override;
  void Line(TPoint from, TPoint to, TColor color, bool dotted) override;
  void SetClip(const TRect& rect) override;
  void DrawMaskedImage(int x, int y, const TGlyphImage& image, TColor transparent) override;
  void XorGlyph(int x, int y, int height, const TRect& clip, TShowCharGlyph glyph, const TFont& font) override;

  [[nodiscard]] QPainter& Painter() noexcept { return painter_; }
  // The Qt colour of an editor colour (0x00BBGGRR or a system colour).
  [[nodiscard]] QColor ColorOf(TColor color) const noexcept;

 private:
  // A font as this canvas draws it: made and measured once per paint, not once per run.
  struct TDeviceFont {
    std::string Name;
    int Size = 0;
    std::uint8_t Style = 0;
    QFont Font;
    int Ascent = 0;
  };
  const TDeviceFont& DeviceFontOf(const TFont& font);
  // Draws text's glyphs with their left edges at lefts on the baseline in one run; false (nothing
  // drawn) when the face has no glyph for one of the characters.
  bool DrawPlacedGlyphs(const QFont& font, const QString& text, const std::vector<int>& lefts, int baseline);

  QPainter painter_;
  std::vector<int> lefts_;  // where a run's characters start, kept from run to run
  std::vector<TDeviceFont> fonts_;  // the few styles one paint uses; a reference lasts until the next lookup
  const TSystemPalette& palette_;
  TQtFontMetrics metrics_;
  bool clipped_ = false;
};

}  // namespace quintor
