// Feeds arbitrary bytes to the code-template and auto-replace stream readers. A block a reader accepts
// must give a consistent table that saves and reloads to the same bytes; a block it rejects must leave
// the previous table untouched.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lang/auto_replace.h"
#include "lang/code_templates.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace {

std::string Save(const quintor::TCodeTemplates& table) {
  quintor::TMemoryStream out;
  table.SaveToStream(out);
  return std::string(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.GetSize()));
}

template <class Table>
void Exercise(const std::uint8_t* data, std::size_t size) {
  using namespace quintor;
  Table table;
  table.AddMacro("before", "kept on failure", false, "text\r\nof two lines");
  const std::string before = Save(table);
  TReadOnlyMemoryStream in(data, static_cast<std::int64_t>(size));
  try {
    table.LoadFromStream(in);
  } catch (const Exception&) {
    if (Save(table) != before) std::abort();
    table.Check();
    return;
  }
  table.Check();
  const std::string saved = Save(table);
  Table again;
  TReadOnlyMemoryStream back(saved.data(), static_cast<std::int64_t>(saved.size()));
  again.LoadFromStream(back);
  again.Check();
  if (Save(again) != saved) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Exercise<quintor::TCodeTemplates>(data, size);
  Exercise<quintor::TAutoReplace>(data, size);
  return 0;
}
