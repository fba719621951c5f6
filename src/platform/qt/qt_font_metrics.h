// Text measuring on Qt. The editor names the fonts of its home desktop ("Courier New", "MS Sans Serif");
// here they become faces with the same metrics that a Linux desktop has, so column widths stay the same.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <array>
#include <string_view>
#include <vector>

#include "platform/canvas.h"

namespace quintor {

// The Qt font for an editor font: substituted family, size in points, style bits.
[[nodiscard]] QFont QtFontOf(const TFont& font);
// The bytes of a text as the Unicode string the screen shows.
[[nodiscard]] QString QtStringOfBytes(std::string_view bytes);

class TQtFontMetrics : public TFontMetrics {
 public:
  [[nodiscard]] TTextMetrics Metrics(const TFont& font) const override;
  [[nodiscard]] int TextWidth(const TFont& font, std::string_view text) const override;

  // The whole-pixel advance of every byte in font. Glyph advances are fractional (Liberation Mono at
  // 10 points is 7.99 pixels), so measuring a run as a whole would not be the sum of its characters and
  // columns would drift; measuring and drawing both go by these widths instead. The table stays valid
  // until the next call on any TQtFontMetrics.
  using TCharWidths = std::array<int, 256>;
  [[nodiscard]] const TCharWidths& CharWidths(const TFont& font) const;

 private:
  struct TEntry {
    TFont Font;
    QFontMetrics Metrics;
    TCharWidths Widths;
  };
  // The painter switches between the few styles of a line run after run, and each paint makes a
  // canvas of its own; building QFontMetrics and the width table again each time is the cost, so the
  // last few fonts are kept for the whole program (the GUI thread measures; the screen's metrics do not
  // depend on the measuring object).
  static const TEntry& EntryOf(const TFont& font);

  static constexpr std::size_t kCachedFonts = 16;
};

}  // namespace quintor
