// The heights of the browser area and the editor area in the three layouts of the editor area, and the
// splitter percentage that the normal layout keeps. Pure arithmetic: the window measures, calls these
// and applies the heights.
#pragma once

#include <cstdint>
#include <string>

namespace quintor {

enum class TEditorState : std::uint8_t { Normal = 0, Minimised = 1, Maximised = 2 };

struct TAreaHeights {
  std::int32_t Browser = 0;
  std::int32_t Editor = 0;
  bool BrowserVisible = true;
  bool SplitterVisible = true;
};

inline constexpr std::int32_t kSplitterHeight = 3;

// The editor area's height in the normal layout: `available` (the space above the status bar) less the
// browser's share, rounded half to even.
[[nodiscard]] std::int32_t NormalEditorHeight(std::int32_t available, std::int32_t splitterPercent);

// The browser area's share of the two heights in percent, rounded half to even. With no height in either
// area there is no share to measure, and `current` stays.
[[nodiscard]] std::int32_t SplitterPercentOf(std::int32_t browserHeight, std::int32_t editorHeight,
                                             std::int32_t current);

// "75%": the splitter's hint.
[[nodiscard]] std::string SplitterHint(std::int32_t splitterPercent);

// Both areas for a layout. Minimised, the editor area keeps only its header row (`headerHeight`: the tab
// row's top plus its height); maximised, it takes everything and the browser area is hidden. A state
// outside the three reads as normal.
[[nodiscard]] TAreaHeights LayoutAreas(TEditorState state, std::int32_t available, std::int32_t splitterPercent,
                                       std::int32_t headerHeight);

// Splitter Up and Down act only in the normal layout and never squeeze an area below its floor.
[[nodiscard]] bool CanMoveSplitterUp(TEditorState state, std::int32_t browserHeight);
[[nodiscard]] bool CanMoveSplitterDown(TEditorState state, std::int32_t editorHeight);
inline constexpr std::int32_t kSplitterStep = 10;

}  // namespace quintor
