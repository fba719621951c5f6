// Text store figures on a generated 50 MB document of about a million lines. Every benchmark that
// edits or queries works on a store loaded once, outside the timed region, and one benchmark
// iteration is one operation, so the reported time is per operation.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_view.h"
#include "corpus.h"
#include "editor/core/code_memo.h"
#include "editor/core/text_store.h"
#include "platform/stream.h"

namespace quintor::bench {
namespace {

constexpr int kOperations = 10'000;
constexpr int kDeleteBytes = 1'000'000;

const std::string& Document() { return BenchDocument(); }

struct TLoaded {
  TTextStore Store;
  TBenchView View;
  TLoaded() {
    Store.AttachView(&View);
    const std::string& text = Document();
    Store.InsertText(View, text.data(), static_cast<int>(text.size()));
  }
  ~TLoaded() { Store.DetachView(&View); }
  TLoaded(const TLoaded&) = delete;
  TLoaded& operator=(const TLoaded&) = delete;
};

// Shared by the query and edit benchmarks; the insertion benchmark leaves its characters in, which
// changes neither the line structure nor the figures of the others noticeably.
TLoaded& Loaded() {
  static TLoaded loaded;
  return loaded;
}

std::vector<int> RandomValues(int count, int bound, std::uint64_t seed) {
  TCorpusRandom rng(seed);
  std::vector<int> values(static_cast<std::size_t>(count));
  for (int& v : values) v = rng.Below(bound);
  return values;
}

void BM_LoadDocument(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    state.PauseTiming();
    auto store = std::make_unique<TTextStore>();
    TBenchView view;
    store->AttachView(&view);
    state.ResumeTiming();
    benchmark::DoNotOptimize(store->InsertText(view, text.data(), static_cast<int>(text.size())));
    state.PauseTiming();
    state.counters["segments"] = store->LineCount();
    store->DetachView(&view);
    store.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InsertCharAtRandomOffset(benchmark::State& state) {
  TLoaded& doc = Loaded();
  const std::vector<int> offsets = RandomValues(kOperations, doc.Store.TextLength(), 1);
  const std::vector<int> letters = RandomValues(kOperations, 26, 2);
  std::size_t i = 0;
  for (auto _ : state) {
    const int at = offsets[i % offsets.size()];
    const char c = static_cast<char>('a' + letters[i % letters.size()]);
    doc.View.Select(at, at);
    benchmark::DoNotOptimize(doc.Store.InsertText(doc.View, &c, 1));
    ++i;
  }
}
BENCHMARK(BM_InsertCharAtRandomOffset)->Iterations(kOperations);

// Typing: consecutive characters at one caret in the middle of the document, the case the index's
// deferred shift is built for (random offsets above make it move across the index every time).
void BM_TypeAtOneCaret(benchmark::State& state) {
  TLoaded& doc = Loaded();
  const int start = doc.Store.TextLength() / 2;
  doc.View.Select(start, start);
  const std::vector<int> letters = RandomValues(kOperations, 26, 6);
  std::size_t i = 0;
  for (auto _ : state) {
    const char c = static_cast<char>('a' + letters[i % letters.size()]);
    benchmark::DoNotOptimize(doc.Store.InsertText(doc.View, &c, 1));
    ++i;
  }
}
BENCHMARK(BM_TypeAtOneCaret)->Iterations(kOperations);

void BM_LineFromOffset(benchmark::State& state) {
  TLoaded& doc = Loaded();
  const std::vector<int> offsets = RandomValues(kOperations, doc.Store.TextLength(), 3);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(doc.Store.LineFromOffset(doc.View, offsets[i % offsets.size()]));
    ++i;
  }
}
BENCHMARK(BM_LineFromOffset)->Iterations(kOperations);

void BM_LineStart(benchmark::State& state) {
  TLoaded& doc = Loaded();
  const std::vector<int> lines = RandomValues(kOperations, doc.Store.LineCount(), 4);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(doc.Store.LineStart(doc.View, lines[i % lines.size()]));
    ++i;
  }
}
BENCHMARK(BM_LineStart)->Iterations(kOperations);

void BM_LineByIndex(benchmark::State& state) {
  TLoaded& doc = Loaded();
  const std::vector<int> lines = RandomValues(kOperations, doc.Store.LineCount(), 5);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(doc.Store.LineByIndex(lines[i % lines.size()]));
    ++i;
  }
}
BENCHMARK(BM_LineByIndex)->Iterations(kOperations);

// Each iteration deletes the same megabyte from the middle; putting it back is not timed.
void BM_DeleteMegabyteInMiddle(benchmark::State& state) {
  TLoaded& doc = Loaded();
  const int start = doc.Store.TextLength() / 2 - kDeleteBytes / 2;
  const int end = start + kDeleteBytes;
  const std::string removed = doc.Store.GetText(start, end);
  const int lengthBefore = doc.Store.TextLength();
  for (auto _ : state) {
    doc.View.Select(start, end);
    doc.Store.DeleteRange(doc.View);
    state.PauseTiming();
    doc.View.Select(start, start);
    doc.Store.InsertText(doc.View, removed.data(), static_cast<int>(removed.size()));
    if (doc.Store.TextLength() != lengthBefore) state.SkipWithError("restoring the deleted range changed the length");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kDeleteBytes);
}
BENCHMARK(BM_DeleteMegabyteInMiddle)->Unit(benchmark::kMicrosecond)->Iterations(20);

// Loading and saving through the control. Heap in use is reported after the load so that a load that
// kept the previous text alive would show as twice the figure.
double HeapMegabytes() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

void BM_LoadFromStream(benchmark::State& state) {
  const std::string& text = Document();
  TCustomCodeMemo memo;
  memo.ReplaceSel("previous text, replaced by every load");
  for (auto _ : state) {
    TReadOnlyMemoryStream stream(text.data(), static_cast<std::int64_t>(text.size()));
    memo.LoadFromStream(stream);
  }
  state.counters["heap_MB_after_load"] = HeapMegabytes();
  state.counters["segments"] = memo.Store().LineCount();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LoadFromStream)->Unit(benchmark::kMillisecond)->Iterations(3);

// The path a load took before it read into a store of its own: select all and replace the selection.
void BM_ReplaceSelWholeText(benchmark::State& state) {
  const std::string& text = Document();
  TCustomCodeMemo memo;
  memo.ReplaceSel("previous text, replaced by every load");
  for (auto _ : state) {
    memo.SetSelection(-1, 0, true);
    memo.ReplaceSel(text);
    memo.ClearLog();
  }
  state.counters["heap_MB_after_load"] = HeapMegabytes();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReplaceSelWholeText)->Unit(benchmark::kMillisecond)->Iterations(3);

// Saving with CR LF line ends into a memory stream that already has room.
void BM_SaveToStream(benchmark::State& state) {
  const std::string& text = Document();
  TCustomCodeMemo memo;
  TReadOnlyMemoryStream source(text.data(), static_cast<std::int64_t>(text.size()));
  memo.LoadFromStream(source);
  TMemoryStream out;
  out.SetSize(static_cast<std::int64_t>(text.size()) + memo.Store().LineCount() + 1);
  std::int64_t saved = 0;
  for (auto _ : state) {
    out.SetPosition(0);
    memo.SaveToStream(&out);
    saved = out.GetPosition();
  }
  if (saved != static_cast<std::int64_t>(text.size())) state.SkipWithError("the saved text differs in size from the loaded one");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * saved);
}
BENCHMARK(BM_SaveToStream)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace quintor::bench
