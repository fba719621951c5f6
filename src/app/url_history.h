// The Open Web dialog's URL history as it changes when the dialog is confirmed. The items are kept most
// recent first; loading and saving them is in direct_values.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quintor {

// Puts the confirmed text at the front of the history: a text not yet listed is inserted there, a listed
// one moves there. Texts compare byte for byte, so "file:///A.html" and "file:///a.html" (two files on
// this system) are two items, each in its own spelling. The oldest items beyond kMaxUrlHistory drop off.
// An empty text leaves the history as it is.
void AddToUrlHistory(std::vector<std::string>& history, std::string_view text);

}  // namespace quintor
