// A cursor over a copy of a string, for the small text parsers (tab-column lists, auto-replace and
// template texts). Positions are 1-based: 1 is the first character, 0 is the position in an empty text.
#pragma once

#include <string>
#include <string_view>

namespace quintor {

class TStringScanner {
 public:
  TStringScanner() = default;
  explicit TStringScanner(std::string_view text) { SetText(text); }

  // Stores a copy of text and goes to its first character.
  void SetText(std::string_view text);
  void SetPos(int position) noexcept { pos_ = position; }

  [[nodiscard]] int Pos() const noexcept { return pos_; }
  [[nodiscard]] int Length() const noexcept { return static_cast<int>(text_.size()); }
  [[nodiscard]] const std::string& Text() const noexcept { return text_; }

  // True for an empty text or a position past the last character.
  [[nodiscard]] bool AtEnd() const noexcept { return text_.empty() || pos_ > Length(); }
  // The character at the position; 0 when the position is on no character.
  [[nodiscard]] char CurChar() const noexcept;
  // One character forward; stays once past the end.
  void Next() noexcept;

 private:
  std::string text_;
  int pos_ = 0;  // 1-based; 0 for an empty text
};

}  // namespace quintor
