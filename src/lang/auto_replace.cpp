/*
 * Turns act-key text into key-scan codes and keeps both the text and its codes inside an
 * auto-replace template table. A single walker reads the specifiers. Parsing collects the codes it
 * reports, while saving uses it only to find where the text may be cut. Each setter parses before
 * it stores, so a parse that raises leaves the earlier text and codes in place.
 */
#include "lang/auto_replace.h"

#include <algorithm>

#include "lang/key_controller.h"
#include "platform/ascii.h"
#include "platform/exceptions.h"
#include "platform/key_scan.h"
#include "platform/stream.h"
#include "platform/stream_io.h"
#include "platform/virtual_keys.h"

namespace quintor {

namespace {

// The code given to an escaped character whose key needs modifiers; no typed key scans to it.
constexpr std::uint16_t kNoKey = 0xFFFF;
// The most a length-prefixed short string can hold.
constexpr std::size_t kMaxStreamedText = 255;

constexpr int kBadKeySpecifier = 4257;

// Calls add(code) for each key specifier of text in order and returns the length of the text that
// ends with the last whole specifier not ending after limit characters.
template <class Add>
std::size_t WalkActKeys(std::string_view text, std::size_t limit, Add&& add) {
  // whole moves only after a specifier has been taken whole, so it is the cut point. With limit 4,
  // "ab\{Tab}" takes a and b; the braced name then ends at 8, past the limit, so the loop breaks
  // and returns 2.
  std::size_t i = 0;
  std::size_t whole = 0;
  while (i < text.size()) {
    const char c = text[i];
    std::size_t next = i + 1;
    int code = -1;  // nothing to add
    if (c != '\\') {
      code = static_cast<std::uint16_t>(VkKeyScan(c));
    } else if (next == text.size()) {
      code = static_cast<std::uint16_t>(VkKeyScan('\\'));
    } else {
      const char d = text[next++];
      if (d == 'n' || d == 'r') {
        code = VK_RETURN;
      } else if (d == 's') {
        code = VK_SPACE;
      } else if (d == 't') {
        code = VK_TAB;
      } else if (d == '{') {
        // An unclosed brace throws before anything is added for this specifier.
        const std::size_t close = text.find('}', next);
        if (close == std::string_view::npos) throw ECodeMemo::FromRes(kBadKeySpecifier);
        std::string name;
        for (std::size_t k = next; k < close; ++k) {
          // Only letters and digits are kept, lowered, so "\{Page Down}" and "\{pagedown}" look up
          // the same string.
          if (IsAsciiAlnum(text[k])) name += AsciiLower(text[k]);
        }
        const int key = KeyFromName(name);
        // A name KeyFromName does not know leaves code at -1, so the specifier is consumed but
        // adds nothing.
        if (key > 0) code = key;
        next = close + 1;
      } else {
        const int scan = VkKeyScan(d);
        code = scan != ksNone && (scan & ksModifiers) == 0 ? scan : kNoKey;
      }
    }
    // The limit is checked before adding, so a specifier that runs past it is neither counted nor
    // reported.
    if (next > limit) break;
    if (code >= 0) add(static_cast<std::uint16_t>(code));
    i = whole = next;
  }
  return whole;
}

}  // namespace

std::vector<std::uint16_t> ParseActKeys(std::string_view text) {
  std::vector<std::uint16_t> codes;
  WalkActKeys(text, text.size(), [&codes](std::uint16_t code) {
    // Keeps only the first occurrence of each code, so ";;" gives a single code.
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  });
  return codes;
}

TAutoReplace::TAutoReplace() {
  TMacroSwitches switches = Switches();
  switches.SwallowHotKey = false;
  switches.IndentLines = false;
  switches.CaretMarker = false;
  switches.PopupEnabled = false;
  SetSwitches(switches);
  SetActKeys(kDefaultActKeys);
}

std::unique_ptr<TSM_Base> TAutoReplace::NewInstance() const { return std::make_unique<TAutoReplace>(); }

bool TAutoReplace::CanAssignFrom(const TSM_Base& source) const {
  return dynamic_cast<const TAutoReplace*>(&source) != nullptr;
}

void TAutoReplace::SetActKeys(std::string_view text) {
  // Parsing happens first; if it throws, neither member has changed yet.
  std::vector<std::uint16_t> codes = ParseActKeys(text);
  actKeyText_ = std::string(text);
  actKeys_ = std::move(codes);
}

bool TAutoReplace::IsActKey(WORD key, TShiftState shift) const {
  // An empty text parses to no codes, so testing it first skips the key scan.
  if (!HotKeyEnabled() || actKeyText_.empty()) return false;
  const int code = KeyScanCode(key, shift);
  if (code == ksNone) return false;
  return std::find(actKeys_.begin(), actKeys_.end(), static_cast<std::uint16_t>(code)) != actKeys_.end();
}

void TAutoReplace::Clear() {
  TCodeTemplates::Clear();
  SetActKeys(kDefaultActKeys);
}

void TAutoReplace::SaveToStream(TStream& stream) const {
  WriteBlock(stream);
  // Cutting the text blindly at 255 could split "\{name}" and make the stream unreadable.
  const std::size_t fits = WalkActKeys(actKeyText_, kMaxStreamedText, [](std::uint16_t) {});
  // Writes the measured prefix. A 300-character text is written up to the end of its last
  // specifier that fits within 255.
  WriteShortString(stream, std::string_view(actKeyText_).substr(0, fits));
}

void TAutoReplace::LoadFromStream(TStream& stream) {
  const TBlock block = ReadBlock(stream);
  std::string text = ReadShortString(stream);
  // Everything is read and parsed before ApplyBlock, so a read failure or a bad specifier throws
  // before the table changes.
  std::vector<std::uint16_t> codes = ParseActKeys(text);
  ApplyBlock(block);
  actKeyText_ = std::move(text);
  actKeys_ = std::move(codes);
}

}  // namespace quintor
