// Mouse cursor numbers as applications set them on a control (HyperCursor, Cursor), and the pointer
// shape each one asks the host for.
#pragma once

#include "editor/core/code_memo_options.h"
#include "platform/control_host.h"

namespace quintor {

inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crHandPoint = -21;

// The host knows a few shapes only; a number it has no shape for shows the arrow.
[[nodiscard]] constexpr TCursorShape CursorShapeOf(TCursor cursor) noexcept {
  switch (cursor) {
    case crIBeam: return TCursorShape::csIBeam;
    case crHSplit: return TCursorShape::csHSplit;
    case crHandPoint: return TCursorShape::csHand;
    case crDrag: return TCursorShape::csDrag;
    default: return TCursorShape::csArrow;
  }
}

}  // namespace quintor
