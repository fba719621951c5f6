// A deterministic generator of HTML-like text for benchmarks: the same size and seed always give the
// same bytes, on any machine, so figures from different runs describe the same work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quintor::bench {

constexpr std::uint64_t kCorpusSeed = 0x5EED'0F'4A'11ULL;

// Lines of 0 to 120 bytes (about 50 on average, CR LF included) made of tags with attributes, words
// and indentation that is sometimes TABs. Exactly `bytes` long; the last line may be cut short.
[[nodiscard]] std::string GenerateHtmlText(std::size_t bytes, std::uint64_t seed = kCorpusSeed);

// The 50 MB, million-line document the editing benchmarks share, generated once per process.
[[nodiscard]] const std::string& BenchDocument();

// The benchmark document, or its first megabyte when small.
[[nodiscard]] inline std::string_view BenchDocument(bool small) {
  const std::string_view all = BenchDocument();
  return small ? all.substr(0, 1'000'000) : all;
}

// One T made from the benchmark document (or its first megabyte), made once per process and size.
template <class T>
[[nodiscard]] T& MadeFromBenchDocument(bool small) {
  if (small) {
    static T made(BenchDocument(true));
    return made;
  }
  static T made(BenchDocument(false));
  return made;
}

// A small generator defined bit for bit (splitmix64): std::uniform_int_distribution is not the same
// across standard libraries, and benchmark inputs must not depend on which one built them.
class TCorpusRandom {
 public:
  explicit TCorpusRandom(std::uint64_t seed) noexcept : state_(seed) {}
  std::uint64_t Next() noexcept {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, bound) for bound > 0 (the bias of the modulo is irrelevant at these bounds).
  int Below(int bound) noexcept { return static_cast<int>(Next() % static_cast<std::uint64_t>(bound)); }

 private:
  std::uint64_t state_;
};

}  // namespace quintor::bench
