// The main window's caption, worked out from the title settings and what the browser and the active
// document hold. Pure: the window gathers the inputs, calls WindowTitle and shows the result (escaping
// what its toolkit would read as markup itself).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/title_settings.h"

namespace quintor {


struct TTitleInputs {
  std::string ProgramName = "HTMLQuintor";
  std::string Version = "1.261";
  // The browser part shows only once the browser has committed a document.
  bool BrowserHoldsDocument = false;
  std::string BrowserTitle;
  std::string BrowserLocation;
  // The active document's full file name; none when no document is open.
  std::optional<std::string> EditorFileName;
};

// The local file a "file:///" URL names ("%20" read as a blank, cut at the first "#" and then at the
// first "?"; no other escape decoded); empty for any other URL.
[[nodiscard]] std::string BrowserFileName(std::string_view url);

[[nodiscard]] std::string WindowTitle(const TTitleSettings& settings, const TTitleInputs& inputs);

}  // namespace quintor
