// The registry: a typed hierarchical store of string, integer and binary values under named keys, and the
// handle class the engine and the application use on it (open a key, read and write its values).
//
// Key paths are '\'-separated; a key name is any non-empty byte string without '\' and without control
// bytes (0x00-0x1F, 0x7F), at most kMaxKeyDepth levels deep. A value name is any byte string at all (the
// empty name is the key's default value). Names compare byte for byte: file names are value names in the
// reopen list, and two files that differ only in letter case are two files here. Values and subkeys
// enumerate in the order they were first added; overwriting a value keeps its place.
//
// Two stores implement the interface: TMemoryRegistryStore here (tests, and the cache of the other) and
// TFileRegistryStore (registry_file.h), which keeps the current user's tree in a text file.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/exceptions.h"
#include "platform/strings.h"

namespace quintor {

// Raised on a misuse of a registry handle: a value of another type than the one asked for, a missing
// value that has no neutral reading, a write through a read-only handle or to an invalid key.
class ERegistryException : public Exception {
 public:
  explicit ERegistryException(const std::string& message) : Exception(message) {}
};

enum class TRegDataType : std::uint8_t { rdUnknown, rdString, rdInteger, rdBinary };

// The deepest a key may lie below the root, as the system's registry allows.
constexpr std::size_t kMaxKeyDepth = 512;

struct TRegValue {
  TRegDataType type = TRegDataType::rdUnknown;
  std::string bytes;         // the characters of a string or the bytes of a binary value
  std::int32_t integer = 0;  // the number of an integer value; 0 otherwise

  [[nodiscard]] static TRegValue String(std::string_view s) { return {TRegDataType::rdString, std::string(s), 0}; }
  [[nodiscard]] static TRegValue Integer(std::int32_t n) { return {TRegDataType::rdInteger, {}, n}; }
  [[nodiscard]] static TRegValue Binary(std::string_view b) { return {TRegDataType::rdBinary, std::string(b), 0}; }
  friend bool operator==(const TRegValue&, const TRegValue&) = default;
};

// True for a name that may be a key's name (see the top of this file).
[[nodiscard]] bool IsValidKeyName(std::string_view name) noexcept;
// Splits a key path at '\' into names, skipping empty parts (so leading, trailing and doubled separators
// mean nothing). False when a part is not a valid key name or the path is deeper than kMaxKeyDepth.
[[nodiscard]] bool SplitKeyPath(std::string_view path, std::vector<std::string>& names);

// One key of the tree with its values and subkeys. Lookups by name are hashed; the lists keep the order.
class TRegKey {
 public:
  struct NamedValue {
    std::string name;
    TRegValue value;
  };
  struct SubKey {
    std::string name;
    std::unique_ptr<TRegKey> key;  // invariant: never null
  };

  TRegKey() = default;
  TRegKey(const TRegKey&) = delete;
  TRegKey& operator=(const TRegKey&) = delete;
  TRegKey(TRegKey&&) = delete;
  TRegKey& operator=(TRegKey&&) = delete;
  ~TRegKey() = default;

  [[nodiscard]] const TRegValue* FindValue(std::string_view name) const;
  // Adds the value at the end, or replaces the data of the value of that name in its place.
  void SetValue(std::string_view name, TRegValue value);
  bool DeleteValue(std::string_view name);
  [[nodiscard]] const std::list<NamedValue>& Values() const noexcept { return values_; }

  [[nodiscard]] TRegKey* FindKey(std::string_view name);
  [[nodiscard]] const TRegKey* FindKey(std::string_view name) const;
  // The subkey of that name, added at the end when missing. The name must be a valid key name.
  TRegKey& AddKey(std::string_view name);
  bool DeleteKey(std::string_view name);
  [[nodiscard]] const std::list<SubKey>& SubKeys() const noexcept { return subkeys_; }

  void Clear();
  // Same names in the same order with the same values, all the way down.
  [[nodiscard]] bool SameAs(const TRegKey& other) const;
  // Walks every invariant below this key; raises ERegistryException on a broken one.
  void Check(std::size_t depth = 0) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  template <class T>
  using Index = std::unordered_map<std::string, typename std::list<T>::iterator, Hash, std::equal_to<>>;

