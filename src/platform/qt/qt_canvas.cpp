#include "platform/qt/qt_canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/qt/qt_font_metrics.h"

namespace quintor {

namespace {

QRect QtRectOf(const TRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// The character a show-all-characters glyph stands for, and the byte the editor measures its cell with
// (the same character in the code pages the glyphs were first drawn from).
QChar GlyphChar(TShowCharGlyph glyph) noexcept {
  switch (glyph) {
    case TShowCharGlyph::scgTab: return QChar(0x2192);        // rightwards arrow
    case TShowCharGlyph::scgSoftBreak: return QChar(0x21B5);  // downwards arrow with corner leftwards
    case TShowCharGlyph::scgHardBreak: break;
  }
  return QChar(0x00B6);  // pilcrow
}

}  // namespace

TQtCanvas::TQtCanvas(QPaintDevice& device, const TSystemPalette& palette) : painter_(&device), palette_(palette) {}

TQtCanvas::~TQtCanvas() {
  if (painter_.isActive()) painter_.end();
}

QColor TQtCanvas::ColorOf(TColor color) const noexcept {
  const auto rgb = static_cast<std::uint32_t>(ColorToRGB(color, palette_));
  return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF));
}

void TQtCanvas::FillRect(const TRect& rect, TColor color) {
  if (rect.IsEmpty() || color == clNone) return;
  painter_.fillRect(QtRectOf(rect), ColorOf(color));
}

void TQtCanvas::TextOut(int x, int y, const TRect& clip, const TFont& font, TColor text, TColor back,
                        std::string_view chars, std::span<const int> advances) {
  if (clip.IsEmpty()) return;
  painter_.save();
  painter_.setClipRect(QtRectOf(clip), clipped_ ? Qt::IntersectClip : Qt::ReplaceClip);
  if (back != clNone) painter_.fillRect(QtRectOf(clip), ColorOf(back));
  if (!chars.empty()) {
    const QFont qfont = QtFontOf(font);
    painter_.setFont(qfont);
    painter_.setPen(ColorOf(text));
    // Measured on the paint device so that the baseline matches the glyphs drawn there.
    const int baseline = y + QFontMetrics(qfont, painter_.device()).ascent();
    const QString str = QtStringOfBytes(chars);
    // Character by character at whole-pixel positions: the given cell advances, or else the widths the
    // editor measured the run with, so what is drawn stands where the caret and the selection expect it.
    const TQtFontMetrics::TCharWidths& widths = metrics_.CharWidths(font);
    const std::size_t count = advances.empty() ? chars.size() : std::min(chars.size(), advances.size());
    int cx = x;
    for (std::size_t i = 0; i < count; ++i) {
      // Spaces too: an underlined or struck-out run keeps its line across them.
      painter_.drawText(QPoint(cx, baseline), QString(str.at(static_cast<qsizetype>(i))));
      cx += advances.empty() ? widths[static_cast<unsigned char>(chars[i])] : advances[i];
    }
  }
  painter_.restore();
}

void TQtCanvas::Line(TPoint from, TPoint to, TColor color, bool dotted) {
  if (color == clNone) return;
  const QColor qcolor = ColorOf(color);
  if (from.y == to.y || from.x == to.x) {
    // Axis lines as pixel rectangles: exact at every device pixel ratio and free of pen end rules.
    const bool horizontal = from.y == to.y;
    const int a = horizontal ? from.x : from.y;
    const int b = horizontal ? to.x : to.y;
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    if (!dotted) {
      painter_.fillRect(horizontal ? QRect(lo, from.y, hi - lo + 1, 1) : QRect(from.x, lo, 1, hi - lo + 1), qcolor);
      return;
    }
    // Dots on the pixels an even distance from the start, so a line redrawn in pieces keeps its pattern.
    for (int p = lo; p <= hi; ++p) {
      if (std::abs(p - a) % 2 != 0) continue;
      painter_.fillRect(horizontal ? QRect(p, from.y, 1, 1) : QRect(from.x, p, 1, 1), qcolor);
    }
    return;
  }
  QPen pen(qcolor);
  pen.setWidth(1);
  pen.setCapStyle(Qt::SquareCap);
  if (dotted) pen.setStyle(Qt::DotLine);
  painter_.save();
  painter_.setPen(pen);
  painter_.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
  painter_.restore();
}

