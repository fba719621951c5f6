/*
 * Scans a file's bytes for its kinds of line end and for the control bytes a load would change.
 * The results are used to set the memo's save format and to build the open's warning.
 * TLineEndScanner keeps one pending break byte between Feed calls, so CR LF or LF CR still pair
 * when split across chunks. Finish must be called to count a break left pending at the end.
 * ScanLineEnds feeds the scanner in chunks of 64 KiB.
 */
#include "app/line_ends.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "editor/core/code_memo.h"

namespace quintor {

namespace {

bool IsBreak(char c) noexcept { return c == '\r' || c == '\n'; }

bool IsChangedByLoad(char c) noexcept {
  const auto u = static_cast<unsigned char>(c);
  return u < 32 && c != '\t' && c != '\r' && c != '\n';
}

const char* FormName(TLineEndForm form) noexcept {
  switch (form) {
    case TLineEndForm::leCRLF: return "CR LF";
    case TLineEndForm::leCR: return "CR";
    case TLineEndForm::leLF: break;
  }
  return "LF";
}

// Closes the descriptor on every path out.
class TReadFd {
 public:
  explicit TReadFd(int fd) noexcept : fd_(fd) {}
  ~TReadFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  TReadFd(const TReadFd&) = delete;
  TReadFd& operator=(const TReadFd&) = delete;
  [[nodiscard]] int Get() const noexcept { return fd_; }

 private:
  int fd_;
};

}  // namespace

void TLineEndScanner::Count(TBreak kind) noexcept {
  // The first break fixes Form, and any later break of another kind marks the file as mixed.
  if (first_ == TBreak::bNone) {
    first_ = kind;
    report_.HasLineEnd = true;
    report_.Form = kind == TBreak::bCRLF ? TLineEndForm::leCRLF
                   : kind == TBreak::bCR ? TLineEndForm::leCR
                                         : TLineEndForm::leLF;
  } else if (kind != first_) {
    report_.Mixed = true;
  }
  // Reversed pairs are flagged even when every break is one, because no save writes LF CR back.
  if (kind == TBreak::bLFCR) report_.ReversedPairs = true;
}

void TLineEndScanner::Feed(std::string_view bytes) noexcept {
  for (const char c : bytes) {
    if (IsBreak(c)) {
      // Two different break bytes in a row form one pair: "\r\n" counts one CR LF and "\n\r" one
      // LF CR. In "\r\r", the first CR counts alone and the second stays pending.
      if (pending_ != 0 && pending_ != c) {
        // The second half of a pair, as the load's pairing rule takes it.
        Count(pending_ == '\r' ? TBreak::bCRLF : TBreak::bLFCR);
        pending_ = 0;
        continue;
      }
      if (pending_ != 0) Count(pending_ == '\r' ? TBreak::bCR : TBreak::bLF);
      pending_ = c;
      continue;
    }
    if (pending_ != 0) {
      Count(pending_ == '\r' ? TBreak::bCR : TBreak::bLF);
      pending_ = 0;
    }
    if (IsChangedByLoad(c)) report_.ControlBytes = true;
  }
}

TLineEndReport TLineEndScanner::Finish() noexcept {
  if (pending_ != 0) {
    Count(pending_ == '\r' ? TBreak::bCR : TBreak::bLF);
    pending_ = 0;
  }
  return report_;
}

TLineEndReport ScanLineEnds(const std::string& fileName) {
  TLineEndScanner scanner;
  struct stat info {};
  // Anything but a regular file, such as a FIFO, is left unread, so the scan cannot block.
  if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return scanner.Finish();
  const TReadFd fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) return scanner.Finish();
  std::array<char, 65536> chunk{};
  for (;;) {
    const ssize_t n = ::read(fd.Get(), chunk.data(), chunk.size());
    // A read interrupted by a signal is retried. An error or end of file ends the scan with
    // whatever was fed so far.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    scanner.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
  }
  return scanner.Finish();
}

void ApplyLineEndForm(TCustomCodeMemo& memo, TLineEndForm form) {
  switch (form) {
    case TLineEndForm::leCRLF:
      memo.SaveFormat = TSaveFormat::sfTEXT;
      memo.SetSelLineStyle(lsCRLF);
      break;
    case TLineEndForm::leCR:
      memo.SaveFormat = TSaveFormat::sfTEXT;
      memo.SetSelLineStyle(lsLF);
      break;
    case TLineEndForm::leLF:
      memo.SaveFormat = TSaveFormat::sfUNIX;
      memo.SetSelLineStyle(lsCRLF);
      break;
  }
}

std::string LineEndWarning(const std::string& fileName, const TLineEndReport& report) {
  // Each finding supplies one part to both sentences. With both findings present the parts are
  // joined, giving "has mixed line ends and holds control characters…" and "every line end is
  // written as CR LF, each control character as…".
  if (!report.SaveChangesBytes()) return {};
  const bool lineEnds = report.Mixed || report.ReversedPairs;
  std::string found;
  std::string saved;
  if (lineEnds) {
    found = "has mixed line ends";
    saved = std::string("every line end is written as ") + FormName(report.Form);
  }
  if (report.ControlBytes) {
    found += std::string(lineEnds ? " and " : "") + "holds control characters shown as \".\"";
    saved += std::string(lineEnds ? ", " : "") + "each control character as \".\"";
  }
  return "File \"" + fileName + "\" " + found + ".\rSaving will change them: " + saved + ".";
}

}  // namespace quintor
