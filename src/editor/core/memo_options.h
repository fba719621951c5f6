// The editing settings of a control until a language's settings take over.
#pragma once

#include <cstdint>
#include <string>

#include "lang/tab_stops.h"
#include "lang/key_controller.h"
#include "lang/option_bits.h"

namespace quintor {

// The editing settings a control works with. A control has its own; a language's settings carry the
// same values and take over while that language is active.
struct TEditSettings {
  std::uint32_t Options = kDefaultOptions;
  int IndentStep = 1;
  TTabStops Tabs;
  int WrapAtColumn = 0;
  std::string WrapOverride = ">|:";
  // The key map; starts as a copy of the default one.
  TKeyboardActionContoller Keys;

  TEditSettings() { Keys.Assign(&DefaultKeyController()); }

  [[nodiscard]] bool Has(std::uint32_t option) const noexcept { return (Options & option) != 0; }
};

}  // namespace quintor
