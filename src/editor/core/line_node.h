// One stored text segment. The header and its characters (NUL-terminated) and room for one token value
// per character live in one block, so that a segment costs a single allocation; the block is owned
// and allocated by the text store, which alone creates, resizes and frees segments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quintor {

// LineState bits. The field holds 16 bits: every bit the editor uses fits, and the two bytes saved
// hold the segment's end-state digest.
constexpr std::uint32_t lsRepaint = 0x01;
constexpr std::uint32_t lsRestyle = 0x02;
constexpr std::uint32_t lsHasTab = 0x04;
constexpr std::uint32_t lsRescan = 0x10;
static_assert(((lsRepaint | lsRestyle | lsHasTab | lsRescan) & ~0xFFFFu) == 0, "LineState keeps 16 bits");

// LineFlags bits: 0-9 are the numbered bookmarks.
constexpr std::uint16_t lfBookmarkMask = 0x03FF;
constexpr std::uint16_t lfContinuation = 0x1000;

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kTAB = '\t';

// Longest segment an insertion produces: 2046 characters plus a CR or one more character.
constexpr int kMaxSegment = 2046;
constexpr int kMaxSegmentLength = kMaxSegment + 1;

class TLineNode {
 public:
  TLineNode* Next = nullptr;
  TLineNode* Prev = nullptr;
  std::uint16_t LineState = 0;
  std::uint16_t LineFlags = 0;
  std::uint16_t MarkBits = 0;

  [[nodiscard]] int Length() const noexcept { return length_; }
  [[nodiscard]] char* Text() noexcept { return reinterpret_cast<char*>(this) + sizeof(TLineNode); }
  [[nodiscard]] const char* Text() const noexcept {
    return reinterpret_cast<const char*>(this) + sizeof(TLineNode);
  }
  [[nodiscard]] char CharAt(int i) const noexcept { return Text()[i]; }
  [[nodiscard]] bool EndsWithCR() const noexcept { return length_ > 0 && Text()[length_ - 1] == kCR; }
  [[nodiscard]] bool HasTab() const noexcept { return (LineState & lsHasTab) != 0; }

  // One token value per character, or nullptr when the segment has none.
  [[nodiscard]] std::uint8_t* StyleBytes() noexcept { return HasStyle() ? StyleArea() : nullptr; }
  [[nodiscard]] const std::uint8_t* StyleBytes() const noexcept {
    return HasStyle() ? reinterpret_cast<const std::uint8_t*>(Text() + length_ + 1) : nullptr;
  }
  // Gives the segment style bytes (contents undefined until written) and returns them. New style
  // bytes come with an unknown end state.
  std::uint8_t* EnsureStyleBytes() noexcept {
    if (!HasStyle()) endState_ = kUnknownEndState;
    flags_ |= kHasStyle;
    return StyleArea();
  }
  void DropStyleBytes() noexcept {
    flags_ &= static_cast<std::uint8_t>(~kHasStyle);
    endState_ = kUnknownEndState;
  }
  [[nodiscard]] bool HasStyle() const noexcept { return (flags_ & kHasStyle) != 0; }

  // A digest of the scanner's state where the highlighter finished this segment's style bytes: what
  // it would carry into the next segment. The highlighter compares it before it trusts the following
  // segments' old values (equal values alone do not show that the scan that made them started from the
  // same state), and restarts a run only where a state it can restore reproduces it.
  // kUnknownEndState when the style bytes came from elsewhere (reflow, SMM_SETSTYLES) or were dropped;
  // the highlighter never stores that value for a known state.
  //
  // 32 bits of a well-mixed 64-bit digest: two different states give the same value with a chance of
  // 2^-32 per comparison. A run compares once per unchanged segment it reaches and ends at the first
  // one whose state and values both match, so a false match (which would leave the segments after it
  // coloured for the old state, or restart a run in the wrong state) is expected about once in four
  // billion edits that change a line's end state.
  static constexpr std::uint32_t kUnknownEndState = 0;
  [[nodiscard]] std::uint32_t EndState() const noexcept { return endState_; }
  void SetEndState(std::uint32_t digest) noexcept { endState_ = digest; }

  [[nodiscard]] bool HasSideData() const noexcept { return (flags_ & kHasSideData) != 0; }

 private:
  friend class TTextStore;
  static constexpr std::uint8_t kHasStyle = 0x01;
  static constexpr std::uint8_t kHasSideData = 0x02;  // line track or paint arguments held by the store

  TLineNode() = default;
  [[nodiscard]] std::uint8_t* StyleArea() noexcept { return reinterpret_cast<std::uint8_t*>(Text() + length_ + 1); }

  // Bytes a block needs to hold capacity characters, their NUL and their style bytes.
  static constexpr std::size_t BlockSize(int capacity) noexcept {
    return sizeof(TLineNode) + 2 * static_cast<std::size_t>(capacity) + 1;
  }

  std::uint16_t length_ = 0;
  std::uint16_t capacity_ = 0;  // characters the block can hold (with NUL and style bytes)
  std::uint8_t flags_ = 0;
  std::uint32_t endState_ = kUnknownEndState;  // fills the header's last four bytes
};

static_assert(sizeof(TLineNode) == 32, "the segment header is kept small: it is paid once per line");

}  // namespace quintor
