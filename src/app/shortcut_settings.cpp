/*
 * Reads and writes the Shortcuts subkey, each under a TRegistryBatch, so the value names and their
 * codes come from, or go to, one version of the store.
 */
#include "app/shortcut_settings.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "app/registry_read.h"
#include "platform/registry_batch.h"

namespace quintor {

std::vector<TShortcutSetting> LoadShortcutSettings(TRegistryStore& store) {
  std::vector<TShortcutSetting> settings;
  if (!store.KeyExists(kShortcutsKey)) return settings;
  // One consistent version of the subkey, even while another copy of the program writes it.
  const TRegistryBatch batch(store);
  for (std::string& name : store.ValueNames(kShortcutsKey)) {
    if (name.empty()) continue;
    const std::optional<std::int32_t> code = ReadIntegerValue(store, kShortcutsKey, name);
    if (!code) continue;
    // The unsigned cast keeps the mask well defined: 0x12345 becomes 0x2345, and -1 becomes
    // 0xFFFF.
    settings.push_back({std::move(name), static_cast<TShortCut>(static_cast<std::uint32_t>(*code) & 0xFFFFu)});
  }
  return settings;
}

void SaveShortcutSettings(TRegistryStore& store, const std::vector<TShortcutSetting>& settings) {
  const TRegistryBatch batch(store);
  // If the subkey cannot be created, no setting is written.
  if (!store.CreateKey(kShortcutsKey)) return;
  for (const TShortcutSetting& setting : settings) {
    if (setting.Name.empty()) continue;
    store.WriteValue(kShortcutsKey, setting.Name, TRegValue::Integer(setting.ShortCut));
  }
}

}  // namespace quintor
