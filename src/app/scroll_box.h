// The ScrollBox mode of the browser area: instead of filling the area, the browser keeps a fixed size
// (ScrollBoxWidth × ScrollBoxHeight) and the area scrolls over it, to preview a page at the size of a
// smaller screen. This holds the mode, the scroll positions kept while it is off, and the arithmetic of
// the scroll commands; the window applies the layout it reports.
#pragma once

#include <cstdint>
#include <optional>

namespace quintor {

struct TScrollPositions {
  std::int32_t Horz = 0;
  std::int32_t Vert = 0;
  friend bool operator==(const TScrollPositions&, const TScrollPositions&) = default;
};

// How the browser area is to be laid out.
struct TScrollBoxLayout {
  // The browser fills the area; otherwise it has the size Width × Height.
  bool FillArea = true;
  std::int32_t Width = 800;
  std::int32_t Height = 600;
  // The area's two scroll bars: their thickness, and whether they are shown.
  std::int32_t BarSize = 0;
  bool BarsVisible = false;
  friend bool operator==(const TScrollBoxLayout&, const TScrollBoxLayout&) = default;
};

enum class TScrollCommand : std::uint8_t { Up, Down, PageUp, PageDown, Home, End };

// The new position of one scroll bar. `page` is the area's extent along the bar (its height for the
// vertical bar, its width for the horizontal one); a line is a tenth of it (integer division). The
// result stays within 0..maximum, the bar's largest position.
[[nodiscard]] std::int32_t ScrollBoxPosition(TScrollCommand command, std::int32_t position, std::int32_t page,
                                             std::int32_t maximum) noexcept;

class TScrollBox {
 public:
  static constexpr std::int32_t kBarSize = 9;

  TScrollBox() = default;

  [[nodiscard]] bool On() const noexcept { return on_; }
  // The positions the bars return to when the mode is turned on again.
  [[nodiscard]] TScrollPositions Saved() const noexcept { return saved_; }
  [[nodiscard]] const TScrollBoxLayout& Layout() const noexcept { return layout_; }

  // The menu toggle. Turning it off keeps `current` (the bars' positions) for the next time; turning it
  // on returns the positions to give the bars.
  std::optional<TScrollPositions> Toggle(TScrollPositions current);
  // The window was shown or the preferences confirmed: the browser's size in the mode. It shows at
  // once only while the browser is not filling the area.
  void SetSize(std::int32_t width, std::int32_t height) noexcept;
  // The browser's first navigation reveals it filling the area, whatever the mode; the next toggle
  // applies the mode again.
  void FirstNavigation() noexcept { layout_.FillArea = true; }

 private:
  bool on_ = false;
  TScrollPositions saved_;
  TScrollBoxLayout layout_;  // invariant: BarsVisible == on_, BarSize == (on_ ? kBarSize : 0)
};

}  // namespace quintor
