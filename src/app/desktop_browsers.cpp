/*
 * Finds installed web browsers in desktop entries and fills empty browser slots with them.
 * ApplicationFolders gives the folders; FindDesktopBrowsers walks each one through EntriesOf and
 * keeps the first file seen for each desktop ID. BrowserOf reads that file, parses it and filters
 * it, and ProgramFound checks its TryExec program. FillEmptyBrowserSlots then hands out the
 * results in order.
 */
#include "app/desktop_browsers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "app/desktop_entry.h"

namespace quintor {
namespace fs = std::filesystem;
namespace {

// Desktop entries are a few kilobytes; anything far larger is not one and is not read.
constexpr std::uintmax_t kMaxEntrySize = 1 << 20;

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

std::optional<std::string> ReadEntryFile(const fs::path& file) {
  std::error_code error;
  // Only regular files: a FIFO left in the folder must not stall the search.
  if (!fs::is_regular_file(file, error) || fs::file_size(file, error) > kMaxEntrySize || error) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool IsExecutableFile(const fs::path& file) {
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (error || !fs::is_regular_file(status)) return false;
  constexpr fs::perms kAnyExec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return (status.permissions() & kAnyExec) != fs::perms::none;
}

bool ProgramFound(const std::string& program, const std::vector<fs::path>& searchPath) {
  // A program named with a slash is accepted only as an absolute path, so "bin/x" is refused
  // rather than resolved against the current folder.
  if (program.find('/') != std::string::npos) return fs::path(program).is_absolute() && IsExecutableFile(program);
  return std::any_of(searchPath.begin(), searchPath.end(),
                     [&](const fs::path& folder) { return IsExecutableFile(folder / program); });
}

// The ".desktop" files under the folder by desktop ID, sorted so that the search's order does not
// depend on the order the file system lists them in.
std::map<std::string, fs::path> EntriesOf(const fs::path& folder) {
  std::map<std::string, fs::path> entries;
  std::error_code error;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  // increment(error) ends the walk at the first error instead of throwing; the entries already
  // gathered are still returned.
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::path& file = it->path();
    if (file.extension() != ".desktop") continue;
    // For example, "kde/org.example.Browser.desktop" under the folder gets the ID
    // "kde-org.example.Browser.desktop"; emplace keeps the first file of a repeated ID.
    std::string id = file.lexically_relative(folder).generic_string();
    std::replace(id.begin(), id.end(), '/', '-');
    entries.emplace(std::move(id), file);
  }
  return entries;
}

std::optional<TDesktopBrowser> BrowserOf(const std::string& id, const fs::path& file,
                                         const std::vector<fs::path>& searchPath) {
  const std::optional<std::string> text = ReadEntryFile(file);
  if (!text) return std::nullopt;
  const std::optional<TDesktopEntryKeys> keys = ParseDesktopEntry(*text);
  if (!keys) return std::nullopt;
  const auto value = [&](std::string_view key) {
    const auto found = keys->find(key);
    return found == keys->end() ? std::string() : found->second;
  };
  if (value("Type") != "Application" || !DesktopEntryListHas(*keys, "Categories", "WebBrowser")) return std::nullopt;
  if (DesktopEntryFlag(*keys, "Hidden") || DesktopEntryFlag(*keys, "NoDisplay") ||
      DesktopEntryFlag(*keys, "Terminal")) {
    return std::nullopt;
  }
  TDesktopBrowser browser{id, value("Name"), value("TryExec")};
  if (browser.Name.empty()) return std::nullopt;
  // A TryExec program must exist; without one, Exec's first word is taken as the program
  // unchecked.
  if (!browser.Program.empty()) {
    if (!ProgramFound(browser.Program, searchPath)) return std::nullopt;
  } else {
    const std::optional<std::vector<std::string>> exec = SplitDesktopExec(value("Exec"));
    if (!exec || exec->empty()) return std::nullopt;
    browser.Program = exec->front();
  }
  return browser;
}

}  // namespace

std::vector<fs::path> ApplicationFolders(const char* dataHome, const char* dataDirs, const char* home) {
  std::vector<fs::path> folders;
  const auto add = [&](const fs::path& dataFolder) {
    if (dataFolder.is_absolute()) folders.push_back(dataFolder / "applications");
  };
  if (Set(dataHome)) {
    // A set but relative XDG_DATA_HOME is dropped by add and gives no user folder, without falling
    // back to HOME.
    add(dataHome);
  } else if (Set(home)) {
    add(fs::path(home) / ".local/share");
  }
  for (const fs::path& folder : SplitSearchPath(Set(dataDirs) ? dataDirs : "/usr/local/share:/usr/share")) add(folder);
  return folders;
}

std::vector<fs::path> ApplicationFoldersFromEnvironment() {
  return ApplicationFolders(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"), std::getenv("HOME"));
}

std::vector<fs::path> SplitSearchPath(std::string_view path) {
  std::vector<fs::path> folders;
  while (!path.empty()) {
    // When no colon remains, find gives npos, which min turns into the rest's length. For example,
    // "a::b" yields "a" and then "b", with the empty item skipped.
    const std::size_t colon = std::min(path.find(':'), path.size());
    if (colon > 0) folders.emplace_back(path.substr(0, colon));
    path.remove_prefix(std::min(colon + 1, path.size()));
  }
  return folders;
}

std::vector<TDesktopBrowser> FindDesktopBrowsers(const std::vector<fs::path>& folders,
                                                 const std::vector<fs::path>& searchPath) {
  std::vector<TDesktopBrowser> browsers;
  std::set<std::string> seen;
  for (const fs::path& folder : folders) {
    for (const auto& [id, file] : EntriesOf(folder)) {
      // The first entry of an ID decides, also when it is then skipped.
      if (!seen.insert(id).second) continue;
      if (std::optional<TDesktopBrowser> browser = BrowserOf(id, file, searchPath)) {
        browsers.push_back(std::move(*browser));
      }
    }
  }
  return browsers;
}

std::size_t FillEmptyBrowserSlots(std::array<TBrowserSlot, TPreferences::kBrowserSlots>& slots,
                                  const std::vector<TDesktopBrowser>& browsers) {
  std::size_t filled = 0;
  auto next = browsers.begin();
  for (TBrowserSlot& slot : slots) {
    if (!slot.BrName.empty()) continue;
    const auto listed = [&](const TDesktopBrowser& browser) {
      // Checks the slots as they stand now, including those filled earlier in this loop, so two
      // browsers with the same program fill only one slot.
      return std::any_of(slots.begin(), slots.end(), [&](const TBrowserSlot& other) {
        return !other.BrName.empty() && other.PathToBr == browser.Program;
      });
    };
    // next only moves forward, so each browser is tried once. For example, slots [empty, p1,
    // empty] with browsers [p1, p2] give slot 0 p2; slot 2 finds none left, and 1 is returned.
    next = std::find_if_not(next, browsers.end(), listed);
    if (next == browsers.end()) break;
    slot = {next->Name, next->Program};
    ++next;
    ++filled;
  }
  return filled;
}

}  // namespace quintor
