// The one place where the bytes of a document meet the Unicode text of the screen, the keyboard and the
// desktop clipboard. Documents are Windows-1252 for now: every byte has a character (the five bytes the
// code page leaves undefined stand for the C1 control characters of the same value), so bytes survive a
// trip through Unicode unchanged; a character with no byte becomes '?'.
#pragma once

#include <string>
#include <string_view>

namespace quintor {

// The byte that stands for a character that has no byte of its own.
inline constexpr char kUnmappableByte = '?';

// The character of one byte.
[[nodiscard]] char16_t ByteToUnicode(unsigned char byte) noexcept;
// The byte of one character (a code point up to U+10FFFF), or '?' when it has none.
[[nodiscard]] char ByteOfUnicode(char32_t ch) noexcept;

// A whole text of bytes as UTF-16, one code unit per byte.
[[nodiscard]] std::u16string BytesToUnicode(std::string_view bytes);
// A whole UTF-16 text as bytes: one byte per character, so a surrogate pair gives one '?' and a lone
// surrogate one '?' too.
[[nodiscard]] std::string UnicodeToBytes(std::u16string_view text);

}  // namespace quintor
