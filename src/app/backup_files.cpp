#include "app/backup_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/exceptions.h"

namespace quintor {

namespace {

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

std::string Reason(int error) { return std::strerror(error); }

std::int64_t Nanoseconds(const struct timespec& time) noexcept {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// A descriptor closed on every path out, through the operations that opened it.
class TDescriptor {
 public:
  TDescriptor(int fd, TFileOps* ops) noexcept : fd_(fd), ops_(ops) {}
  ~TDescriptor() {
    if (fd_ >= 0) {
      if (ops_ != nullptr) ops_->Close(fd_);
      else ::close(fd_);
    }
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  [[nodiscard]] int Get() const noexcept { return fd_; }
  // Closes now and reports the result (a delayed write error can surface here).
  int Close() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return ops_ != nullptr ? ops_->Close(fd) : ::close(fd);
  }

 private:
  int fd_;
  TFileOps* ops_;  // null for a descriptor the system opened directly
};

// Removes a file on every path out unless told to keep it.
class TRemoveUnlessKept {
 public:
  TRemoveUnlessKept(std::string name, TFileOps& ops) : name_(std::move(name)), ops_(ops) {}
  ~TRemoveUnlessKept() {
    if (!kept_) ops_.Unlink(name_);
  }
  TRemoveUnlessKept(const TRemoveUnlessKept&) = delete;
  TRemoveUnlessKept& operator=(const TRemoveUnlessKept&) = delete;
  void Keep() noexcept { kept_ = true; }

 private:
  std::string name_;
  TFileOps& ops_;
  bool kept_ = false;
};

[[noreturn]] void WriteFailed(const std::string& name, int error) {
  throw EWriteError("File " + Quoted(name) + " cannot be written. " + Reason(error));
}

enum class TCopyTarget : std::uint8_t {
  ctNewFile,  // takes the source's permission bits; removed when the copy fails part-way
  ctInPlace,  // keeps its own permission bits and inode
};

// Copies from's bytes into target, which is opened with flags. The target takes from's access and
// modification times, set after the last write (which would move them again).
void CopyInto(const std::string& from, const std::string& target, int flags, TCopyTarget kind, TFileOps& ops) {
  const TDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK), nullptr);
  if (in.Get() < 0) throw EFOpenError("File " + Quoted(from) + " cannot be read. " + Reason(errno));
  struct stat info {};
  if (::fstat(in.Get(), &info) != 0) throw EFOpenError("File " + Quoted(from) + " cannot be read. " + Reason(errno));
  if (!S_ISREG(info.st_mode)) throw EFOpenError("File " + Quoted(from) + " is not a regular file.");

  TDescriptor out(ops.Open(target, flags | O_WRONLY | O_CLOEXEC, 0600), &ops);
  if (out.Get() < 0) WriteFailed(target, errno);
  TRemoveUnlessKept partial(target, ops);
  if (kind == TCopyTarget::ctInPlace) partial.Keep();  // its other names still reach it
  std::array<char, 65536> chunk{};
  for (;;) {
    ssize_t got = ::read(in.Get(), chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw EFOpenError("File " + Quoted(from) + " cannot be read. " + Reason(errno));
    if (got == 0) break;
    const char* data = chunk.data();
    while (got > 0) {
      const ssize_t put = ops.Write(out.Get(), data, static_cast<std::size_t>(got));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) WriteFailed(target, put < 0 ? errno : ENOSPC);
      data += put;
      got -= put;
    }
  }
  if (kind == TCopyTarget::ctNewFile && ::fchmod(out.Get(), info.st_mode & 07777) != 0) WriteFailed(target, errno);
  const std::array<struct timespec, 2> times{info.st_atim, info.st_mtim};
  if (::futimens(out.Get(), times.data()) != 0) WriteFailed(target, errno);
  if (ops.Fsync(out.Get()) != 0) WriteFailed(target, errno);
  if (out.Close() != 0) WriteFailed(target, errno);
  partial.Keep();
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Puts a copy of the backup beside the file and renames it over the file: the file is either the old
// one or the whole backup, never a part of it.
void ReplaceWithCopy(const std::string& backup, const std::string& file, TFileOps& ops) {
  static std::atomic<unsigned> counter{0};
  const std::string temp = FolderOf(file) + "/." + BaseOf(file).substr(0, 64) + ".restore-" +
                           std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
  TRemoveUnlessKept cleanup(temp, ops);
  CopyInto(backup, temp, O_CREAT | O_EXCL, TCopyTarget::ctNewFile, ops);
  if (ops.Rename(temp, file) != 0) WriteFailed(file, errno);
  cleanup.Keep();
}

TFinishResult Failure(const std::string& what, const std::exception& error) {
  return {TFinishOutcome::foFailed, what + "\r\n" + error.what()};
}

TFinishResult RemoveBackup(const std::string& backup, TFileOps& ops, TFinishOutcome outcome) {
  if (ops.Unlink(backup) != 0 && errno != ENOENT)
    return {TFinishOutcome::foFailed, "Backup file " + Quoted(backup) + " cannot be removed.\r\n" + Reason(errno)};
  return {outcome, {}};
}

}  // namespace

std::int64_t FileAge(const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return -1;
  return Nanoseconds(info.st_mtim);
}

TFileStamp FileStamp(const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return {};
  return {static_cast<std::int64_t>(info.st_size), Nanoseconds(info.st_mtim)};
}

void TakeBackup(const std::string& source, const std::string& backup, TFileOps& ops) {
  CopyInto(source, backup, O_CREAT | O_TRUNC | O_NOFOLLOW, TCopyTarget::ctNewFile, ops);
}

TFinishResult FinishBackup(const TFinishRequest& request, TFileOps& ops) {
  const std::string& file = request.FileName;
  const std::string& backup = request.BackupName;
  if (!request.Restore) {
    if (!request.DelBakFiles) return {TFinishOutcome::foKept, {}};
    return RemoveBackup(backup, ops, TFinishOutcome::foKept);
  }

  struct stat backupInfo {};
  if (::lstat(backup.c_str(), &backupInfo) != 0)
    return {TFinishOutcome::foBackupMissing,
            "File cannot be restored.\r\n(File " + Quoted(backup) + " does not exist)"};

  const TFileStamp onDisk = FileStamp(file);
  if (!request.RestoreOverChanges && onDisk.Age != -1 && onDisk != request.Known)
    return {TFinishOutcome::foChangedOnDisk,
            "File " + Quoted(file) +
                " has been changed by another program since it was last loaded or saved here.\rRestore it from the "
                "backup and lose that change?"};

  struct stat fileInfo {};
  const bool exists = ::lstat(file.c_str(), &fileInfo) == 0;
  const bool inPlace = exists && (S_ISLNK(fileInfo.st_mode) || fileInfo.st_nlink > 1);
  const std::string what = "File " + Quoted(file) + " cannot be restored from " + Quoted(backup) + ".";
  try {
    if (inPlace) {
      // Through the link, or into the inode the other names share; a dangling link gets its file back.
      CopyInto(backup, file, O_CREAT | O_TRUNC, TCopyTarget::ctInPlace, ops);
    } else if (request.DelBakFiles) {
      if (ops.Rename(backup, file) != 0) WriteFailed(file, errno);
      return {TFinishOutcome::foRestored, {}};
    } else {
      ReplaceWithCopy(backup, file, ops);
    }
  } catch (const EStreamError& error) {
    return Failure(what, error);
  }
  if (!request.DelBakFiles) return {TFinishOutcome::foRestored, {}};
  return RemoveBackup(backup, ops, TFinishOutcome::foRestored);
}

}  // namespace quintor
