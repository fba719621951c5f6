#include "app/startup_file.h"

#include <filesystem>
#include <system_error>

namespace quintor {

namespace fs = std::filesystem;

std::string AbsoluteFileName(const std::string& name, const std::string& workingFolder) {
  if (name.empty()) return {};
  // Lexical only: the name need not exist (the open reports that), and a symbolic link in it stays as
  // the user wrote it.
  return (fs::path(workingFolder) / fs::path(name)).lexically_normal().string();
}

std::string StartupFileFromArguments(const std::vector<std::string>& arguments, const std::string& workingFolder) {
  if (arguments.empty()) return {};
  if (arguments.size() > 1) {
    std::string joined = arguments.front();
    for (std::size_t i = 1; i < arguments.size(); ++i) joined += ' ' + arguments[i];
    std::string full = AbsoluteFileName(joined, workingFolder);
    std::error_code error;
    if (fs::exists(full, error) && !fs::is_directory(full, error)) return full;
  }
  return AbsoluteFileName(arguments.front(), workingFolder);
}

}  // namespace quintor
