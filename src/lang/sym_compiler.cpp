#include "lang/sym_compiler.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/string_table.h"

namespace quintor {

namespace {

constexpr int kMsgErrorNear = 4122;
constexpr int kMsgRecursiveMacro = 4121;
constexpr int kMsgIncludeUnterminated = 4123;
constexpr int kMsgIncludeCannotOpen = 4124;
constexpr int kMsgIdentifier = 4125;
constexpr int kMsgUnknown = 4126;
constexpr int kMsgUnknownChar = 4127;
constexpr int kMsgIfdefName = 4134;
constexpr int kMsgIncludeNotEnclosed = 4135;
constexpr int kMsgMacroName = 4136;

constexpr unsigned char kNoBreakSpace = 160;

bool IsLetter(int c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(int c) noexcept { return c >= '0' && c <= '9'; }
bool IsIdentStart(int c) noexcept { return IsLetter(c) || c == '_'; }
bool IsBlank(int c) noexcept { return c == ' ' || c == '\t' || c == kNoBreakSpace; }
bool IsLineEnd(int c) noexcept { return c == '\r' || c == '\n'; }

int HexValue(int c) noexcept {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsOctal(int c) noexcept { return c >= '0' && c <= '7'; }

std::string LowerCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(TWordStore::Lower(static_cast<unsigned char>(c)));
  return out;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return TWordStore::Lower(static_cast<unsigned char>(x)) == TWordStore::Lower(static_cast<unsigned char>(y));
         });
}

// The whole content of a stream from its start, refused when longer than limit.
bool ReadAll(TStream& stream, std::size_t limit, std::string& out) {
  stream.Seek(0, soFromBeginning);
  out.clear();
  constexpr std::size_t kChunk = 64 * 1024;
  for (;;) {
    const std::size_t at = out.size();
    if (at > limit) return false;
    out.resize(at + kChunk);
    const std::int64_t got = stream.Read(out.data() + at, static_cast<std::int64_t>(kChunk));
    out.resize(at + static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
    if (got <= 0) break;
  }
  return out.size() <= limit;
}

}  // namespace

TSYM_Compiler::TSYM_Compiler(TStream& script, std::string baseDirectory) : base_directory_(std::move(baseDirectory)) {
  DefinePredefinedMacros(macros_);
  for (const TReservedWord& word : ReservedWords()) reserved_.AddWord(word.Spelling, word.Token);

  TSource main;
  main.IsFile = true;
  main.Folder = base_directory_;
  const std::int64_t size = script.GetSize();
  if (size > static_cast<std::int64_t>(kMaxScriptSize) || !ReadAll(script, kMaxScriptSize, main.Text)) {
    RaiseAt(0, 0, kMsgScriptTooLarge);
  }
  sources_.push_back(std::move(main));
}

TSYM_Compiler::~TSYM_Compiler() = default;

// --- errors ---

void TSYM_Compiler::RaiseAt(int line, int column, std::string_view text) const {
  throw ESYM_COMP_ERROR(FormatStr(kMsgErrorNear, {std::to_string(line + 1), std::to_string(column + 1), text}));
}

void TSYM_Compiler::RaiseError(std::string_view text) const { RaiseAt(token_line_, token_column_, text); }

// --- reading characters ---

int TSYM_Compiler::Peek(std::size_t offset) const noexcept {
  const TSource& top = Top();
  if (offset >= top.Text.size() - top.Pos) return -1;
  return static_cast<unsigned char>(top.Text[top.Pos + offset]);
}

void TSYM_Compiler::Advance() noexcept {
  TSource& top = Top();
  if (top.Pos >= top.Text.size()) return;
  const auto c = static_cast<unsigned char>(top.Text[top.Pos++]);
  if (c == '\r' || (c == '\n' && !after_cr_)) {
    ++line_;
    column_ = 0;
  } else if (c != '\n') {
    ++column_;
  }
  after_cr_ = c == '\r';
}

void TSYM_Compiler::Advance(std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) Advance();
}

bool TSYM_Compiler::PopFinishedSources() {
  while (Top().Pos >= Top().Text.size()) {
    if (sources_.size() == 1) return false;
    sources_.pop_back();
  }
  return true;
}

