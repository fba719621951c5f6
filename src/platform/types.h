// Basic value types shared by the engine: the message-word types, colours, shortcuts and geometry.
#pragma once

#include <cstdint>

namespace quintor {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
// Message parameters are pointer-sized so that pointers can travel in them as the messages say.
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// A colour: 0x00BBGGRR, or a system colour when the top byte is 0xFF (index in the low byte).
using TColor = std::int32_t;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
// System colours: the host resolves them to the desktop's palette when it paints.
constexpr TColor SystemColor(int index) noexcept { return static_cast<TColor>(0xFF000000u | static_cast<unsigned>(index)); }
[[nodiscard]] constexpr bool IsSystemColor(TColor c) noexcept { return (static_cast<std::uint32_t>(c) >> 24) == 0xFF; }
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clGrayText = SystemColor(17);

// A key value: virtual key in the low byte, Shift 0x2000, Ctrl 0x4000, Alt 0x8000.
using TShortCut = std::uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

struct TPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  constexpr TPoint() noexcept = default;
  constexpr TPoint(std::int32_t ax, std::int32_t ay) noexcept : x(ax), y(ay) {}
  friend constexpr bool operator==(const TPoint&, const TPoint&) noexcept = default;
};

struct TRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  constexpr TRect() noexcept = default;
  constexpr TRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) noexcept
      : left(l), top(t), right(r), bottom(b) {}
  [[nodiscard]] constexpr std::int32_t Width() const noexcept { return right - left; }
  [[nodiscard]] constexpr std::int32_t Height() const noexcept { return bottom - top; }
  [[nodiscard]] constexpr bool IsEmpty() const noexcept { return right <= left || bottom <= top; }
  [[nodiscard]] constexpr bool Contains(TPoint p) const noexcept {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  friend constexpr bool operator==(const TRect&, const TRect&) noexcept = default;
};

// The shift state of a key or mouse event, as a small bit set.
enum class TShiftFlag : std::uint8_t {
  ssShift = 0x01,
  ssAlt = 0x02,
  ssCtrl = 0x04,
  ssLeft = 0x08,
  ssRight = 0x10,
  ssMiddle = 0x20,
  ssDouble = 0x40,
};

class TShiftState {
 public:
  constexpr TShiftState() noexcept = default;
  constexpr TShiftState(TShiftFlag f) noexcept : bits_(static_cast<std::uint8_t>(f)) {}  // NOLINT: a flag is a set
  [[nodiscard]] constexpr bool Contains(TShiftFlag f) const noexcept {
    return (bits_ & static_cast<std::uint8_t>(f)) != 0;
  }
  constexpr TShiftState& operator|=(TShiftState o) noexcept {
    bits_ |= o.bits_;
    return *this;
  }
  constexpr TShiftState& Exclude(TShiftFlag f) noexcept {
    bits_ &= static_cast<std::uint8_t>(~static_cast<std::uint8_t>(f));
    return *this;
  }
  friend constexpr TShiftState operator|(TShiftState a, TShiftState b) noexcept { return a |= b; }
  [[nodiscard]] constexpr std::uint8_t Bits() const noexcept { return bits_; }
  [[nodiscard]] constexpr bool Empty() const noexcept { return bits_ == 0; }
  friend constexpr bool operator==(TShiftState, TShiftState) noexcept = default;

 private:
  std::uint8_t bits_ = 0;
};

constexpr TShiftState operator|(TShiftFlag a, TShiftFlag b) noexcept { return TShiftState(a) | TShiftState(b); }

}  // namespace quintor
