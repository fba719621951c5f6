// One segment as the screen shows it: TABs expanded to spaces up to their tab stops, style bytes
// carried along, and the selection in display columns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/core/line_node.h"
#include "lang/tab_stops.h"

namespace quintor {

struct TDisplayLine {
  std::string Text;                  // display characters
  std::vector<std::uint8_t> Styles;  // one per display character; empty when the segment has none
  std::vector<int> CharToColumn;     // per source character, plus one for the end
  std::vector<bool> FromTab;         // per display column: it belongs to an expanded TAB
  std::vector<int> ColumnToChar;     // per display column: the source character it shows
  int SelStartColumn = 0;
  int SelEndColumn = 0;
  [[nodiscard]] int Length() const noexcept { return static_cast<int>(Text.size()); }
  [[nodiscard]] bool HasStyles() const noexcept { return !Styles.empty(); }
};

// Fills line from segment; selStart and selEnd are text offsets, lineOffset the offset of the segment's
// first character. The buffers are reused from call to call.
void BuildDisplayLine(TDisplayLine& line, const TLineNode& segment, int selStart, int selEnd, int lineOffset,
                      const TTabStops& tabs);

}  // namespace quintor