std::string_view TSYM_Compiler::IdentifierAt(std::size_t offset) const noexcept {
  const TSource& top = Top();
  const std::size_t start = top.Pos + offset;
  if (start >= top.Text.size() || !IsIdentStart(static_cast<unsigned char>(top.Text[start]))) return {};
  std::size_t end = start + 1;
  while (end < top.Text.size() && TWordStore::IsIdentChar(static_cast<unsigned char>(top.Text[end]))) ++end;
  return std::string_view(top.Text).substr(start, end - start);
}

void TSYM_Compiler::SkipBlanks() noexcept {
  while (IsBlank(Peek())) Advance();
}

// --- between tokens ---

// Blanks, line ends, comments, directives and macro names. Each piece stays inside the text it starts
// in: a comment in a macro's text ends with that text, and an unclosed one in a file ends with the file.
void TSYM_Compiler::SkipBetweenTokens() {
  for (;;) {
    if (!PopFinishedSources()) return;
    const int c = Peek();
    const int next = Peek(1);
    if (IsBlank(c) || IsLineEnd(c)) {
      Advance();
    } else if (c == '/' && next == '*') {
      Advance(2);
      while (Peek() >= 0 && !(Peek() == '*' && Peek(1) == '/')) Advance();
      Advance(2);  // stops at the end of the text when the comment is unclosed
    } else if (c == '/' && next == '/') {
      while (Peek() >= 0 && !IsLineEnd(Peek())) Advance();
    } else if (c == '#' && IsLetter(next)) {
      if (!TryDirective()) return;
    } else if (IsIdentStart(c) && !skipping_) {
      if (!TryExpandMacro()) return;
    } else {
      return;
    }
  }
}

bool TSYM_Compiler::TryDirective() {
  std::size_t letters = 0;
  while (IsLetter(Peek(1 + letters))) ++letters;
  const std::string name = LowerCopy(std::string_view(Top().Text).substr(Top().Pos + 1, letters));
  const int line = line_;
  const int column = column_;
  const auto consume = [&] { Advance(1 + letters); };

  if (name == "define") {
    consume();
    // Inside a false region the rest of the line is skipped like any other text.
    if (!skipping_) DefineDirective(line, column);
  } else if (name == "ifdef" || name == "ifndef") {
    consume();
    ConditionalDirective(name == "ifdef", line, column);
  } else if (name == "else") {
    consume();
    if (conditions_.empty()) RaiseAt(line, column, kMsgElseWithoutIf);
    if (!conditions_.back().WasSkipping) skipping_ = !skipping_;
  } else if (name == "endif") {
    consume();
    if (conditions_.empty()) RaiseAt(line, column, kMsgEndifWithoutIf);
    skipping_ = conditions_.back().WasSkipping;
    conditions_.pop_back();
  } else if (name == "include") {
    consume();
    if (!skipping_) IncludeDirective(line, column);
  } else {
    return false;  // not a directive: the '#' is read again as a token
  }
  return true;
}

void TSYM_Compiler::DefineDirective(int line, int column) {
  SkipBlanks();
  const std::string name(IdentifierAt(0));
  if (name.empty()) RaiseAt(line, column, LoadStr(kMsgMacroName));
  Advance(name.size());
  SkipBlanks();
  std::string text;
  while (Peek() >= 0 && !IsLineEnd(Peek())) {
    text += static_cast<char>(Peek());
    Advance();
  }
  while (!text.empty() && IsBlank(static_cast<unsigned char>(text.back()))) text.pop_back();
  // A macro that names itself would only ever expand into a recursion error.
  if (!SameIgnoringCase(name, text)) macros_.DefineMacro(name, text);
}

void TSYM_Compiler::ConditionalDirective(bool ifdef, int line, int column) {
  conditions_.push_back(TCondition{skipping_, line, column});
  if (skipping_) return;  // the whole conditional lies in a false region: nothing more to read
  SkipBlanks();
  const std::string_view name = IdentifierAt(0);
  if (name.empty()) RaiseAt(line, column, LoadStr(kMsgIfdefName));
  const bool defined = macros_.IsDefined(name);
  Advance(name.size());
  skipping_ = ifdef ? !defined : defined;
}

