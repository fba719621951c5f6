/*
 * Computes the editor and browser heights for each layout and the splitter percentage between
 * them. The arithmetic runs in 64 bits so that products such as height * 100 cannot overflow,
 * negative heights count as zero, and the percentage is clamped to 0..100 before use.
 */
#include "app/editor_area_layout.h"

#include <algorithm>

namespace quintor {

namespace {

// numerator / denominator for non-negative values and a positive denominator, half to even.
std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t denominator) {
  std::int64_t quotient = numerator / denominator;
  const std::int64_t twice = 2 * (numerator % denominator);
  // A remainder of exactly half rounds to the even quotient: 6250 / 100 gives 62 remainder 50 and
  // stays 62, while 6750 / 100 gives 67 remainder 50 and becomes 68.
  if (twice > denominator || (twice == denominator && quotient % 2 != 0)) ++quotient;
  return quotient;
}

}  // namespace

std::int32_t NormalEditorHeight(std::int32_t available, std::int32_t splitterPercent) {
  const std::int64_t percent = std::clamp<std::int64_t>(splitterPercent, 0, 100);
  const std::int64_t height = std::max<std::int64_t>(available, 0);
  return static_cast<std::int32_t>(RoundHalfEven(height * (100 - percent), 100));
}

std::int32_t SplitterPercentOf(std::int32_t browserHeight, std::int32_t editorHeight, std::int32_t current) {
  const std::int64_t browser = std::max<std::int64_t>(browserHeight, 0);
  const std::int64_t total = browser + std::max<std::int64_t>(editorHeight, 0);
  // This guard prevents a division by zero, and the caller's percentage comes back unchanged.
  if (total <= 0) return current;
  return static_cast<std::int32_t>(RoundHalfEven(browser * 100, total));
}

std::string SplitterHint(std::int32_t splitterPercent) { return std::to_string(splitterPercent) + "%"; }

TAreaHeights LayoutAreas(TEditorState state, std::int32_t available, std::int32_t splitterPercent,
                         std::int32_t headerHeight) {
  const std::int32_t space = std::max(available, 0);
  TAreaHeights areas;
  switch (state) {
    case TEditorState::Minimised:
      // The header is capped at the space, so the browser's height never goes negative.
      areas.Editor = std::clamp(headerHeight, 0, space);
      areas.Browser = space - areas.Editor;
      areas.SplitterVisible = false;
      return areas;
    case TEditorState::Maximised:
      areas.Editor = space;
      areas.BrowserVisible = false;
      areas.SplitterVisible = false;
      return areas;
    default:
      areas.Editor = NormalEditorHeight(space, splitterPercent);
      // The splitter's 3 pixels come out of the browser's share. For example, 400 available at 75%
      // gives the editor 100 and the browser 297.
      areas.Browser = std::max(space - areas.Editor - kSplitterHeight, 0);
      return areas;
  }
}

bool CanMoveSplitterUp(TEditorState state, std::int32_t browserHeight) {
  // After a step of 10 the browser must stay above 90: a browser of 101 allows the move, one of
  // 100 does not.
  return state == TEditorState::Normal && browserHeight - kSplitterStep > 90;
}

bool CanMoveSplitterDown(TEditorState state, std::int32_t editorHeight) {
  // After a step of 10 the editor must stay above 30: an editor of 41 allows the move, one of 40
  // does not.
  return state == TEditorState::Normal && editorHeight - kSplitterStep > 30;
}

}  // namespace quintor
