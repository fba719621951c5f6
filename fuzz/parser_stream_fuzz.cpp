// Arbitrary bytes as a compiled parser stream. A stream that is refused must leave the parser's
// language as it was; one that is read must write out again as a stream that reads back to the same
// bytes, and its language must scan a text without failing to advance.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lang/code_memo_parser.h"
#include "lang/text_stream.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace {

std::string Saved(const quintor::TCodeMemoParser& parser) {
  quintor::TMemoryStream out;
  parser.SaveToStream(out);
  return std::string(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.GetSize()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintor;
  TCodeMemoParser parser;
  parser.Name = "Fuzz";
  parser.ShowMessage = [](const std::string&) {};
  const std::string before = Saved(parser);
  TReadOnlyMemoryStream in(data, static_cast<std::int64_t>(size));
  try {
    parser.LoadFromStream(in);
  } catch (const Exception&) {
    if (Saved(parser) != before) std::abort();
    return 0;
  }
  const std::string written = Saved(parser);
  TCodeMemoParser again;
  TReadOnlyMemoryStream back(written.data(), static_cast<std::int64_t>(written.size()));
  again.LoadFromStream(back);
  if (Saved(again) != written) std::abort();
  const std::string text = "<a href=\"x\">t &nbsp;</a><script>var x = 0x1F;</script>\rselect 1; -- c\r";
  TTextEdStream stream(text);
  parser.ResetToToken(0);
  while (!stream.AtEnd()) {
    const int from = stream.CharPosition();
    int length = 0;
    (void)parser.GetToken(nullptr, stream, length);
    if (length < 1 || stream.CharPosition() != from + length) std::abort();
  }
  return 0;
}
