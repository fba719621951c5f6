#include "app/data_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/exceptions.h"
#include "platform/safe_file.h"
#include "platform/stream.h"

namespace quintor {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderName = "htmlquintor";

bool Usable(const char* value) { return value != nullptr && *value != '\0'; }

std::string PasswordHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
  return found->pw_dir != nullptr ? found->pw_dir : "";
}

// mkdir -p with 0700 for each folder it makes; a folder that exists keeps its mode.
void CreateFolders(const fs::path& folder) {
  fs::path partial;
  for (const fs::path& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
    const int error = errno;
    throw EFCreateError("Cannot create folder \"" + partial.string() + "\". " + std::strerror(error));
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    const int error = errno != 0 ? errno : ENOTDIR;
    throw EFCreateError("Cannot create folder \"" + folder.string() + "\". " + std::strerror(error));
  }
}

}  // namespace

std::string UserDataDirFor(const char* xdgDataHome, const char* home) {
  // The base directory rules allow only absolute paths; a relative one would depend on where the
  // program was started.
  if (Usable(xdgDataHome) && xdgDataHome[0] == '/') return (fs::path(xdgDataHome) / kFolderName).string();
  if (Usable(home)) return (fs::path(home) / ".local" / "share" / kFolderName).string();
  throw Exception("No folder for the user's data: neither XDG_DATA_HOME nor HOME is set");
}

std::string UserDataDir() {
  const char* home = std::getenv("HOME");
  std::string fallback;
  if (!Usable(home)) {
    fallback = PasswordHome();
    home = fallback.c_str();
  }
  std::string folder = UserDataDirFor(std::getenv("XDG_DATA_HOME"), home);
  CreateFolders(folder);
  return folder;
}

std::optional<std::string> ProgramDataDir(const std::vector<std::string>& candidates) {
  for (const std::string& candidate : candidates) {
    std::error_code error;
    if (candidate.empty() || !fs::is_regular_file(fs::path(candidate) / kStartupDocumentName, error)) continue;
    // Resolved as the system resolved it: "<exe dir>/.." through a linked bin folder is not its
    // lexical parent.
    fs::path resolved = fs::canonical(candidate, error);
    if (!error) return resolved.string();
  }
  return std::nullopt;
}

std::string StartupDocument(const std::string& userDir, const std::string& programDir) {
  const fs::path userCopy = fs::path(userDir) / kStartupDocumentName;
  std::error_code error;
  // Whatever stands there is the user's (even a broken link): the open reports what is wrong with it.
  if (fs::symlink_status(userCopy, error).type() != fs::file_type::not_found) return userCopy.string();
  if (programDir.empty()) {
    throw EFOpenError("Cannot open file \"" + std::string(kStartupDocumentName) +
                      "\" for reading. No program data folder holds it");
  }
  TMemoryStream original;
  original.LoadFromFile((fs::path(programDir) / kStartupDocumentName).string());
  TSafeFileStream copy(userCopy.string());
  copy.WriteBuffer(original.Memory(), original.GetSize());
  copy.Commit();
  return userCopy.string();
}

}  // namespace quintor
