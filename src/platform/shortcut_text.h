// Shortcut values as the text people read and type: "Ctrl+J", "Shift+Ctrl+Z", "F5", "PgUp".
// Modifiers come first, always in the order Shift+, Ctrl+, Alt+; then the key's name.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace quintor {

// The text of a shortcut; empty for 0 and for a virtual key that has no name.
[[nodiscard]] std::string ShortCutToText(TShortCut shortcut);

// The shortcut a text names. Letter case is ignored, the modifiers may come in any order, and a few
// other spellings of key names are understood ("PageUp", "Delete", "Return", "Escape", "BkSp"). A text
// that names no key, or only modifiers, gives 0.
[[nodiscard]] TShortCut TextToShortCut(std::string_view text);

// The name of a virtual key without modifiers ("PgUp", "F5", "A", ";"); empty when it has none.
[[nodiscard]] std::string_view KeyText(int key) noexcept;

}  // namespace quintor