void TSYM_Compiler::IncludeDirective(int line, int column) {
  SkipBlanks();
  const int open = Peek();
  if (open != '"' && open != '<') RaiseAt(line, column, LoadStr(kMsgIncludeNotEnclosed));
  const char close = open == '"' ? '"' : '>';
  std::size_t length = 0;
  for (int c = Peek(1); c != close; c = Peek(1 + ++length)) {
    if (c < 0 || IsLineEnd(c)) RaiseAt(line, column, FormatStr(kMsgIncludeUnterminated, {std::string(1, close)}));
  }
  const std::string written = Top().Text.substr(Top().Pos + 1, length);
  Advance(length + 2);

  const std::string shown = std::string(1, static_cast<char>(open)) + written + close;

  std::string name = written;
  std::replace(name.begin(), name.end(), '\\', '/');
  std::string folder;
  if (open == '<') {
    folder = base_directory_;
  } else if (!name.empty() && name.front() == '/') {
    IncludeFile(name, shown, line, column);
    return;
  } else {
    // The folder of the innermost file being read; macro texts belong to the file they are expanded in.
    for (auto it = sources_.rbegin(); it != sources_.rend(); ++it) {
      if (it->IsFile) {
        folder = it->Folder;
        break;
      }
    }
  }
  // Without a folder a relative name has nothing to be relative to: it does not open.
  std::string path;
  if (!folder.empty() && !name.empty()) path = folder.back() == '/' ? folder + name : folder + '/' + name;
  IncludeFile(path, shown, line, column);
}

void TSYM_Compiler::IncludeFile(const std::string& path, std::string_view shown, int line, int column) {
  const std::string_view inner = shown.substr(1, shown.size() - 2);
  const auto fail = [&](std::string_view text) { RaiseAt(line, column, text); };
  const auto cannot_open = [&] {
    fail(FormatStr(kMsgIncludeCannotOpen, {shown.substr(0, 1), inner, shown.substr(shown.size() - 1)}));
  };

  namespace fs = std::filesystem;
  if (path.empty() || path.find('\0') != std::string::npos) cannot_open();
  std::error_code ec;
  // Only regular files: a directory reads as nothing useful, and a pipe or device could block forever.
  if (!fs::is_regular_file(fs::path(path), ec) || ec) cannot_open();
  const fs::path canonical = fs::weakly_canonical(fs::path(path), ec);
  if (ec) cannot_open();
  const std::string key = canonical.string();
  for (const TSource& source : sources_) {
    if (source.IsFile && source.Canonical == key) fail(FormatText(kMsgIncludeCycle, {shown}));
  }
  int depth = 0;
  for (const TSource& source : sources_) depth += source.IsFile && &source != &sources_.front() ? 1 : 0;
  if (depth >= kMaxIncludeDepth) fail(kMsgIncludeTooDeep);

  TSource file;
  file.Name = "-file-: " + path;
  file.IsFile = true;
  file.Folder = fs::path(path).parent_path().string();
  file.Canonical = key;
  try {
    TFileStream stream(path, fmOpenRead);
    const std::size_t limit = std::min(kMaxIncludeFileSize, kMaxIncludedTotal - included_chars_);
    if (!ReadAll(stream, limit, file.Text)) fail(FormatText(kMsgIncludeTooLarge, {shown}));
  } catch (const EStreamError&) {
    cannot_open();
  }
  included_chars_ += file.Text.size();
  sources_.push_back(std::move(file));
}

bool TSYM_Compiler::TryExpandMacro() {
  const std::string_view name = IdentifierAt(0);
  const std::string* text = macros_.FindMacro(name);
  if (text == nullptr) return false;
  std::string lower = LowerCopy(name);
  // A finished text stays on the stack until the next read, so a name met at the very end of an
  // expansion still counts as inside it: that is what catches a -> b -> a.
  for (const TSource& source : sources_) {
    if (source.Name == lower) RaiseAt(line_, column_, FormatStr(kMsgRecursiveMacro, {lower}));
  }
  const auto depth = std::count_if(sources_.begin(), sources_.end(), [](const TSource& s) { return !s.IsFile; });
  if (depth >= kMaxMacroDepth) RaiseAt(line_, column_, kMsgMacroTooDeep);
  // Each expansion costs at least one, so chains of empty macros are bounded as well.
  expanded_chars_ += text->size() + 1;
  if (expanded_chars_ > kMaxExpandedChars) RaiseAt(line_, column_, kMsgMacroTooLong);

  TSource expansion;
  expansion.Name = std::move(lower);
  expansion.Text = *text;
  Advance(name.size());
  sources_.push_back(std::move(expansion));
  return true;
}

// --- tokens ---

