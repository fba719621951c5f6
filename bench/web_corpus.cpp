/*
 * Builds HTML text from a seeded random source. GenerateWebPages keeps calling TPageWriter::Page
 * until the text reaches the requested size, then cuts it to that size. The writer appends
 * straight into the caller's string. It draws every choice, in order, from the one TCorpusRandom
 * it shares, so the order of the draws fixes the bytes: moving or adding any rng_ call changes the
 * output for every seed. Words, tags, attributes, entities and script and style lines all come
 * from the fixed pools below.
 */
#include "web_corpus.h"

#include <array>
#include <string_view>

#include "corpus.h"

namespace quintor::bench {

namespace {

// Takes the index from rng.Below(N), where N is the pool's declared size; each pool here has at
// most 32 entries, so the cast to int holds.
template <std::size_t N>
std::string_view Pick(TCorpusRandom& rng, const std::array<std::string_view, N>& from) {
  return from[static_cast<std::size_t>(rng.Below(static_cast<int>(N)))];
}

// The declared sizes are the template argument N that Pick passes to Below, so a pool's size and
// its entry count must change together.
constexpr std::array<std::string_view, 32> kWords = {
    "the",    "editor",  "quick", "page",    "of",     "colour", "text",  "line",    "value", "and",    "window",
    "a",      "index",   "to",    "brown",   "table",  "print",  "with",  "search",  "font",  "browser", "save",
    "is",     "menu",    "news",  "contact", "about",  "price",  "order", "service", "home",  "product"};
constexpr std::array<std::string_view, 12> kBlockTags = {"div", "p", "section", "article", "li", "h2",
                                                         "h3",  "span", "em", "strong", "b", "form"};
constexpr std::array<std::string_view, 8> kAttributes = {"class", "id", "style", "title", "name", "align", "width", "lang"};
constexpr std::array<std::string_view, 6> kEntities = {"&nbsp;", "&amp;", "&lt;", "&gt;", "&copy;", "&#8212;"};
constexpr std::array<std::string_view, 14> kScriptLines = {
    "var items = document.getElementsByTagName(\"li\");",
    "for (var i = 0; i < items.length; i++) {",
    "  if (items[i].className == \"active\") { items[i].style.color = \"#ff0000\"; }",
    "}",
    "function toggle(id) { var e = document.getElementById(id); e.hidden = !e.hidden; return false; }",
    "// keep the menu open while the pointer is over it",
    "window.setTimeout(function () { slide(0x1F, 250); }, 1500);",
    "/* counters for the statistics panel */",
    "var total = 0, count = 12.5e2, name = 'visitor';",
    "if (total >= count && name != null) { alert(\"Hello, \" + name); }",
    "document.write(\"<p>\" + Math.round(total / 3) + \"</p>\");",
    "switch (mode) { case 1: open(); break; default: close(); }",
    "while (queue.length > 0) { process(queue.shift()); }",
    "return parseInt(value, 10) * 2;",
};
constexpr std::array<std::string_view, 10> kStyleLines = {
    "body { margin: 0; padding: 0; font-family: Arial, sans-serif; }",
    "h1, h2 { color: #333366; font-size: 24pt; }",
    ".menu a { text-decoration: none; color: blue; }",
    "#footer { border-top: 1px solid #cccccc; height: 40px; }",
    "/* layout of the two columns */",
    "table.grid td { padding: 4px 8px; background: #f0f0f0; }",
    "p { line-height: 1.4; }",
    ".price { font-weight: bold; color: #cc0000; }",
    "img.logo { width: 120px; height: 60px; }",
    "ul li { list-style: square; }",
};

class TPageWriter {
 public:
  // Keeps references to the random source and the output, so both must outlive the writer.
  TPageWriter(TCorpusRandom& rng, std::string& out) : rng_(rng), out_(out) {}

  // The order of the sections follows page layout, and it is also the order in which the random
  // draws are consumed. A body gets 20 + Below(40) blocks, and when Below(2) is 0 a second script
  // follows the body.
  void Page() {
    out_ += "<!DOCTYPE html>\n<html>\n<head>\n<title>";
    Words(3);
    out_ += "</title>\n<meta charset=\"iso-8859-1\">\n";
    Style(4 + rng_.Below(8));
    Script(3 + rng_.Below(6));
    out_ += "</head>\n<body>\n";
    for (int blocks = 20 + rng_.Below(40); blocks > 0; --blocks) Block();
    if (rng_.Below(2) == 0) Script(2 + rng_.Below(10));
    out_ += "</body>\n</html>\n";
  }

