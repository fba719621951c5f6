// The character-stream interface through which the scanner, keyword lookups and script events read
// the text they work on. The editor's stream over its text store implements it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/stream.h"

namespace quintor {

// The character-stream interface the scanner and script events read. A stream position is a character
// offset into the text; it may lie outside the text (before its start or past its end), where there is
// no character.
//
// The character position is reached through CharPosition / SetCharPosition rather than through names
// that would hide TStream's non-virtual GetPosition / SetPosition (64-bit, routed through Seek). Both
// pairs describe the same position: a stream's Seek must move exactly as SetCharPosition does and return
// CharPosition, so TStream::GetPosition() == CharPosition() always holds.
//
// The highlighter calls these operations for every character it looks at, so they are not virtual:
// each one first tries the *window*, a run of characters the derived stream has laid out contiguously
// in memory, and only at the window's edges (or outside the text) calls the derived stream's virtual
// slow path, which may move on to the next run and lay out a new window.
//
// The window is a promise the derived stream makes: the characters at positions [start, start + length)
// are chars[0 .. length), all of them inside the text, and moving between them (Advance from any of them
// but the last, Retreat from any but the first, SetCharPosition onto any) changes nothing in the derived
// stream but the position held here. A derived stream must therefore derive the rest of its cursor from
// CharPosition() while the position stays inside the window, and lay a new window (or clear it) whenever
// its own cursor moves elsewhere.
class TCustomEdStream : public TStream {
 public:
  // The character under the cursor; 0 when there is none (outside the text). Callers normally test
  // AtEnd first: the text itself may hold code 0.
  [[nodiscard]] char PeekChar() const noexcept {
    const std::int64_t offset = WindowOffset(position_);
    return offset >= 0 && offset < windowLength_ ? windowChars_[offset] : PeekCharSlow();
  }
  // The character under the cursor as a code 0..255, or -1 where AtEnd holds: AtEnd and PeekChar
  // in one look at the window.
  [[nodiscard]] int PeekCode() const noexcept {
    const std::int64_t offset = WindowOffset(position_);
    if (offset >= 0 && offset < windowLength_) return static_cast<unsigned char>(windowChars_[offset]);
    return AtEndSlow() ? -1 : static_cast<unsigned char>(PeekCharSlow());
  }
  [[nodiscard]] int CharPosition() const noexcept { return position_; }
  // The characters from the position to the end of the window, laid out contiguously: a reader may
  // look at them in place and then move with SetCharPosition. Empty where the position lies outside
  // the window; the characters after the window (if any) are then read the usual way.
  [[nodiscard]] std::string_view Contiguous() const noexcept {
    const std::int64_t offset = WindowOffset(position_);
    if (offset < 0 || offset >= windowLength_) return {};
    return {windowChars_ + offset, static_cast<std::size_t>(windowLength_ - offset)};
  }
  void SetCharPosition(int position) noexcept {
    const std::int64_t offset = WindowOffset(position);
    if (offset >= 0 && offset < windowLength_) position_ = position;
    else SetCharPositionSlow(position);
  }
  // True once the position is past the last character.
  [[nodiscard]] bool AtEnd() const noexcept {
    const std::int64_t offset = WindowOffset(position_);
    return offset >= 0 && offset < windowLength_ ? false : AtEndSlow();
  }
  // One character forward; does not move past the end of the text.
  void Advance() noexcept {
    const std::int64_t offset = WindowOffset(position_);
    if (offset >= 0 && offset + 1 < windowLength_) ++position_;
    else AdvanceSlow();
  }
  // Moves forward over every character for which inside(c) holds, as repeated PeekChar / Advance
  // would, but a window at a time.
  template <class TPredicate>
  void AdvanceWhile(TPredicate inside) noexcept {
    for (;;) {
      if (AtEnd() || !inside(PeekChar())) return;
      const std::int64_t offset = WindowOffset(position_);
      if (offset >= 0 && offset < windowLength_) {
        // Within the window up to its last character; crossing into the next window is Advance's.
        const char* p = windowChars_ + offset;
        const char* last = windowChars_ + windowLength_ - 1;
        while (p < last && inside(*p)) ++p;
        position_ = static_cast<int>(windowStart_ + (p - windowChars_));
        if (p < last) return;
        if (!inside(*p)) return;
      }
      Advance();
    }
  }
  // One character back; does not move before the start of the text.
  void Retreat() noexcept {
    const std::int64_t offset = WindowOffset(position_);
    if (offset > 0 && offset < windowLength_) --position_;
    else RetreatSlow();
  }

 protected:
  TCustomEdStream() = default;

  // The slow paths, called when the fast path of the operation of the same name cannot answer from
  // the window. Each must behave exactly as the operation is documented above.
  [[nodiscard]] virtual char PeekCharSlow() const noexcept = 0;
  virtual void SetCharPositionSlow(int position) noexcept = 0;
  [[nodiscard]] virtual bool AtEndSlow() const noexcept = 0;
  virtual void AdvanceSlow() noexcept = 0;
  virtual void RetreatSlow() noexcept = 0;

  // Sets the position without touching the window (for the derived stream's own moves).
  void MovePosition(int position) noexcept { position_ = position; }
  // Lays the window: the characters at positions start .. start + length - 1 are chars[0 .. length).
  void SetWindow(const char* chars, int start, int length) noexcept {
    windowChars_ = chars;
    windowStart_ = start;
    windowLength_ = chars != nullptr && length > 0 ? length : 0;
  }
  void ClearWindow() noexcept { SetWindow(nullptr, 0, 0); }

 private:
  // 64-bit so that no position (even one far outside the text) overflows the subtraction.
  [[nodiscard]] std::int64_t WindowOffset(int position) const noexcept {
    return std::int64_t{position} - windowStart_;
  }

  int position_ = 0;
  // invariant: windowLength_ == 0 when windowChars_ is null
  const char* windowChars_ = nullptr;
  int windowStart_ = 0;
  std::int64_t windowLength_ = 0;
};

}  // namespace quintor
