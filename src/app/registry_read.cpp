/*
 * Typed reads over TRegistryStore::ReadValue: each returns empty when the value is missing or
 * stored with another TRegDataType, so callers can leave their default in force.
 */
#include "app/registry_read.h"

#include <utility>

namespace quintor {

std::optional<std::int32_t> ReadIntegerValue(TRegistryStore& store, std::string_view key, std::string_view name) {
  const std::optional<TRegValue> value = store.ReadValue(key, name);
  if (!value || value->type != TRegDataType::rdInteger) return std::nullopt;
  return value->integer;
}

std::optional<bool> ReadBoolValue(TRegistryStore& store, std::string_view key, std::string_view name) {
  const std::optional<std::int32_t> value = ReadIntegerValue(store, key, name);
  if (!value) return std::nullopt;
  return *value != 0;
}

std::optional<std::string> ReadStringValue(TRegistryStore& store, std::string_view key, std::string_view name) {
  std::optional<TRegValue> value = store.ReadValue(key, name);
  if (!value || value->type != TRegDataType::rdString) return std::nullopt;
  // Moves the bytes out of the local optional instead of copying them.
  return std::move(value->bytes);
}

}  // namespace quintor
