/*
 * Copies the text and maps each byte through the ASCII case helpers.
 */
#include "app/selection_case.h"

#include "platform/ascii.h"

namespace quintor {

std::string AsciiCase(std::string_view text, bool upper) {
  std::string out(text);
  for (char& c : out) c = upper ? AsciiUpper(c) : AsciiLower(c);
  return out;
}

}  // namespace quintor
