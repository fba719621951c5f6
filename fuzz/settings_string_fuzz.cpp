// Arbitrary bytes as a settings string and as a settings stream. A string or stream that is refused
// must leave the settings exactly as they were; one that is accepted must write out again as a string
// (or stream) that reads back to the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lang/sm_settings.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace {

std::string Bytes(const quintor::TSM_Settings& s) {
  quintor::TMemoryStream out;
  s.SaveToStream(out);
  return std::string(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.GetSize()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintor;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  {
    TSM_Settings settings;
    const std::string before = Bytes(settings);
    try {
      settings.SetSettingsString(input);
    } catch (const Exception&) {
      if (Bytes(settings) != before) std::abort();
    }
    const std::string text = settings.GetSettingsString();
    TSM_Settings again;
    again.SetSettingsString(text);
    if (again.GetSettingsString() != text) std::abort();
  }
  {
    TSM_Settings settings;
    const std::string before = Bytes(settings);
    TReadOnlyMemoryStream stream(data, static_cast<std::int64_t>(size));
    try {
      settings.LoadFromStream(stream);
    } catch (const Exception&) {
      if (Bytes(settings) != before) std::abort();
      return 0;
    }
    const std::string written = Bytes(settings);
    TSM_Settings again;
    TReadOnlyMemoryStream back(written.data(), static_cast<std::int64_t>(written.size()));
    again.LoadFromStream(back);
    if (Bytes(again) != written) std::abort();
  }
  return 0;
}
