/*
 * Writes a file so that its old contents survive a failure. The constructor resolves links and
 * opens either a hidden temporary file beside the target or, when the folder refuses new files or
 * the target is a device or pipe, the target itself. Write and SetSize fill that descriptor, and
 * Commit flushes it, copies the old permission bits and owner, renames it over the target and
 * flushes the folder. The calls that go through TFileOps use the one chosen at construction, by
 * default the innermost live TFileOpsScope's or the system's. A failure in Write, SetSize or
 * Commit closes the descriptor and removes the temporary file before raising.
 */
#include "platform/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/exceptions.h"

namespace quintor {

// ---- TFileOps

int TFileOps::Open(const std::string& path, int flags, mode_t mode) { return ::open(path.c_str(), flags, mode); }
ssize_t TFileOps::Write(int fd, const void* data, std::size_t count) { return ::write(fd, data, count); }
int TFileOps::Fsync(int fd) { return ::fsync(fd); }
int TFileOps::Rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }
int TFileOps::Close(int fd) { return ::close(fd); }
int TFileOps::Unlink(const std::string& path) { return ::unlink(path.c_str()); }

namespace {

TFileOps& SystemFileOps() noexcept {
  static TFileOps ops;
  return ops;
}

// Each scope saves the value it replaces and restores it when destroyed, so nested scopes must end
// in the reverse order of their creation.
TFileOps* currentOps = nullptr;  // the innermost TFileOpsScope's, or none for the system's

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

std::string Reason(int error) { return std::strerror(error); }

// Example: "notes.txt" gives ".", "/notes.txt" gives "/", and "/home/u/notes.txt" gives "/home/u".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name nobody else is likely to pick: process id, a counter and the clock.
std::string TempSuffix() {
  static std::atomic<unsigned> counter{0};
  // Only the clock's low 40 bits are printed, which keeps the suffix short; the process id and the
  // counter do most of the work of telling names apart.
  const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, ".%x-%x-%llx.tmp", static_cast<unsigned>(::getpid()), counter.fetch_add(1),
                ticks & 0xFFFFFFFFFFull);
  return buffer;
}

}  // namespace

TFileOps& CurrentFileOps() noexcept { return currentOps != nullptr ? *currentOps : SystemFileOps(); }

TFileOpsScope::TFileOpsScope(TFileOps& ops) noexcept : previous_(currentOps) { currentOps = &ops; }

TFileOpsScope::~TFileOpsScope() { currentOps = previous_; }

std::string ResolveSymbolicLinks(const std::string& path) {
  std::string current = path;
  // A name that cannot be examined, or that is not a link, ends the walk, so a chain may end at a
  // file that does not exist yet.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    // A link may report a size of 0, hence the guess of 255 bytes; the extra byte means that a
    // result filling the whole buffer may have been cut short.
    std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    while (n >= 0 && static_cast<std::size_t>(n) == target.size()) {  // the link grew meanwhile
      target.resize(target.size() * 2);
      n = ::readlink(current.c_str(), target.data(), target.size());
    }
    if (n < 0) throw EFCreateError("Cannot create file " + Quoted(path) + ". " + Reason(errno));
    std::string next(target.data(), static_cast<std::size_t>(n));
    // A relative target is joined to the link's own folder: a link "/home/u/cfg" holding
    // "real/cfg" leads to "/home/u/real/cfg".
    current = !next.empty() && next.front() == '/' ? next : FolderOf(current) + "/" + next;
  }
  throw EFCreateError("Cannot create file " + Quoted(path) + ". " + Reason(ELOOP));
}

// ---- TSafeFileStream

TSafeFileStream::TSafeFileStream(const std::string& fileName, TFileOps& ops)
    : ops_(ops), target_(ResolveSymbolicLinks(fileName)) {
  struct stat info {};
  // When the target does not exist yet, targetExisted_ stays false, so Commit leaves the new
  // file's permissions to the umask.
  if (::stat(target_.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) throw EFCreateError("Cannot create file " + Quoted(fileName) + ". " + Reason(EISDIR));
    targetExisted_ = true;
    mode_ = info.st_mode & 07777;
    owner_ = info.st_uid;
    group_ = info.st_gid;
    // A device or a pipe is written, not replaced by a regular file.
    if (!S_ISREG(info.st_mode)) {
      OpenInPlace();
      return;
    }
  }
  OpenTemp();
}

TSafeFileStream::~TSafeFileStream() { Discard(); }

