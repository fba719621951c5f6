// The REGEDIT4 text form of a registry tree, as the persistent store keeps it on disk:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\ZEMRAK\Quintor]
//   "HTMLDefaultExt"="html"
//   "ARDelay"=dword:000005dc
//   @="the default value"
//
//   [HKEY_CURRENT_USER\Software\ZEMRAK\Quintor\Editor]
//   "Key Assignments - PL/SQL"=hex:08,54,6f,6c,76,69,78,36,3a,...,\   (the line goes on below)
//     00,01
//
// Sections come in the tree's order, parents before children: one for every key that holds values and
// one for every key without subkeys (so empty keys survive); a key that only holds subkeys comes back
// through their sections, in its place. The order of values and keys survives a round trip.
//
// Text is bytes: characters 0x80-0xFF are written as they are (the program's strings are Windows-1252);
// in quoted names and strings '\' and '"' are escaped with '\', and control bytes (0x00-0x1F, 0x7F) are
// written as "\xHH", so any value name or string fits on its line.
// A key name never holds '\' or a control byte; a ']' in it needs no escape, since a section header
// ends at the last ']' of its line.
//
// Reading also takes what a hand edit may leave: CR LF line ends, blank lines, ';' comments, blanks at
// the start and end of lines and around '=', upper-case hex digits, dword with fewer than eight digits,
// and hex(1)/hex(2) strings, hex(3) binary and hex(4) integers. Anything else is an error: the store
// never guesses at data it does not understand.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace quintor {

// The root every section header starts with.
inline constexpr std::string_view kRegeditRoot = "HKEY_CURRENT_USER";

struct TRegeditError {
  int line = 0;  // 1-based line of the fault; 0 when the text as a whole is wrong
  std::string reason;
};

// Reads text into root (cleared first). A text that is empty or holds only blanks is an empty tree.
// On an error returns false, fills error and leaves root empty.
[[nodiscard]] bool ParseRegedit(std::string_view text, TRegKey& root, TRegeditError& error);

// The text of the tree; ParseRegedit gives the same tree back.
[[nodiscard]] std::string FormatRegedit(const TRegKey& root);

}  // namespace quintor
