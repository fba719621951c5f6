// The HTML export of a range: a page whose preformatted body shows the text with its runs' colours and
// font styles, exactly as the text reads (every reserved character written as an entity).
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "editor/core/code_memo.h"
#include "editor/core/effect_colors.h"
#include "editor/core/export_text.h"

namespace quintor {

namespace {

// Where the page says who wrote it.
constexpr const char* kContactAddress = "https://htmlquintor.example.org/";

// #RRGGBB of a colour kept as 0x00BBGGRR.
std::string HtmlColor(TColor c) {
  const auto v = static_cast<unsigned>(c);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%.6x", ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu));
  return buffer;
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
  return std::string(buffer, n);
}

class THtmlRunWriter {
 public:
  THtmlRunWriter(std::string& out, TColor text) : out_(out), text_(text) {}

  void Switch(std::uint8_t style, TColor text) {
    if (text != text_) {
      out_ += "</FONT><FONT COLOR=\"";
      out_ += HtmlColor(text);
      out_ += "\">";
      text_ = text;
    }
    Toggle((style & fsBold) != 0, bold_, "<B>", "</B>");
    Toggle((style & fsItalic) != 0, italic_, "<I>", "</I>");
    Toggle((style & fsUnderline) != 0, underline_, "<U>", "</U>");
  }

 private:
  void Toggle(bool want, bool& now, const char* on, const char* off) {
    if (want == now) return;
    out_ += want ? on : off;
    now = want;
  }

  std::string& out_;
  TColor text_;
  bool bold_ = false;
  bool italic_ = false;
  bool underline_ = false;
};

}  // namespace

void TCustomCodeMemo::ExportHTML(TStream& stream, int start, int end) {
  RehighlightAll();
  const TExportRange range = ClampExportRange(start, end, store_->TextLength());
  const TSM_Settings& active = settings();
  const TSystemPalette& palette = host_.SystemColors();
  const TEffectColors plain = ResolveEffectColors(active, 0, palette);

  TExportBuffer buffer(stream);
  std::string& out = buffer.Out();
  out += "<HTML><HEAD>\r\n";
  out += "<META NAME=\"Generator\" CONTENT=\"TCustomCodeMemo - ";
  out += kContactAddress;
  out += "\">\r\n";
  out += "<TITLE>";
  AppendHtmlText(out, DocumentTitle());
  out += "</TITLE>\r\n";
  out += "<META NAME=\"Date\" CONTENT=\"";
  AppendHtmlText(out, ExportDate ? ExportDate() : Today());
  out += "\">\r\n";
  out += "</HEAD>\r\n";
  out += "<BODY TEXT=\"" + HtmlColor(plain.Text) + "\" BGCOLOR=\"" + HtmlColor(plain.Back) + "\">\r\n";
  // A line break right after <PRE> is not part of the page's text; anywhere else it would be a blank
  // first line.
  out += "<PRE>\r\n<FONT FACE=\"";
  AppendHtmlText(out, Font().Name);
  out += "\">";

  THtmlRunWriter runs(out, plain.Text);
  ForEachExportPart(*store_, range.From, range.To, [&](const TExportPart& part) {
    ForEachEffectRun(part, active, [&](int effect, std::string_view text) {
      if (effect >= 0)
        runs.Switch(active.GetEffect(effect).FontStyle, ResolveEffectColors(active, effect, palette).Text);
      AppendHtmlText(out, text);
    });
    // A segment that a long line was cut into continues on the same line of the page.
    if (part.EndsLine) out += "\r\n";
    buffer.FlushWhenFull();
  });
  out += "</PRE></FONT></BODY></HTML>\r\n";
  buffer.Flush();
}

}  // namespace quintor
