// Saving the 50 MB benchmark document from a control with the built-in HTML language: back as text
// (CR LF line ends), and exported as HTML and as RTF. Each export re-scans the whole text first, as the
// editor's save does, so the figures include one full highlight.
#include <benchmark/benchmark.h>

#include <string>

#include "corpus.h"
#include "editor/core/code_memo_hosting.h"
#include "lang/builtin/builtin_languages.h"
#include "lang/code_memo_parser.h"
#include "platform/headless_host.h"
#include "platform/stream.h"

namespace quintor::bench {
namespace {

struct TExportDocument {
  TCodeMemoParser Parser;
  THeadlessHost Host{800, 600};
  TCodeMemo Memo{Host};
  TExportDocument() {
    LoadBuiltinLanguage(Parser, TBuiltinLanguage::blHtml);
    Memo.SetParser1(&Parser);
    Memo.ExportDate = [] { return std::string("2000-01-01"); };
    const std::string& text = BenchDocument();
    TReadOnlyMemoryStream stream(text.data(), static_cast<std::int64_t>(text.size()));
    Memo.LoadFromStream(stream);
  }
  ~TExportDocument() { Memo.SetParser1(nullptr); }
};

TExportDocument& Document() {
  static TExportDocument document;
  return document;
}

void SaveAs(benchmark::State& state, TSaveFormat format) {
  TExportDocument& document = Document();
  document.Memo.SaveFormat = format;
  std::int64_t written = 0;
  for (auto _ : state) {
    TMemoryStream stream;
    document.Memo.SaveToStream(&stream);
    written = stream.GetSize();
    benchmark::DoNotOptimize(stream.Memory());
  }
  // MB/s of the document's text; the bytes written are reported beside it.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(BenchDocument().size()));
  state.counters["output_MB"] = static_cast<double>(written) / 1e6;
}

void BM_SaveHtmlDocumentAsText(benchmark::State& state) { SaveAs(state, TSaveFormat::sfTEXT); }
void BM_ExportHtmlDocumentAsHtml(benchmark::State& state) { SaveAs(state, TSaveFormat::sfHTML); }
void BM_ExportHtmlDocumentAsRtf(benchmark::State& state) { SaveAs(state, TSaveFormat::sfRTF); }

BENCHMARK(BM_SaveHtmlDocumentAsText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportHtmlDocumentAsHtml)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportHtmlDocumentAsRtf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quintor::bench
