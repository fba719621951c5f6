// Turning word wrap on and off in a control showing the 50 MB document (800 pixels wide: about 90
// characters per display line). Each benchmark times one direction; the other runs untimed between
// iterations. Throughput is the document's size per toggle.
#include <benchmark/benchmark.h>

#include <string>

#include "corpus.h"
#include "editor/core/code_memo.h"
#include "platform/headless_host.h"

namespace quintor::bench {
namespace {

struct TWrapMemo {
  THeadlessHost Host{800, 600};
  TCustomCodeMemo Memo{Host};
  TWrapMemo() {
    Host.SetFocused(true);
    Memo.MeasureFont();
    Memo.ReplaceSel(BenchDocument());
    Memo.ClearLog();
    Memo.SetSelection(0, 0, true);
  }
};

TWrapMemo& Loaded() {
  static TWrapMemo loaded;
  return loaded;
}

void Toggle(benchmark::State& state, bool timedOn) {
  TCustomCodeMemo& memo = Loaded().Memo;
  for (auto _ : state) {
    state.PauseTiming();
    memo.SetWordWrap(!timedOn);
    state.ResumeTiming();
    memo.SetWordWrap(timedOn);
  }
  state.counters["segments"] = static_cast<double>(memo.Store().LineCount());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(BenchDocument().size()));
  memo.SetWordWrap(false);
}

void BM_WordWrapOn(benchmark::State& state) { Toggle(state, true); }
void BM_WordWrapOff(benchmark::State& state) { Toggle(state, false); }

BENCHMARK(BM_WordWrapOn)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WordWrapOff)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace quintor::bench
