// Word wrap as the control sees it: the wrap width and measuring it hands the store's reflow, and what
// the control does just before a reflow.
#include <algorithm>
#include <vector>

#include "editor/core/code_memo.h"

namespace quintor {

TWrapSettings TCustomCodeMemo::WrapSettings() const {
  TWrapSettings wrap;
  wrap.WordWrap = Settings().Has(smoWordWrap);
  wrap.WrapOverride = Settings().Has(smoWrapOverride);
  wrap.OverrideChars = Settings().WrapOverride.c_str();
  wrap.CharWidth = std::max(1, CharWidth());
  if (Settings().WordWrapColumn > 0) {
    // No wider than a segment can hold: the characters that fit stay below the width.
    wrap.WidthPixels = std::min(Settings().WordWrapColumn, kMaxSegmentLength + 1) * wrap.CharWidth;
  } else {
    const int pixels = MeasuredWidth() - TextLeft() - 2 * kScrollBarWidth;
    wrap.WidthPixels = pixels < 1 ? 8 : pixels;
  }
  if (!FixedPitch()) {
    // Proportional text is measured in the face of the default style.
    wrap.Metrics = &host_.Metrics();
    wrap.Font = Font();
    wrap.Font.Style = Settings().GetEffect(0).FontStyle;
  }
  if (OnWordBreakProc) wrap.WordBreak = &OnWordBreakProc;
  return wrap;
}

void TCustomCodeMemo::StoreBeforeReflow() {
  reflowPending_ = false;
  TLineNode* const first = view_.FirstChangedLine;
  if (first == nullptr || ActiveParserComponent() == nullptr || Loading()) return;
  Rehighlight();
  // The edit that reflows has not reported itself yet: its own re-highlight, after the edit, still
  // starts at this line (or at the segment the reflow puts in its place).
  view_.FirstChangedLine = first;
}

std::vector<int> TCustomCodeMemo::BlockLineStarts(int firstLine, int endLine, bool skipEmpty) const {
  std::vector<int> starts;
  const bool wrapped = Settings().Has(smoWordWrap);
  for (int line = firstLine; line < endLine; ++line) {
    const TLineLocation at = store_->LineByIndex(line);
    if (at.Segment == nullptr) break;
    if (wrapped && (at.Segment->LineFlags & lfContinuation) != 0) continue;
    if (skipEmpty && at.Segment->Text()[0] == kCR) continue;
    starts.push_back(at.Start);
  }
  return starts;
}

void TCustomCodeMemo::ReflowText() { store_->Reflow(*this, -1, -1); }

}  // namespace quintor
