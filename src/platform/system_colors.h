// The desktop's named colours (window, window text, highlight, ...) and the one rule that turns any
// TColor into the red-green-blue value drawn: the painter and both rich-text exports use it, so that a
// system colour looks the same on screen, in RTF and in HTML.
#pragma once

#include <array>

#include "platform/types.h"

namespace quintor {

constexpr int kSystemColorCount = 31;
// RGB values (0x00BBGGRR) by system colour index.
using TSystemPalette = std::array<TColor, kSystemColorCount>;

// A classic light desktop: white windows, black text, navy highlight with white text, grey buttons.
[[nodiscard]] const TSystemPalette& DefaultSystemPalette() noexcept;

// The RGB value (0x00BBGGRR) of c: a system colour is looked up in palette (black for an index the
// palette does not have); any other value keeps its low 24 bits.
[[nodiscard]] TColor ColorToRGB(TColor c, const TSystemPalette& palette = DefaultSystemPalette()) noexcept;

}  // namespace quintor
