/*
 * Looks up a numbered message; an id with no text gives "Message <id>", for example "Message 42".
 */
#include "platform/exceptions.h"

#include "platform/string_table.h"

namespace quintor {

std::string Exception::Res(int id) {
  std::string_view text = LoadStr(id);
  if (text.empty()) return "Message " + std::to_string(id);
  return std::string(text);
}

}  // namespace quintor
