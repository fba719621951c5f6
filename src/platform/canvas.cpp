/*
 * Gives two predictable ways to measure text. One gives every byte the same width. The other looks
 * up each byte's width in a small table by character class and adds a bold surcharge. Widths are
 * counted per byte, so a multibyte UTF-8 character is counted once for each of its bytes.
 */
#include "platform/canvas.h"

namespace quintor {

TTextMetrics THeadlessFixedMetrics::Metrics(const TFont& /*font*/) const {
  return TTextMetrics{height_, charWidth_, leading_, 0};
}

int THeadlessFixedMetrics::TextWidth(const TFont& /*font*/, std::string_view text) const {
  // Example: with the default width of 8, "abc" is 24 pixels, whatever the font.
  return static_cast<int>(text.size()) * charWidth_;
}

int THeadlessProportionalMetrics::CharWidth(unsigned char c, std::uint8_t style) noexcept {
  int w = 7;
  switch (c) {
    case 'i': case 'l': case 'j': case '.': case ',': case '\'': case '|': case '!':
      w = 3;
      break;
    case 't': case 'f': case ' ': case 'r':
      w = 4;
      break;
    case 'm': case 'w': case 'M': case 'W':
      w = 11;
      break;
    default:
      if (c >= 'A' && c <= 'Z') w = 9;
      break;
  }
  // Example: bold 'm' is 11 + 1 = 12, a plain 'A' is 9, and a plain '?' takes the default of 7.
  return w + ((style & fsBold) != 0 ? 1 : 0);
}

TTextMetrics THeadlessProportionalMetrics::Metrics(const TFont& font) const {
  // Name and size are ignored; only italic changes the result, with an overhang of 2.
  return TTextMetrics{15, 7, 1, (font.Style & fsItalic) != 0 ? 2 : 0};
}

int THeadlessProportionalMetrics::TextWidth(const TFont& font, std::string_view text) const {
  int width = 0;
  for (char c : text) width += CharWidth(static_cast<unsigned char>(c), font.Style);
  return width;
}

}  // namespace quintor