void TQtCanvas::DrawMaskedImage(int x, int y, const TGlyphImage& image, TColor transparent) {
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Pixels.size() != static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height))
    return;
  // The transparent pixels get alpha 0, so drawing over the destination leaves it showing there.
  const TColor key = ColorToRGB(transparent, palette_);
  QImage argb(image.Width, image.Height, QImage::Format_ARGB32);
  for (int py = 0; py < image.Height; ++py) {
    auto* row = reinterpret_cast<QRgb*>(argb.scanLine(py));
    for (int px = 0; px < image.Width; ++px) {
      const auto c = static_cast<std::uint32_t>(ColorToRGB(image.At(px, py), palette_));
      row[px] = static_cast<TColor>(c) == key ? qRgba(0, 0, 0, 0)
                                              : qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                                     static_cast<int>((c >> 16) & 0xFF));
    }
  }
  painter_.save();
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Whole logical pixels: at a higher device pixel ratio each becomes a block, never a blend.
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter_.drawImage(QRect(x, y, image.Width, image.Height), argb);
  painter_.restore();
}

void TQtCanvas::XorGlyph(int x, int y, int height, const TRect& clip, TShowCharGlyph glyph, const TFont& font) {
  if (height <= 0 || clip.IsEmpty()) return;
  const int cell = std::max(1, metrics_.TextWidth(font, std::string(4, ShowCharGlyphByte(glyph))) / 4);
  const QChar ch = GlyphChar(glyph);
  QFont qfont = QtFontOf(font);
  if (!QFontMetrics(qfont, painter_.device()).inFont(ch)) {
    // A symbol face here may not map the arrows to their Unicode places: the desktop's default face
    // at the same size has them.
    QFont plain;
    plain.setPointSizeF(qfont.pointSizeF());
    plain.setBold(qfont.bold());
    qfont = plain;
  }
  // Whole pixels only: an inverted half-covered pixel would be neither the background nor its inverse.
  qfont.setStyleStrategy(QFont::NoAntialias);
  const QFontMetrics fm(qfont, painter_.device());
  // The cell is what the editor measured; the face that draws the glyph may make it wider: the ink
  // then spreads evenly on both sides of the cell instead of losing its right part.
  const int advance = fm.horizontalAdvance(ch);
  const int width = std::max(cell, advance);
  const int shift = (width - cell) / 2;
  // White ink on black: XORed onto the destination, black changes nothing and white inverts.
  const qreal ratio = painter_.device()->devicePixelRatioF();
  QImage ink(static_cast<int>(width * ratio + 0.5), static_cast<int>(height * ratio + 0.5), QImage::Format_RGB32);
  ink.setDevicePixelRatio(ratio);
  ink.fill(Qt::black);
  {
    QPainter p(&ink);
    p.setFont(qfont);
    p.setPen(Qt::white);
    p.drawText(QPoint((width - advance) / 2, fm.ascent()), QString(ch));
  }
  painter_.save();
  painter_.setClipRect(QtRectOf(clip), clipped_ ? Qt::IntersectClip : Qt::ReplaceClip);
  painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter_.drawImage(QPoint(x - shift, y), ink);
  painter_.restore();
}

void TQtCanvas::SetClip(const TRect& rect) {
  clipped_ = !rect.IsEmpty();
  if (clipped_) {
    painter_.setClipRect(QtRectOf(rect), Qt::ReplaceClip);
  } else {
    painter_.setClipping(false);
  }
}

}  // namespace quintor
