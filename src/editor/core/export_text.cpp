/*
 * Builds a 256-entry table for each of RTF and HTML, giving each byte's output text, and maps text
 * through the tables. TExportBuffer gathers the output and passes it to the stream in one
 * WriteBuffer call per flush.
 */
#include "editor/core/export_text.h"

#include <array>
#include <cstdio>

namespace quintor {

namespace {

// One table entry: up to 8 characters of output.
struct TCharText {
  std::array<char, 8> Chars{};
  std::uint8_t Length = 0;
  void Set(std::string_view text) noexcept {
    Length = static_cast<std::uint8_t>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) Chars[i] = text[i];
  }
  [[nodiscard]] std::string_view View() const noexcept { return {Chars.data(), Length}; }
};

using TCharTable = std::array<TCharText, 256>;

// Codes [first, 256): the code itself, or the code written with escape where escaped(code) holds.
template <class Escaped>
TCharTable MakeTable(int first, const char* escape, Escaped escaped) noexcept {
  // Codes below first keep an empty entry (Length 0), so they write nothing.
  TCharTable table;
  for (int c = first; c < 256; ++c) {
    TCharText& entry = table[static_cast<std::size_t>(c)];
    if (escaped(c)) {
      char text[8];
      // The escape format takes the code as a number: code 200 gives \'c8 (4 characters) with the
      // RTF format and &#200; (6) with the HTML one, both within the entry's 8 characters.
      std::snprintf(text, sizeof text, escape, c);
      entry.Set(text);
    } else {
      const char ch = static_cast<char>(c);
      entry.Set(std::string_view(&ch, 1));
    }
  }
  return table;
}

TCharTable MakeRtfTable() noexcept {
  // NUL writes nothing.
  TCharTable table = MakeTable(1, "\\'%02x", [](int c) { return c < 32 || c >= 128; });
  // These overrides replace entries MakeTable already filled, so they must come after it.
  table['\t'].Set("\\tab ");
  table['\f'].Set("\\page ");
  table['\r'].Set("\\line ");
  table['\''].Set("\\'27");
  table['\\'].Set("\\\\");
  table['{'].Set("\\{");
  table['}'].Set("\\}");
  return table;
}

TCharTable MakeHtmlTable() noexcept {
  // Control codes write nothing.
  TCharTable table = MakeTable(32, "&#%d;", [](int c) { return c >= 128; });
  table['\t'].Set("&nbsp;");
  table[160].Set("&nbsp;");
  table['"'].Set("&quot;");
  table['<'].Set("&lt;");
  table['>'].Set("&gt;");
  table['&'].Set("&amp;");
  return table;
}

const TCharTable& RtfTable() noexcept {
  // Built on the first call; C++ runs this static's initialization once, even with concurrent
  // callers.
  static const TCharTable table = MakeRtfTable();
  return table;
}

const TCharTable& HtmlTable() noexcept {
  static const TCharTable table = MakeHtmlTable();
  return table;
}

void AppendMapped(std::string& out, std::string_view text, const TCharTable& table) {
  for (char c : text) {
    const TCharText& entry = table[static_cast<unsigned char>(c)];
    // One-character entries take the push_back path; an empty entry appends nothing.
    if (entry.Length == 1) out.push_back(entry.Chars[0]);
    else out.append(entry.Chars.data(), entry.Length);
  }
}

}  // namespace

std::string_view RtfCharText(unsigned char c) noexcept { return RtfTable()[c].View(); }
std::string_view HtmlCharText(unsigned char c) noexcept { return HtmlTable()[c].View(); }

void AppendRtfText(std::string& out, std::string_view text) { AppendMapped(out, text, RtfTable()); }
void AppendHtmlText(std::string& out, std::string_view text) { AppendMapped(out, text, HtmlTable()); }

TExportRange ClampExportRange(int start, int end, int length) noexcept {
  // Orders the ends, then clamps each to [0, length]: start 10, end 3, length 5 gives {3, 5}.
  return TExportRange{std::clamp(std::min(start, end), 0, length), std::clamp(std::max(start, end), 0, length)};
}

// Reserves 4096 bytes past the flush threshold, so text appended before FlushWhenFull next checks
// usually fits without growing.
TExportBuffer::TExportBuffer(TStream& stream) : stream_(stream) { out_.reserve(kFlushAt + 4096); }

void TExportBuffer::Flush() {
  // If WriteBuffer raises, the clear below is skipped and out_ keeps its text.
  stream_.WriteBuffer(out_.data(), static_cast<std::int64_t>(out_.size()));
  out_.clear();
}

}  // namespace quintor
