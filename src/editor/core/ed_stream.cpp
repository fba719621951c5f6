#include "editor/core/ed_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "editor/core/code_memo.h"
#include "editor/core/line_node.h"
#include "editor/core/text_store.h"
#include "platform/exceptions.h"

namespace quintor {

namespace {

constexpr int kReadOnlyStream = 4203;

int ToCharOffset(std::int64_t value) noexcept {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

// ---- TEdStream

TEdStream::TEdStream(TCustomCodeMemo* memo) noexcept : memo_(memo) { ReadLength(); }

void TEdStream::ReadLength() noexcept {
  length_ = memo_ != nullptr ? memo_->Store().TextLength() : 0;
  last_ = length_ > 0 ? length_ - 1 : 0;
}

int TEdStream::ClampToText(int position) const noexcept { return std::clamp(position, 0, length_); }

void TEdStream::AttachSegment(TLineNode* segment, int column, int segmentStart) noexcept {
  ReadLength();
  segment_ = segment;
  column_ = 0;
  position_ = segmentStart;
  // Walking from the segment's start settles a column at or past the segment's end on the following
  // segment, where Advance and PeekChar expect it.
  if (column != 0) SetCharPosition(segmentStart + column);
  position_ = segmentStart + column;
}

void TEdStream::AttachAt(int offset) noexcept {
  if (memo_ == nullptr) {
    AttachSegment(nullptr, offset, 0);
    return;
  }
  const TLineLocation loc = memo_->Store().LocateOffset(offset);
  AttachSegment(loc.Segment, offset - loc.Start, loc.Start);
}

char TEdStream::PeekChar() const noexcept {
  if (segment_ == nullptr || position_ < 0 || position_ >= length_ || column_ >= segment_->Length()) return 0;
  return segment_->CharAt(column_);
}

void TEdStream::WalkBack(int distance) noexcept {
  while (distance > 0) {
    if (distance <= column_) {
      column_ -= distance;
      return;
    }
    if (segment_->Prev == nullptr) {
      column_ = 0;
      return;
    }
    distance -= column_ + 1;
    segment_ = segment_->Prev;
    column_ = segment_->Length() - 1;
  }
}

void TEdStream::WalkForward(int distance) noexcept {
  while (distance > 0) {
    const int length = segment_->Length();
    if (distance < length - column_) {
      column_ += distance;
      return;
    }
    if (segment_->Next == nullptr) {
      column_ = length;
      return;
    }
    distance -= length - column_;
    column_ = 0;
    segment_ = segment_->Next;
  }
}

void TEdStream::SetCharPosition(int position) noexcept {
  if (segment_ == nullptr) return;
  const int from = ClampToText(position_);
  const int to = ClampToText(position);
  if (to < from) WalkBack(from - to);
  else WalkForward(to - from);
  position_ = position;
}

void TEdStream::Advance() noexcept {
  if (segment_ == nullptr) return;
  if (position_ < 0) {  // the cursor waits on the first character until Position reaches it
    ++position_;
    return;
  }
  const int length = segment_->Length();
  if (column_ < length - 1) {
    ++column_;
    ++position_;
  } else if (segment_->Next != nullptr) {
    segment_ = segment_->Next;
    column_ = 0;
    ++position_;
  } else {
    if (column_ == length - 1) ++position_;
    column_ = length;
  }
}

void TEdStream::Retreat() noexcept {
  if (segment_ == nullptr || position_ <= 0) return;
  if (position_ > length_) {  // the cursor waits after the last character until Position is back
    --position_;
    return;
  }
  if (column_ == 0) {
    if (segment_->Prev == nullptr) return;
    segment_ = segment_->Prev;
    column_ = segment_->Length();
  }
  --column_;
  --position_;
}

std::int64_t TEdStream::Read(void* buffer, std::int64_t count) {
  if (segment_ == nullptr || count <= 0 || position_ < 0) return 0;
  char* out = static_cast<char*>(buffer);
  std::int64_t copied = 0;
  while (copied < count && position_ < length_) {
    const int length = segment_->Length();
    const std::int64_t take =
        std::min<std::int64_t>({length - column_, count - copied, std::int64_t{length_} - position_});
    if (take <= 0) break;  // a stale Length longer than the segments: nothing more to read
    std::memcpy(out + copied, segment_->Text() + column_, static_cast<std::size_t>(take));
    copied += take;
    column_ += static_cast<int>(take);
    position_ += static_cast<int>(take);
    if (column_ == length && segment_->Next != nullptr) {
      segment_ = segment_->Next;
      column_ = 0;
    }
  }
  return copied;
}

std::int64_t TEdStream::Write(const void*, std::int64_t) { throw EStreamError::FromRes(kReadOnlyStream); }

void TEdStream::SetSize(std::int64_t) { throw EStreamError::FromRes(kReadOnlyStream); }

std::int64_t TEdStream::Seek(std::int64_t offset, int origin) {
  // Positions are int offsets: narrowing the offset first keeps the sums below from overflowing.
  offset = std::clamp<std::int64_t>(offset, -(std::int64_t{1} << 40), std::int64_t{1} << 40);
  switch (origin) {
    case soFromBeginning: SetCharPosition(ToCharOffset(offset)); break;
    case soFromCurrent:
      if (offset != 0) SetCharPosition(ToCharOffset(position_ + offset));
      break;
    case soFromEnd:
      if (memo_ != nullptr) SetCharPosition(ToCharOffset(length_ - offset));
      break;
    default: break;
  }
  return position_;
}

// ---- TFastMemoryStream

TFastMemoryStream::TFastMemoryStream(const char* buffer) noexcept
    : TReadOnlyMemoryStream(buffer, buffer != nullptr ? static_cast<std::int64_t>(std::strlen(buffer)) : 0) {}

}  // namespace quintor
