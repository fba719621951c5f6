// Compressor throughput on 10 MB of generated HTML-like text, in uncompressed bytes per second, for both
// methods and both directions. Streams are in memory, so the figures are the coders' own; one
// iteration compresses or decompresses the whole text. The compressed size is reported as a ratio.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "corpus.h"
#include "lang/compressor.h"
#include "platform/stream.h"

namespace quintor::bench {
namespace {

constexpr std::size_t kTextBytes = 10 * 1000 * 1000;

const std::string& Text() {
  static const std::string text = GenerateHtmlText(kTextBytes);
  return text;
}

// Runs the compressor once over input and returns what it wrote.
std::string Run(const std::string& input, int method, bool compress) {
  TReadOnlyMemoryStream in(input.data(), static_cast<std::int64_t>(input.size()));
  TMemoryStream out;
  TCompressor c;
  c.SetStreamMode(true);
  c.SetMethod(method);
  c.SetInputStream(&in);
  c.SetOutputStream(&out);
  if (compress) {
    c.Compress();
  } else {
    c.Decompress();
  }
  return std::string(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.GetSize()));
}

void Compress(benchmark::State& state, int method) {
  const std::string& text = Text();
  std::size_t packed = 0;
  for (auto _ : state) {
    const std::string out = Run(text, method, true);
    packed = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(text.size());
}

void Decompress(benchmark::State& state, int method) {
  const std::string& text = Text();
  const std::string packed = Run(text, method, true);
  for (auto _ : state) {
    const std::string out = Run(packed, method, false);
    if (out.size() != text.size()) state.SkipWithError("decompressed size differs");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK_CAPTURE(Compress, KH, TCompressor::cmKH)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decompress, KH, TCompressor::cmKH)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compress, LZH, TCompressor::cmLZH)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decompress, LZH, TCompressor::cmLZH)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quintor::bench
