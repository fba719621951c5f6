#include "lang/recognizers.h"

#include <string_view>

namespace quintor {

namespace {

constexpr char kLineEnd = '\r';

using TCharBits = std::array<std::uint64_t, 4>;

// A member set from a list of characters and ranges "a-z": a character followed by "-" and one more
// character always starts a range, so "--:" is the range from "-" to ":".
constexpr TCharBits Bits(std::string_view chars) {
  TCharBits bits{};
  auto add = [&bits](unsigned c) { bits[c >> 6] |= std::uint64_t{1} << (c & 63); };
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const auto low = static_cast<unsigned char>(chars[i]);
    if (i + 2 < chars.size() && chars[i + 1] == '-') {
      for (unsigned c = low; c <= static_cast<unsigned char>(chars[i + 2]); ++c) add(c);
      i += 2;
    } else {
      add(low);
    }
  }
  return bits;
}

constexpr bool Has(const TCharBits& bits, char c) noexcept {
  const auto u = static_cast<unsigned char>(c);
  return ((bits[u >> 6] >> (u & 63)) & 1u) != 0;
}

constexpr TCharBits kDigits = Bits("0-9");
constexpr TCharBits kIdentStart = Bits("A-Z_a-z");
constexpr TCharBits kIdentBody = Bits("0-9A-Z_a-z");
// Codes 35, 38, 45-58, 61, 63-90, 92, 95, 97-122, 124, 126.
constexpr TCharBits kUrlChars = Bits("--:#&=?-Z\\_a-z|~");
constexpr TCharBits kMailChars = Bits("-.0-9@A-Z_a-z~");

// The character under the cursor, or nothing at the end of the text.
inline bool PeekIs(const TCustomEdStream& s, const TCharBits& bits) noexcept {
  const int c = s.PeekCode();
  return c >= 0 && ((bits[static_cast<unsigned>(c) >> 6] >> (c & 63)) & 1u) != 0;
}
inline bool PeekIs(const TCustomEdStream& s, char c) noexcept { return s.PeekCode() == static_cast<unsigned char>(c); }

void SkipRun(TCustomEdStream& s, const TCharBits& bits) noexcept {
  s.AdvanceWhile([&bits](char c) { return Has(bits, c); });
}

// Gives back a final "." of the run that ended at the stream's position (which is after from).
void GiveBackFinalDot(TCustomEdStream& s, int from) noexcept {
  if (s.CharPosition() <= from) return;
  s.Retreat();
  if (s.PeekChar() != '.') s.Advance();
}

// Entry 7: one element of a single-quoted string's body.
bool QuoteBodyElement(TCustomEdStream& s) noexcept {
  if (s.AtEnd()) return false;
  const char c = s.PeekChar();
  if (c == kLineEnd) return false;
  if (c != '\'') {
    s.Advance();
    return true;
  }
  s.Advance();
  if (PeekIs(s, '\'')) {  // a doubled quote stands for one quote
    s.Advance();
    return true;
  }
  s.Retreat();
  return false;
}

// Entry 8: a run of URL characters.
bool UrlRun(TCustomEdStream& s, int from) noexcept {
  SkipRun(s, kUrlChars);
  GiveBackFinalDot(s, from);
  return s.CharPosition() > from;
}

// Entry 9: the rest of the line, when the token starts a line.
bool RestOfLine(TCustomEdStream& s, int from, int tokenStart) noexcept {
  if (tokenStart > 0) {
    s.SetCharPosition(tokenStart - 1);
    const bool afterLineEnd = s.PeekChar() == kLineEnd;
    s.SetCharPosition(from);
    if (!afterLineEnd) return false;
  }
  s.AdvanceWhile([](char c) { return c != kLineEnd; });
  return true;
}

// Entry 10.
bool Identifier(TCustomEdStream& s) noexcept {
  if (!PeekIs(s, kIdentStart)) return false;
  s.Advance();
  SkipRun(s, kIdentBody);
  return true;
}

// Entry 11: digits [. digits] [e|E [sign] digits].
bool NumberOrFloat(TCustomEdStream& s) noexcept {
  if (!PeekIs(s, kDigits)) return false;
  SkipRun(s, kDigits);
  if (PeekIs(s, '.')) {
    s.Advance();
    if (PeekIs(s, kDigits)) SkipRun(s, kDigits);
    else s.Retreat();  // a "." without a digit after it is not part of the number
  }
  if (PeekIs(s, 'e') || PeekIs(s, 'E')) {
    s.Advance();
    if (PeekIs(s, '+') || PeekIs(s, '-')) s.Advance();
    SkipRun(s, kDigits);
  }
  return true;
}

// Entry 12: a single-quoted string where '' stands for a quote; it ends after the closing quote,
// before a line end or at the end of the text. The first character is taken as the opening quote.
bool PascalString(TCustomEdStream& s) noexcept {
  if (s.AtEnd()) return true;
  s.Advance();
  for (;;) {
    s.AdvanceWhile([](char c) { return c != kLineEnd && c != '\''; });
    if (s.AtEnd() || s.PeekChar() == kLineEnd) break;
    s.Advance();  // the quote
    if (!PeekIs(s, '\'')) break;
    s.Advance();
  }
  return true;
}

// Entries 13, 14, 20: a C string closed by quote; a backslash takes the next character whatever it is
// (a line end included). It ends after the closing quote, before an unescaped line end or at the end
// of the text. The first character is taken as the opening quote.
bool CString(TCustomEdStream& s, char quote) noexcept {
  if (s.AtEnd()) return true;
  s.Advance();
  while (!s.AtEnd()) {
    s.AdvanceWhile([quote](char c) { return c != '\\' && c != kLineEnd && c != quote; });
    if (s.AtEnd()) break;
    const char c = s.PeekChar();
    if (c == '\\') {
      s.Advance();
      if (!s.AtEnd()) s.Advance();
      continue;
    }
    if (c == kLineEnd) break;
    s.Advance();
    if (c == quote) break;
  }
  return true;
}

// Entry 15.
bool SignedNumberOrFloat(TCustomEdStream& s, int from) noexcept {
  if (PeekIs(s, '+') || PeekIs(s, '-')) s.Advance();
  if (NumberOrFloat(s)) return true;
  s.SetCharPosition(from);
  return false;
}

// Entry 16.
bool Digits(TCustomEdStream& s) noexcept {
  if (!PeekIs(s, kDigits)) return false;
  SkipRun(s, kDigits);
  return true;
}

// Entry 17: a run of mail characters that holds an at sign.
bool MailAddress(TCustomEdStream& s, int from) noexcept {
  bool at = false;
  while (PeekIs(s, kMailChars)) {
    at = at || s.PeekChar() == '@';
    s.Advance();
  }
  GiveBackFinalDot(s, from);
  if (at) return true;
  s.SetCharPosition(from);
  return false;
}

// Entry 18: a double-quoted string without escapes; it ends after the closing quote, after a line end
// or at the end of the text. The first character is taken as the opening quote.
bool HtmlString(TCustomEdStream& s) noexcept {
  if (s.AtEnd()) return true;
  s.Advance();
  s.AdvanceWhile([](char c) { return c != '"' && c != kLineEnd; });
  s.Advance();  // the closing quote or the line end; nothing at the end of the text
  return true;
}

// Entry 19: up to the line end, except that a run of two or more "-" followed by ">" ends the comment
// before its last two dashes, which are left with the ">" for the next token.
bool ScriptLineComment(TCustomEdStream& s) noexcept {
  while (!s.AtEnd()) {
    s.AdvanceWhile([](char c) { return c != kLineEnd && c != '-'; });
    if (s.AtEnd()) break;
    const char c = s.PeekChar();
    if (c == kLineEnd) break;
    int dashes = 0;
    while (PeekIs(s, '-')) {
      s.Advance();
      ++dashes;
    }
    if (dashes >= 2 && PeekIs(s, '>')) {
      s.SetCharPosition(s.CharPosition() - 2);
      break;
    }
  }
  return true;
}

}  // namespace