int TSYM_Compiler::NextToken() {
  for (;;) {
    SkipBetweenTokens();
    token_line_ = line_;
    token_column_ = column_;
    const int c = Peek();
    if (c < 0) {
      if (!conditions_.empty()) RaiseAt(conditions_.back().Line, conditions_.back().Column, kMsgUnterminatedIf);
      token_ = tkEND;
      return token_;
    }
    const TSource& top = Top();
    const TWordMatch word = reserved_.MatchWord(std::string_view(top.Text).substr(top.Pos));
    if (word.Id >= 0) {
      Advance(word.Length);
      if (skipping_) continue;
      token_ = word.Id;
      return token_;
    }
    if (c == '\'') {
      ReadString();
      if (skipping_) continue;
      token_ = tkSTRING;
      return token_;
    }
    if (IsDigit(c)) {
      ReadNumber();
      if (skipping_) continue;
      token_ = tkNUMBER;
      return token_;
    }
    if (IsIdentStart(c)) {
      const std::string name(IdentifierAt(0));
      Advance(name.size());
      if (skipping_) continue;
      RaiseError(std::string(LoadStr(kMsgIdentifier)) + " \"" + name + "\" " + std::string(LoadStr(kMsgUnknown)));
    }
    if (skipping_) {
      Advance();
      continue;
    }
    RaiseError(FormatStr(kMsgUnknownChar, {std::to_string(c)}));
  }
}

// The raw text runs to the next quote of the same text. A backslash keeps the character after it (so
// \' stays inside); a backslash before a line end joins the lines, dropping the line end, the blanks
// and control characters after it, and one backslash that follows them. A quote right after the
// closing one is passed over.
void TSYM_Compiler::ReadString() {
  raw_string_.clear();
  Advance();  // the opening quote
  for (;;) {
    const int c = Peek();
    if (c < 0) break;  // unclosed: the string ends with its text
    if (c == '\'') {
      Advance();
      if (Peek() == '\'') Advance();
      break;
    }
    if (c == '\\' && IsLineEnd(Peek(1))) {
      Advance();
      while ((Peek() >= 1 && Peek() <= 32) || Peek() == kNoBreakSpace) Advance();
      if (Peek() == '\\') Advance();
      continue;
    }
    raw_string_ += static_cast<char>(c);
    Advance();
    if (c == '\\' && Peek() >= 0) {
      raw_string_ += static_cast<char>(Peek());
      Advance();
    }
  }
  string_ = ApplyEscapes(raw_string_);
}

void TSYM_Compiler::ReadNumber() {
  std::uint64_t value = 0;
  bool too_large = false;
  while (IsDigit(Peek())) {
    value = value * 10 + static_cast<std::uint64_t>(Peek() - '0');
    if (value > 0xFFFFFFFFu) {
      too_large = true;
      value = 0xFFFFFFFFu;  // keeps the product in range while the digits are passed over
    }
    Advance();
  }
  if (too_large && !skipping_) RaiseError(kMsgNumberTooLarge);
  number_ = static_cast<std::uint32_t>(value);
}

std::string TSYM_Compiler::ApplyEscapes(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  const std::size_t n = raw.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (raw[i] != '\\') {
      out += raw[i];
      continue;
    }
    if (++i == n) break;  // a backslash at the very end is dropped
    const auto c = static_cast<unsigned char>(raw[i]);
    const auto peek = [&](std::size_t at) { return at < n ? static_cast<unsigned char>(raw[at]) : -1; };
    switch (TWordStore::Lower(c)) {
      case 'b':
        out += '\x08';
        break;
      case 't':
        out += '\x09';
        break;
      case 'r':
        out += '\x0A';
        break;
      case 'n':
        out += '\x0D';
        break;
      case 'e':
        out += '\x1B';
        break;
      case 's':
        out += ' ';
        break;
      case 'x': {
        if (i + 1 == n) break;  // nothing when the string ends right after the x
        unsigned value = 0;
        while (HexValue(peek(i + 1)) >= 0) value = (value * 16 + static_cast<unsigned>(HexValue(peek(++i)))) & 0xFF;
        out += static_cast<char>(value);
        break;
      }
      default:
        if (IsOctal(c)) {
          unsigned value = c - '0';
          while (IsOctal(peek(i + 1))) value = (value * 8 + static_cast<unsigned>(peek(++i) - '0')) & 0xFF;
          out += static_cast<char>(value);
        } else {
          out += static_cast<char>(c);
        }
        break;
    }
  }
  return out;
}

}  // namespace quintor
