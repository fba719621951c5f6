// Arbitrary bytes as a language script: the compiler must end every input with the tables filled or
// with one of its errors, never crash, hang or touch memory it does not own. Includes resolve against
// a folder that does not exist, so every #include fails cleanly.
#include <cstddef>
#include <cstdint>

#include "lang/parser_tables.h"
#include "lang/script_compiler.h"
#include "lang/sm_settings.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static quintor::TLanguageTables tables;
  static quintor::TSM_Settings settings;
  quintor::TReadOnlyMemoryStream script(data, static_cast<std::int64_t>(size));
  try {
    quintor::CompileScript(tables, settings, script, "/nonexistent-quintor-fuzz-dir");
  } catch (const quintor::Exception&) {
  }
  return 0;
}
