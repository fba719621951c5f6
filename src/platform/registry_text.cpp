/*
 * Reads and writes the REGEDIT4 text form of a key tree. ParseRegedit strips a UTF-8 byte order
 * mark and runs a Parser that pulls trimmed lines from a LineReader. The header must come first,
 * ';' lines are skipped, '[' lines pick the current key under kRegeditRoot, and other lines set a
 * value on that key. Any syntax error throws a SyntaxError, which ParseRegedit turns into an empty
 * root and a TRegeditError. FormatRegedit walks the tree depth first, writing strings quoted and
 * escaped, integers as dword and other data as wrapped hex lines that the parser's continuation
 * handling reads back.
 */
#include "platform/registry_text.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace quintor {

namespace {

// Indexed by a nibble from 0 to 15, so output is always lowercase, while HexValue accepts both
// cases on input.
constexpr char kHexDigits[] = "0123456789abcdef";
// Hex data lines stop short of this width and go on after a '\' on the next line.
constexpr std::size_t kHexLineWidth = 77;

// '\r' counts as blank, so the CR of a CR LF ending is trimmed like any trailing blank; '\n' is
// not, because LineReader splits on it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Returns -1 for a character that is not a hex digit; every caller checks for that before using
// the value.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// An ASCII-only, case-insensitive prefix test, so "DWORD:1f" matches "dword:".
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Thrown by Parser::Fail and caught only in ParseRegedit, which unwinds the whole parse at the
// first error.
struct SyntaxError {
  int line;
  std::string reason;
};

// The text cut into lines, each trimmed of blanks (and the CR of a CR LF end) at both ends.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  // At pos_ == size one more empty line is returned, so "a\n" yields "a", then "", then false, and
  // empty text yields one empty line; Run skips these.
  bool Next(std::string_view& line) {
    if (pos_ > text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = Trim(text_.substr(pos_, end - pos_));
    pos_ = end + 1;
    ++number_;
    return true;
  }
  [[nodiscard]] int Number() const noexcept { return number_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int number_ = 0;
};

class Parser {
 public:
  Parser(std::string_view text, TRegKey& root) : reader_(text), root_(root) {}

  // Blank lines may come before the header, but the first non-empty line must be exactly REGEDIT4.
  // line_ is set before dispatch, so errors point at the start line even after Hex reads
  // continuation lines.
  void Run() {
    std::string_view line;
    bool header = false;
    while (reader_.Next(line)) {
      line_ = reader_.Number();
      if (line.empty()) continue;
      if (!header) {
        if (line != "REGEDIT4") Fail("the file does not start with REGEDIT4");
        header = true;
      } else if (line.front() == ';') {
        continue;
      } else if (line.front() == '[') {
        Section(line);
      } else {
        Value(line);
      }
    }
  }

 private:
  // Errors are reported at the line where the section or value starts, also when its hex data goes on.
  [[noreturn]] void Fail(std::string reason) const { throw SyntaxError{line_, std::move(reason)}; }

  void Section(std::string_view line) {
    // The name runs to the last ']', so key names may hold ']' themselves.
    if (line.back() != ']') Fail("a section header does not end with ']'");
    // The path without its brackets; the caller guarantees the line is not empty, so back() is
    // valid.
    std::string_view path = line.substr(1, line.size() - 2);
    if (!StartsWithNoCase(path, kRegeditRoot)) Fail("a section outside " + std::string(kRegeditRoot));
    path.remove_prefix(kRegeditRoot.size());
    // Each section starts again from the root, so sections may come in any order.
    key_ = &root_;
    if (path.empty()) return;
    // The prefix test alone would accept a name like "<root>X"; this rejects it.
    if (path.front() != '\\') Fail("a section outside " + std::string(kRegeditRoot));
    path.remove_prefix(1);
    std::size_t depth = 0;
    while (true) {
      const std::size_t end = path.find('\\');
      const std::string_view name = path.substr(0, end);
      if (!IsValidKeyName(name)) Fail("an empty key name or one with a control character");
      // A path with exactly kMaxKeyDepth names passes; one more fails.
      if (++depth > kMaxKeyDepth) Fail("keys nested too deep");
      key_ = &key_->AddKey(name);
      if (end == std::string_view::npos) break;
      path.remove_prefix(end + 1);
    }
  }

  // '@' stands for the default value and is stored under the empty name. Blanks may surround '=';
  // trailing blanks were already trimmed by the reader.
  void Value(std::string_view line) {
    if (!key_) Fail("a value before the first section");
    std::size_t pos = 0;
    std::string name;
    if (line.front() == '@') {
      pos = 1;
    } else if (line.front() == '"') {
      name = Quoted(line, pos);
    } else {
      Fail("a line that is neither a section nor a value");
    }
    SkipBlanks(line, pos);
    if (pos >= line.size() || line[pos] != '=') Fail("'=' missing after the value name");
    ++pos;
    SkipBlanks(line, pos);
    key_->SetValue(name, Data(line.substr(pos)));
  }

  static void SkipBlanks(std::string_view line, std::size_t& pos) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
  }

  // The text between the quote at pos and its closing quote; pos ends after the closing quote.
  std::string Quoted(std::string_view line, std::size_t& pos) const {
    // Accepts only the escapes \\, \" and \x with exactly two hex digits, and raw tabs. Other
    // control characters are rejected, which matches AppendQuoted writing them as \x escapes. For
    // example, the text a\x41 gives "aA".
    std::string out;
    ++pos;
    while (true) {
      if (pos >= line.size()) Fail("a quoted text is not closed");
      const char c = line[pos++];
      if (c == '"') return out;
      if (c == '\\') {
        if (pos >= line.size()) Fail("a quoted text is not closed");
        const char e = line[pos++];
        if (e == '\\' || e == '"') {
          out += e;
        } else if (e == 'x' && pos + 1 < line.size() && HexValue(line[pos]) >= 0 && HexValue(line[pos + 1]) >= 0) {
          out += static_cast<char>(HexValue(line[pos]) * 16 + HexValue(line[pos + 1]));
          pos += 2;
        } else {
          Fail("an unknown escape in a quoted text");
        }
      } else if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) {
        Fail("a control character in a quoted text");
      } else {
        out += c;
      }
    }
  }

