// The character-specifier notation: one character, one range "a-z", or a bracket expression "[...]" or
// "[^...]" of characters and ranges, with backslash escapes for control codes and numeric codes.
#include <optional>

#include "lang/char_group.h"
#include "platform/exceptions.h"

namespace quintor {

namespace {

struct TSpecChar {
  std::uint8_t Code = 0;
  bool Escaped = false;
};

int HexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsOctalDigit(char c) noexcept { return c >= '0' && c <= '7'; }

// Walks the text with a 0-based index; every read stays inside it.
class TSpecReader {
 public:
  TSpecReader(std::string_view text, std::size_t index) noexcept : text_(text), i_(index) {}

  [[nodiscard]] bool AtEnd() const noexcept { return i_ >= text_.size(); }
  [[nodiscard]] bool NextIs(char c) const noexcept { return !AtEnd() && text_[i_] == c; }
  void Skip() noexcept { ++i_; }
  [[nodiscard]] std::size_t Index() const noexcept { return i_; }

  // One character with its escape applied; nothing at the end of the text or for a backslash that
  // ends it. Numeric escapes take every digit that follows and keep the value modulo 256.
  std::optional<TSpecChar> Read() noexcept {
    if (AtEnd()) return std::nullopt;
    const char c = text_[i_++];
    if (c != '\\') return TSpecChar{static_cast<std::uint8_t>(c), false};
    if (AtEnd()) return std::nullopt;
    const char e = text_[i_++];
    switch (e) {
      case 'b': case 'B': return Escaped(8);
      case 't': case 'T': return Escaped(9);
      case 'r': case 'R': return Escaped(10);   // the text model's line end is 13, so \n is 13 and
      case 'n': case 'N': return Escaped(13);   // \r the other one
      case 'e': case 'E': return Escaped(27);
      case 's': case 'S': return Escaped(32);
      case 'x': case 'X': case 'u': case 'U': {
        unsigned value = 0;
        for (int d = 0; !AtEnd() && (d = HexDigit(text_[i_])) >= 0; ++i_) value = (value * 16 + static_cast<unsigned>(d)) & 0xFF;
        return Escaped(value);
      }
      default: break;
    }
    if (IsOctalDigit(e)) {
      unsigned value = static_cast<unsigned>(e - '0');
      for (; !AtEnd() && IsOctalDigit(text_[i_]); ++i_) value = (value * 8 + static_cast<unsigned>(text_[i_] - '0')) & 0xFF;
      return Escaped(value);
    }
    return Escaped(static_cast<std::uint8_t>(e));
  }

 private:
  static TSpecChar Escaped(unsigned code) noexcept { return TSpecChar{static_cast<std::uint8_t>(code), true}; }

  std::string_view text_;
  std::size_t i_;
};

}  // namespace

int ParseCharSpec(std::string_view text, int position, TSM_CharGroup& group) {
  group.Clear();
  TSpecReader in(text, position < 1 ? 0 : static_cast<std::size_t>(position) - 1);
  bool inBrackets = false;
  while (!in.AtEnd()) {
    const std::optional<TSpecChar> read = in.Read();
    if (!read) break;
    const TSpecChar c = *read;
    if (c.Code == '[') {
      if (!c.Escaped) {
        inBrackets = true;
        if (in.NextIs('^')) {
          in.Skip();
          group.SetNegated(true);
        }
        continue;
      }
      if (!inBrackets) break;  // an escaped "[" outside brackets ends the specifier, adding nothing
      group.AddChar('[');
      continue;
    }
    if (c.Code == ']') {
      if (!inBrackets) {
        group.AddChar(']');
        break;
      }
      if (!c.Escaped) break;
      group.AddChar(']');
      continue;
    }
    if (in.NextIs('-')) {
      in.Skip();
      const std::optional<TSpecChar> high = in.Read();
      if (!high) {
        group.AddChar(c.Code);
        group.AddChar('-');
      } else if (high->Code < c.Code) {
        throw ECodeMemo("Characters not in correct order for range specifier");
      } else {
        group.AddRange(c.Code, high->Code);
      }
    } else {
      group.AddChar(c.Code);
    }
    if (!inBrackets) break;
  }
  return static_cast<int>(in.Index()) + 1;
}

}  // namespace quintor
