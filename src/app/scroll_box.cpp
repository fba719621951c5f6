/*
 * Holds the scroll arithmetic and the mode toggle of the ScrollBox view. ScrollBoxPosition depends
 * only on its arguments. TScrollBox keeps its layout's bar fields matching on_ by setting them
 * together in Toggle.
 */
#include "app/scroll_box.h"

#include <algorithm>

namespace quintor {

std::int32_t ScrollBoxPosition(TScrollCommand command, std::int32_t position, std::int32_t page,
                               std::int32_t maximum) noexcept {
  // In 64 bits: a position near the top of its range plus a page must not overflow before the clamp.
  const std::int64_t from = position;
  const std::int64_t extent = page;
  const std::int64_t line = extent / 10;
  std::int64_t target = from;
  switch (command) {
    case TScrollCommand::Up: target = from - line; break;
    case TScrollCommand::Down: target = from + line; break;
    // Page moves keep one line of overlap: with page 600 a line is 60, so PageDown from 100 gives
    // 640 and PageUp from 640 gives 100, before the clamp.
    case TScrollCommand::PageUp: target = from + line - extent; break;
    case TScrollCommand::PageDown: target = from + extent - line; break;
    case TScrollCommand::Home: target = 0; break;
    case TScrollCommand::End: target = maximum; break;
  }
  // A negative maximum counts as 0, so every command then gives 0.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(target, 0, std::max<std::int32_t>(maximum, 0)));
}

std::optional<TScrollPositions> TScrollBox::Toggle(TScrollPositions current) {
  on_ = !on_;
  if (!on_) saved_ = current;
  layout_.FillArea = !on_;
  layout_.BarSize = on_ ? kBarSize : 0;
  layout_.BarsVisible = on_;
  if (on_) return saved_;
  return std::nullopt;
}

void TScrollBox::SetSize(std::int32_t width, std::int32_t height) noexcept {
  layout_.Width = width;
  layout_.Height = height;
}

}  // namespace quintor
