/*
 * Serves a read-only stream over text held in memory. Read copies bytes from the character
 * position and moves the position on. Seek turns each origin into a character position. Write and
 * SetSize refuse with the read-only message.
 */
#include "lang/text_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/exceptions.h"

namespace quintor {

namespace {
constexpr int kReadOnlyStreamMessage = 4203;
}

TTextEdStream::TTextEdStream(std::string_view text) noexcept
    : text_(text),
      length_(static_cast<int>(std::min<std::size_t>(text.size(), std::numeric_limits<int>::max()))) {
  SetWindow(text_.data(), 0, length_);
}

std::int64_t TTextEdStream::Read(void* buffer, std::int64_t count) {
  const int position = CharPosition();
  // A position outside the text (below 0, or at or past its end) reads nothing.
  if (count <= 0 || position < 0 || position >= length_) return 0;
  // Example: with a length of 10, a position of 7 and a count of 5, this copies 3 bytes and leaves
  // the position at 10.
  const std::int64_t n = std::min<std::int64_t>(count, length_ - position);
  std::memcpy(buffer, text_.data() + position, static_cast<std::size_t>(n));
  MovePosition(position + static_cast<int>(n));
  return n;
}

std::int64_t TTextEdStream::Write(const void* /*buffer*/, std::int64_t /*count*/) {
  throw EStreamError::FromRes(kReadOnlyStreamMessage);
}

void TTextEdStream::SetSize(std::int64_t /*newSize*/) { throw EStreamError::FromRes(kReadOnlyStreamMessage); }

std::int64_t TTextEdStream::Seek(std::int64_t offset, int origin) {
  // Narrowing the offset first keeps the sums below from overflowing.
  offset = std::clamp<std::int64_t>(offset, -(std::int64_t{1} << 40), std::int64_t{1} << 40);
  std::int64_t target = CharPosition();
  switch (origin) {
    case soFromBeginning: target = offset; break;
    case soFromCurrent: target = CharPosition() + offset; break;
    // The offset is subtracted from the length, so an offset of 2 on a 10-character text lands on
    // 8.
    case soFromEnd: target = length_ - offset; break;
    // An unknown origin leaves target at the current position, so Seek only reports where the
    // stream is.
    default: break;
  }
  // Positions are character offsets of a text below 2 GB; anything further is simply outside it.
  SetCharPosition(static_cast<int>(std::clamp<std::int64_t>(target, -1, std::int64_t{length_} + 1)));
  return CharPosition();
}

}  // namespace quintor
