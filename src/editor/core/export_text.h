// What the rich-text exports write for each character, and the walk over a range of the text that both
// exports share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/core/text_store.h"
#include "lang/sm_settings.h"
#include "platform/stream.h"

namespace quintor {

// The RTF form of one character: control words for TAB, form feed and line end, escapes for the
// characters RTF reserves, hexadecimal escapes for other control and 8-bit codes; NUL writes nothing.
[[nodiscard]] std::string_view RtfCharText(unsigned char c) noexcept;
// The HTML form of one character inside <PRE>: entities for the characters HTML reserves ("&" too, so
// that the page shows the source text), no-break spaces for TAB and code 160, numeric references for
// the other 8-bit codes; control codes (the line end included) write nothing.
[[nodiscard]] std::string_view HtmlCharText(unsigned char c) noexcept;

void AppendRtfText(std::string& out, std::string_view text);
void AppendHtmlText(std::string& out, std::string_view text);

// One segment's share of a range: count characters from column, with the segment's style bytes (or
// none), and whether the share ends the segment's logical line (it reaches the segment's CR).
struct TExportPart {
  const TLineNode* Segment = nullptr;
  int Column = 0;
  int Count = 0;
  bool EndsLine = false;
  [[nodiscard]] std::string_view Text() const noexcept {
    return {Segment->Text() + Column, static_cast<std::size_t>(Count)};
  }
  [[nodiscard]] const std::uint8_t* Styles() const noexcept {
    const std::uint8_t* bytes = Segment->StyleBytes();
    return bytes == nullptr ? nullptr : bytes + Column;
  }
};

// Calls part(TExportPart) for every segment's share of [from, to) in text order (from <= to, both
// inside the text).
template <class F>
void ForEachExportPart(const TTextStore& store, int from, int to, F&& part) {
  if (from >= to) return;
  const TLineLocation at = store.LocateOffset(from);
  int column = from - at.Start;
  int remaining = to - from;
  for (const TLineNode* s = at.Segment; s != nullptr && remaining > 0; s = s->Next) {
    const int take = std::min(remaining, s->Length() - column);
    if (take > 0) {
      TExportPart p;
      p.Segment = s;
      p.Column = column;
      p.Count = take;
      p.EndsLine = column + take == s->Length() && s->EndsWithCR();
      part(p);
    }
    remaining -= take;
    column = 0;
  }
}

// Calls run(offset, length, styleByte) for each maximal run of equal style bytes in a part with style
// bytes (offsets relative to the part).
template <class F>
void ForEachStyleRun(const TExportPart& part, F&& run) {
  const std::uint8_t* styles = part.Styles();
  int start = 0;
  while (start < part.Count) {
    int end = start + 1;
    while (end < part.Count && styles[end] == styles[start]) ++end;
    run(start, end - start, styles[start]);
    start = end;
  }
}

// Calls run(effect, text) for each piece of a part drawn in one effect: the effects of its style
// bytes through the settings' style map, or effect -1 for a part that has no style bytes.
template <class F>
void ForEachEffectRun(const TExportPart& part, const TSM_Settings& settings, F&& run) {
  const std::string_view text = part.Text();
  if (part.Styles() == nullptr) {
    run(-1, text);
    return;
  }
  ForEachStyleRun(part, [&](int offset, int count, std::uint8_t value) {
    run(settings.GetMap(value), text.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(count)));
  });
}

// A range given either way round, clamped to a text of length characters.
struct TExportRange {
  int From = 0;
  int To = 0;
};
[[nodiscard]] TExportRange ClampExportRange(int start, int end, int length) noexcept;

// What an export writes, handed to its stream in pieces of about 64 KB. A stream that takes less than
// it is given raises EWriteError.
class TExportBuffer {
 public:
  explicit TExportBuffer(TStream& stream);
  std::string& Out() noexcept { return out_; }
  void FlushWhenFull() {
    if (out_.size() >= kFlushAt) Flush();
  }
  void Flush();

 private:
  static constexpr std::size_t kFlushAt = 64 * 1024;
  TStream& stream_;
  std::string out_;
};

}  // namespace quintor
