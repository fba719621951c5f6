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
  // Reads a caller's buffer in place; it must outlive the stream.
  explicit TTextEdStream(std::string_view text) noexcept : text_(text) {}

  [[nodiscard]] char PeekChar() const noexcept override {
    return position_ >= 0 && static_cast<std::size_t>(position_) < text_.size() ? text_[static_cast<std::size_t>(position_)] : '\0';
  }
  [[nodiscard]] int CharPosition() const noexcept override { return position_; }
  void SetCharPosition(int position) noexcept override { position_ = position; }
  [[nodiscard]] bool AtEnd() const noexcept override { return position_ >= Length(); }
  void Advance() noexcept override {
    if (position_ < Length()) ++position_;
  }
  void Retreat() noexcept override {
    if (position_ > 0) --position_;
  }
  [[nodiscard]] int Length() const noexcept { return static_cast<int>(text_.size()); }
  [[nodiscard]] std::string_view Text() const noexcept { return text_; }

  std::int64_t Read(void* buffer, std::int64_t count) override;
  // Raises EStreamError: the stream is read-only.
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, int origin) override;
  void SetSize(std::int64_t newSize) override;

 private:
  std::string_view text_;
  int position_ = 0;
};

}  // namespace quintor
