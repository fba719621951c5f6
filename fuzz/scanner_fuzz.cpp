// A fuzzed script over a fuzzed text. The input is split at the first NUL: the part before it is a
// language script, the part after it the text. When the script compiles, the whole text is scanned
// from the start; every token must take at least one character, stay inside the text and leave the
// stream where the reported length says. A script that does not compile still scans the text with
// whatever the compiler left in the tables, as the editor does after a failed compile.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "lang/parser_tables.h"
#include "lang/scanner.h"
#include "lang/script_compiler.h"
#include "lang/sm_settings.h"
#include "lang/text_stream.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static quintor::TLanguageTables tables;
  static quintor::TSM_Settings settings;
  const auto* split = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t scriptSize = split == nullptr ? size : static_cast<std::size_t>(split - data);
  quintor::TReadOnlyMemoryStream script(data, static_cast<std::int64_t>(scriptSize));
  try {
    quintor::CompileScript(tables, settings, script, "/nonexistent-quintor-fuzz-dir");
  } catch (const quintor::Exception&) {
  }
  const std::string_view text = split == nullptr
                                    ? std::string_view()
                                    : std::string_view(reinterpret_cast<const char*>(split + 1), size - scriptSize - 1);
  quintor::TScanner scanner(tables);
  quintor::TTextEdStream stream(text);
  for (int value : {0, 2}) {
    scanner.ResetToToken(value);
    stream.SetCharPosition(0);
    while (!stream.AtEnd()) {
      const int before = stream.CharPosition();
      int length = 0;
      (void)scanner.GetToken(stream, length);
      const int after = stream.CharPosition();
      if (length < 1 || after != before + length || after > static_cast<int>(text.size())) std::abort();
    }
  }
  return 0;
}
