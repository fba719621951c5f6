#include "lang/tab_stops.h"

#include <string>

#include "platform/exceptions.h"
#include "platform/string_table.h"

namespace quintor {

int TTabStops::NextTabStop(int column) const noexcept {
  for (int stop : stops_) {
    if (stop < 0) break;
    if (stop > column) return stop;
  }
  if (column < 0) column = 0;
  return tabDefault_ + column - (column % tabDefault_);
}

void TTabStops::SetTabDefault(int value) {
  if (value < 1) throw ECodeMemo::FromRes(4204);
  // A tab wider than a display segment can hold would only make blank runs that cannot be shown.
  if (value > kMaxTabDefault) {
    throw ECodeMemo(FormatStr(4130, {"1", std::to_string(kMaxTabDefault)}));
  }
  tabDefault_ = value;
}

std::string TTabStops::ColumnsText() const {
  std::string text;
  for (int stop : stops_) {
    if (stop < 0) break;
    if (!text.empty()) text += ' ';
    text += std::to_string(stop + 1);
  }
  return text;
}

void TTabStops::SetColumnsText(const std::string& text) {
  std::array<int, kMaxStops> table;
  table.fill(-1);
  int count = 0;
  int previous = -1;
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && (text[i] == ' ' || text[i] == ';')) ++i;
    if (i >= text.size()) break;
    if (count == kMaxStops) throw ECodeMemo(std::string(LoadStr(4208)) + std::to_string(kMaxStops));
    if (text[i] < '0' || text[i] > '9') throw ECodeMemo::FromRes(4205);
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      // Saturate instead of overflowing: any value this large is out of order or out of range anyway.
      if (value < 100000000) value = value * 10 + (text[i] - '0');
      ++i;
    }
    if (value <= previous) throw ECodeMemo::FromRes(4206);
    if (value <= 1) throw ECodeMemo::FromRes(4207);
    previous = static_cast<int>(value);
    table[count++] = static_cast<int>(value) - 1;
  }
  stops_ = table;
}

}  // namespace quintor
