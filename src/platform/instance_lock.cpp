/*
 * Works out a private per-user folder and display-specific lock and socket paths from the
 * environment, then takes a non-blocking exclusive flock. CurrentInstanceEnv reads the
 * environment. PrepareInstancePlace picks and checks the folder, then builds both paths from the
 * display tag. TInstanceLock opens and locks the resulting lock path. The folder checks throw
 * before any path is returned.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quintor {
namespace {

constexpr const char* kFolderName = "htmlquintor";
// Keeps "<folder>/channel-<tag>" well inside the 108 bytes of a socket address.
constexpr std::size_t kMaxTagLength = 40;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string SystemReason(int error) { return std::strerror(error); }

// Letters, digits, '.' and '-' stay; every other byte becomes "_XX", so different names never meet.
std::string Escape(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
        c == '-') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      // Example: ':' becomes "_3A", so ":0" is escaped as "_3A0".
      std::snprintf(hex, sizeof hex, "_%02X", c);
      out += hex;
    }
  }
  return out;
}

// ":0.0" and ":0" name the same X display; the screen number must not split the copies.
std::string WithoutScreen(const std::string& display) {
  const std::size_t colon = display.rfind(':');
  const std::size_t dot = display.rfind('.');
  if (colon == std::string::npos || dot == std::string::npos || dot < colon) return display;
  for (std::size_t i = dot + 1; i < display.size(); ++i) {
    if (display[i] < '0' || display[i] > '9') return display;
  }
  // Only an all-digit screen suffix is dropped: ":0.0" gives ":0", while ":0." and ":0.a" stay as
  // they are.
  return dot + 1 < display.size() ? display.substr(0, dot) : display;
}

std::string Fnv1a64Hex(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

bool UsableRuntimeDir(const std::string& dir) {
  if (dir.empty() || dir.front() != '/') return false;
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

// Makes the folder 0700 if missing; an existing one must be a real folder of ours (a link planted in
// a shared temporary folder would send our lock and socket elsewhere).
void EnsurePrivateFolder(const std::string& folder, uid_t uid) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw EInstanceError("Cannot create the folder " + folder + ": " + SystemReason(errno));
  }
  struct stat st {};
  // lstat reports a symbolic link as a link, so a link fails the directory test below instead of
  // being followed.
  if (::lstat(folder.c_str(), &st) != 0) {
    throw EInstanceError("Cannot examine the folder " + folder + ": " + SystemReason(errno));
  }
  if (!S_ISDIR(st.st_mode)) {
    throw EInstanceError("The path " + folder + " exists but is not a folder.");
  }
  if (st.st_uid != uid) {
    throw EInstanceError("The folder " + folder + " belongs to another user (uid " +
                         std::to_string(st.st_uid) + "); remove it or fix its owner.");
  }
  // The 07777 mask also covers setuid, setgid and sticky bits, so any extra bit triggers the
  // chmod.
  if ((st.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
    throw EInstanceError("Cannot make the folder " + folder + " private: " + SystemReason(errno));
  }
}

}  // namespace

TInstanceEnv CurrentInstanceEnv() {
  TInstanceEnv env;
  env.runtime_dir = Env("XDG_RUNTIME_DIR");
  env.temp_dir = Env("TMPDIR");
  if (env.temp_dir.empty() || env.temp_dir.front() != '/') env.temp_dir = "/tmp";
  env.display = Env("DISPLAY");
  env.wayland_display = Env("WAYLAND_DISPLAY");
  env.uid = ::geteuid();
  return env;
}

std::string InstanceDisplayTag(const TInstanceEnv& env) {
  std::string tag;
  if (!env.wayland_display.empty()) tag = "w" + Escape(env.wayland_display);
  // Example: WAYLAND_DISPLAY "wayland-0" with DISPLAY ":0.0" gives "wwayland-0+x_3A0"; DISPLAY
  // ":1" alone gives "x_3A1".
  if (!env.display.empty()) tag += (tag.empty() ? "x" : "+x") + Escape(WithoutScreen(env.display));
  if (tag.empty()) return "nodisplay";
  // The length is measured after escaping. A hashed tag is "h" plus 16 hex digits, 17 characters.
  if (tag.size() > kMaxTagLength) return "h" + Fnv1a64Hex(tag);
  return tag;
}

TInstancePlace PrepareInstancePlace(const TInstanceEnv& env) {
  TInstancePlace place;
  if (UsableRuntimeDir(env.runtime_dir)) {
    place.folder = env.runtime_dir + "/" + kFolderName;
  } else {
    place.folder = env.temp_dir + "/" + kFolderName + "-" + std::to_string(env.uid);
  }
  EnsurePrivateFolder(place.folder, env.uid);
  const std::string tag = InstanceDisplayTag(env);
  place.lock_path = place.folder + "/lock-" + tag;
  place.socket_path = place.folder + "/channel-" + tag;
  return place;
}

TInstanceLock::TInstanceLock(const std::string& lock_path) {
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    throw EInstanceError("Cannot open the lock file " + lock_path + ": " + SystemReason(errno));
  }
  int result;
  // The call is retried only after a signal interrupts it; LOCK_NB keeps it from waiting for
  // another holder.
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    fd_ = fd;
    return;
  }
  const int error = errno;
  ::close(fd);
  // EWOULDBLOCK means another copy holds the lock. No exception is raised, fd_ stays -1, and
  // IsFirst reports false.
  if (error != EWOULDBLOCK) {
    throw EInstanceError("Cannot lock the file " + lock_path + ": " + SystemReason(error));
  }
}

TInstanceLock::~TInstanceLock() {
  // Closing the descriptor releases the flock; the lock file itself stays on disk.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace quintor
