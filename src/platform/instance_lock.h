// Which running copy of the program is the first one, per user and per display.
//
// The first copy holds an exclusive flock on a file in a private folder; every later copy finds it
// taken and hands its file over through the channel beside it (platform/qt/instance_channel.h). One
// atomic lock decides, so two copies started at the same instant cannot both become first, and the
// lock ends with the process however it ends (kill -9 included), since flock dies with the
// descriptor. The descriptor is opened close-on-exec: a browser or tool the first copy launches must
// not keep the lock once the first copy is gone. A fork without exec does share it.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/exceptions.h"

namespace quintor {

// The instance folder cannot be made or is not safely ours; the message says why, for the user.
class EInstanceError : public Exception {
 public:
  using Exception::Exception;
};

// What decides where the lock lives, read from the process environment by CurrentInstanceEnv() and
// filled by hand in tests.
struct TInstanceEnv {
  std::string runtime_dir;      // $XDG_RUNTIME_DIR, may be empty
  std::string temp_dir;         // $TMPDIR when absolute, else "/tmp"
  std::string display;          // $DISPLAY
  std::string wayland_display;  // $WAYLAND_DISPLAY
  uid_t uid = 0;                // the owner the folder must have
};

[[nodiscard]] TInstanceEnv CurrentInstanceEnv();

// The display part of the lock and channel names: a file-name-safe, collision-free form of the
// Wayland and X display names ("nodisplay" when neither is set). ":0" and ":0.0" are one display.
// A long name is replaced by a hash so that the channel's path stays within a socket address.
[[nodiscard]] std::string InstanceDisplayTag(const TInstanceEnv& env);

// Where the lock file and the channel's socket of this user's copies on this display live.
struct TInstancePlace {
  std::string folder;
  std::string lock_path;
  std::string socket_path;
};

// Finds, and makes when missing, the private folder: "htmlquintor" in the runtime folder when that
// is set, absolute and a writable folder; otherwise "htmlquintor-<uid>" in the temporary folder. The
// folder must be a real folder (not a link) owned by env.uid; its mode is set to 0700 when it is
// not. Raises EInstanceError when it cannot be made or belongs to someone else.
[[nodiscard]] TInstancePlace PrepareInstancePlace(const TInstanceEnv& env);

// Tries once, without waiting, to take the exclusive lock on lock_path (created 0600 if missing).
// IsFirst() tells whether this copy got it; the lock is held until the object is destroyed. Raises
// EInstanceError when the file cannot be opened or locked for another reason than another holder.
class TInstanceLock {
 public:
  explicit TInstanceLock(const std::string& lock_path);
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  [[nodiscard]] bool IsFirst() const noexcept { return fd_ >= 0; }

 private:
  int fd_ = -1;  // open and locked exactly when this copy is first
};

}  // namespace quintor
