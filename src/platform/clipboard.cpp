/*
 * Keeps each format's bytes in an ordered map keyed by format name. The std::less<> comparator
 * lets lookups take a string_view without building a string. One function-local static serves as
 * the process clipboard.
 */
#include "platform/clipboard.h"

#include <utility>

namespace quintor {

void THeadlessClipboard::Clear() {
  formats_.clear();
  ++Clears;
}

bool THeadlessClipboard::HasFormat(std::string_view format) const { return formats_.find(format) != formats_.end(); }

std::optional<std::string> THeadlessClipboard::Data(std::string_view format) const {
  const auto it = formats_.find(format);
  if (it == formats_.end()) return std::nullopt;
  return it->second;
}

void THeadlessClipboard::SetData(std::string_view format, std::string bytes) {
  const auto it = formats_.find(format);
  // Assigning to the found entry keeps the existing key; only a new format allocates a key string.
  if (it != formats_.end()) it->second = std::move(bytes);
  else formats_.emplace(std::string(format), std::move(bytes));
}

TClipboard& ProcessClipboard() noexcept {
  static THeadlessClipboard clipboard;
  return clipboard;
}

}  // namespace quintor
