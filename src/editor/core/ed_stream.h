// Character streams over the editor text. TEdStream walks the segments of a control's text store in
// place, forwards and backwards from any offset, so the highlighter, the searches and word movement can
// read the text without copying it. TFastMemoryStream is the read-only memory stream over a caller's
// NUL-terminated buffer.
#pragma once

#include <cstdint>

#include "lang/char_stream.h"
#include "platform/stream.h"

namespace quintor {

class TCustomCodeMemo;
class TLineNode;


// Read-only reader of a control's stored text (one CR per line end, no LF). It keeps a segment reference
// and must be attached again (AttachSegment / AttachAt) after any edit of the text: edits free segments.
//
// Position may be set beyond either end of the text; the cursor (Segment, Column) then rests on the first
// character or after the last one. invariant: with a Segment, the cursor addresses offset
// clamp(Position, 0, Length), and Column < Segment->Length() unless the cursor is after the last character.
// Keeping the cursor on the clamped offset makes every later walk start from where the cursor really is,
// so a stream that was sent past an end finds its way back to the right character.
//
// The cursor is kept as the segment and the offset of its first character; the column follows from the
// position. The segment's characters (those inside the text) are the base stream's window, so steps
// within a segment cost no virtual call; crossing into another segment goes through the slow paths below.
class TEdStream final : public TCustomEdStream {
 public:
  // memo may be null: the stream then has no text and is at its end.
  explicit TEdStream(TCustomCodeMemo* memo) noexcept;

  // Puts the cursor on column of segment, which starts at offset segmentStart; re-reads the text length.
  // A column at or past the segment's end moves on into the following segments.
  void AttachSegment(TLineNode* segment, int column, int segmentStart) noexcept;
  // Attaches at a character offset, finding its segment through the control's store.
  void AttachAt(int offset) noexcept;

  // Copies up to count stored characters from the cursor on and leaves the cursor after them. Gives
  // nothing when the position lies outside the text.
  std::int64_t Read(void* buffer, std::int64_t count) override;
  // Raises EStreamError 4203: the stream is read-only.
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // Origin soFromBeginning goes to offset, soFromCurrent moves by offset, soFromEnd goes offset
  // characters before the end (only with a control). Unknown origins do not move. Unlike other streams
  // it never raises: a position outside the text is accepted and clamps the cursor. Returns Position.
  std::int64_t Seek(std::int64_t offset, int origin) override;
  // Raises EStreamError 4203: the stream is read-only.
  void SetSize(std::int64_t new_size) override;

  [[nodiscard]] TCustomCodeMemo* Memo() const noexcept { return memo_; }
  // Last readable offset: Length - 1, or 0 for an empty text.
  [[nodiscard]] int Last() const noexcept { return last_; }
  // Text length read when the stream was created or last attached.
  [[nodiscard]] int Length() const noexcept { return length_; }
  [[nodiscard]] TLineNode* Segment() const noexcept { return segment_; }
  // Index of the cursor within Segment (0 without one).
  [[nodiscard]] int Column() const noexcept;

 protected:
  [[nodiscard]] char PeekCharSlow() const noexcept override;
  // Walks the cursor to position (without a Segment nothing happens). Costs the distance walked.
  void SetCharPositionSlow(int position) noexcept override;
  // At the end once Position reaches Length, so an empty text is at its end at once.
  [[nodiscard]] bool AtEndSlow() const noexcept override { return CharPosition() >= length_; }
  void AdvanceSlow() noexcept override;
  void RetreatSlow() noexcept override;

 private:
  void ReadLength() noexcept;
  // Offset the cursor addresses for a given Position.
  [[nodiscard]] int ClampToText(int position) const noexcept;
  // Puts the cursor on segment (first character at offset segmentStart) and lays the window over it.
  void SetCursor(TLineNode* segment, int segmentStart) noexcept;
  // Walks the cursor from offset `from` (where it stands) to offset `to`.
  void WalkCursor(int from, int to) noexcept;

  TCustomCodeMemo* memo_;
  int last_ = 0;
  int length_ = 0;
  TLineNode* segment_ = nullptr;  // not owned; valid only until the next edit of the text
  int segmentStart_ = 0;          // offset of segment_'s first character
};

// A read-only memory stream laid over a caller's NUL-terminated buffer, which must outlive the stream.
// Its size is the buffer's length up to the NUL; the buffer is never copied or freed. Write and SetSize
// raise EStreamError 4203.
class TFastMemoryStream final : public TReadOnlyMemoryStream {
 public:
  // A null buffer gives an empty stream.
  explicit TFastMemoryStream(const char* buffer) noexcept;
};

}  // namespace quintor