 private:
  void Words(int count) {
    for (int i = 0; i < count; ++i) {
      if (i > 0) out_ += ' ';
      out_ += Pick(rng_, kWords);
    }
  }
  // Writes Below(3) attributes, each led by a space. A value is a word, and when Below(3) is 0 a
  // number from Below(1000) is appended to it.
  void Attributes() {
    for (int n = rng_.Below(3); n > 0; --n) {
      out_ += ' ';
      out_ += Pick(rng_, kAttributes);
      out_ += "=\"";
      out_ += Pick(rng_, kWords);
      if (rng_.Below(3) == 0) out_ += std::to_string(rng_.Below(1000));
      out_ += '"';
    }
  }
  void Style(int lines) {
    out_ += "<style type=\"text/css\">\n";
    for (int i = 0; i < lines; ++i) {
      out_ += "  ";
      out_ += Pick(rng_, kStyleLines);
      out_ += '\n';
    }
    out_ += "</style>\n";
  }
  void Script(int lines) {
    out_ += "<script type=\"text/javascript\">\n";
    for (int i = 0; i < lines; ++i) {
      // The indent is 2 * (1 + Below(3)) spaces; for example, a draw of 2 gives 6 spaces.
      out_.append(static_cast<std::size_t>(2 * (1 + rng_.Below(3))), ' ');
      out_ += Pick(rng_, kScriptLines);
      out_ += '\n';
    }
    out_ += "</script>\n";
  }
  void Paragraph() {
    // The tag is kept so that the closing tag written at the end matches the opening one.
    const std::string_view tag = Pick(rng_, kBlockTags);
    out_ += '<';
    out_ += tag;
    Attributes();
    out_ += '>';
    for (int pieces = 2 + rng_.Below(6); pieces > 0; --pieces) {
      // Kinds 0 to 3 (link, image, entity, line break) each take 1 in 12 draws. The other 8 values
      // write plain words, so text makes up most of a paragraph.
      const int kind = rng_.Below(12);
      if (kind == 0) {
        out_ += "<a href=\"http://www.example.com/";
        out_ += Pick(rng_, kWords);
        out_ += ".html\">";
        Words(1 + rng_.Below(3));
        out_ += "</a>";
      } else if (kind == 1) {
        out_ += "<img src=\"images/";
        out_ += Pick(rng_, kWords);
        out_ += ".gif\" width=";
        out_ += std::to_string(16 + rng_.Below(300));
        out_ += " height=";
        out_ += std::to_string(16 + rng_.Below(200));
        out_ += " alt=\"\">";
      } else if (kind == 2) {
        out_ += Pick(rng_, kEntities);
      } else if (kind == 3) {
        out_ += "<br>\n";
      } else {
        Words(2 + rng_.Below(9));
        out_ += rng_.Below(4) == 0 ? ". " : " ";
      }
    }
    out_ += "</";
    out_ += tag;
    out_ += ">\n";
  }
  void Table() {
    out_ += "<table border=0 cellpadding=2 width=\"100%\">\n";
    for (int rows = 2 + rng_.Below(6); rows > 0; --rows) {
      out_ += "<tr>";
      for (int cells = 2 + rng_.Below(4); cells > 0; --cells) {
        out_ += "<td align=\"left\">";
        Words(1 + rng_.Below(4));
        out_ += "</td>";
      }
      out_ += "</tr>\n";
    }
    out_ += "</table>\n";
  }
  void Block() {
    // The weights are 12 of 20 for paragraphs, 3 for tables, 2 for comments, and 1 each for a
    // server-page block, a script and a list.
    const int kind = rng_.Below(20);
    if (kind < 12) {
      Paragraph();
    } else if (kind < 15) {
      Table();
    } else if (kind < 17) {
      out_ += "<!-- ";
      Words(3 + rng_.Below(6));
      out_ += " -->\n";
    } else if (kind == 17) {
      // A server-page block between <% and %> gives the scanner a third embedded language besides
      // script and style.
      out_ += "<% Response.Write(\"";
      Words(2);
      out_ += "\") %>\n";
    } else if (kind == 18) {
      Script(1 + rng_.Below(3));
    } else {
      out_ += "<ul>\n";
      for (int items = 2 + rng_.Below(6); items > 0; --items) {
        out_ += "  <li><a href=\"#";
        out_ += Pick(rng_, kWords);
        out_ += "\">";
        Words(1 + rng_.Below(3));
        out_ += "</a></li>\n";
      }
      out_ += "</ul>\n";
    }
  }

  TCorpusRandom& rng_;
  std::string& out_;
};

}  // namespace

std::string GenerateWebPages(std::size_t bytes, std::uint64_t seed) {
  TCorpusRandom rng(seed);
  std::string out;
  // The extra 64 KiB leaves room for the last page, which starts below the limit and runs past it,
  // so it usually needs no reallocation.
  out.reserve(bytes + 64 * 1024);
  TPageWriter writer(rng, out);
  while (out.size() < bytes) writer.Page();
  // Cuts the text at exactly bytes, which may land inside a tag or a word of the last page.
  out.resize(bytes);
  return out;
}

}  // namespace quintor::bench