  std::list<NamedValue> values_;    // in the order first added
  Index<NamedValue> value_index_;   // invariant: one entry per element of values_, keyed by its name
  std::list<SubKey> subkeys_;       // in the order first added
  Index<SubKey> subkey_index_;      // invariant: one entry per element of subkeys_, keyed by its name
};

// What the handle class needs of a store. Paths are absolute key paths as SplitKeyPath reads them; ""
// is the root. Reads of a path that does not exist find nothing. WriteValue creates the key (and its
// parents) when missing, so a handle whose key was deleted meanwhile writes into a new one.
class TRegistryStore {
 public:
  TRegistryStore() = default;
  virtual ~TRegistryStore() = default;
  TRegistryStore(const TRegistryStore&) = delete;
  TRegistryStore& operator=(const TRegistryStore&) = delete;
  TRegistryStore(TRegistryStore&&) = delete;
  TRegistryStore& operator=(TRegistryStore&&) = delete;

  [[nodiscard]] virtual bool KeyExists(std::string_view path) = 0;
  // Creates the key and any missing parents; false when the path is invalid.
  virtual bool CreateKey(std::string_view path) = 0;
  // Deletes the key with everything below it; false when it does not exist or is the root.
  virtual bool DeleteKey(std::string_view path) = 0;
  [[nodiscard]] virtual std::vector<std::string> KeyNames(std::string_view path) = 0;

  [[nodiscard]] virtual std::optional<TRegValue> ReadValue(std::string_view path, std::string_view name) = 0;
  // Raises ERegistryException when the path is invalid or the value has no type.
  virtual void WriteValue(std::string_view path, std::string_view name, const TRegValue& value) = 0;
  virtual bool DeleteValue(std::string_view path, std::string_view name) = 0;
  [[nodiscard]] virtual std::vector<std::string> ValueNames(std::string_view path) = 0;

  // Nested pairs make the changes in between one change: other users of the same store see all of them
  // or none, and a persistent store writes once, at the outermost EndUpdate.
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
};

// The tree in memory. The persistent store derives from it and keeps the tree in step with its file
// through the two hooks.
class TMemoryRegistryStore : public TRegistryStore {
 public:
  TMemoryRegistryStore() = default;

  [[nodiscard]] bool KeyExists(std::string_view path) override;
  bool CreateKey(std::string_view path) override;
  bool DeleteKey(std::string_view path) override;
  [[nodiscard]] std::vector<std::string> KeyNames(std::string_view path) override;
  [[nodiscard]] std::optional<TRegValue> ReadValue(std::string_view path, std::string_view name) override;
  void WriteValue(std::string_view path, std::string_view name, const TRegValue& value) override;
  bool DeleteValue(std::string_view path, std::string_view name) override;
  [[nodiscard]] std::vector<std::string> ValueNames(std::string_view path) override;

 protected:
  // Called before every read of the tree.
  virtual void Refresh() {}
  // Runs apply on the tree; apply returns whether it changed anything.
  virtual void Change(const std::function<bool(TRegKey& root)>& apply) { apply(*root_); }
  [[nodiscard]] TRegKey& Root() noexcept { return *root_; }
  // Puts a tree read from elsewhere in place of the present one.
  void ReplaceRoot(std::unique_ptr<TRegKey> root) noexcept { root_ = std::move(root); }

 private:
  [[nodiscard]] const TRegKey* Find(std::string_view path);
  // Runs remove on the key the path's names lead to (its parent with the last name, for a key) when
  // every key on the way exists; true when remove deleted something.
  bool DeleteIn(std::string_view path, bool inParent,
                const std::function<bool(TRegKey& key, const std::string& last)>& remove);

