// Where an editor's text cells lie in a screenshot and which colours they show: the background is the most
// frequent colour of the cells, the ink the pixel that differs most from it (anti-aliased edges are blends
// of ink and background, the glyphs' cores are the ink).
#pragma once

#include <QColor>
#include <QImage>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "editor/core/effect_colors.h"

namespace quintor::e2e {

// The editor's client area on the screen and its cells, in logical pixels, as the program reports them.
struct TCellLayout {
  int X = 0, Y = 0;
  double Ratio = 1;  // device pixels per logical pixel
  int TextLeft = 0, CharWidth = 0, LineHeight = 0;
};

// Device pixels of `count` characters from (row, column).
struct TCells {
  int Left, Top, Right, Bottom;
};

inline TCells CellsOf(const TCellLayout& layout, int row, int column, int count) {
  const double r = layout.Ratio;
  const double left = layout.X + layout.TextLeft + column * layout.CharWidth;
  const double top = layout.Y + row * layout.LineHeight;
  return TCells{static_cast<int>(std::lround(left * r)), static_cast<int>(std::lround(top * r)),
                static_cast<int>(std::lround((left + count * layout.CharWidth) * r)),
                static_cast<int>(std::lround((top + layout.LineHeight) * r))};
}

inline int Distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

inline QRgb Rgb(TColor color) {  // 0x00BBGGRR
  return qRgb(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
              static_cast<int>((color >> 16) & 0xFF));
}

inline std::string Hex(QRgb rgb) { return QColor(rgb).name().toStdString(); }

struct TCellColours {
  QRgb Background = 0;
  QRgb Ink = 0;
  int InkDistance = 0;
};

// Cells outside the image count as nothing drawn.
inline TCellColours ColoursOf(const QImage& image, const TCells& cells) {
  std::map<QRgb, int> counts;
  for (int y = cells.Top; y < cells.Bottom; ++y)
    for (int x = cells.Left; x < cells.Right; ++x)
      if (image.valid(x, y)) ++counts[image.pixel(x, y) | 0xFF000000u];
  TCellColours colours;
  int best = -1;
  for (const auto& [rgb, count] : counts)
    if (count > best) best = count, colours.Background = rgb;
  for (const auto& [rgb, count] : counts) {
    const int d = Distance(rgb, colours.Background);
    if (d > colours.InkDistance) colours.InkDistance = d, colours.Ink = rgb;
  }
  return colours;
}

}  // namespace quintor::e2e
