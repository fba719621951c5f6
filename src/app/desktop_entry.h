// The keys of a desktop entry file (the ".desktop" files through which installed programs make themselves
// known to the desktop) that the search for installed browsers reads, and the splitting of its Exec
// line into a program and arguments. Nothing here runs a shell: Exec is split by the entry format's own
// quoting rules.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintor {

// The "[Desktop Entry]" group of a file: unlocalised keys only ("Name", never "Name[de]"), values with
// the string escapes (\s \n \t \r \\) decoded. A key given twice keeps its first value.
using TDesktopEntryKeys = std::map<std::string, std::string, std::less<>>;

// None when the text has no "[Desktop Entry]" group before any other group.
[[nodiscard]] std::optional<TDesktopEntryKeys> ParseDesktopEntry(std::string_view text);

// A boolean key: only "true" is true.
[[nodiscard]] bool DesktopEntryFlag(const TDesktopEntryKeys& keys, std::string_view key);

// Whether the ";"-separated list of the key holds `item` (exact spelling).
[[nodiscard]] bool DesktopEntryListHas(const TDesktopEntryKeys& keys, std::string_view key, std::string_view item);

// The arguments of an Exec value (already string-unescaped): split at blanks and tabs, double quotes
// group (with \" \` \$ \\ inside them standing for the second character), the field codes that stand
// alone (%f %F %u %U %i %c %k and the deprecated %d %D %n %N %v %m) dropped, "%%" read as "%" and other
// field codes inside an argument removed. None when a quote is left open.
[[nodiscard]] std::optional<std::vector<std::string>> SplitDesktopExec(std::string_view exec);

}  // namespace quintor
