// The writers of a range of the text, chosen by the bits of a save-stream format: the RTF and HTML
// exports, or plain text with LF, CR LF or the stored CR line ends.
#include <algorithm>
#include <string>

#include "editor/core/code_memo.h"

namespace quintor {

namespace {

constexpr std::size_t kWriteBuffer = 64 * 1024;

}  // namespace

std::int64_t TCustomCodeMemo::WriteRange(TStream& stream, int start, int end, WPARAM format) {
  const int length = store_->TextLength();
  const int from = std::clamp(std::min(start, end), 0, length);
  const int to = std::clamp(std::max(start, end), 0, length);

  if ((format & (ssfRTF | ssfHTML)) != 0) {
    const std::int64_t before = stream.GetPosition();
    if ((format & ssfRTF) != 0) ExportRTF(stream, from, to);
    else ExportHTML(stream, from, to);
    return std::max<std::int64_t>(0, stream.GetPosition() - before);
  }
  // The first line end form whose bit is set; none of them: the stored CR.
  if ((format & ssfLF) != 0) format = ssfLF;
  else if ((format & ssfCRLF) != 0) format = ssfCRLF;
  else format = ssfStoredCR;
  if (from == to) return 0;

  std::string out;
  out.reserve(kWriteBuffer + 2);
  std::int64_t written = 0;
  // False once the stream took less than it was given: nothing after the gap may follow it.
  auto flush = [&]() {
    const auto size = static_cast<std::int64_t>(out.size());
    const std::int64_t took = size > 0 ? stream.Write(out.data(), size) : 0;
    written += std::max<std::int64_t>(0, took);
    out.clear();
    return took == size;
  };

  const TLineLocation at = store_->LocateOffset(from);
  int column = from - at.Start;
  int remaining = to - from;
  for (const TLineNode* s = at.Segment; s != nullptr && remaining > 0; s = s->Next) {
    const int take = std::min(remaining, s->Length() - column);
    const bool lineEnd = column + take == s->Length() && s->EndsWithCR();
    out.append(s->Text() + column, static_cast<std::size_t>(lineEnd ? take - 1 : take));
    if (lineEnd) {
      if (format == ssfLF) out.push_back('\n');
      else out.push_back('\r');
      if (format == ssfCRLF) out.push_back('\n');
    }
    remaining -= take;
    column = 0;
    if (out.size() >= kWriteBuffer && !flush()) return written;
  }
  flush();
  return written;
}

}  // namespace quintor
