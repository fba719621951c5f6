#include "lang/text_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/exceptions.h"

namespace quintor {

namespace {
constexpr int kReadOnlyStreamMessage = 4203;
}

std::int64_t TTextEdStream::Read(void* buffer, std::int64_t count) {
  if (count <= 0 || position_ < 0 || position_ >= Length()) return 0;
  const std::int64_t n = std::min<std::int64_t>(count, Length() - position_);
  std::memcpy(buffer, text_.data() + position_, static_cast<std::size_t>(n));
  position_ += static_cast<int>(n);
  return n;
}

std::int64_t TTextEdStream::Write(const void* /*buffer*/, std::int64_t /*count*/) {
  throw EStreamError::FromRes(kReadOnlyStreamMessage);
}

void TTextEdStream::SetSize(std::int64_t /*newSize*/) { throw EStreamError::FromRes(kReadOnlyStreamMessage); }

std::int64_t TTextEdStream::Seek(std::int64_t offset, int origin) {
  std::int64_t target = position_;
  switch (origin) {
    case soFromBeginning: target = offset; break;
    case soFromCurrent: target = position_ + offset; break;
    case soFromEnd: target = Length() - offset; break;
    default: break;
  }
  // Positions are character offsets of a text below 2 GB; anything further is simply outside it.
  position_ = static_cast<int>(std::clamp<std::int64_t>(target, -1, std::int64_t{Length()} + 1));
  return position_;
}

}  // namespace quintor
