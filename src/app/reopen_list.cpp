/*
 * Keeps the recent-file list in items_ and mirrors it in the ReOpen subkey, with each file as a
 * value name holding an empty string. Load goes through Assign, so names read from the store are
 * held to the same invariant as names added.
 */
#include "app/reopen_list.h"

#include <algorithm>

#include "app/registry_read.h"
#include "platform/registry_batch.h"

namespace quintor {

void TReopenList::Add(std::string_view name) {
  if (name.empty()) return;
  const auto found = std::find(items_.begin(), items_.end(), name);
  if (found != items_.end()) items_.erase(found);
  items_.insert(items_.begin(), std::string(name));
  // With 15 names listed, a new name goes to the front and the last one drops; re-adding a listed
  // name only moves it, and the size stays the same.
  if (items_.size() > kMaxEntries) items_.resize(kMaxEntries);
}

void TReopenList::Assign(const std::vector<std::string>& names) {
  items_.clear();
  for (const std::string& name : names) {
    if (items_.size() == kMaxEntries) break;
    if (name.empty() || std::find(items_.begin(), items_.end(), name) != items_.end()) continue;
    items_.push_back(name);
  }
}

void TReopenList::Load(TRegistryStore& store) {
  if (!store.KeyExists(kReopenKey)) return;
  // The empty name is the key's default value, never a file; Assign drops it.
  Assign(store.ValueNames(kReopenKey));
}

void TReopenList::Save(TRegistryStore& store) const {
  const TRegistryBatch batch(store);
  store.DeleteKey(kReopenKey);
  if (!store.CreateKey(kReopenKey)) return;
  for (const std::string& name : items_) store.WriteValue(kReopenKey, name, TRegValue::String(""));
}

}  // namespace quintor
