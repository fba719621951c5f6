// Scanning throughput of the built-in HTML language over 50 MB of generated web pages, side by side
// with a peer: the HTML lexer of a widely used Qt editing component, loading and colouring the same
// bytes. One iteration scans (or loads and scans) the whole text; the bytes-per-second figures compare.
//
//   Scan/Text        GetToken over the text in memory (line ends already single CRs)
//   Scan/TextWalk    the same without the scanner's first-character dispatch
//   Scan/Editor      load into an editor control, then GetToken through the editor's own stream
//   Peer/LoadAndLex  the peer loads the bytes and colours the whole document
//   Peer/Lex         the peer colours a loaded document again from the start
#include <benchmark/benchmark.h>

#include <QApplication>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <memory>
#include <string>

#include "editor/core/code_memo.h"
#include "editor/core/ed_stream.h"
#include "lang/parser_tables.h"
#include "lang/scanner.h"
#include "lang/script_compiler.h"
#include "lang/sm_settings.h"
#include "lang/text_stream.h"
#include "platform/stream.h"
#include "web_corpus.h"

namespace quintor::bench {
namespace {

constexpr std::size_t kBytes = 50u * 1000u * 1000u;

const std::string& Pages() {
  static const std::string text = GenerateWebPages(kBytes);
  return text;
}

// The pages as the editor stores them: one CR per line end.
const std::string& StoredPages() {
  static const std::string text = [] {
    std::string t = Pages();
    for (char& c : t) {
      if (c == '\n') c = '\r';
    }
    return t;
  }();
  return text;
}

struct THtmlLanguage {
  TLanguageTables Tables;
  TSM_Settings Settings;
  THtmlLanguage() {
    TFileStream script(QUINTOR_LANGUAGES_DIR "/html_js_vbs.script", fmOpenRead);
    CompileScript(Tables, Settings, script, QUINTOR_LANGUAGES_DIR);
  }
};

THtmlLanguage& Html() {
  static THtmlLanguage language;
  return language;
}

std::int64_t ScanAll(TScanner& scanner, TCustomEdStream& stream) {
  scanner.ResetToToken(0);
  std::int64_t tokens = 0;
  while (!stream.AtEnd()) {
    int length = 0;
    benchmark::DoNotOptimize(scanner.GetToken(stream, length));
    ++tokens;
  }
  return tokens;
}

void BM_Scan_Text(benchmark::State& state) {
  const std::string& text = StoredPages();
  TScanner scanner(Html().Tables);
  std::int64_t tokens = 0;
  for (auto _ : state) {
    TTextEdStream stream(text);
    tokens = ScanAll(scanner, stream);
  }
  state.counters["tokens"] = static_cast<double>(tokens);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Scan_Text)->Name("Scan/Text")->Unit(benchmark::kMillisecond)->Iterations(3);

// The same scan with every token going the full walk (no first-character dispatch): what the dispatch
// saves, measured in the same run.
void BM_Scan_TextWalk(benchmark::State& state) {
  const std::string& text = StoredPages();
  TScanner scanner(Html().Tables);
  scanner.SetUseDispatch(false);
  for (auto _ : state) {
    TTextEdStream stream(text);
    benchmark::DoNotOptimize(ScanAll(scanner, stream));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Scan_TextWalk)->Name("Scan/TextWalk")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Scan_Editor(benchmark::State& state) {
  const std::string& text = Pages();
  TScanner scanner(Html().Tables);
  for (auto _ : state) {
    TCustomCodeMemo memo;
    memo.ReplaceSel(text);
    TEdStream stream(&memo);
    stream.AttachAt(0);
    benchmark::DoNotOptimize(ScanAll(scanner, stream));
    state.PauseTiming();
    memo.ClearLog();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Scan_Editor)->Name("Scan/Editor")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Peer_LoadAndLex(benchmark::State& state) {
  const std::string& text = Pages();
  for (auto _ : state) {
    state.PauseTiming();
    auto editor = std::make_unique<QsciScintilla>();
    editor->setUtf8(false);
    QsciLexerHTML lexer;
    editor->setLexer(&lexer);
    state.ResumeTiming();
    editor->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
    editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
    state.PauseTiming();
    editor->setLexer(nullptr);
    editor.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Peer_LoadAndLex)->Name("Peer/LoadAndLex")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Peer_Lex(benchmark::State& state) {
  const std::string& text = Pages();
  QsciScintilla editor;
  editor.setUtf8(false);
  QsciLexerHTML lexer;
  editor.setLexer(&lexer);
  editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
  for (auto _ : state) {
    // Forget the styles so that the whole document is coloured again.
    editor.SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, 0L, 0L);
    editor.SendScintilla(QsciScintillaBase::SCI_SETSTYLING, static_cast<unsigned long>(text.size()), 0L);
    editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
  }
  editor.setLexer(nullptr);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Peer_Lex)->Name("Peer/Lex")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quintor::bench

int main(int argc, char** argv) {
  // The peer component is a widget; it needs an application object but no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
