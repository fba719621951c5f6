#include "editor/core/line_index.h"

#include <cassert>

#include "editor/core/line_node.h"

namespace quintor {

void TPrefixSums::ApplyStep(int line) noexcept {
  const int last = Count();
  if (line > last) line = last;
  if (stepLength_ != 0 && line > stepLine_) {
    const int step = stepLength_;
    values_.ForRange(stepLine_ + 1, line + 1, [step](std::int32_t& v) { v += step; });
  }
  stepLine_ = line;
  if (stepLine_ >= last) {
    stepLine_ = last;
    stepLength_ = 0;
  }
}

void TPrefixSums::BackStep(int line) noexcept {
  if (stepLength_ != 0 && line < stepLine_) {
    const int step = stepLength_;
    values_.ForRange(line + 1, stepLine_ + 1, [step](std::int32_t& v) { v -= step; });
  }
  stepLine_ = line;
}

void TPrefixSums::Shift(int afterLine, int delta) noexcept {
  if (delta == 0) return;
  const int last = Count();
  if (afterLine >= last) return;  // no boundary after it
  if (stepLength_ == 0) {
    stepLine_ = afterLine;
    stepLength_ = delta;
  } else if (afterLine >= stepLine_) {
    ApplyStep(afterLine);
    stepLength_ += delta;
  } else if (afterLine >= stepLine_ - last / 10) {
    BackStep(afterLine);
    stepLength_ += delta;
  } else {
    ApplyStep(last);
    stepLine_ = afterLine;
    stepLength_ = delta;
  }
}

void TPrefixSums::Clear() {
  values_.Clear();
  // The buffer keeps its capacity, so this insert does not allocate.
  values_.InsertValue(0, 1, 0);
  stepLine_ = 0;
  stepLength_ = 0;
}

int TLineIndex::LineOf(int offset) const noexcept {
  const int count = Count();
  if (count == 0) return 0;
  int lo = 0;
  int hi = count - 1;
  if (offset >= Start(hi)) return hi;
  // Binary search for the last start <= offset; starts strictly increase since no segment is empty.
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (Start(mid) <= offset) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

void TLineIndex::Reserve(int extra) {
  // Only growing moves the gap: a replacement in the middle of a long text stays where it is, so a
  // run of them (a reflow from top to bottom) costs what the gap moves between them.
  nodes_.Reserve(extra);
  starts_.Reserve(extra);
  breaks_.Reserve(extra);
}

void TLineIndex::Replace(int first, int removeCount, TLineNode* const* nodes, const int* lengths, int addCount) {
  assert(first >= 0 && removeCount >= 0 && first + removeCount <= Count());
  // Obtain memory first, so that nothing changes when it fails.
  if (addCount > removeCount) Reserve(addCount - removeCount);
  nodes_.Delete(first, removeCount);
  for (int i = 0; i < addCount; ++i) nodes_.InsertValue(first + i, 1, nodes[i]);
  starts_.Replace(first, removeCount, addCount, [lengths](int i) { return lengths[i]; });
  breaks_.Replace(first, removeCount, addCount, [nodes](int i) { return nodes[i]->EndsWithCR() ? 1 : 0; });
}

void TLineIndex::Clear() {
  nodes_.Clear();
  starts_.Clear();
  breaks_.Clear();
}

}  // namespace quintor
