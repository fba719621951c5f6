// Text measuring (and, for the painter, drawing) as the editor sees it. The Qt backend measures with
// QFontMetrics; the headless backends below have metrics that tests can rely on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace quintor {

// Font style bits.
constexpr std::uint8_t fsBold = 0x01;
constexpr std::uint8_t fsItalic = 0x02;
constexpr std::uint8_t fsUnderline = 0x04;
constexpr std::uint8_t fsStrikeOut = 0x08;

struct TFont {
  std::string Name = "Courier New";
  int Size = 10;  // points
  std::uint8_t Style = 0;
  TColor Color = clBlack;
  friend bool operator==(const TFont&, const TFont&) = default;
};

struct TTextMetrics {
  int Height = 0;           // ascent + descent
  int AveCharWidth = 0;
  int ExternalLeading = 0;
  int Overhang = 0;         // extra width of synthesised bold/italic
};

class TFontMetrics {
 public:
  virtual ~TFontMetrics() = default;
  [[nodiscard]] virtual TTextMetrics Metrics(const TFont& font) const = 0;
  // Width in pixels of the bytes of text drawn in font (without overhang).
  [[nodiscard]] virtual int TextWidth(const TFont& font, std::string_view text) const = 0;
};

// Every character as wide as every other: AveCharWidth pixels, in every style.
class THeadlessFixedMetrics : public TFontMetrics {
 public:
  explicit THeadlessFixedMetrics(int charWidth = 8, int height = 16, int leading = 0)
      : charWidth_(charWidth), height_(height), leading_(leading) {}
  [[nodiscard]] TTextMetrics Metrics(const TFont& font) const override;
  [[nodiscard]] int TextWidth(const TFont& font, std::string_view text) const override;

 private:
  int charWidth_;
  int height_;
  int leading_;
};

// A proportional face: narrow i, l, j, t, f, space and punctuation, wide m, w, M, W; bold adds one
// pixel per character.
class THeadlessProportionalMetrics : public TFontMetrics {
 public:
  [[nodiscard]] TTextMetrics Metrics(const TFont& font) const override;
  [[nodiscard]] int TextWidth(const TFont& font, std::string_view text) const override;
  [[nodiscard]] static int CharWidth(unsigned char c, std::uint8_t style) noexcept;
};

}  // namespace quintor
