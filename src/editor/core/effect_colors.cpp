/*
 * Resolves the colours an effect is drawn in to RGB: an effect's default colour falls back to
 * effect 0's, and effect 0's to the desktop's window colours.
 */
#include "editor/core/effect_colors.h"

namespace quintor {

TEffectColors ResolveEffectColors(const TSM_Settings& settings, int effectIndex, const TSystemPalette& palette) {
  const TEffect& plain = settings.GetEffect(0);
  const TEffect& effect = settings.GetEffect(effectIndex);
  const TColor plainText = plain.ForegroundDefault ? clWindowText : plain.Foreground;
  const TColor plainBack = plain.BackgroundDefault ? clWindow : plain.Background;
  TEffectColors colors;
  // Example: effect 3 with ForegroundDefault set draws in effect 0's foreground, or in
  // clWindowText if effect 0 is default too.
  colors.Text = ColorToRGB(effect.ForegroundDefault ? plainText : effect.Foreground, palette);
  colors.Back = ColorToRGB(effect.BackgroundDefault ? plainBack : effect.Background, palette);
  return colors;
}

}  // namespace quintor
