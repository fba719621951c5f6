// The line ends a file came with, so that a save writes them back: the control keeps one CR per line
// end whatever the file used, and its save format decides what goes out. Also what a load changes
// that the next save makes permanent (mixed line ends, control bytes shown as '.'), which the open
// warns about.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quintor {

class TCustomCodeMemo;

// The line end a save writes for each stored break.
enum class TLineEndForm : std::uint8_t { leLF, leCRLF, leCR };

struct TLineEndReport {
  // The form of the first line end; LF for a file without any.
  TLineEndForm Form = TLineEndForm::leLF;
  bool HasLineEnd = false;
  // Line ends of more than one kind: a save writes them all in Form.
  bool Mixed = false;
  // LF CR pairs, which the load takes as one break and no save writes back.
  bool ReversedPairs = false;
  // Bytes below 32 other than TAB, CR and LF (NUL included): the load turns each into '.'.
  bool ControlBytes = false;

  [[nodiscard]] bool SaveChangesBytes() const noexcept { return Mixed || ReversedPairs || ControlBytes; }
};

// Reads bytes in any pieces, pairing CR LF and LF CR across piece boundaries as the load does.
class TLineEndScanner {
 public:
  void Feed(std::string_view bytes) noexcept;
  [[nodiscard]] TLineEndReport Finish() noexcept;

 private:
  enum class TBreak : std::uint8_t { bNone, bLF, bCRLF, bCR, bLFCR };
  void Count(TBreak kind) noexcept;

  TLineEndReport report_;
  TBreak first_ = TBreak::bNone;
  char pending_ = 0;  // the first byte of a break whose kind the next byte decides; 0 for none
};

// The report of a regular file's bytes; a missing or unreadable file, or one that is not a regular
// file (whose reading could block), reports as having no line end.
[[nodiscard]] TLineEndReport ScanLineEnds(const std::string& fileName);

// LF → sfUNIX; CR LF → sfTEXT with lsCRLF; CR → sfTEXT with lsLF (which writes the stored CR).
void ApplyLineEndForm(TCustomCodeMemo& memo, TLineEndForm form);

// The open's warning for a file whose save will not give back its bytes; empty when it will.
[[nodiscard]] std::string LineEndWarning(const std::string& fileName, const TLineEndReport& report);

}  // namespace quintor
