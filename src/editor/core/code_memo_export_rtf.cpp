// The Rich Text Format export of a range: a font table with the control's font, a colour table of the
// effects' colours, and the text with its runs' font styles and colours.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/core/code_memo.h"
#include "editor/core/effect_colors.h"
#include "editor/core/export_text.h"

namespace quintor {

namespace {

// The editor shows the text's 8-bit codes as Windows-1252 whatever character set a language names for
// its font (the built-in ones name the Russian set), and the HTML export writes them so. The font
// table says the same, so that a reader turns \'e9 into the letter the editor shows.
constexpr int kTextCharset = 0;  // ANSI_CHARSET: Windows-1252
constexpr std::size_t kMaxColorTable = 256;

std::string Format(const char* format, int value) {
  char buffer[48];
  const int n = std::snprintf(buffer, sizeof buffer, format, value);
  return std::string(buffer, static_cast<std::size_t>(std::max(0, n)));
}

// The colour table: effect 0's text and back colour first, then every defined effect's two colours
// that are not in it yet.
std::vector<TColor> ColorTable(const TSM_Settings& settings, const TSystemPalette& palette) {
  const TEffectColors plain = ResolveEffectColors(settings, 0, palette);
  std::vector<TColor> table{plain.Text, plain.Back};
  auto add = [&table](TColor c) {
    if (table.size() < kMaxColorTable && std::find(table.begin(), table.end(), c) == table.end()) table.push_back(c);
  };
  for (int i = 0; i < 256; ++i) {
    if (settings.GetEffect(i).Defined == 0) continue;
    const TEffectColors colors = ResolveEffectColors(settings, i, palette);
    add(colors.Text);
    add(colors.Back);
  }
  return table;
}

// The state of the text being written: the font styles and colours in force.
class TRtfRunWriter {
 public:
  TRtfRunWriter(std::string& out, std::vector<TColor> table) : out_(out), table_(std::move(table)) {
    text_ = table_[0];
    back_ = table_[1];
  }

  void Switch(std::uint8_t style, TEffectColors colors) {
    Toggle((style & fsBold) != 0, bold_, "\\b1 ", "\\b0 ");
    Toggle((style & fsItalic) != 0, italic_, "\\i1 ", "\\i0 ");
    Toggle((style & fsUnderline) != 0, underline_, "\\ul1 ", "\\ul0 ");
    if (colors.Text != text_) {
      const int index = IndexOf(colors.Text);
      out_ += index < 0 ? std::string("\\cf0 ") : Format("\\cf%d ", index);
      text_ = index < 0 ? table_[0] : colors.Text;
    }
    if (colors.Back != back_) {
      const int index = IndexOf(colors.Back);
      out_ += index < 0 ? std::string("\\cb1 ") : Format("\\cb%d ", index);
      back_ = index < 0 ? table_[1] : colors.Back;
    }
  }

 private:
  void Toggle(bool want, bool& now, const char* on, const char* off) {
    if (want == now) return;
    out_ += want ? on : off;
    now = want;
  }
  [[nodiscard]] int IndexOf(TColor c) const noexcept {
    const auto it = std::find(table_.begin(), table_.end(), c);
    return it == table_.end() ? -1 : static_cast<int>(it - table_.begin());
  }

  std::string& out_;
  std::vector<TColor> table_;
  bool bold_ = false;
  bool italic_ = false;
  bool underline_ = false;
  TColor text_;
  TColor back_;
};

}  // namespace

void TCustomCodeMemo::ExportRTF(TStream& stream, int start, int end) {
  RehighlightAll();
  const TExportRange range = ClampExportRange(start, end, store_->TextLength());
  const TSM_Settings& active = settings();
  const TSystemPalette& palette = host_.SystemColors();
  const std::vector<TColor> table = ColorTable(active, palette);

  TExportBuffer buffer(stream);
  std::string& out = buffer.Out();
  out += "{\\rtf1 \\deff1";
  out += "{\\fonttbl ";
  out += Format("{\\f1 \\fnil\\fcharset%d ", kTextCharset);
  // A font name is text like any other: a brace or backslash in it must not end the table.
  AppendRtfText(out, Font().Name);
  out += ";}}\r\n";
  out += "{\\colortbl";
  for (TColor c : table) {
    out += Format("\\red%d", c & 0xFF);
    out += Format("\\green%d", (c >> 8) & 0xFF);
    out += Format("\\blue%d;", (c >> 16) & 0xFF);
  }
  out += "}\r\n";
  out += Format("{\\f1\\fs%d\\cf0\\cb1 ", 2 * Font().Size);

  TRtfRunWriter runs(out, table);
  ForEachExportPart(*store_, range.From, range.To, [&](const TExportPart& part) {
    ForEachEffectRun(part, active, [&](int effect, std::string_view text) {
      if (effect >= 0) runs.Switch(active.GetEffect(effect).FontStyle, ResolveEffectColors(active, effect, palette));
      AppendRtfText(out, text);
    });
    out += "\r\n";
    buffer.FlushWhenFull();
  });
  out += "}}";
  buffer.Flush();
}

}  // namespace quintor
