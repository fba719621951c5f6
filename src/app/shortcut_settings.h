// The main-menu shortcuts the user chose, as the Shortcuts subkey keeps them: per command item its
// component name and its shortcut code (virtual key in the low byte, 0x2000 Shift, 0x4000 Ctrl,
// 0x8000 Alt; 0 = none). Matching the names to menu items is the main window's part.
#pragma once

#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/types.h"

namespace quintor {

struct TShortcutSetting {
  std::string Name;
  TShortCut ShortCut = 0;
  friend bool operator==(const TShortcutSetting&, const TShortcutSetting&) = default;
};

// The subkey's integer values in the order the store lists them, each code cut to its low 16 bits.
// Values of another type and the key's default value are skipped; a missing subkey gives none.
[[nodiscard]] std::vector<TShortcutSetting> LoadShortcutSettings(TRegistryStore& store);
// Writes every setting, code 0 included (it removes a default shortcut), into the subkey, creating it
// when missing. Values of items not in the list stay.
void SaveShortcutSettings(TRegistryStore& store, const std::vector<TShortcutSetting>& settings);

}  // namespace quintor
