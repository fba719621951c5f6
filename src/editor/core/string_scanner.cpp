/*
 * Implements the 1-based cursor: position p reads text_[p - 1], any position off the text reads 0,
 * and Next stops one past the end.
 */
#include "editor/core/string_scanner.h"

namespace quintor {

void TStringScanner::SetText(std::string_view text) {
  text_.assign(text);
  pos_ = text_.empty() ? 0 : 1;
}

char TStringScanner::CurChar() const noexcept {
  if (pos_ < 1 || pos_ > Length()) return 0;
  return text_[static_cast<std::size_t>(pos_ - 1)];
}

void TStringScanner::Next() noexcept {
  if (!AtEnd()) ++pos_;
}

}  // namespace quintor