void TSafeFileStream::OpenTemp() {
  // The leading dot hides the temporary file, and cutting the base to 64 characters stops a long
  // target name from making the temporary name longer still.
  const std::string prefix = FolderOf(target_) + "/." + BaseOf(target_).substr(0, 64);
  // EEXIST means the name is already taken, so a fresh suffix is tried, up to 100 times.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix + TempSuffix();
    // An existing target's contents may be private: the new file stays private until it has the
    // target's permission bits. A new file gets the usual ones (the umask applies).
    const int fd = ops_.Open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, targetExisted_ ? 0600 : 0666);
    if (fd >= 0) {
      fd_ = fd;
      temp_ = std::move(name);
      return;
    }
    const int error = errno;
    if (error == EEXIST || error == EINTR) continue;
    if (error == EACCES || error == EPERM) {
      // The folder takes no new file, but the target itself may be writable.
      OpenInPlace();
      return;
    }
    throw EFCreateError("Cannot create file " + Quoted(target_) + ". " + Reason(error));
  }
  throw EFCreateError("Cannot create file " + Quoted(target_) + ". " + Reason(EEXIST));
}

void TSafeFileStream::OpenInPlace() {
  // O_TRUNC empties the target at once, so from here on a failed save leaves it empty or half
  // written.
  const int fd = ops_.Open(target_, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw EFCreateError("Cannot create file " + Quoted(target_) + ". " + Reason(errno));
  fd_ = fd;
  inPlace_ = true;
}

// Clearing fd_ and temp_ lets this run again, first from Fail and later from the destructor,
// without closing or removing anything twice.
void TSafeFileStream::Discard() noexcept {
  if (fd_ >= 0) {
    ops_.Close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ops_.Unlink(temp_);
    temp_.clear();
  }
}

// Discarding first leaves the stream closed, so any later Write or Commit raises "The file is
// closed".
void TSafeFileStream::Fail(const std::string& what, int error) {
  Discard();
  throw EWriteError(what + " " + Quoted(target_) + ". " + Reason(error));
}

std::int64_t TSafeFileStream::Read(void*, std::int64_t) { return 0; }

std::int64_t TSafeFileStream::Write(const void* buffer, std::int64_t count) {
  // An empty write succeeds even on a closed stream.
  if (count <= 0) return 0;
  if (fd_ < 0) throw EWriteError("Cannot write file " + Quoted(target_) + ". The file is closed");
  const auto* in = static_cast<const std::byte*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t n = ops_.Write(fd_, in + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("Cannot write file", errno);
    if (n == 0) Fail("Cannot write file", ENOSPC);  // a write that moves nothing would loop forever
    done += n;
  }
  return done;
}

std::int64_t TSafeFileStream::Seek(std::int64_t offset, int origin) {
  if (fd_ < 0) throw EStreamError("Cannot seek in file " + Quoted(target_) + ". The file is closed");
  const int whence = FileSeekWhence(origin);
  const off_t position = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (position < 0) throw EStreamError("Cannot seek in file " + Quoted(target_) + ". " + Reason(errno));
  return position;
}

void TSafeFileStream::SetSize(std::int64_t newSize) {
  if (newSize < 0) throw EStreamError("Invalid stream size");
  if (fd_ < 0) throw EStreamError("Cannot set the size of file " + Quoted(target_) + ". The file is closed");
  const std::int64_t position = GetPosition();
  if (::ftruncate(fd_, static_cast<off_t>(newSize)) != 0) Fail("Cannot set the size of file", errno);
  if (position > newSize) SetPosition(newSize);
}

void TSafeFileStream::Commit() {
  if (fd_ < 0) throw EWriteError("Cannot write file " + Quoted(target_) + ". The file is closed");
  if (ops_.Fsync(fd_) != 0) Fail("Cannot flush file", errno);
  // Only a replacement file needs the old bits: an in-place write keeps the target's own, and a
  // new file keeps what the umask gave it.
  if (!inPlace_ && targetExisted_) {
    if (::fchmod(fd_, mode_) != 0) Fail("Cannot set the permissions of file", errno);
    // Only a privileged process may give a file away; otherwise the saver keeps it.
    if (::fchown(fd_, owner_, group_) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), group_);
  }
  // fd_ is cleared before Close so that Fail's Discard never closes the same descriptor again;
  // temp_ is still set, so a failed close or rename removes the temporary file.
  const int fd = fd_;
  fd_ = -1;
  if (ops_.Close(fd) != 0) Fail("Cannot write file", errno);
  if (inPlace_) return;
  if (ops_.Rename(temp_, target_) != 0) Fail("Cannot replace file", errno);
  // Cleared so that the destructor does not try to remove a name the rename has already taken
  // away.
  temp_.clear();
  // Make the rename itself durable. The new contents are already in place, so a folder that cannot be
  // flushed does not make the save a failure.
  const int folder = ops_.Open(FolderOf(target_), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (folder >= 0) {
    (void)ops_.Fsync(folder);
    ops_.Close(folder);
  }
}

}  // namespace quintor
