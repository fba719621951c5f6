// Selection Case Upper / Lower: the selected text with only the ASCII letters changed, so that bytes
// of other characters (Windows-1252 letters, UTF-8 sequences) pass through untouched.
#pragma once

#include <string>
#include <string_view>

namespace quintor {

[[nodiscard]] std::string AsciiCase(std::string_view text, bool upper);

}  // namespace quintor
