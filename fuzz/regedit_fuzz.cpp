// Feeds arbitrary bytes to the reader of the registry file. Whatever it accepts must be a sound tree that
// writes out to text reading back to the same tree and the same text; whatever it refuses must leave the
// tree empty.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/exceptions.h"
#include "platform/registry.h"
#include "platform/registry_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintor;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TRegKey root;
  TRegeditError error;
  if (!ParseRegedit(text, root, error)) {
    if (!root.Values().empty() || !root.SubKeys().empty() || error.reason.empty()) std::abort();
    return 0;
  }
  try {
    root.Check();
  } catch (const Exception&) {
    std::abort();
  }
  const std::string written = FormatRegedit(root);
  TRegKey again;
  if (!ParseRegedit(written, again, error)) std::abort();
  if (!again.SameAs(root)) std::abort();
  if (FormatRegedit(again) != written) std::abort();
  return 0;
}
