#include "platform/system_colors.h"

#include <cstdint>

namespace quintor {

namespace {

constexpr TColor Rgb(int r, int g, int b) noexcept { return static_cast<TColor>(r | (g << 8) | (b << 16)); }

}  // namespace

const TSystemPalette& DefaultSystemPalette() noexcept {
  static constexpr TSystemPalette palette = {
      Rgb(212, 208, 200),  //  0 scroll bar
      Rgb(58, 110, 165),   //  1 desktop background
      Rgb(10, 36, 106),    //  2 active caption
      Rgb(128, 128, 128),  //  3 inactive caption
      Rgb(212, 208, 200),  //  4 menu
      Rgb(255, 255, 255),  //  5 window
      Rgb(0, 0, 0),        //  6 window frame
      Rgb(0, 0, 0),        //  7 menu text
      Rgb(0, 0, 0),        //  8 window text
      Rgb(255, 255, 255),  //  9 caption text
      Rgb(212, 208, 200),  // 10 active border
      Rgb(212, 208, 200),  // 11 inactive border
      Rgb(128, 128, 128),  // 12 application workspace
      Rgb(10, 36, 106),    // 13 highlight
      Rgb(255, 255, 255),  // 14 highlight text
      Rgb(212, 208, 200),  // 15 button face
      Rgb(128, 128, 128),  // 16 button shadow
      Rgb(128, 128, 128),  // 17 grey text
      Rgb(0, 0, 0),        // 18 button text
      Rgb(212, 208, 200),  // 19 inactive caption text
      Rgb(255, 255, 255),  // 20 button highlight
      Rgb(64, 64, 64),     // 21 3-D dark shadow
      Rgb(212, 208, 200),  // 22 3-D light
      Rgb(0, 0, 0),        // 23 tooltip text
      Rgb(255, 255, 225),  // 24 tooltip background
      Rgb(181, 181, 181),  // 25 (unassigned)
      Rgb(0, 0, 128),      // 26 hot-tracked item
      Rgb(166, 202, 240),  // 27 active caption gradient
      Rgb(192, 192, 192),  // 28 inactive caption gradient
      Rgb(49, 106, 197),   // 29 menu highlight
      Rgb(236, 233, 216),  // 30 menu bar
  };
  return palette;
}

TColor ColorToRGB(TColor c, const TSystemPalette& palette) noexcept {
  if (IsSystemColor(c)) {
    const auto index = static_cast<std::uint32_t>(c) & 0xFFu;
    return index < palette.size() ? palette[index] & 0xFFFFFF : clBlack;
  }
  return static_cast<TColor>(static_cast<std::uint32_t>(c) & 0xFFFFFFu);
}

}  // namespace quintor
