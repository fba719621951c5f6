// Feeds arbitrary bytes to the key-map reader. A stream it accepts must describe a consistent map that
// saves and reloads to the same bytes; a stream it rejects must leave the previous map untouched.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lang/key_controller.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace {

std::string Save(const quintor::TKeyboardActionContoller& keys) {
  quintor::TMemoryStream out;
  keys.SaveToStream(out);
  return std::string(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.GetSize()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintor;
  TKeyboardActionContoller keys;
  keys.Assign(&DefaultKeyController());
  const std::string before = Save(keys);
  TReadOnlyMemoryStream in(data, static_cast<std::int64_t>(size));
  try {
    keys.LoadFromStream(in);
  } catch (const Exception&) {
    if (Save(keys) != before) std::abort();
    return 0;
  }
  keys.Check();
  const std::string saved = Save(keys);
  TKeyboardActionContoller again;
  TReadOnlyMemoryStream back(saved.data(), static_cast<std::int64_t>(saved.size()));
  again.LoadFromStream(back);
  if (Save(again) != saved) std::abort();
  return 0;
}
