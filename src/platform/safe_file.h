// Replacing a file so that a failed write never costs the old contents: the new text goes to a
// temporary file in the same folder, is flushed to the disk, and only then renamed over the target.
// The system calls pass through TFileOps, which tests replace to make a write fail part-way, report a
// full disk or refuse the rename.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/stream.h"

namespace quintor {

// The file-system calls of the safe writer, with the system's conventions: -1 (or a negative count)
// and errno on failure.
class TFileOps {
 public:
  TFileOps() = default;
  virtual ~TFileOps() = default;
  TFileOps(const TFileOps&) = delete;
  TFileOps& operator=(const TFileOps&) = delete;

  virtual int Open(const std::string& path, int flags, mode_t mode);
  virtual ssize_t Write(int fd, const void* data, std::size_t count);
  virtual int Fsync(int fd);
  virtual int Rename(const std::string& from, const std::string& to);
  virtual int Close(int fd);
  virtual int Unlink(const std::string& path);
};

// The calls the safe writer uses unless it is given others: the system's, or those of the innermost
// live TFileOpsScope.
[[nodiscard]] TFileOps& CurrentFileOps() noexcept;

// While it lives, CurrentFileOps() is ops (for tests that reach the writer through higher layers).
class TFileOpsScope {
 public:
  explicit TFileOpsScope(TFileOps& ops) noexcept;
  ~TFileOpsScope();
  TFileOpsScope(const TFileOpsScope&) = delete;
  TFileOpsScope& operator=(const TFileOpsScope&) = delete;

 private:
  TFileOps* previous_;
};

// A write-only stream that replaces a file when Commit succeeds.
//
// The target is the named file after following symbolic links (a link keeps pointing at the saved
// file). The stream writes a new temporary file beside the target; Commit flushes it (fsync), gives it
// the target's permission bits and, where allowed, its owner, renames it over the target and flushes
// the folder. Until then the target is untouched; a stream destroyed without a successful Commit
// removes its temporary file. Only when no temporary file can be created in the folder (the folder is
// not writable) does the stream write the target in place, which a failure can leave half written.
// Errors raise EFCreateError (no file could be opened) or EWriteError (writing, flushing, renaming),
// with the system's reason.
class TSafeFileStream : public TStream {
 public:
  explicit TSafeFileStream(const std::string& fileName, TFileOps& ops = CurrentFileOps());
  ~TSafeFileStream() override;

  // Reading is not offered: returns 0.
  std::int64_t Read(void* buffer, std::int64_t count) override;
  // Raises EWriteError when the system refuses (the reason named), e.g. a full disk.
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, int origin) override;
  void SetSize(std::int64_t newSize) override;

  // Makes the written bytes the target's contents. After a failure the target is as it was (unless
  // writing in place) and the stream is closed; calling Commit again raises.
  void Commit();

  [[nodiscard]] const std::string& TargetName() const noexcept { return target_; }
  [[nodiscard]] const std::string& TempName() const noexcept { return temp_; }
  [[nodiscard]] bool InPlace() const noexcept { return inPlace_; }

 private:
  void OpenTemp();
  void OpenInPlace();
  void Discard() noexcept;
  [[noreturn]] void Fail(const std::string& what, int error);

  TFileOps& ops_;
  std::string target_;
  std::string temp_;
  int fd_ = -1;  // invariant: open until Commit finishes or fails, or the stream is destroyed
  bool inPlace_ = false;
  bool targetExisted_ = false;
  mode_t mode_ = 0;
  uid_t owner_ = 0;
  gid_t group_ = 0;
  std::int64_t position_ = 0;
  std::int64_t size_ = 0;
};

// Follows symbolic links from path to the file they finally name (which need not exist yet); a
// relative link is taken relative to the folder of the link. Raises EFCreateError after 40 links.
[[nodiscard]] std::string ResolveSymbolicLinks(const std::string& path);

}  // namespace quintor
