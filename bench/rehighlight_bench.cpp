// The highlighter in a control with the built-in HTML language, on the 50 MB benchmark document (and its
// first megabyte): loading with the full highlight that follows, the full highlight alone, one keystroke
// inside a line in the middle of the text with the re-highlight it causes (which must not depend on the
// text's size), and the worst case: a comment opener typed at the top, which recolours everything
// below it, and its removal.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>

#include "corpus.h"
#include "text_positions.h"
#include "editor/core/code_memo_hosting.h"
#include "lang/builtin/builtin_languages.h"
#include "lang/code_memo_parser.h"
#include "platform/headless_host.h"
#include "platform/stream.h"

namespace quintor::bench {
namespace {

TCodeMemoParser& HtmlParser() {
  static TCodeMemoParser parser;
  static const bool loaded = (LoadBuiltinLanguage(parser, TBuiltinLanguage::blHtml), true);
  (void)loaded;
  return parser;
}

struct THighlighted {
  THeadlessHost Host{800, 600};
  TCodeMemo Memo{Host};
  explicit THighlighted(std::string_view text) {
    Host.SetFocused(true);
    Memo.MeasureFont();
    Memo.SetParser1(&HtmlParser());
    TReadOnlyMemoryStream stream(text.data(), static_cast<std::int64_t>(text.size()));
    Memo.LoadFromStream(stream);
    Memo.RehighlightAll();  // nothing left to do when the load highlighted already
  }
  [[nodiscard]] bool FullyHighlighted() const {
    for (const TLineNode* s = Memo.Store().FirstSegment(); s != nullptr; s = s->Next)
      if (!s->HasStyle()) return false;
    return true;
  }
};

THighlighted& Highlighted(bool small) { return MadeFromBenchDocument<THighlighted>(small); }

void BM_LoadAndHighlight(benchmark::State& state) {
  const std::string_view text = BenchDocument(state.range(0) == 1);
  for (auto _ : state) {
    THighlighted memo(text);
    if (!memo.FullyHighlighted()) state.SkipWithError("the load left segments without values");
    benchmark::DoNotOptimize(memo.Memo.Store().LineCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LoadAndHighlight)->ArgName("MB")->Arg(50)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FullHighlight(benchmark::State& state) {
  THighlighted& memo = Highlighted(state.range(0) == 1);
  for (auto _ : state) {
    state.PauseTiming();
    for (TLineNode* s = memo.Memo.Store().FirstSegment(); s != nullptr; s = s->Next) s->DropStyleBytes();
    state.ResumeTiming();
    memo.Memo.RehighlightAll();
  }
  if (!memo.FullyHighlighted()) state.SkipWithError("segments without values");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * memo.Memo.Store().TextLength());
}
BENCHMARK(BM_FullHighlight)->ArgName("MB")->Arg(50)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// One iteration is one key typed inside a word; every 64 keys the typed letters are taken out again
// (outside the timing), so the line keeps its length.
void BM_KeystrokeInTheMiddle(benchmark::State& state) {
  TCodeMemo& memo = Highlighted(state.range(0) == 1).Memo;
  const int caret = MiddleOfAWord(memo.Store());
  int typed = 0;
  memo.SetSelection(caret, caret);
  for (auto _ : state) {
    char key = static_cast<char>('a' + typed % 26);
    memo.KeyPress(key);
    if (++typed % 64 == 0) {
      state.PauseTiming();
      memo.SetSelection(caret, caret + 64, true);
      memo.ReplaceSel("");
      memo.ClearLog();
      memo.SetSelection(caret, caret);
      state.ResumeTiming();
    }
  }
  state.counters["lines"] = memo.Store().LineCount();
}
BENCHMARK(BM_KeystrokeInTheMiddle)->ArgName("MB")->Arg(50)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(6400);

// One iteration types "<!--" at the top key by key (the last key turns the whole text into a comment)
// and then deletes it (the whole text is coloured back).
void BM_CommentOpenedAtTheTop(benchmark::State& state) {
  TCodeMemo& memo = Highlighted(state.range(0) == 1).Memo;
  for (auto _ : state) {
    memo.SetSelection(0, 0);
    for (char c : std::string_view("<!--")) {
      char key = c;
      memo.KeyPress(key);
    }
    memo.SetSelection(0, 4);
    memo.ReplaceSel("");
    memo.ClearLog();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * memo.Store().TextLength());
}
BENCHMARK(BM_CommentOpenedAtTheTop)->ArgName("MB")->Arg(50)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quintor::bench
