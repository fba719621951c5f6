// A character stream over text held in memory (a copy, or a caller's buffer that outlives the stream):
// what the scanner reads when it works outside an editor control (command-line tools, tests,
// benchmarks). Positions may be set outside the text; the stream is then at its end (beyond the end)
// or before its first character (below 0), and reads give nothing.
#pragma once

#include <string>
#include <string_view>

#include "lang/char_stream.h"

namespace quintor {

class TTextEdStream final : public TCustomEdStream {
 public:
  // Reads a caller's buffer in place; it must outlive the stream. The whole text is one window, so
  // every step inside it is served without a virtual call.
  explicit TTextEdStream(std::string_view text) noexcept;

  [[nodiscard]] int Length() const noexcept { return length_; }
  [[nodiscard]] std::string_view Text() const noexcept { return text_; }

  std::int64_t Read(void* buffer, std::int64_t count) override;
  // Raises EStreamError: the stream is read-only.
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, int origin) override;
  void SetSize(std::int64_t newSize) override;

 protected:
  // Reached only outside the text (or at its last character, for Advance).
  [[nodiscard]] char PeekCharSlow() const noexcept override { return '\0'; }
  void SetCharPositionSlow(int position) noexcept override { MovePosition(position); }
  [[nodiscard]] bool AtEndSlow() const noexcept override { return CharPosition() >= length_; }
  void AdvanceSlow() noexcept override {
    if (CharPosition() < length_) MovePosition(CharPosition() + 1);
  }
  void RetreatSlow() noexcept override {
    if (CharPosition() > 0) MovePosition(CharPosition() - 1);
  }

 private:
  std::string_view text_;
  int length_;  // the text's length, capped at the largest int: positions are ints
};

}  // namespace quintor
