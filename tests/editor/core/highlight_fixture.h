// Controls with language parsers on a headless host: small languages compiled from script text, the
// token values of every segment, and the values a plain scan of a whole text gives (for languages
// without containers, that is what a full highlight must write).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "editor/core/code_memo_hosting.h"
#include "lang/code_memo_parser.h"
#include "lang/text_stream.h"
#include "platform/headless_host.h"
#include "platform/stream.h"

namespace quintor::test {

inline void CompileLanguage(TCodeMemoParser& parser, std::string_view script) {
  TReadOnlyMemoryStream stream(script.data(), static_cast<std::int64_t>(script.size()));
  parser.CompileScript(stream, "");
}

// The token values of every segment, one string per segment ("<none>" for a segment without any).
inline std::vector<std::string> SegmentStyles(const TCustomCodeMemo& memo) {
  std::vector<std::string> styles;
  for (const TLineNode* s = memo.Store().FirstSegment(); s != nullptr; s = s->Next) {
    const std::uint8_t* bytes = s->StyleBytes();
    styles.push_back(bytes == nullptr ? std::string("<none>")
                                      : std::string(reinterpret_cast<const char*>(bytes),
                                                    static_cast<std::size_t>(s->Length())));
  }
  return styles;
}

// All token values of the text in one string, in text order.
inline std::string TextStyles(const TCustomCodeMemo& memo) {
  std::string all;
  for (const std::string& s : SegmentStyles(memo)) all += s;
  return all;
}

// The values of a scan of the whole text from its start (no restart points, no control).
inline std::string ScanValues(TCodeMemoParser& parser, const std::string& stored) {
  std::string values;
  parser.ResetToToken(0);
  TTextEdStream stream(stored);
  while (!stream.AtEnd()) {
    int length = 0;
    const std::uint8_t value = parser.GetToken(nullptr, stream, length);
    values.append(static_cast<std::size_t>(length), static_cast<char>(value));
  }
  parser.ResetToToken(0);
  return values;
}

// A control on its own host, with text loaded through ReplaceSel and the undo log cleared.
struct THostedMemo {
  explicit THostedMemo(TCodeMemoParser* parser = nullptr, int width = 640, int height = 170)
      : host(width, height), memo(host) {
    host.SetFocused(true);
    memo.MeasureFont();
    if (parser != nullptr) memo.SetParser1(parser);
  }
  void Load(const std::string& text) {
    memo.SetSelection(-1, 0, true);
    memo.ReplaceSel(text);
    memo.SetSelection(0, 0, true);
    memo.ClearLog();
  }
  // Replaces [start, end) with text, as a paste or a deletion does.
  void Replace(int start, int end, const std::string& text) {
    memo.SetSelection(start, end, true);
    memo.ReplaceSel(text);
  }
  [[nodiscard]] TLineNode* Line(int index) const { return memo.Store().LineByIndex(index).Segment; }
  [[nodiscard]] int LineStart(int index) const { return memo.Store().LineByIndex(index).Start; }

  THeadlessHost host;
  TCodeMemo memo;
};

// The values a control shows for text when it is highlighted afresh: a second control, the text loaded
// before the parser is set, then RehighlightAll.
inline std::vector<std::string> FreshStyles(TCodeMemoParser& parser, const std::string& text) {
  THostedMemo fresh;
  fresh.Load(text);
  fresh.memo.SetParser1(&parser);
  fresh.memo.RehighlightAll();
  return SegmentStyles(fresh.memo);
}

}  // namespace quintor::test
