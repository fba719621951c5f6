// The title bar's settings: which of the program name, the browser's file and the editor's file the
// caption shows, and in which form and order. Kept with the preferences, read by the caption.
#pragma once

#include <cstdint>

namespace quintor {

struct TTitleSettings {
  bool PNVisible = true;
  bool BFVisible = true;
  bool EFVisible = true;
  // Browser file as 0 title, 1 location, 2 full path, 3 relative, 4 name; anything else reads as 0.
  std::int32_t BFType = 0;
  // Editor file as 0 full path, 1 relative, 2 name; anything else reads as 0.
  std::int32_t EFType = 0;
  bool PNIncludeVersion = false;
  bool PNFirst = true;
  bool FFBrowser = true;

  friend bool operator==(const TTitleSettings&, const TTitleSettings&) = default;
};

}  // namespace quintor
