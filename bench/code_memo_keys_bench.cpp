// The control driven by key events on the 50 MB document: typing a paragraph key by key (KeyDown then
// KeyPress, auto-indent on) into the middle, and jumping to the end and back with Ctrl+End/Ctrl+Home.
// One benchmark iteration is one key event (or one jump there and back).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>

#include "corpus.h"
#include "editor/core/code_memo.h"
#include "platform/headless_host.h"
#include "platform/virtual_keys.h"

namespace quintor::bench {
namespace {

struct TLoadedMemo {
  THeadlessHost Host{800, 600};
  TCustomCodeMemo Memo{Host};
  explicit TLoadedMemo(std::string_view text) {
    Host.SetFocused(true);
    Memo.MeasureFont();
    Memo.ReplaceSel(text);
    Memo.ClearLog();
  }
};

// The 50 MB document, or (to show that the figures do not depend on the size) its first megabyte.
TLoadedMemo& Loaded(bool small = false) { return MadeFromBenchDocument<TLoadedMemo>(small); }

// A paragraph of 1,000 characters ending in Enter.
std::string Paragraph() {
  std::string text;
  const char* words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog"};
  for (int i = 0; text.size() < 999; ++i) {
    text += words[i % 9];
    text += ' ';
  }
  text.resize(999);
  text += '\r';
  return text;
}

std::uint16_t VirtualKeyOf(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint16_t>(c - 'a' + 'A');
  if (c == ' ') return VK_SPACE;
  if (c == '\r') return VK_RETURN;
  return VK_OEM_1;
}

void BM_TypeParagraphByKeys(benchmark::State& state) {
  TCustomCodeMemo& memo = Loaded(state.range(0) == 1).Memo;
  const int middle = memo.Store().LineByIndex(memo.Store().LineCount() / 2).Start + 4;
  memo.SetSelection(middle, middle);
  const std::string paragraph = Paragraph();
  std::size_t next = 0;
  for (auto _ : state) {
    const char c = paragraph[next];
    next = (next + 1) % paragraph.size();
    std::uint16_t key = VirtualKeyOf(c);
    memo.KeyDown(key, TShiftState());
    char ch = c;
    if (key != 0) memo.KeyPress(ch);
  }
  state.counters["lines"] = memo.Store().LineCount();
}
BENCHMARK(BM_TypeParagraphByKeys)->ArgName("MB")->Arg(50)->Arg(1)->Iterations(10'000);

void BM_CtrlEndAndCtrlHome(benchmark::State& state) {
  TCustomCodeMemo& memo = Loaded().Memo;
  const TShiftState ctrl(TShiftFlag::ssCtrl);
  for (auto _ : state) {
    std::uint16_t end = VK_END;
    memo.KeyDown(end, ctrl);
    std::uint16_t home = VK_HOME;
    memo.KeyDown(home, ctrl);
  }
  benchmark::DoNotOptimize(memo.SelCaret());
}
BENCHMARK(BM_CtrlEndAndCtrlHome)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
}  // namespace quintor::bench
