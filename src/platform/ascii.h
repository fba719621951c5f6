// Character classes and case mapping for the 7-bit ASCII range only. The functions of <cctype> answer
// by the C library's locale, which a Qt application takes from the environment: under a Latin-1
// locale isalpha('\xE9') is true and toupper('\xE9') is '\xC9'. The engine's text is bytes whose
// meaning the languages define, so keyword matching, key names and settings strings must read them the
// same way everywhere: these answer as <cctype> does in the "C" locale, and never look at the locale.
#pragma once

#include <string_view>

namespace quintor {

[[nodiscard]] constexpr bool IsAsciiUpper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
[[nodiscard]] constexpr bool IsAsciiLower(char c) noexcept { return c >= 'a' && c <= 'z'; }
[[nodiscard]] constexpr bool IsAsciiAlpha(char c) noexcept { return IsAsciiUpper(c) || IsAsciiLower(c); }
[[nodiscard]] constexpr bool IsAsciiDigit(char c) noexcept { return c >= '0' && c <= '9'; }
[[nodiscard]] constexpr bool IsAsciiAlnum(char c) noexcept { return IsAsciiAlpha(c) || IsAsciiDigit(c); }
[[nodiscard]] constexpr bool IsAsciiXDigit(char c) noexcept {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Space, tab, line feed, vertical tab, form feed and carriage return, as isspace in the "C" locale.
[[nodiscard]] constexpr bool IsAsciiSpace(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

[[nodiscard]] constexpr char AsciiUpper(char c) noexcept { return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
[[nodiscard]] constexpr char AsciiLower(char c) noexcept { return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal but for the case of ASCII letters; other bytes must match exactly.
[[nodiscard]] constexpr bool AsciiSameText(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace quintor
