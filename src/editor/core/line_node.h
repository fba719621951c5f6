// One stored text segment. The header and its characters (NUL-terminated) and room for one token value
// per character live in one block, so that a segment costs a single allocation; the block is owned
// and allocated by the text store, which alone creates, resizes and frees segments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quintor {

// LineState bits.
constexpr std::uint32_t lsRepaint = 0x01;
constexpr std::uint32_t lsRestyle = 0x02;
constexpr std::uint32_t lsHasTab = 0x04;
constexpr std::uint32_t lsRescan = 0x10;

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
  std::uint32_t LineState = 0;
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
  // Gives the segment style bytes (contents undefined until written) and returns them.
  std::uint8_t* EnsureStyleBytes() noexcept {
    flags_ |= kHasStyle;
    return StyleArea();
  }
  void DropStyleBytes() noexcept { flags_ &= static_cast<std::uint8_t>(~kHasStyle); }
  [[nodiscard]] bool HasStyle() const noexcept { return (flags_ & kHasStyle) != 0; }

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
};

static_assert(sizeof(TLineNode) == 32, "the segment header is kept small: it is paid once per line");

}  // namespace quintor
