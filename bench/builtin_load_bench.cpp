// Start-up cost of the built-in languages: loading each one's embedded, compressed parser stream into
// a parser, as the application does for its three parsers when it starts.
#include <benchmark/benchmark.h>

#include "lang/builtin/builtin_languages.h"
#include "lang/code_memo_parser.h"

namespace quintor::bench {
namespace {

void BM_LoadBuiltinLanguage(benchmark::State& state) {
  const auto language = static_cast<TBuiltinLanguage>(state.range(0));
  for (auto _ : state) {
    TCodeMemoParser parser;
    LoadBuiltinLanguage(parser, language);
    benchmark::DoNotOptimize(parser.Tables().Keywords.get());
  }
  state.SetLabel(std::string(BuiltinParserName(language)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(BuiltinLanguageStream(language).size()));
}
BENCHMARK(BM_LoadBuiltinLanguage)
    ->Arg(static_cast<int>(TBuiltinLanguage::blHtml))
    ->Arg(static_cast<int>(TBuiltinLanguage::blPlainText))
    ->Arg(static_cast<int>(TBuiltinLanguage::blSql))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quintor::bench
