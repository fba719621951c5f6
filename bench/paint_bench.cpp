// The painter on the headless canvas with the built-in HTML language on the 50 MB benchmark document
// (and its first megabyte): a full repaint of a 60-row view in the middle of the text, and the cycle
// a keystroke makes — the key typed inside a word, the re-highlight it causes and the incremental
// paint that follows. Neither may depend on the document's size.
#include <benchmark/benchmark.h>

#include <string_view>

#include "corpus.h"
#include "text_positions.h"
#include "editor/core/code_memo_hosting.h"
#include "editor/view/code_painter.h"
#include "lang/builtin/builtin_languages.h"
#include "lang/code_memo_parser.h"
#include "platform/headless_host.h"
#include "platform/recording_canvas.h"
#include "platform/stream.h"

namespace quintor::bench {
namespace {

constexpr int kRows = 60;

TCodeMemoParser& HtmlParser() {
  static TCodeMemoParser parser;
  static const bool loaded = (LoadBuiltinLanguage(parser, TBuiltinLanguage::blHtml), true);
  (void)loaded;
  return parser;
}

// A focused, highlighted control showing 60 rows, scrolled so that a word near the middle of the text
// is on screen, with its painter.
struct TPaintedView {
  THeadlessHost Host{1000, kRows * 17};
  TCodeMemo Memo{Host};
  TCodePainter Painter{Memo, Host};
  TRecordingCanvas Canvas;
  int Caret = 0;

  explicit TPaintedView(std::string_view text) {
    Host.SetFocused(true);
    Memo.MeasureFont();
    Memo.SetParser1(&HtmlParser());
    TReadOnlyMemoryStream stream(text.data(), static_cast<std::int64_t>(text.size()));
    Memo.LoadFromStream(stream);
    Memo.RehighlightAll();
    Caret = MiddleOfAWord(Memo.Store());
    Memo.SetSelection(Caret, Caret);
    Memo.ScrollCaretIntoView(Caret);
    Paint();
  }
  void Paint() {
    Canvas.Clear();
    Painter.Paint(Canvas);
  }
};

TPaintedView& View(bool small) { return MadeFromBenchDocument<TPaintedView>(small); }

void BM_FullRepaint(benchmark::State& state) {
  TPaintedView& view = View(state.range(0) == 1);
  for (auto _ : state) {
    view.Painter.RequestRepaintAll();
    view.Paint();
  }
  const TPaintStats& stats = view.Painter.LastPaint();
  if (stats.LinesDrawn < kRows) state.SkipWithError("the repaint did not draw every row");
  state.counters["lines"] = stats.LinesDrawn;
  state.counters["ops"] = static_cast<double>(view.Canvas.Ops.size());
}
BENCHMARK(BM_FullRepaint)->ArgName("MB")->Arg(50)->Arg(1)->Unit(benchmark::kMicrosecond);

// One iteration: a key typed inside a word, its re-highlight and the paint. Every 64 keys the typed
// letters are taken out again outside the timing, so the line keeps its length.
void BM_KeystrokeToRepaint(benchmark::State& state) {
  TPaintedView& view = View(state.range(0) == 1);
  TCodeMemo& memo = view.Memo;
  int typed = 0;
  memo.SetSelection(view.Caret, view.Caret);
  view.Paint();
  for (auto _ : state) {
    char key = static_cast<char>('a' + typed % 26);
    memo.KeyPress(key);
    view.Paint();
    if (++typed % 64 == 0) {
      state.PauseTiming();
      memo.SetSelection(view.Caret, view.Caret + 64, true);
      memo.ReplaceSel("");
      memo.ClearLog();
      memo.SetSelection(view.Caret, view.Caret);
      view.Paint();
      state.ResumeTiming();
    }
  }
  state.counters["lines_drawn"] = view.Painter.LastPaint().LinesDrawn;
  state.counters["segments"] = view.Painter.LastPaint().SegmentsVisited;
}
BENCHMARK(BM_KeystrokeToRepaint)->ArgName("MB")->Arg(50)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(6400);

}  // namespace
}  // namespace quintor::bench
