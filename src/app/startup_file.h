// The file a start names on its command line, from the arguments left after the toolkit took its own
// options. A path with blanks that the shell split apart (an unquoted name) is put back together.
#pragma once

#include <string>
#include <vector>

namespace quintor {

// No argument: "". One: that name. Several: the arguments joined by single blanks when that names an
// existing file (an unquoted path with blanks), else the first argument alone. A relative name is made
// absolute against workingFolder (the starting copy's folder, itself absolute) and "." and ".." are
// folded away; an empty name stays empty.
[[nodiscard]] std::string StartupFileFromArguments(const std::vector<std::string>& arguments,
                                                   const std::string& workingFolder);

// name made absolute against workingFolder as above; "" stays "".
[[nodiscard]] std::string AbsoluteFileName(const std::string& name, const std::string& workingFolder);

}  // namespace quintor