  std::unique_ptr<TRegKey> root_ = std::make_unique<TRegKey>();  // invariant: never null
};

// An open handle on a store: a current key and the operations on it. Key arguments starting with '\'
// are absolute; others are relative to the current key (to the root when no key is open). Value
// operations work on the current key, or on the root when none is open.
class TRegistry {
 public:
  // A handle on the current user's store (CurrentUserRegistry()).
  TRegistry();
  explicit TRegistry(std::shared_ptr<TRegistryStore> store);
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;
  TRegistry(TRegistry&&) = delete;
  TRegistry& operator=(TRegistry&&) = delete;
  ~TRegistry() = default;

  // Makes the key current; when it is missing, creates it with can_create and fails without. False also
  // for an invalid key name. A failed open leaves the current key as it was.
  bool OpenKey(std::string_view key, bool can_create);
  // Like OpenKey without creating; writes through the handle then raise ERegistryException.
  bool OpenKeyReadOnly(std::string_view key);
  bool CreateKey(std::string_view key);
  [[nodiscard]] bool KeyExists(std::string_view key);
  // Deletes the key with all its subkeys; false when it does not exist (or is the root).
  bool DeleteKey(std::string_view key);
  void CloseKey() noexcept;
  [[nodiscard]] bool KeyIsOpen() const noexcept { return open_; }
  // The current key's path without a leading '\'; "" when none is open.
  [[nodiscard]] const std::string& CurrentPath() const noexcept { return current_; }
  [[nodiscard]] bool HasSubKeys();

  [[nodiscard]] bool ValueExists(std::string_view name);
  // rdUnknown for a missing value.
  [[nodiscard]] TRegDataType GetDataType(std::string_view name);
  // Bytes of the data as the system counts them (a string with its terminating zero, an integer 4);
  // -1 for a missing value.
  [[nodiscard]] int GetDataSize(std::string_view name);

  // A missing value reads as the empty string; a value of another type raises ERegistryException.
  [[nodiscard]] std::string ReadString(std::string_view name);
  void WriteString(std::string_view name, std::string_view value);
  // A missing value or one of another type raises ERegistryException.
  [[nodiscard]] std::int32_t ReadInteger(std::string_view name);
  void WriteInteger(std::string_view name, std::int32_t value);
  // An integer value, true when not zero.
  [[nodiscard]] bool ReadBool(std::string_view name);
  void WriteBool(std::string_view name, bool value);
  // All bytes of a binary value; a missing value or one of another type raises ERegistryException.
  [[nodiscard]] std::string ReadBinaryData(std::string_view name);
  // Copies the bytes into buffer and returns their count; raises ERegistryException as above and when
  // they do not fit in size bytes.
  int ReadBinaryData(std::string_view name, void* buffer, int size);
  void WriteBinaryData(std::string_view name, const void* buffer, int size);
  void WriteBinaryData(std::string_view name, std::string_view bytes);
  bool DeleteValue(std::string_view name);

  // Replace the list's lines with the names, in the store's order.
  void GetValueNames(TStrings& list);
  void GetKeyNames(TStrings& list);
  [[nodiscard]] std::vector<std::string> ValueNames();
  [[nodiscard]] std::vector<std::string> KeyNames();

  [[nodiscard]] TRegistryStore& Store() noexcept { return *store_; }

 private:
  // The absolute path a key argument names, or nullopt when it is not a valid path.
  [[nodiscard]] std::optional<std::string> Resolve(std::string_view key) const;
  [[nodiscard]] std::optional<TRegValue> Read(std::string_view name);
  void Write(std::string_view name, const TRegValue& value);

  std::shared_ptr<TRegistryStore> store_;  // invariant: never null
  std::string current_;                    // normalised: names joined by '\', no leading separator
  bool open_ = false;
  bool read_only_ = false;
};

// The process's current-user store: the one installed with SetCurrentUserRegistry, else (made on first
// use) the persistent store in the user's configuration folder.
[[nodiscard]] std::shared_ptr<TRegistryStore> CurrentUserRegistry();
// Installs a store for every later TRegistry(); nullptr goes back to the persistent default.
void SetCurrentUserRegistry(std::shared_ptr<TRegistryStore> store);

}  // namespace quintor
