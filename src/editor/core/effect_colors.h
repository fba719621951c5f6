// The colours text of an effect is drawn in, as RGB: an effect marked to use the default colour takes
// effect 0's, and effect 0 marked so takes the desktop's window text / window colour. The painter and
// the rich-text exports share this so that a document looks the same on screen, in RTF and in HTML.
#pragma once

#include "lang/sm_settings.h"
#include "platform/system_colors.h"

namespace quintor {

struct TEffectColors {
  TColor Text = clBlack;  // 0x00BBGGRR
  TColor Back = clWhite;
  friend bool operator==(const TEffectColors&, const TEffectColors&) = default;
};

[[nodiscard]] TEffectColors ResolveEffectColors(const TSM_Settings& settings, int effectIndex,
                                                const TSystemPalette& palette);

}  // namespace quintor
