// The list of recently opened files behind File > ReOpen: full file names, most recent first, at most
// kMaxEntries. Names compare byte for byte: on this system two names that differ only in letter case are
// two files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace quintor {

class TReopenList {
 public:
  static constexpr std::size_t kMaxEntries = 15;

  // Puts the name at the front; a name already listed moves there. The oldest entries beyond
  // kMaxEntries drop off. An empty name is not a file and is ignored.
  void Add(std::string_view name);
  // The names as given (most recent first), without empty and repeated names, cut to kMaxEntries.
  void Assign(const std::vector<std::string>& names);
  void Clear() noexcept { items_.clear(); }
  [[nodiscard]] const std::vector<std::string>& Items() const noexcept { return items_; }
  [[nodiscard]] bool Empty() const noexcept { return items_.empty(); }

  // Takes the value names of the ReOpen subkey in the order the store lists them; when the subkey is
  // missing the list stays as it is.
  void Load(TRegistryStore& store);
  // Deletes the subkey and writes it again with one empty string per entry, most recent first, so that
  // no entry of an earlier close that has since dropped off the list survives.
  void Save(TRegistryStore& store) const;

  friend bool operator==(const TReopenList&, const TReopenList&) = default;

 private:
  std::vector<std::string> items_;  // invariant: no empty or repeated name; size() <= kMaxEntries
};

}  // namespace quintor
