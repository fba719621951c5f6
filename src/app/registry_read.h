// The application's keys in the current user's registry, and typed reads on them in which a value stored
// with another type than the one the program writes counts as missing: a hand edit or another program
// that put a string where a number belongs leaves the default in force instead of stopping the start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace quintor {

inline constexpr std::string_view kPreferencesKey = "\\Software\\ZEMRAK\\Quintor";
// The reopen list: one empty string value per file, named by the file's full name.
inline constexpr std::string_view kReopenKey = "\\Software\\ZEMRAK\\Quintor\\ReOpen";
// The main menu's shortcuts: one integer value per command item, named by the item.
inline constexpr std::string_view kShortcutsKey = "\\Software\\ZEMRAK\\Quintor\\Shortcuts";
// The three language parsers keep their own settings here (their RegistryKey); this layer never reads it.
inline constexpr std::string_view kEditorKey = "\\Software\\ZEMRAK\\Quintor\\Editor";

[[nodiscard]] std::optional<std::int32_t> ReadIntegerValue(TRegistryStore& store, std::string_view key,
                                                           std::string_view name);
// An integer value; any number but 0 is true.
[[nodiscard]] std::optional<bool> ReadBoolValue(TRegistryStore& store, std::string_view key, std::string_view name);
[[nodiscard]] std::optional<std::string> ReadStringValue(TRegistryStore& store, std::string_view key,
                                                         std::string_view name);

}  // namespace quintor
