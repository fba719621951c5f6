// Feeds arbitrary bytes to the character-specifier parser (from every start position) and, as a binary
// stream, to the group manager and the syntax keyword table readers.
//  - A specifier either raises ECodeMemo or consumes at least one character and stops inside the text.
//  - A keyword stream that is rejected leaves an empty table; one that is accepted passes Check(),
//    saves and reloads to the same bytes, and its lookups move the stream as they report.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "lang/char_group.h"
#include "lang/keywords.h"
#include "lang/text_stream.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace {

using namespace quintor;

constexpr std::size_t kSpecLimit = 1024;  // every start position is parsed: keep the square small
constexpr int kMatchLimit = 256;

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "char_spec_fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

void Specifiers(std::string_view text) {
  text = text.substr(0, kSpecLimit);
  const int length = static_cast<int>(text.size());
  TSM_CharGroup group;
  for (int position = 1; position <= length; ++position) {
    try {
      const int next = ParseCharSpec(text, position, group);
      if (next <= position || next > length + 1)
        Fail("ParseCharSpec", "from " + std::to_string(position) + " returned " + std::to_string(next));
    } catch (const ECodeMemo&) {
    }
  }
}

std::string Save(const TSM_Base& object) {
  TMemoryStream out;
  object.SaveToStream(out);
  return std::string(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.GetSize()));
}

void Lookups(TKeywords& table, std::string_view text) {
  TStateSet all;
  for (int s = 0; s < 256; ++s) all.Include(s);
  table.SetActiveStates(all);
  TTextEdStream stream(text);
  const int end = std::min(static_cast<int>(text.size()), kMatchLimit);
  for (int position = 0; position <= end; ++position) {
    for (bool forward : {true, false}) {
      stream.SetCharPosition(position);
      int length = 0;
      int start = -1;
      const TKeywordEntry* entry = table.Match(stream, table.CaseSensitive(), length, start, forward);
      const int expected = entry == nullptr ? (forward ? std::min(position + 1, static_cast<int>(text.size())) : std::max(position - 1, 0))
                                            : (forward ? position + length : position - length);
      if (start != position || length < 1 || stream.CharPosition() != expected)
        Fail("Match", std::string(forward ? "forward" : "backward") + " from " + std::to_string(position) + ": length " +
                          std::to_string(length) + ", stream at " + std::to_string(stream.CharPosition()));
    }
  }
}

void KeywordStream(const std::uint8_t* data, std::size_t size) {
  TSyntaxKeywords table;
  TReadOnlyMemoryStream in(data, static_cast<std::int64_t>(size));
  try {
    table.LoadFromStream(in);
  } catch (const Exception&) {
    if (!table.Words().empty() || !table.Nodes().empty() || table.Groups().Count() != 1)
      Fail("LoadFromStream", "a rejected stream left words behind");
    return;
  }
  try {
    table.Check();
  } catch (const std::exception& e) {
    Fail("Check", e.what());
  }
  const std::string saved = Save(table);
  TSyntaxKeywords again;
  TReadOnlyMemoryStream back(saved.data(), static_cast<std::int64_t>(saved.size()));
  again.LoadFromStream(back);
  if (Save(again) != saved) Fail("round trip", "a reloaded table saves differently");
  Lookups(table, std::string_view(reinterpret_cast<const char*>(data), size));
}

void ManagerStream(const std::uint8_t* data, std::size_t size) {
  TSM_CharGroupManager manager;
  TReadOnlyMemoryStream in(data, static_cast<std::int64_t>(size));
  try {
    manager.LoadFromStream(in);
  } catch (const Exception&) {
    if (manager.Count() != 0) Fail("manager", "a rejected stream left groups behind");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Specifiers(std::string_view(reinterpret_cast<const char*>(data), size));
  KeywordStream(data, size);
  ManagerStream(data, size);
  return 0;
}
