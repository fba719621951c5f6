// Tab stops: up to 32 explicit display columns, then every TabDefault columns.
#pragma once

#include <array>
#include <string>

namespace quintor {

class TTabStops {
 public:
  static constexpr int kMaxStops = 32;
  static constexpr int kMaxTabDefault = 2047;

  [[nodiscard]] int NextTabStop(int column) const noexcept;

  [[nodiscard]] int TabDefault() const noexcept { return tabDefault_; }
  // Raises ECodeMemo 4204 for a value below 1, and the range error for one above kMaxTabDefault;
  // keeps the old value either way.
  void SetTabDefault(int value);

  // 0-based stops in ascending order; unused entries are -1.
  [[nodiscard]] const std::array<int, kMaxStops>& Table() const noexcept { return stops_; }

  // The 1-based text form, e.g. "5 9 13".
  [[nodiscard]] std::string ColumnsText() const;
  // Parses the text form; raises ECodeMemo and keeps the old table on an error.
  void SetColumnsText(const std::string& text);

 private:
  std::array<int, kMaxStops> stops_{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int tabDefault_ = 4;
};

}  // namespace quintor
