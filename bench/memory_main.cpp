// Resident memory of a loaded document, from /proc/self/status per byte of text.
//   quintor_memory          loads the generated 50 MB text into a bare store and gives every segment style
//                           bytes as a highlighter would;
//   quintor_memory control  writes that text to a file, frees it, and loads the file into a control with the
//                           built-in HTML language (load plus full highlight), reporting the peak the load added.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench_view.h"
#include "corpus.h"
#include "editor/core/code_memo_hosting.h"
#include "editor/core/text_store.h"
#include "lang/builtin/builtin_languages.h"
#include "lang/code_memo_parser.h"
#include "platform/headless_host.h"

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

constexpr std::size_t kBytes = 50u * 1000u * 1000u;

int MeasureControlLoad() {
  using namespace quintor;
  const std::string path = "/tmp/quintor_memory_corpus.html";
  std::size_t bytes = 0;
  {
    const std::string text = bench::GenerateHtmlText(kBytes);
    bytes = text.size();
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) {
      std::fprintf(stderr, "quintor_memory: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  TCodeMemoParser parser;
  LoadBuiltinLanguage(parser, TBuiltinLanguage::blHtml);
  THeadlessHost host(800, 600);
  TCodeMemo memo(host);
  memo.MeasureFont();
  memo.SetParser1(&parser);
  // The peak so far (generating and writing the corpus) is not the load's: start the high-water mark anew.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = StatusKilobytes("VmRSS");
  memo.LoadFromFile(path);
  memo.RehighlightAll();
  const long after = StatusKilobytes("VmRSS");
  const long peak = StatusKilobytes("VmHWM");
  std::remove(path.c_str());
  if (before < 0 || peak < 0) {
    std::fprintf(stderr, "quintor_memory: cannot read /proc/self/status\n");
    return 1;
  }
  const double n = static_cast<double>(bytes);
  std::printf("file bytes                         %10zu\n", bytes);
  std::printf("segments                           %10d\n", memo.Store().LineCount());
  PrintLine("VmRSS before load", before);
  PrintLine("VmRSS after load and highlight", after);
  PrintLine("VmHWM during load and highlight", peak);
  std::printf("resident after, per byte of text   %10.2f\n", static_cast<double>(after - before) * 1024.0 / n);
  std::printf("peak added, per byte of text       %10.2f\n", static_cast<double>(peak - before) * 1024.0 / n);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quintor;
  if (argc > 1 && std::string(argv[1]) == "control") return MeasureControlLoad();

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
