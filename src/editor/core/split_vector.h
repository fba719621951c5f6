// A gap buffer: a vector with a movable hole, so that runs of inserts and deletes near one place cost
// only the distance the gap moves. Holds trivially copyable values.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace quintor {

template <typename T>
class SplitVector {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  [[nodiscard]] std::ptrdiff_t Length() const noexcept { return lengthBody_; }

  [[nodiscard]] T ValueAt(std::ptrdiff_t pos) const noexcept {
    assert(pos >= 0 && pos < lengthBody_);
    return pos < part1Length_ ? body_[pos] : body_[pos + gapLength_];
  }

  void SetValueAt(std::ptrdiff_t pos, T value) noexcept {
    assert(pos >= 0 && pos < lengthBody_);
    if (pos < part1Length_) body_[pos] = value;
    else body_[pos + gapLength_] = value;
  }

  // Inserts count copies of value before pos. Memory is obtained before anything moves.
  void InsertValue(std::ptrdiff_t pos, std::ptrdiff_t count, T value) {
    assert(pos >= 0 && pos <= lengthBody_ && count >= 0);
    if (count == 0) return;
    RoomFor(count);
    GapTo(pos);
    std::fill_n(body_.begin() + part1Length_, count, value);
    part1Length_ += count;
    gapLength_ -= count;
    lengthBody_ += count;
  }

  void Delete(std::ptrdiff_t pos, std::ptrdiff_t count) noexcept {
    assert(pos >= 0 && count >= 0 && pos + count <= lengthBody_);
    if (count == 0) return;
    if (pos == 0 && count == lengthBody_) {
      part1Length_ = 0;
      gapLength_ = static_cast<std::ptrdiff_t>(body_.size());
      lengthBody_ = 0;
      return;
    }
    GapTo(pos);
    gapLength_ += count;
    lengthBody_ -= count;
  }

  // Applies f to every element of [first, last) in place.
  template <typename F>
  void ForRange(std::ptrdiff_t first, std::ptrdiff_t last, F f) noexcept {
    std::ptrdiff_t i = first;
    for (; i < last && i < part1Length_; ++i) f(body_[i]);
    for (; i < last; ++i) f(body_[i + gapLength_]);
  }

  void Clear() noexcept { Delete(0, lengthBody_); }

  // Makes room for count more values without moving the gap unless it has to grow.
  void Reserve(std::ptrdiff_t count) { RoomFor(count); }

  [[nodiscard]] std::size_t Capacity() const noexcept { return body_.size(); }

 private:
  void GapTo(std::ptrdiff_t pos) noexcept {
    if (pos == part1Length_) return;
    if (pos < part1Length_) {
      // Move [pos, part1Length_) to the end of the gap.
      std::copy_backward(body_.begin() + pos, body_.begin() + part1Length_,
                         body_.begin() + part1Length_ + gapLength_);
    } else {
      std::copy(body_.begin() + part1Length_ + gapLength_, body_.begin() + pos + gapLength_,
                body_.begin() + part1Length_);
    }
    part1Length_ = pos;
  }

  void RoomFor(std::ptrdiff_t count) {
    if (gapLength_ >= count) return;
    // Grow geometrically; the new gap sits at the end, so close the old one first.
    GapTo(lengthBody_);
    const std::size_t wanted = static_cast<std::size_t>(lengthBody_ + count);
    const std::size_t grown = std::max<std::size_t>(wanted + wanted / 2, 16);
    body_.resize(grown);
    gapLength_ = static_cast<std::ptrdiff_t>(body_.size()) - lengthBody_;
  }

  // invariant: lengthBody_ + gapLength_ == body_.size(); the gap is [part1Length_, part1Length_ + gapLength_)
  std::vector<T> body_;
  std::ptrdiff_t lengthBody_ = 0;
  std::ptrdiff_t part1Length_ = 0;
  std::ptrdiff_t gapLength_ = 0;
};

}  // namespace quintor
