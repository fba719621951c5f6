// Feeds arbitrary bytes to the script lexer as a script and reads tokens until the end or the first
// script error. Any other exception, a crash, a hang or a read outside the lexer's texts is a failure.
// The lexer gets no base folder, so only absolute quoted #include names can open anything; those are
// refused here before lexing so that a run never depends on the files of the machine.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lang/script_tokens.h"
#include "lang/sym_compiler.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintor;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.find("\"/") != std::string_view::npos || bytes.find("\"\\") != std::string_view::npos) return 0;
  TReadOnlyMemoryStream in(data, static_cast<std::int64_t>(size));
  try {
    TSYM_Compiler lexer(in, "");
    // Every token consumes input or ends it, and macro text is bounded, so this ends well before the guard.
    for (long guard = 0; guard < 4'000'000; ++guard) {
      const int token = lexer.NextToken();
      if (token < tkEND || token >= kScriptTokenCount || token != lexer.Token()) std::abort();
      if (lexer.Line() < 0 || lexer.Column() < 0) std::abort();
      if (token == tkEND) return 0;
      if (token == tkSTRING && TSYM_Compiler::ApplyEscapes(lexer.RawString()) != lexer.String()) std::abort();
    }
    std::abort();  // no end in sight: a loop that consumes nothing
  } catch (const ESYM_COMP_ERROR&) {
    return 0;
  }
}
