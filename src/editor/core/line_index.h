// The index of segment starts kept beside the segment list: line index <-> character offset in
// O(log n). Start offsets after an edit are shifted lazily: one pending shift (step) covers every
// boundary past stepLine_, so typing inside a line adjusts a single number.
#pragma once

#include <cstdint>

#include "editor/core/split_vector.h"

namespace quintor {

class TLineNode;

class TLineIndex {
 public:
  TLineIndex() { starts_.InsertValue(0, 1, 0); }

  [[nodiscard]] int Count() const noexcept { return static_cast<int>(nodes_.Length()); }
  [[nodiscard]] TLineNode* Node(int line) const noexcept { return nodes_.ValueAt(line); }
  void SetNode(int line, TLineNode* node) noexcept { nodes_.SetValueAt(line, node); }

  // Character offset where line starts; Start(Count()) is the text length.
  [[nodiscard]] int Start(int line) const noexcept {
    const int stored = starts_.ValueAt(line);
    return line > stepLine_ ? stored + stepLength_ : stored;
  }

  // The line holding offset: the last line whose start is <= offset (clamped to the first and last line).
  [[nodiscard]] int LineOf(int offset) const noexcept;

  // A line's length changed by delta: every later start moves.
  void Resize(int line, int delta);

  // Lines [first, first + removeCount) are replaced by addCount lines with the given nodes and lengths.
  void Replace(int first, int removeCount, TLineNode* const* nodes, const int* lengths, int addCount);

  void Clear();

  // Reserves room so that Replace of up to extra lines cannot fail for want of memory.
  void Reserve(int extra);

  [[nodiscard]] std::size_t MemoryBytes() const noexcept {
    return nodes_.Capacity() * sizeof(TLineNode*) + starts_.Capacity() * sizeof(std::int32_t);
  }

 private:
  void ApplyStep(int line) noexcept;
  void BackStep(int line) noexcept;
  void Shift(int afterLine, int delta) noexcept;

  SplitVector<TLineNode*> nodes_;  // one per line
  SplitVector<std::int32_t> starts_;  // Count() + 1 boundaries; the last one is the text length
  // invariant: the real value of boundary i is starts_[i] + (i > stepLine_ ? stepLength_ : 0)
  int stepLine_ = 0;
  int stepLength_ = 0;
};

}  // namespace quintor
