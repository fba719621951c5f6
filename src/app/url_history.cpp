/*
 * Keeps the Open Web history most recent first and no longer than kMaxUrlHistory.
 */
#include "app/url_history.h"

#include <algorithm>

#include "app/direct_values.h"

namespace quintor {

void AddToUrlHistory(std::vector<std::string>& history, std::string_view text) {
  if (text.empty()) return;
  const auto found = std::find(history.begin(), history.end(), text);
  if (found == history.end()) {
    history.insert(history.begin(), std::string(text));
  } else {
    // Rotation moves the found item to the front and shifts the items before it back by one.
    std::rotate(history.begin(), found, found + 1);
  }
  if (history.size() > kMaxUrlHistory) history.resize(kMaxUrlHistory);
}

}  // namespace quintor
