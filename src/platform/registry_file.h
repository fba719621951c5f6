// The current user's registry kept in one REGEDIT4 text file (registry_text.h), shared by every process
// of the user.
//
// Every change is a read-modify-write under an exclusive advisory lock (flock on a lock file beside the
// registry file, opened anew for each change so that a forked child never shares its parent's lock): the
// file is read again when it changed since this process last saw it, the change is applied, and the tree
// is written to a temporary file in the same folder, flushed, renamed over the file, and the folder
// flushed. A writer killed at any moment leaves the old file or the new one, never a mix. Reads take no
// lock: they re-read the file when its identity, size or times changed. Each write gives the file a
// modification time later than the one it replaces, so that two versions never look alike even when
// they are written within one tick of the file system's clock and the second reuses the first's inode.
//
// A file that cannot be read or parsed is moved aside to "<name>.damaged-YYYYMMDD-HHMMSS" (never deleted
// or overwritten), reported once, and the store goes on empty. When it cannot even be moved, the store
// keeps its changes in memory only and leaves the file alone. Failed writes are reported too (once, until
// a write succeeds again); the change stays in memory and goes to disk with the next successful write.
// Reports go to stderr and to the message handler; those made before a handler is set wait for it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace quintor {

// $XDG_CONFIG_HOME/htmlquintor/registry.reg, with $HOME/.config in place of an unset, empty or relative
// XDG_CONFIG_HOME (relative ones are to be ignored).
[[nodiscard]] std::string DefaultRegistryFileName();

class TFileRegistryStore : public TMemoryRegistryStore {
 public:
  using TMessageHandler = std::function<void(const std::string& message)>;

  // The largest file the store reads or writes; a bigger one counts as damaged.
  static constexpr std::int64_t kMaxFileSize = 64 << 20;

  // Touches nothing on disk until the first read or change.
  explicit TFileRegistryStore(std::string file_name);
  ~TFileRegistryStore() override;

  [[nodiscard]] const std::string& FileName() const noexcept { return file_name_; }
  // Reports made so far and not yet handled are delivered at once.
  void SetMessageHandler(TMessageHandler handler);

  // The lock is held from the outermost BeginUpdate to its EndUpdate, which writes the file once.
  void BeginUpdate() override;
  void EndUpdate() override;

 protected:
  void Refresh() override;
  void Change(const std::function<bool(TRegKey& root)>& apply) override;

 private:
  // What tells one version of the file from another.
  struct Identity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
    friend bool operator==(const Identity& a, const Identity& b) noexcept {
      if (a.exists != b.exists) return false;
      if (!a.exists) return true;
      return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtime.tv_sec == b.mtime.tv_sec &&
             a.mtime.tv_nsec == b.mtime.tv_nsec && a.ctime.tv_sec == b.ctime.tv_sec &&
             a.ctime.tv_nsec == b.ctime.tv_nsec;
    }
  };
  class Lock;

  [[nodiscard]] Identity StatFile() const;
  // Brings the tree in line with the file. Under the lock the bytes are compared, not only the identity.
  void Load(bool locked);
  void HandleBadFile(const std::string& problem, bool locked);
  // Writes the tree; false (and reported) on a failure.
  bool Save();
  void Report(const std::string& message);
  [[nodiscard]] std::unique_ptr<Lock> AcquireLock();

  std::string file_name_;
  std::string folder_;
  Identity known_;              // the version of the file the tree holds
  std::string known_bytes_;     // its bytes
  bool known_valid_ = false;    // false until the file was first looked at, and after an unsaved change
  bool memory_only_ = false;    // a bad file could not be moved aside: it is never written over
  bool unsaved_ = false;        // the tree holds changes the file does not
  bool write_failure_reported_ = false;
  int update_depth_ = 0;        // invariant: >= 0; the lock is held while > 0
  std::unique_ptr<Lock> update_lock_;
  TMessageHandler handler_;
  std::vector<std::string> pending_messages_;  // reports waiting for a handler; bounded
};

}  // namespace quintor
