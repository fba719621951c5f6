// The character-stream interface through which the scanner, keyword lookups and script events read
// the text they work on. The editor's stream over its text store implements it.
#pragma once

#include "platform/stream.h"

namespace quintor {

// The character-stream interface the scanner and script events read. A stream position is a character
// offset into the text.
//
// The character position is reached through CharPosition / SetCharPosition rather than through names
// that would hide TStream's non-virtual GetPosition / SetPosition (64-bit, routed through Seek). Both
// pairs describe the same position: a stream's Seek must move exactly as SetCharPosition does and return
// CharPosition, so TStream::GetPosition() == CharPosition() always holds.
class TCustomEdStream : public TStream {
 public:
  // The character under the cursor; 0 when there is none (at the end). Callers normally test AtEnd first.
  [[nodiscard]] virtual char PeekChar() const noexcept = 0;
  [[nodiscard]] virtual int CharPosition() const noexcept = 0;
  virtual void SetCharPosition(int position) noexcept = 0;
  [[nodiscard]] virtual bool AtEnd() const noexcept = 0;
  virtual void Advance() noexcept = 0;
  virtual void Retreat() noexcept = 0;
};

}  // namespace quintor
