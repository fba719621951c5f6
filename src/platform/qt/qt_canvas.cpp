#include "platform/qt/qt_canvas.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPen>
#include <QRawFont>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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

// The face of a font as glyphs, kept for the whole program: making it is the cost of a run.
const QRawFont& RawFontOf(const QFont& font) {
  struct TEntry {
    QFont Font;
    QRawFont Raw;
  };
  static std::vector<TEntry> cache;
  static const bool cleared = (qAddPostRoutine([] { cache.clear(); }), true);
  (void)cleared;
  for (const TEntry& entry : cache)
    if (entry.Font == font) return entry.Raw;
  constexpr std::size_t kCachedFaces = 16;
  if (cache.size() >= kCachedFaces) cache.erase(cache.begin());
  cache.push_back(TEntry{font, QRawFont::fromFont(font)});
  return cache.back().Raw;
}

}  // namespace

const TQtCanvas::TDeviceFont& TQtCanvas::DeviceFontOf(const TFont& font) {
  for (const TDeviceFont& face : fonts_)
    if (face.Name == font.Name && face.Size == font.Size && face.Style == font.Style) return face;
  TDeviceFont face;
  face.Name = font.Name;
  face.Size = font.Size;
  face.Style = font.Style;
  face.Font = QtFontOf(font);
  // Measured on the paint device so that the baseline matches the glyphs drawn there.
  face.Ascent = QFontMetrics(face.Font, painter_.device()).ascent();
  fonts_.push_back(std::move(face));
  return fonts_.back();
}

bool TQtCanvas::DrawPlacedGlyphs(const QFont& font, const QString& text, const std::vector<int>& lefts,
                                 int baseline) {
  const QRawFont& raw = RawFontOf(font);
  if (!raw.isValid()) return false;
  QList<quint32> glyphs = raw.glyphIndexesForString(text);
  if (glyphs.size() != static_cast<qsizetype>(lefts.size())) return false;
  for (qsizetype i = 0; i < glyphs.size(); ++i)
    if (glyphs[i] == 0 && text.at(i) != QChar(u' ')) return false;
  QList<QPointF> positions;
  positions.reserve(glyphs.size());
  for (const int left : lefts) positions.append(QPointF(left, baseline));
  // One call for the whole run, each glyph at its own place: no shaping, which would move glyphs off
  // the editor's grid and costs far more than drawing them.
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  run.setUnderline(font.underline());
  run.setStrikeOut(font.strikeOut());
  painter_.drawGlyphRun(QPointF(0, 0), run);
  return true;
}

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
    const TDeviceFont& face = DeviceFontOf(font);
    const QFont& qfont = face.Font;
    painter_.setFont(qfont);
    painter_.setPen(ColorOf(text));
    const int baseline = y + face.Ascent;
    const QString str = QtStringOfBytes(chars);
    // At whole-pixel positions: the given cell advances, or else the widths the editor measured the run
    // with, so what is drawn stands where the caret and the selection expect it.
    const TQtFontMetrics::TCharWidths& widths = metrics_.CharWidths(font);
    const std::size_t count = advances.empty() ? chars.size() : std::min(chars.size(), advances.size());
    std::vector<int>& lefts = lefts_;
    lefts.resize(count);
    int cx = x;
    for (std::size_t i = 0; i < count; ++i) {
      lefts[i] = cx;
      cx += advances.empty() ? widths[static_cast<unsigned char>(chars[i])] : advances[i];
    }
    if (!DrawPlacedGlyphs(qfont, str.left(static_cast<qsizetype>(count)), lefts, baseline)) {
      // Character by character when the face lacks a glyph (the font system then finds another face).
      // Spaces too: an underlined or struck-out run keeps its line across them.
      for (std::size_t i = 0; i < count; ++i)
        painter_.drawText(QPoint(lefts[i], baseline), QString(str.at(static_cast<qsizetype>(i))));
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
