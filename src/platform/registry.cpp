/*
 * Implements the registry tree, its in-memory store and the handle class built on it. SplitKeyPath
 * turns every path into a list of validated names, and TMemoryRegistryStore walks those names down
 * from its root TRegKey. The store calls Refresh before each lookup and routes every modification
 * through Change, so a derived store can keep its copy in step. TRegKey keeps its values and
 * subkeys in ordered std::lists plus hash indexes of list iterators, and each list must be updated
 * together with its index. TRegistry resolves key arguments against its current path and forwards
 * to the shared store; value calls use current_, which is empty (the root) when no key is open.
 */
#include "platform/registry.h"

#include <cstring>
#include <span>
#include <utility>

namespace quintor {

namespace {

[[noreturn]] void Raise(std::string_view what, std::string_view name) {
  // Messages take the form what 'name', so Raise("Invalid data type for", "Size") gives Invalid
  // data type for 'Size'.
  throw ERegistryException(std::string(what) + " '" + std::string(name) + "'");
}

std::string JoinPath(const std::vector<std::string>& names) {
  std::string path;
  for (const std::string& name : names) {
    // Separators go only between names, so {"A", "B"} gives A\B and an empty list gives the empty
    // path, the root.
    if (!path.empty()) path += '\\';
    path += name;
  }
  return path;
}

void FillList(TStrings& list, const std::vector<std::string>& names) {
  list.BeginUpdate();
  try {
    list.Clear();
    for (const std::string& name : names) list.Add(name);
  } catch (...) {
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
}

}  // namespace

bool IsValidKeyName(std::string_view name) noexcept {
  if (name.empty()) return false;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    // Control bytes would break the line structure of the persistent form.
    if (b == '\\' || b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

bool SplitKeyPath(std::string_view path, std::vector<std::string>& names) {
  names.clear();
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty()) {
      // Depth is tested before adding, so at most kMaxKeyDepth names are accepted; on any failure
      // names is emptied, so the caller never sees a partial split.
      if (!IsValidKeyName(part) || names.size() >= kMaxKeyDepth) {
        names.clear();
        return false;
      }
      names.emplace_back(part);
    }
    start = end + 1;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------------
// TRegKey

const TRegValue* TRegKey::FindValue(std::string_view name) const {
  // The transparent Hash and std::equal_to<> let a string_view be looked up without building a
  // std::string.
  const auto it = value_index_.find(name);
  return it == value_index_.end() ? nullptr : &it->second->value;
}

void TRegKey::SetValue(std::string_view name, TRegValue value) {
  const auto it = value_index_.find(name);
  if (it != value_index_.end()) {
    // Replacing in place keeps the value's position in values_, so enumeration order depends only
    // on when a name was first added.
    it->second->value = std::move(value);
    return;
  }
  values_.push_back(NamedValue{std::string(name), std::move(value)});
  // std::list iterators stay valid across other insertions and erasures, which is what lets the
  // index hold them.
  value_index_.emplace(std::string(name), std::prev(values_.end()));
}

bool TRegKey::DeleteValue(std::string_view name) {
  const auto it = value_index_.find(name);
  if (it == value_index_.end()) return false;
  // The element is erased through the index's iterator before the index entry itself is removed,
  // since that iterator is read from the entry.
  values_.erase(it->second);
  value_index_.erase(it);
  return true;
}

TRegKey* TRegKey::FindKey(std::string_view name) {
  const auto it = subkey_index_.find(name);
  return it == subkey_index_.end() ? nullptr : it->second->key.get();
}

const TRegKey* TRegKey::FindKey(std::string_view name) const {
  const auto it = subkey_index_.find(name);
  return it == subkey_index_.end() ? nullptr : it->second->key.get();
}

TRegKey& TRegKey::AddKey(std::string_view name) {
  // An existing subkey is returned as it is, so adding a name twice yields the same key with its
  // contents kept.
  if (TRegKey* existing = FindKey(name)) return *existing;
  subkeys_.push_back(SubKey{std::string(name), std::make_unique<TRegKey>()});
  subkey_index_.emplace(std::string(name), std::prev(subkeys_.end()));
  return *subkeys_.back().key;
}

bool TRegKey::DeleteKey(std::string_view name) {
  const auto it = subkey_index_.find(name);
  if (it == subkey_index_.end()) return false;
  // Erasing the SubKey destroys its unique_ptr and with it the whole subtree below.
  subkeys_.erase(it->second);
  subkey_index_.erase(it);
  return true;
}

void TRegKey::Clear() {
  value_index_.clear();
  values_.clear();
  subkey_index_.clear();
  subkeys_.clear();
}

bool TRegKey::SameAs(const TRegKey& other) const {
  // Sizes are compared first, so the parallel walks below never step past the end of this key's
  // lists.
  if (values_.size() != other.values_.size() || subkeys_.size() != other.subkeys_.size()) return false;
  auto a = values_.begin();
  for (const NamedValue& b : other.values_) {
    if (a->name != b.name || a->value != b.value) return false;
    ++a;
  }
  auto k = subkeys_.begin();
  for (const SubKey& b : other.subkeys_) {
    // The comparison recurses into every subkey and follows list order, so the same keys added in
    // another order are not the same.
    if (k->name != b.name || !k->key->SameAs(*b.key)) return false;
    ++k;
  }
  return true;
}

void TRegKey::Check(std::size_t depth) const {
  auto fail = [](const std::string& what) { throw ERegistryException("Registry tree broken: " + what); };
  // The root is depth 0 and each subkey adds one; a tree built only from paths accepted by
  // SplitKeyPath stays within kMaxKeyDepth.
  if (depth > kMaxKeyDepth) fail("too deep");
  if (value_index_.size() != values_.size()) fail("value index size");
  for (auto it = values_.begin(); it != values_.end(); ++it) {
    const auto found = value_index_.find(it->name);
    // Each index entry must point at this very list element, not merely at some element with the
    // same name.
    if (found == value_index_.end() || found->second != it) fail("value index of '" + it->name + "'");
    if (it->value.type == TRegDataType::rdUnknown) fail("value without a type");
  }
  if (subkey_index_.size() != subkeys_.size()) fail("key index size");
  for (auto it = subkeys_.begin(); it != subkeys_.end(); ++it) {
    if (!IsValidKeyName(it->name)) fail("key name '" + it->name + "'");
    const auto found = subkey_index_.find(it->name);
    if (found == subkey_index_.end() || found->second != it) fail("key index of '" + it->name + "'");
    if (!it->key) fail("empty key");
    it->key->Check(depth + 1);
  }
}

// ---------------------------------------------------------------------------------------------------
// TMemoryRegistryStore

namespace {

// The key the names lead to from key, one level each; null when one of them is missing.
template <class Key>
Key* Descend(Key* key, std::span<const std::string> names) {
  for (const std::string& name : names) {
    // Being a template, the same walk serves the const lookup in Find and the mutable one in
    // DeleteIn.
    key = key->FindKey(name);
    if (!key) return nullptr;
  }
  return key;
}

}  // namespace

const TRegKey* TMemoryRegistryStore::Find(std::string_view path) {
  std::vector<std::string> names;
  // An invalid path returns before Refresh, so it never triggers a refresh.
  if (!SplitKeyPath(path, names)) return nullptr;
  Refresh();
  return Descend<const TRegKey>(root_.get(), names);
}

bool TMemoryRegistryStore::KeyExists(std::string_view path) { return Find(path) != nullptr; }

bool TMemoryRegistryStore::CreateKey(std::string_view path) {
  std::vector<std::string> names;
  if (!SplitKeyPath(path, names)) return false;
  Change([&](TRegKey& root) {
    bool added = false;
    TRegKey* key = &root;
    for (const std::string& name : names) {
      TRegKey* next = key->FindKey(name);
      if (!next) {
        next = &key->AddKey(name);
        added = true;
      }
      key = next;
    }
    // A change is reported only when a key was actually added, yet CreateKey returns true for any
    // valid path, including one that already exists.
    return added;
  });
  return true;
}

bool TMemoryRegistryStore::DeleteIn(std::string_view path, bool inParent,
                                    const std::function<bool(TRegKey& key, const std::string& last)>& remove) {
  std::vector<std::string> names;
  // The root has no parent, so deleting it (an empty name list) is refused here.
  if (!SplitKeyPath(path, names) || (inParent && names.empty())) return false;
  // For A\B\C with inParent the walk goes through A and B and last is C; without inParent it goes
  // through all three, and the value callback ignores last.
  const std::span<const std::string> way = std::span<const std::string>(names).first(names.size() - (inParent ? 1 : 0));
  const std::string last = names.empty() ? std::string() : names.back();
  bool deleted = false;
  Change([&](TRegKey& root) {
    TRegKey* key = Descend(&root, way);
    // A missing key on the way means nothing is removed, and Change is told that nothing changed.
    deleted = key != nullptr && remove(*key, last);
    return deleted;
  });
  return deleted;
}

bool TMemoryRegistryStore::DeleteKey(std::string_view path) {
  return DeleteIn(path, true, [](TRegKey& parent, const std::string& last) { return parent.DeleteKey(last); });
}

std::vector<std::string> TMemoryRegistryStore::KeyNames(std::string_view path) {
  std::vector<std::string> result;
  if (const TRegKey* key = Find(path)) {
    for (const TRegKey::SubKey& sub : key->SubKeys()) result.push_back(sub.name);
  }
  return result;
}

std::optional<TRegValue> TMemoryRegistryStore::ReadValue(std::string_view path, std::string_view name) {
  if (const TRegKey* key = Find(path)) {
    if (const TRegValue* value = key->FindValue(name)) return *value;
  }
  return std::nullopt;
}

void TMemoryRegistryStore::WriteValue(std::string_view path, std::string_view name, const TRegValue& value) {
  std::vector<std::string> names;
  // Both checks raise before Change runs, so a refused write never touches the tree.
  if (!SplitKeyPath(path, names)) Raise("Invalid registry key", path);
  if (value.type == TRegDataType::rdUnknown) Raise("Invalid data type for", name);
  Change([&](TRegKey& root) {
    TRegKey* key = &root;
    // AddKey creates every missing key on the way, which is how a write recreates a key that was
    // deleted meanwhile.
    for (const std::string& part : names) key = &key->AddKey(part);
    // Writing a value equal to the stored one reports no change to Change.
    if (const TRegValue* old = key->FindValue(name); old && *old == value) return false;
    key->SetValue(name, value);
    return true;
  });
}

bool TMemoryRegistryStore::DeleteValue(std::string_view path, std::string_view name) {
  return DeleteIn(path, false, [name](TRegKey& key, const std::string& /*last*/) { return key.DeleteValue(name); });
}

std::vector<std::string> TMemoryRegistryStore::ValueNames(std::string_view path) {
  std::vector<std::string> result;
  if (const TRegKey* key = Find(path)) {
    for (const TRegKey::NamedValue& v : key->Values()) result.push_back(v.name);
  }
  return result;
}

// ---------------------------------------------------------------------------------------------------
// TRegistry

TRegistry::TRegistry() : TRegistry(CurrentUserRegistry()) {}

TRegistry::TRegistry(std::shared_ptr<TRegistryStore> store) : store_(std::move(store)) {
  // Checked once here, so the methods below can use store_ without testing it.
  if (!store_) throw ERegistryException("No registry store");
}

std::optional<std::string> TRegistry::Resolve(std::string_view key) const {
  const bool absolute = !key.empty() && key.front() == '\\';
  std::string full;
  // A relative key is appended to the current path only while a key is open; with none open it
  // resolves from the root.
  if (!absolute && open_) {
    full = current_;
    full += '\\';
  }
  full += key;
  std::vector<std::string> names;
  if (!SplitKeyPath(full, names)) return std::nullopt;
  return JoinPath(names);
}

bool TRegistry::OpenKey(std::string_view key, bool can_create) {
  const std::optional<std::string> path = Resolve(key);
  if (!path) return false;
  if (can_create) {
    if (!store_->CreateKey(*path)) return false;
  } else if (!store_->KeyExists(*path)) {
    return false;
  }
  // State changes only after the store succeeds, so a failed open keeps the previous key;
  // read_only_ is reset here and set again by OpenKeyReadOnly.
  current_ = *path;
  open_ = true;
  read_only_ = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(std::string_view key) {
  if (!OpenKey(key, false)) return false;
  // The flag is set only after the open succeeds, so a failed read-only open leaves the handle as
  // it was, write permission included.
  read_only_ = true;
  return true;
}

bool TRegistry::CreateKey(std::string_view key) {
  const std::optional<std::string> path = Resolve(key);
  return path && store_->CreateKey(*path);
}

bool TRegistry::KeyExists(std::string_view key) {
  const std::optional<std::string> path = Resolve(key);
  return path && store_->KeyExists(*path);
}

bool TRegistry::DeleteKey(std::string_view key) {
  const std::optional<std::string> path = Resolve(key);
  return path && store_->DeleteKey(*path);
}

void TRegistry::CloseKey() noexcept {
  current_.clear();
  open_ = false;
  read_only_ = false;
}

// With no key open current_ is empty, so this asks about the root's subkeys.
bool TRegistry::HasSubKeys() { return !store_->KeyNames(current_).empty(); }

std::optional<TRegValue> TRegistry::Read(std::string_view name) { return store_->ReadValue(current_, name); }

void TRegistry::Write(std::string_view name, const TRegValue& value) {
  // The check comes before the store is reached, so a read-only handle never creates keys through
  // WriteValue.
  if (read_only_) Raise("Failed to set data for", name);
  store_->WriteValue(current_, name, value);
}

bool TRegistry::ValueExists(std::string_view name) { return Read(name).has_value(); }

TRegDataType TRegistry::GetDataType(std::string_view name) {
  const std::optional<TRegValue> value = Read(name);
  return value ? value->type : TRegDataType::rdUnknown;
}

int TRegistry::GetDataSize(std::string_view name) {
  const std::optional<TRegValue> value = Read(name);
  if (!value) return -1;
  switch (value->type) {
    // Counts a terminating zero, so "abc" gives 4.
    case TRegDataType::rdString: return static_cast<int>(value->bytes.size() + 1);
    case TRegDataType::rdInteger: return 4;
    case TRegDataType::rdBinary: return static_cast<int>(value->bytes.size());
    // rdUnknown leaves the switch and reaches the final -1.
    case TRegDataType::rdUnknown: break;
  }
  return -1;
}

std::string TRegistry::ReadString(std::string_view name) {
  std::optional<TRegValue> value = Read(name);
  // Unlike the integer and binary readers, this one treats a missing value as no error.
  if (!value) return {};
  if (value->type != TRegDataType::rdString) Raise("Invalid data type for", name);
  return std::move(value->bytes);
}

void TRegistry::WriteString(std::string_view name, std::string_view value) { Write(name, TRegValue::String(value)); }

std::int32_t TRegistry::ReadInteger(std::string_view name) {
  const std::optional<TRegValue> value = Read(name);
  if (!value) Raise("Failed to get data for", name);
  if (value->type != TRegDataType::rdInteger) Raise("Invalid data type for", name);
  return value->integer;
}

void TRegistry::WriteInteger(std::string_view name, std::int32_t value) { Write(name, TRegValue::Integer(value)); }

// Errors come from ReadInteger, so a missing or non-integer value raises rather than reading as
// false.
bool TRegistry::ReadBool(std::string_view name) { return ReadInteger(name) != 0; }

void TRegistry::WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }

std::string TRegistry::ReadBinaryData(std::string_view name) {
  std::optional<TRegValue> value = Read(name);
  if (!value) Raise("Failed to get data for", name);
  if (value->type != TRegDataType::rdBinary) Raise("Invalid data type for", name);
  return std::move(value->bytes);
}

int TRegistry::ReadBinaryData(std::string_view name, void* buffer, int size) {
  const std::string bytes = ReadBinaryData(name);
  // The size test comes before any copy, so an oversized value raises without touching buffer: 10
  // bytes with size 8 raise.
  if (size < 0 || bytes.size() > static_cast<std::size_t>(size)) Raise("Failed to get data for", name);
  // An empty value skips memcpy, so buffer may be null when the value has no bytes.
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  return static_cast<int>(bytes.size());
}

void TRegistry::WriteBinaryData(std::string_view name, const void* buffer, int size) {
  // A null buffer passes only with size 0, which writes an empty binary value.
  if (size < 0 || (size > 0 && buffer == nullptr)) Raise("Failed to set data for", name);
  WriteBinaryData(name, std::string_view(static_cast<const char*>(buffer), static_cast<std::size_t>(size)));
}

void TRegistry::WriteBinaryData(std::string_view name, std::string_view bytes) {
  Write(name, TRegValue::Binary(bytes));
}

bool TRegistry::DeleteValue(std::string_view name) {
  // A read-only handle refuses with false here, where Write raises.
  if (read_only_) return false;
  return store_->DeleteValue(current_, name);
}

void TRegistry::GetValueNames(TStrings& list) {
  // The names are taken from the store first, then FillList replaces the list's lines inside one
  // BeginUpdate and EndUpdate pair.
  FillList(list, ValueNames());
}

void TRegistry::GetKeyNames(TStrings& list) {
  FillList(list, KeyNames());
}

std::vector<std::string> TRegistry::ValueNames() { return store_->ValueNames(current_); }

std::vector<std::string> TRegistry::KeyNames() { return store_->KeyNames(current_); }

}  // namespace quintor