  // A quoted string must end exactly at its closing quote. Fail never returns, so the last path
  // needs no return.
  TRegValue Data(std::string_view data) {
    if (!data.empty() && data.front() == '"') {
      std::size_t pos = 0;
      std::string text = Quoted(data, pos);
      if (pos != data.size()) Fail("text after the closing quote");
      return TRegValue::String(text);
    }
    if (StartsWithNoCase(data, "dword:")) {
      const std::string_view digits = data.substr(6);
      // One to eight digits are read big-endian into 32 bits, then converted to signed, so
      // "dword:ffffffff" gives -1.
      if (digits.empty() || digits.size() > 8) Fail("a dword needs one to eight hex digits");
      std::uint32_t n = 0;
      for (char c : digits) {
        const int v = HexValue(c);
        if (v < 0) Fail("a dword needs one to eight hex digits");
        n = n * 16 + static_cast<std::uint32_t>(v);
      }
      return TRegValue::Integer(static_cast<std::int32_t>(n));
    }
    if (StartsWithNoCase(data, "hex")) return Hex(data.substr(3));
    Fail("unknown value data");
  }

  // After "hex": an optional "(type)", ':', then bytes as hex pairs separated by commas; a '\' at the
  // end of a line continues the list on the next.
  TRegValue Hex(std::string_view rest) {
    // With no "(type)" the data is binary.
    unsigned type = 3;  // binary
    if (!rest.empty() && rest.front() == '(') {
      const std::size_t close = rest.find(')');
      // close == 1 is an empty "()", and close > 9 means more than eight digits, so the type
      // always fits in 32 bits.
      if (close == std::string_view::npos || close == 1 || close > 9) Fail("a bad hex type");
      type = 0;
      for (char c : rest.substr(1, close - 1)) {
        const int v = HexValue(c);
        if (v < 0) Fail("a bad hex type");
        type = type * 16 + static_cast<unsigned>(v);
      }
      rest.remove_prefix(close + 1);
    }
    if (rest.empty() || rest.front() != ':') Fail("':' missing after hex");
    rest.remove_prefix(1);
    std::string list(rest);
    // Continuation lines come from the same reader, so Run never sees them. They arrive trimmed,
    // so the indent AppendHex writes is dropped before joining.
    while (!list.empty() && list.back() == '\\') {
      list.pop_back();
      std::string_view next;
      if (!reader_.Next(next)) Fail("hex data goes on past the end of the file");
      list += next;
    }
    std::string bytes;
    std::string_view items = Trim(list);
    while (!items.empty()) {
      const std::size_t comma = items.find(',');
      const std::string_view item = Trim(items.substr(0, comma));
      // Each item is one or two hex digits, so "a" is the byte 0x0a. A list that is empty after
      // ':' gives empty data.
      if (item.empty() || item.size() > 2) Fail("a bad byte in hex data");
      int v = 0;
      for (char c : item) {
        if (HexValue(c) < 0) Fail("a bad byte in hex data");
        v = v * 16 + HexValue(c);
      }
      bytes += static_cast<char>(v);
      if (comma == std::string_view::npos) break;
      items.remove_prefix(comma + 1);
      // "01,02" gives two bytes, but "01,02," fails here.
      if (Trim(items).empty()) Fail("hex data ends with a comma");
    }
    switch (type) {
      case 1:  // a string, and an expandable one, with its terminating zero
      case 2:
        // At most one trailing zero is dropped. Types 1 and 2 both become a String.
        if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
        return TRegValue::String(bytes);
      case 3: return TRegValue::Binary(bytes);
      case 4: {
        if (bytes.size() != 4) Fail("a hex(4) integer needs four bytes");
        std::uint32_t n = 0;
        // Little-endian: the bytes 78,56,34,12 give 0x12345678.
        for (int i = 3; i >= 0; --i) n = n * 256 + static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        return TRegValue::Integer(static_cast<std::int32_t>(n));
      }
      default: Fail("an unsupported value type hex(" + std::to_string(type) + ")");
    }
  }

