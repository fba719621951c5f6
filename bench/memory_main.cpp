// Resident memory of a loaded document: loads the generated 50 MB text, gives every segment style
// bytes as a highlighter would, and prints resident set sizes from /proc/self/status per byte of text.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench_view.h"
#include "corpus.h"
#include "editor/core/text_store.h"

namespace {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1 when it cannot be read.
long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::stol(line.substr(n + 1));
  }
  return -1;
}

void PrintLine(const char* what, long kb) { std::printf("%-34s %10ld kB\n", what, kb); }

}  // namespace

int main() {
  using namespace quintor;
  constexpr std::size_t kBytes = 50u * 1000u * 1000u;

  const long rssStart = StatusKilobytes("VmRSS");
  std::string text = bench::GenerateHtmlText(kBytes);
  const long rssWithText = StatusKilobytes("VmRSS");

  TTextStore store;
  bench::TBenchView view;
  store.AttachView(&view);
  const int stored = store.InsertText(view, text.data(), static_cast<int>(text.size()));
  const long rssLoaded = StatusKilobytes("VmRSS");

  // A segment's block already has room for its style bytes, so this step shows whether filling them
  // touches memory the load did not.
  long segments = 0;
  for (TLineNode* s = store.FirstSegment(); s != nullptr; s = s->Next, ++segments) {
    std::uint8_t* style = s->EnsureStyleBytes();
    // Token values vary within the line as a highlighter's would, so no page stays untouched.
    for (int i = 0; i < s->Length(); ++i) style[i] = static_cast<std::uint8_t>(s->Text()[i] == '<' ? 1 : 2);
  }
  const long rssStyled = StatusKilobytes("VmRSS");
  if (rssStart < 0 || rssLoaded < 0 || rssStyled < 0) {
    std::fprintf(stderr, "quintor_memory: cannot read /proc/self/status\n");
    return 1;
  }

  std::printf("input bytes                        %10zu\n", text.size());
  std::printf("characters stored                  %10d\n", stored);
  std::printf("segments                           %10ld\n", segments);
  std::printf("line index                         %10zu bytes\n", store.IndexMemoryBytes());
  PrintLine("VmRSS at start", rssStart);
  PrintLine("VmRSS with input text", rssWithText);
  PrintLine("VmRSS after load", rssLoaded);
  PrintLine("VmRSS after style bytes", rssStyled);
  const double perByteLoaded = static_cast<double>(rssLoaded - rssWithText) * 1024.0 / static_cast<double>(stored);
  const double perByteStyled = static_cast<double>(rssStyled - rssWithText) * 1024.0 / static_cast<double>(stored);
  std::printf("store delta, loaded                %10ld kB  = %.2f bytes per character\n", rssLoaded - rssWithText,
              perByteLoaded);
  std::printf("store delta, with style bytes      %10ld kB  = %.2f bytes per character\n", rssStyled - rssWithText,
              perByteStyled);
  const long peak = StatusKilobytes("VmHWM");
  std::printf("VmHWM (peak, input text included)  %10ld kB  = %.2f bytes per character\n", peak,
              static_cast<double>(peak) * 1024.0 / static_cast<double>(stored));
  store.DetachView(&view);
  return 0;
}
