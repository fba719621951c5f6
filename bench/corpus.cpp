/*
 * Builds HTML-like text one line at a time from the seeded generator. Each line picks a content
 * length and an indentation, then gets tags and runs of words until it is long enough. It is then
 * cut to exactly that length and ended with CR LF, and the whole output is cut to the requested
 * size. BenchDocument makes the shared 50 MB text once, on its first call.
 */
#include "corpus.h"

#include <array>
#include <string_view>

namespace quintor::bench {

namespace {

constexpr std::array<std::string_view, 16> kTags = {"div", "p",     "span", "a",  "td",   "tr",   "li",    "ul",
                                                     "img", "table", "h2",   "em", "form", "input", "script", "b"};
constexpr std::array<std::string_view, 8> kAttributes = {"class", "id", "href", "style", "src", "width", "name", "title"};
constexpr std::array<std::string_view, 24> kWords = {
    "the",   "editor", "quick", "page",  "of",    "colour", "text",   "line", "value",   "and",  "window", "a",
    "index", "to",     "brown", "table", "print", "with",   "search", "font", "browser", "save", "is",     "menu"};

template <std::size_t N>
std::string_view Pick(TCorpusRandom& rng, const std::array<std::string_view, N>& from) {
  return from[static_cast<std::size_t>(rng.Below(static_cast<int>(N)))];
}

// One piece of line content: a tag (opening with attributes, or closing) or a run of words.
void AppendPiece(TCorpusRandom& rng, std::string& line) {
  // Kinds 0 to 2 give an opening tag (3 in 10), 3 and 4 a closing tag (2 in 10), and 5 to 9 a run
  // of words.
  const int kind = rng.Below(10);
  if (kind < 3) {
    line += '<';
    line += Pick(rng, kTags);
    for (int n = rng.Below(3); n > 0; --n) {
      line += ' ';
      line += Pick(rng, kAttributes);
      line += "=\"";
      line += Pick(rng, kWords);
      if (rng.Below(3) == 0) line += std::to_string(rng.Below(1000));
      line += '"';
    }
    line += '>';
  } else if (kind < 5) {
    line += "</";
    line += Pick(rng, kTags);
    line += '>';
  } else {
    // A space keeps the new words apart from earlier text, unless that text already ends in a tag
    // or a blank (indentation counts as blank).
    if (!line.empty() && line.back() != '>' && line.back() != ' ' && line.back() != '\t') line += ' ';
    for (int n = 1 + rng.Below(5); n > 0; --n) {
      line += Pick(rng, kWords);
      if (n > 1) line += ' ';
    }
    if (rng.Below(6) == 0) line += '.';
  }
}

}  // namespace

std::string GenerateHtmlText(std::size_t bytes, std::uint64_t seed) {
  TCorpusRandom rng(seed);
  std::string out;
  // The loop stops after at most one line of 118 content bytes plus CR LF, so the extra 128 bytes
  // keep the text from growing past its reserve.
  out.reserve(bytes + 128);
  std::string line;
  while (out.size() < bytes) {
    // Content length: 8 % empty lines, most others a hump around 45 bytes, one in seven a long line of
    // 60 to 118; with CR LF a line averages about 50 bytes and none exceeds 120.
    int length = 0;
    const int shape = rng.Below(100);
    // With shape 50 the length is 4 plus two draws of 0 to 41, so 4 to 86 around 45; with shape 90
    // it is 60 to 118.
    if (shape >= 8) length = shape < 86 ? 4 + rng.Below(42) + rng.Below(42) : 60 + rng.Below(59);
    line.clear();
    if (length > 0) {
      const int depth = rng.Below(5);
      line.append(static_cast<std::size_t>(depth), rng.Below(4) == 0 ? '\t' : ' ');
    }
    while (static_cast<int>(line.size()) < length) AppendPiece(rng, line);
    // Pieces overshoot the length, so this cut can split a word or a tag.
    line.resize(static_cast<std::size_t>(length));
    out += line;
    out += "\r\n";
  }
  // The cut can split the last line, even between its CR and LF.
  out.resize(bytes);
  return out;
}

const std::string& BenchDocument() {
  static const std::string text = GenerateHtmlText(50u * 1000u * 1000u);
  return text;
}

}  // namespace quintor::bench