  LineReader reader_;
  TRegKey& root_;
  TRegKey* key_ = nullptr;  // the key of the current section; null before the first
  int line_ = 0;            // the line the current section or value starts on
};

// The inverse of Quoted. Bytes from 0x80 up are written as they are.
void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b == 0x7F) {
      out += "\\x";
      out += kHexDigits[b >> 4];
      out += kHexDigits[b & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

void AppendHex(std::string& out, std::string_view bytes) {
  out += "hex:";
  // rfind gives npos when out has no newline, and npos + 1 wraps to 0, so line_start is always the
  // start of the current line.
  std::size_t line_start = out.rfind('\n') + 1;
  bool first_on_line = true;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // A byte takes three columns with its comma; the last byte takes two.
    const std::size_t piece = i + 1 < bytes.size() ? 3 : 2;
    // The line wraps before a byte would pass kHexLineWidth, but never before the first byte, so
    // each line holds at least one byte.
    if (!first_on_line && out.size() - line_start + piece > kHexLineWidth) {
      out += "\\\n  ";
      // The new line starts before its two-space indent, so the indent counts toward the width.
      line_start = out.size() - 2;
    }
    const auto b = static_cast<unsigned char>(bytes[i]);
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 15];
    if (i + 1 < bytes.size()) out += ',';
    first_on_line = false;
  }
}

// An empty name is written as '@', which the parser maps back to the empty name.
void AppendValue(std::string& out, const TRegKey::NamedValue& v) {
  if (v.name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, v.name);
  }
  out += '=';
  switch (v.value.type) {
    case TRegDataType::rdString: AppendQuoted(out, v.value.bytes); break;
    case TRegDataType::rdInteger: {
      const auto n = static_cast<std::uint32_t>(v.value.integer);
      out += "dword:";
      // Always eight digits, so -1 is written as dword:ffffffff.
      for (int shift = 28; shift >= 0; shift -= 4) out += kHexDigits[(n >> shift) & 15];
      break;
    }
    case TRegDataType::rdBinary:
    // Written without a "(type)", so both kinds read back as binary.
    case TRegDataType::rdUnknown: AppendHex(out, v.value.bytes); break;
  }
  out += '\n';
}

// A key that has no values but has subkeys gets no section of its own: its subkeys' sections bring it
// back, in its place. Writing it anyway would repeat every long path once per level, so the text could
// grow far beyond the file it was read from.
void AppendKey(std::string& out, const TRegKey& key, std::string& path, bool is_root) {
  // The root gets a section only when it has values, and every other key gets one when it has
  // values or no subkeys. For example, if A has only a subkey B, only the section <root>\A\B is
  // written, and parsing it creates A again through AddKey.
  if (!key.Values().empty() || (!is_root && key.SubKeys().empty())) {
    out += '[';
    out += path;
    out += "]\n";
    for (const TRegKey::NamedValue& v : key.Values()) AppendValue(out, v);
    out += '\n';
  }
  for (const TRegKey::SubKey& sub : key.SubKeys()) {
    // One path buffer serves the whole walk; it is cut back after each subkey so its siblings
    // start from the same prefix.
    const std::size_t length = path.size();
    path += '\\';
    path += sub.name;
    AppendKey(out, *sub.key, path, false);
    path.resize(length);
  }
}

}  // namespace

bool ParseRegedit(std::string_view text, TRegKey& root, TRegeditError& error) {
  // The root is cleared before parsing and again on failure, so a failed parse never leaves a
  // partial tree.
  root.Clear();
  // An editor may have put a UTF-8 byte order mark in front.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  try {
    Parser(text, root).Run();
  } catch (SyntaxError& e) {
    root.Clear();
    error.line = e.line;
    error.reason = std::move(e.reason);
    return false;
  }
  return true;
}

std::string FormatRegedit(const TRegKey& root) {
  // The header and a blank line, then the walk starting with the path set to kRegeditRoot.
  std::string out = "REGEDIT4\n\n";
  std::string path(kRegeditRoot);
  AppendKey(out, root, path, true);
  return out;
}

}  // namespace quintor
