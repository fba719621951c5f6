// The index of segment starts kept beside the segment list: line index <-> character offset in
// O(log n), and the number of line breaks before any segment in O(1) (the line number a display line
// shows under word wrap). Both are prefix sums kept with a lazy shift: one pending shift (step) covers
// every boundary past the step line, so typing inside a line adjusts a single number.
#pragma once

#include <cstdint>

#include "editor/core/split_vector.h"

namespace quintor {

class TLineNode;

// Count() + 1 non-decreasing boundaries: boundary i is the sum of the amounts of lines [0, i).
class TPrefixSums {
 public:
  TPrefixSums() { values_.InsertValue(0, 1, 0); }

  [[nodiscard]] int Count() const noexcept { return static_cast<int>(values_.Length()) - 1; }
  [[nodiscard]] int At(int boundary) const noexcept {
    const int stored = values_.ValueAt(boundary);
    return boundary > stepLine_ ? stored + stepLength_ : stored;
  }

  // Line afterLine's amount changed by delta: every later boundary moves.
  void Shift(int afterLine, int delta) noexcept;

  // Lines [first, first + removeCount) are replaced by addCount lines; amountOf(i) is the amount of
  // new line i. Room must have been reserved (Reserve) for the growth.
  template <typename F>
  void Replace(int first, int removeCount, int addCount, F amountOf) {
    const int base = At(first);
    const int removed = At(first + removeCount) - base;
    // Make the boundaries we touch hold real values.
    if (stepLine_ < first + removeCount) ApplyStep(first + removeCount);
    values_.Delete(first + 1, removeCount);
    stepLine_ -= removeCount;
    if (stepLine_ < first) stepLine_ = first;
    int pos = base;
    for (int i = 0; i < addCount; ++i) {
      pos += amountOf(i);
      values_.InsertValue(first + 1 + i, 1, pos);
    }
    stepLine_ += addCount;
    // Boundaries after the new lines move by the change in the sum.
    Shift(first + addCount, (pos - base) - removed);
  }

  void Reserve(int extra) { values_.Reserve(extra); }
  void Clear();
  [[nodiscard]] std::size_t Capacity() const noexcept { return values_.Capacity(); }

 private:
  void ApplyStep(int line) noexcept;
  void BackStep(int line) noexcept;

  SplitVector<std::int32_t> values_;
  // invariant: the real value of boundary i is values_[i] + (i > stepLine_ ? stepLength_ : 0)
  int stepLine_ = 0;
  int stepLength_ = 0;
};

class TLineIndex {
 public:
  [[nodiscard]] int Count() const noexcept { return static_cast<int>(nodes_.Length()); }
  [[nodiscard]] TLineNode* Node(int line) const noexcept { return nodes_.ValueAt(line); }
  // The segment of a line was moved in memory; its text (and so its line end) is unchanged.
  void SetNode(int line, TLineNode* node) noexcept { nodes_.SetValueAt(line, node); }

  // Character offset where line starts; Start(Count()) is the text length.
  [[nodiscard]] int Start(int line) const noexcept { return starts_.At(line); }
  // How many of the segments before line end with a line break (CR); line may be Count().
  [[nodiscard]] int BreaksBefore(int line) const noexcept { return breaks_.At(line); }

  // The line holding offset: the last line whose start is <= offset (clamped to the first and last line).
  [[nodiscard]] int LineOf(int offset) const noexcept;

  // A line's length changed by delta (its line end did not): every later start moves.
  void Resize(int line, int delta) noexcept { starts_.Shift(line, delta); }

  // Lines [first, first + removeCount) are replaced by addCount lines with the given nodes and lengths.
  // The nodes' text must be in place: their line ends are counted.
  void Replace(int first, int removeCount, TLineNode* const* nodes, const int* lengths, int addCount);

  void Clear();

  // Reserves room so that Replace of up to extra lines cannot fail for want of memory.
  void Reserve(int extra);

  [[nodiscard]] std::size_t MemoryBytes() const noexcept {
    return nodes_.Capacity() * sizeof(TLineNode*) + (starts_.Capacity() + breaks_.Capacity()) * sizeof(std::int32_t);
  }

 private:
  SplitVector<TLineNode*> nodes_;  // one per line
  TPrefixSums starts_;             // segment lengths; the last boundary is the text length
  TPrefixSums breaks_;             // 1 per segment ending with CR
};

}  // namespace quintor