bool RunRecognizer(int entry, TCustomEdStream& stream, int& length, int tokenStart) {
  const int from = stream.CharPosition();
  bool matched = false;
  switch (entry) {
    case 7: matched = QuoteBodyElement(stream); break;
    case 8: matched = UrlRun(stream, from); break;
    case 9: matched = RestOfLine(stream, from, tokenStart); break;
    case 10: matched = Identifier(stream); break;
    case 11: matched = NumberOrFloat(stream); break;
    case 12: matched = PascalString(stream); break;
    case 13: matched = CString(stream, '"'); break;
    case 14:
    case 20: matched = CString(stream, '\''); break;
    case 15: matched = SignedNumberOrFloat(stream, from); break;
    case 16: matched = Digits(stream); break;
    case 17: matched = MailAddress(stream, from); break;
    case 18: matched = HtmlString(stream); break;
    case 19: matched = ScriptLineComment(stream); break;
    default: return false;
  }
  if (!matched) {
    stream.SetCharPosition(from);
    return false;
  }
  length += stream.CharPosition() - from;
  return true;
}

std::array<std::uint64_t, 4> StandardStartSet(int number) noexcept {
  switch (number) {
    case 10: return kIdentStart;
    case 11: return Bits(".0-9");
    case 12:
    case 14:
    case 20: return Bits("'");
    case 13:
    case 18: return Bits("\"");
    case 15: return Bits("-+.0-9");
    case 16: return kDigits;
    case 17: return Bits("0-9A-Za-z");
    case 19: return Bits("/");
    default: return {};
  }
}

}  // namespace quintor
