#include "platform/text_codec.h"

#include <array>
#include <cstddef>

namespace quintor {
namespace {

// The characters of bytes 0x80..0x9F; the rest of the code page is the Latin-1 range itself. The five
// undefined bytes keep their own value so that they round-trip.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

bool IsHighSurrogate(char16_t u) noexcept { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) noexcept { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

char16_t ByteToUnicode(unsigned char byte) noexcept {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return static_cast<char16_t>(byte);
}

char ByteOfUnicode(char32_t ch) noexcept {
  if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<char>(static_cast<unsigned char>(ch));
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == ch) return static_cast<char>(static_cast<unsigned char>(0x80 + i));
  }
  return kUnmappableByte;
}

std::u16string BytesToUnicode(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (char b : bytes) text.push_back(ByteToUnicode(static_cast<unsigned char>(b)));
  return text;
}

std::string UnicodeToBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // A character beyond U+FFFF never has a byte; its two code units are one character.
      ++i;
      bytes.push_back(kUnmappableByte);
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      bytes.push_back(kUnmappableByte);
    } else {
      bytes.push_back(ByteOfUnicode(u));
    }
  }
  return bytes;
}

}  // namespace quintor
