/*
 * Serves a read-only stream over the memo's segmented text. A cursor (the current segment and the
 * offset of its first character) follows the character position and opens a window over that
 * segment's characters, cut off at the text's length. The methods ending in Slow handle positions
 * the window does not cover: they move the cursor between segments, or they let the position wait
 * before the first or after the last character. The length is read from the store at construction
 * and at each attach, so Read guards against a length longer than the segments. Write and SetSize
 * throw, and TFastMemoryStream reads a C string's bytes up to its terminator.
 */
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

// Narrows a 64-bit offset to int by clamping to the int range rather than wrapping.
int ToCharOffset(std::int64_t value) noexcept {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

// ---- TEdStream

TEdStream::TEdStream(TCustomCodeMemo* memo) noexcept : memo_(memo) { ReadLength(); }

void TEdStream::ReadLength() noexcept {
  length_ = memo_ != nullptr ? memo_->Store().TextLength() : 0;
  // last_ is the index of the last character, and 0 for empty text as well.
  last_ = length_ > 0 ? length_ - 1 : 0;
}

int TEdStream::ClampToText(int position) const noexcept { return std::clamp(position, 0, length_); }

int TEdStream::Column() const noexcept {
  return segment_ != nullptr ? ClampToText(CharPosition()) - segmentStart_ : 0;
}

void TEdStream::SetCursor(TLineNode* segment, int segmentStart) noexcept {
  segment_ = segment;
  segmentStart_ = segmentStart;
  // With no segment, or a negative start, there is no window and the cursor serves nothing. Read
  // returns 0 in that case.
  if (segment == nullptr || segmentStart < 0) {
    ClearWindow();
    return;
  }
  // Only characters inside the text may be served from the window.
  SetWindow(segment->Text(), segmentStart, std::min(segment->Length(), length_ - segmentStart));
}

void TEdStream::AttachSegment(TLineNode* segment, int column, int segmentStart) noexcept {
  ReadLength();
  SetCursor(segment, segmentStart);
  // The position goes to the segment's start first, so that SetCharPosition below walks from a
  // known place to the column.
  MovePosition(segmentStart);
  // Walking from the segment's start settles a column at or past the segment's end on the following
  // segment, where Advance and PeekChar expect it.
  if (column != 0) SetCharPosition(segmentStart + column);
  // This sets the exact position even when column is 0 and no walk was needed.
  MovePosition(segmentStart + column);
}

void TEdStream::AttachAt(int offset) noexcept {
  if (memo_ == nullptr) {
    AttachSegment(nullptr, offset, 0);
    return;
  }
  const TLineLocation loc = memo_->Store().LocateOffset(offset);
  AttachSegment(loc.Segment, offset - loc.Start, loc.Start);
}

char TEdStream::PeekCharSlow() const noexcept {
  const int position = CharPosition();
  // Anything outside the text or outside the current segment reads as 0.
  if (segment_ == nullptr || position < 0 || position >= length_) return 0;
  const int column = position - segmentStart_;
  if (column < 0 || column >= segment_->Length()) return 0;
  return segment_->CharAt(column);
}

void TEdStream::WalkCursor(int from, int to) noexcept {
  TLineNode* segment = segment_;
  int start = segmentStart_;
  int column = from - start;
  if (to < from) {
    for (int distance = from - to; distance > 0;) {
      // Walking backward, the cursor stays in this segment once the remaining distance fits in the
      // columns before it. For example, at column 3 with distance 5, the walk enters a 4-character
      // previous segment at column 3 with distance 1 and stops there.
      if (distance <= column) break;
      if (segment->Prev == nullptr) break;  // the first character: the walk stops there
      distance -= column + 1;
      segment = segment->Prev;
      start -= segment->Length();
      column = segment->Length() - 1;
    }
  } else {
    for (int distance = to - from; distance > 0;) {
      const int length = segment->Length();
      // Walking forward, a target exactly at a segment's end moves on to the next segment's start.
      // For example, with length 10, column 7 and distance 3, the cursor lands at column 0 of the
      // next segment.
      if (distance < length - column) break;
      if (segment->Next == nullptr) break;  // after the last character: the walk stops there
      distance -= length - column;
      column = 0;
      start += length;
      segment = segment->Next;
    }
  }
  SetCursor(segment, start);
}

void TEdStream::SetCharPositionSlow(int position) noexcept {
  if (segment_ == nullptr) return;
  // Both ends are clamped, so a target outside the text leaves the cursor on the first or last
  // segment. The position itself is then set unclamped.
  WalkCursor(ClampToText(CharPosition()), ClampToText(position));
  MovePosition(position);
}

void TEdStream::AdvanceSlow() noexcept {
  if (segment_ == nullptr) return;
  const int position = CharPosition();
  if (position < 0) {  // the cursor waits on the first character until Position reaches it
    MovePosition(position + 1);
    return;
  }
  const int length = segment_->Length();
  const int column = Column();
  if (column < length - 1) {
    MovePosition(position + 1);
  } else if (segment_->Next != nullptr) {
    SetCursor(segment_->Next, segmentStart_ + length);
    MovePosition(position + 1);
  } else if (column == length - 1) {
    MovePosition(position + 1);  // the cursor rests after the last character
  }
}

void TEdStream::RetreatSlow() noexcept {
  const int position = CharPosition();
  if (segment_ == nullptr || position <= 0) return;
  if (position > length_) {  // the cursor waits after the last character until Position is back
    MovePosition(position - 1);
    return;
  }
  if (Column() == 0) {
    if (segment_->Prev == nullptr) return;
    // At column 0 the cursor first steps into the previous segment. At column 0 of the first
    // segment the position does not move.
    SetCursor(segment_->Prev, segmentStart_ - segment_->Prev->Length());
  }
  MovePosition(position - 1);
}

std::int64_t TEdStream::Read(void* buffer, std::int64_t count) {
  if (segment_ == nullptr || count <= 0 || CharPosition() < 0) return 0;
  char* out = static_cast<char*>(buffer);
  std::int64_t copied = 0;
  int position = CharPosition();
  int column = Column();
  while (copied < count && position < length_) {
    const int length = segment_->Length();
    // Each copy is bounded by what is left in the segment, in the request and in the text,
    // whichever is smallest.
    const std::int64_t take =
        std::min<std::int64_t>({length - column, count - copied, std::int64_t{length_} - position});
    if (take <= 0) break;  // a stale Length longer than the segments: nothing more to read
    std::memcpy(out + copied, segment_->Text() + column, static_cast<std::size_t>(take));
    copied += take;
    column += static_cast<int>(take);
    position += static_cast<int>(take);
    // The cursor moves on only when a next segment exists. After the last segment it stays at that
    // segment's end.
    if (column == length && segment_->Next != nullptr) {
      SetCursor(segment_->Next, segmentStart_ + length);
      column = 0;
    }
  }
  MovePosition(position);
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
      // Seek(0, soFromCurrent) only reports the position and moves nothing.
      if (offset != 0) SetCharPosition(ToCharOffset(CharPosition() + offset));
      break;
    case soFromEnd:
      // The offset is subtracted from the length: Seek(3, soFromEnd) on 100 characters goes to 97.
      // Without a memo this origin leaves the position as it is.
      if (memo_ != nullptr) SetCharPosition(ToCharOffset(length_ - offset));
      break;
    default: break;
  }
  return CharPosition();
}

// ---- TFastMemoryStream

TFastMemoryStream::TFastMemoryStream(const char* buffer) noexcept
    : TReadOnlyMemoryStream(buffer, buffer != nullptr ? static_cast<std::int64_t>(std::strlen(buffer)) : 0) {}

}  // namespace quintor
