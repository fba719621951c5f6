// quintor-cli: the editing engine from the command line. `stats FILE` loads a file into a text store
// exactly as the editor loads text and reports what the store made of it.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "editor/core/store_view.h"
#include "editor/core/text_store.h"

namespace {

constexpr const char* kUsage =
    "usage: quintor-cli COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  stats FILE   load FILE into the text engine and print:\n"
    "                 bytes read         the size of the file\n"
    "                 characters stored  after line ends became one CR each and control bytes '.'\n"
    "                 segments           stored segments (lines longer than 2047 characters are cut)\n"
    "                 logical lines      lines as the file has them\n"
    "                 longest segment    characters of the longest segment, its line end excluded\n"
    "  --help       show this text\n";

class TLoadView : public quintor::TStoreView {
 public:
  quintor::TViewState& ViewState() noexcept override { return state_; }

 private:
  quintor::TViewState state_;
};

struct TFileClose {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

// Reads the whole file; on failure returns false with a message in error.
bool ReadFile(const char* path, std::string& out, std::string& error) {
  std::unique_ptr<std::FILE, TFileClose> file(std::fopen(path, "rb"));
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (fstat(fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode)) {
    error = "is a directory";
    return false;
  }
  char buffer[1 << 16];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    out.append(buffer, n);
    // Offsets in the store are int: refuse what it cannot address rather than wrap around.
    if (out.size() > static_cast<std::size_t>(INT_MAX)) {
      error = "file too large (the limit is 2 GiB - 1 bytes)";
      return false;
    }
    if (n < sizeof buffer) break;
  }
  if (std::ferror(file.get()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

int Stats(const char* path) {
  std::string bytes;
  std::string error;
  if (!ReadFile(path, bytes, error)) {
    std::fprintf(stderr, "quintor-cli: cannot read '%s': %s\n", path, error.c_str());
    return 1;
  }

  quintor::TTextStore store;
  TLoadView view;
  store.AttachView(&view);
  const int stored = store.InsertText(view, bytes.data(), static_cast<int>(bytes.size()));
  store.Check();

  long logical = 0;
  int longest = 0;
  for (const quintor::TLineNode* s = store.FirstSegment(); s != nullptr; s = s->Next) {
    if ((s->LineFlags & quintor::lfContinuation) == 0) ++logical;
    longest = std::max(longest, s->Length() - (s->EndsWithCR() ? 1 : 0));
  }
  store.DetachView(&view);

  std::printf("bytes read:        %zu\n", bytes.size());
  std::printf("characters stored: %d\n", stored);
  std::printf("segments:          %d\n", store.LineCount());
  std::printf("logical lines:     %ld\n", logical);
  std::printf("longest segment:   %d\n", longest);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "stats") {
    if (argc != 3) {
      std::fputs("quintor-cli: stats takes one FILE\n", stderr);
      return 1;
    }
    try {
      return Stats(argv[2]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "quintor-cli: %s\n", e.what());
      return 1;
    }
  }
  if (command.empty()) std::fputs("quintor-cli: no command given\n\n", stderr);
  else std::fprintf(stderr, "quintor-cli: unknown command '%s'\n\n", argv[1]);
  std::fputs(kUsage, stderr);
  return 1;
}
