// The numbered message texts of the control and its languages (4096-4406).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace quintor {

constexpr int kFirstStringId = 4096;
constexpr int kLastStringId = 4406;

// The text of a numbered message; an empty view for a number that has no text.
[[nodiscard]] std::string_view LoadStr(int id) noexcept;

// The text with printf-style %s and %d replaced in order by the given arguments (as text).
[[nodiscard]] std::string FormatStr(int id, std::initializer_list<std::string_view> args);

// The same substitution on any format: "%%" is a percent sign; a conversion is "%" [-] [width] [.precision]
// and one of s, d, u, x, X. Numeric conversions read their argument as a decimal integer; %x of a value
// that is not a number, an unknown conversion or a missing argument raises Exception.
[[nodiscard]] std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args);

}  // namespace quintor
