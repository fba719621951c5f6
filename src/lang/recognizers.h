// The built-in recognizers: fixed matchers for identifiers, numbers, strings, line comments and mail
// addresses that token and handler bodies can name instead of character groups. They are numbered
// 7..20; the ones from 10 on are also the standard tokens scripts write as __STD_... names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lang/char_stream.h"

namespace quintor {

inline constexpr int kFirstRecognizer = 7;
inline constexpr int kLastRecognizer = 20;
inline constexpr int kFirstStandardToken = 10;
inline constexpr int kLastStandardToken = 20;
inline constexpr int kRecognizerIndexCount = kLastRecognizer - kFirstRecognizer + 1;

[[nodiscard]] constexpr bool IsStandardTokenNumber(int number) noexcept {
  return number >= kFirstStandardToken && number <= kLastStandardToken;
}

// Runs recognizer `entry` (7..20) at the stream's position. tokenStart is where the token being
// scanned began (recognizer 9 looks at the character before it). On a match the stream stands after
// what was accepted and length has grown by that many characters; on no match both are as they were.
// Some recognizers match without taking anything (a rest-of-line at a line end, a string at the end
// of the text); the scanner decides what such a match is worth. An entry outside 7..20 never matches.
bool RunRecognizer(int entry, TCustomEdStream& stream, int& length, int tokenStart);

// A recognizer index i (0..13) names entry i + 7; any other index never matches.
inline bool RunRecognizerIndex(int index, TCustomEdStream& stream, int& length, int tokenStart) {
  return index >= 0 && index < kRecognizerIndexCount &&
         RunRecognizer(index + kFirstRecognizer, stream, length, tokenStart);
}

inline constexpr int kIdentifierRecognizer = 10;

// Entry 10 over characters in memory, for callers that read the stream's window in place: the length
// of the identifier at the start of text (a letter or "_", then letters, digits and "_"), 0 when none
// starts there, or -1 when it runs on to the end of text, where the characters after it are unknown.
[[nodiscard]] inline int IdentifierInPlace(std::string_view text) noexcept {
  const auto letter = [](unsigned char c) { return ((c | 0x20u) - 'a') < 26u || c == '_'; };
  if (text.empty()) return -1;
  if (!letter(static_cast<unsigned char>(text[0]))) return 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!letter(c) && static_cast<unsigned>(c - '0') >= 10u) return static_cast<int>(i);
  }
  return -1;
}

// The characters a standard token (10..20) may start with, as a 256-bit member set (bit c of word
// c / 64); empty for any other number.
[[nodiscard]] std::array<std::uint64_t, 4> StandardStartSet(int number) noexcept;

}  // namespace quintor
