// The search for installed web browsers behind the preferences' AutoSearch button: the desktop entries
// of the applications folders that say they are web browsers, and the filling of the empty external
// browser slots with them.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/preferences.h"

namespace quintor {

struct TDesktopBrowser {
  // The entry's name relative to its applications folder, "/" as "-" ("org.example.Browser.desktop").
  std::string DesktopId;
  // The unlocalised Name.
  std::string Name;
  // TryExec when given, else the first argument of Exec.
  std::string Program;
  friend bool operator==(const TDesktopBrowser&, const TDesktopBrowser&) = default;
};

// The applications folders from the values of XDG_DATA_HOME, XDG_DATA_DIRS and HOME (null or empty for an
// unset variable): the user's first, then each system folder in order. Relative folders are ignored, as
// the desktop's base-directory rules ask.
[[nodiscard]] std::vector<std::filesystem::path> ApplicationFolders(const char* dataHome, const char* dataDirs,
                                                                    const char* home);
// The same from this process's environment.
[[nodiscard]] std::vector<std::filesystem::path> ApplicationFoldersFromEnvironment();

// The entries of the folders (and their subfolders) whose Categories hold WebBrowser, in folder order and
// by desktop ID within a folder. An ID found in an earlier folder hides the same ID in a later one, so
// that a user's own entry (even a Hidden one) overrides the system's. Skipped: entries that are not
// applications, Hidden, NoDisplay or Terminal entries, entries without a Name or a program, and those
// whose TryExec names no executable file (looked up in `searchPath` when it has no folder).
[[nodiscard]] std::vector<TDesktopBrowser> FindDesktopBrowsers(const std::vector<std::filesystem::path>& folders,
                                                               const std::vector<std::filesystem::path>& searchPath);
// The folders of a PATH value (":"-separated; empty items skipped).
[[nodiscard]] std::vector<std::filesystem::path> SplitSearchPath(std::string_view path);

// Puts the browsers into the slots whose name is empty, in slot order, until either runs out. A browser
// whose program a slot already holds is not added again. Returns the number of slots filled.
std::size_t FillEmptyBrowserSlots(std::array<TBrowserSlot, TPreferences::kBrowserSlots>& slots,
                                  const std::vector<TDesktopBrowser>& browsers);

}  // namespace quintor
