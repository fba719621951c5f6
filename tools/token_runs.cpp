#include "token_runs.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "editor/core/line_node.h"
#include "lang/code_memo_parser.h"
#include "lang/scanner.h"
#include "lang/text_stream.h"

namespace quintor {

TLoadedText::TLoadedText(const std::string& bytes) {
  store_.AttachView(&view_);
  stored_ = store_.InsertText(view_, bytes.data(), static_cast<int>(bytes.size()));
  store_.Check();
}

TLoadedText::~TLoadedText() { store_.DetachView(&view_); }

std::string TokenRuns(TCodeMemoParser& parser, const std::string& bytes) {
  // The stored text in one piece, and where each stored line ends in it.
  TLoadedText loaded(bytes);
  std::string text;
  text.reserve(static_cast<std::size_t>(loaded.Stored()));
  std::vector<int> lineEnds;
  for (const TLineNode* s = loaded.Store().FirstSegment(); s != nullptr; s = s->Next) {
    text.append(s->Text(), static_cast<std::size_t>(s->Length()));
    lineEnds.push_back(static_cast<int>(text.size()));
  }

  TScanner& scanner = parser.Scanner();
  // A value outside 0..255 restarts with the start states: the scan begins at the top of the text.
  scanner.ResetToToken(-1);
  TTextEdStream stream(text);
  std::size_t line = 0;
  std::string runs;
  std::string out;
  while (!stream.AtEnd()) {
    const int start = stream.CharPosition();
    int length = 0;
    const int value = scanner.GetToken(stream, length);
    if (length < 1 || stream.CharPosition() != start + length || start + length > static_cast<int>(text.size())) {
      throw std::runtime_error("the scanner did not advance at character " + std::to_string(start));
    }
    // Lay the token over the lines it touches.
    for (int at = start, end = start + length; at < end;) {
      while (line < lineEnds.size() && lineEnds[line] <= at) {
        out += runs;
        out += '\n';
        runs.clear();
        ++line;
      }
      const int piece = std::min(end, lineEnds[line]) - at;
      if (!runs.empty()) runs += ' ';
      runs += std::to_string(value) + ':' + std::to_string(piece);
      at += piece;
    }
  }
  if (!text.empty()) {
    out += runs;
    out += '\n';
  }
  return out;
}

}  // namespace quintor
