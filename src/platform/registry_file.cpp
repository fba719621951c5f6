#include "platform/registry_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/registry_text.h"

namespace quintor {

namespace {

std::string ErrorText(int error) { return std::strerror(error); }

// The folder part of a file name ("." when it has none).
std::string FolderOf(const std::string& file_name) {
  const std::size_t slash = file_name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return file_name.substr(0, slash);
}

// mkdir -p, private to the user. Returns 0 or the errno of the failure.
int MakeFolders(const std::string& folder) {
  struct stat st{};
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  const std::string parent = FolderOf(folder);
  if (parent != folder) {
    if (const int error = MakeFolders(parent); error != 0) return error;
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  return 0;
}

// Flushes a folder so that a rename in it survives a crash. Returns 0 or the errno of the failure.
int SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  // Some file systems cannot flush a folder and say so with EINVAL; there is nothing more to do there.
  if (::fsync(fd) != 0 && errno != EINVAL) error = errno;
  ::close(fd);
  return error;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

timespec OneNanosecondAfter(timespec t) {
  if (++t.tv_nsec >= 1000000000L) {
    t.tv_nsec = 0;
    ++t.tv_sec;
  }
  return t;
}

std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char buffer[32];
  if (std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local) == 0) return "unknown";
  return buffer;
}

// Renames from to "<from>.damaged-<time>" (with "-2", "-3"... when taken) without ever replacing a file.
// Returns the new name, or nullopt with errno set.
std::optional<std::string> MoveAside(const std::string& from) {
  const std::string base = from + ".damaged-" + Timestamp();
  for (int n = 1; n <= 100; ++n) {
    const std::string to = n == 1 ? base : base + "-" + std::to_string(n);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return to;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return std::nullopt;
    // A file system without RENAME_NOREPLACE: the lock we hold keeps our own processes from racing here.
    struct stat st{};
    if (::lstat(to.c_str(), &st) == 0) continue;
    if (::rename(from.c_str(), to.c_str()) == 0) return to;
    return std::nullopt;
  }
  errno = EEXIST;
  return std::nullopt;
}

enum class ReadStatus : std::uint8_t { rsOk, rsMissing, rsFailed };

struct FileContents {
  ReadStatus status = ReadStatus::rsFailed;
  std::string bytes;
  struct stat st{};
  std::string problem;  // why it could not be read
};

FileContents ReadWholeFile(const std::string& file_name, std::int64_t max_size) {
  FileContents result;
  const int fd = ::open(file_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // ENOTDIR: something that is not a folder stands where the folder should be; there is no file.
    if (errno == ENOENT || errno == ENOTDIR) {
      result.status = ReadStatus::rsMissing;
    } else {
      result.problem = "cannot be read (" + ErrorText(errno) + ")";
    }
    return result;
  }
  if (::fstat(fd, &result.st) != 0) {
    result.problem = "cannot be read (" + ErrorText(errno) + ")";
  } else if (!S_ISREG(result.st.st_mode)) {
    result.problem = "is not a regular file";
  } else if (result.st.st_size > max_size) {
    result.problem = "is larger than the " + std::to_string(max_size >> 20) + " MiB a settings file may have";
  } else {
    result.bytes.reserve(static_cast<std::size_t>(result.st.st_size));
    char buffer[65536];
    while (true) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        result.problem = "cannot be read (" + ErrorText(errno) + ")";
        break;
      }
      if (n == 0) {
        result.status = ReadStatus::rsOk;
        break;
      }
      // A file growing while we read it is bounded all the same.
      if (static_cast<std::int64_t>(result.bytes.size()) + n > max_size) {
        result.problem = "is larger than the " + std::to_string(max_size >> 20) + " MiB a settings file may have";
        break;
      }
      result.bytes.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (result.status != ReadStatus::rsOk) result.bytes.clear();
  return result;
}

}  // namespace

std::string DefaultRegistryFileName() {
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') {
      base = home;
    } else {
      struct passwd entry{};
      struct passwd* found = nullptr;
      char buffer[4096];
      const bool known = ::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir;
      base = known ? found->pw_dir : ".";
    }
    // Appended through a view: GCC 12 at -O3 warns falsely (-Wrestrict) about += of a literal here.
    base.append(std::string_view("/.config"));
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/htmlquintor/registry.reg";
}

// An exclusive flock on the lock file, released when the object goes.
class TFileRegistryStore::Lock {
 public:
  explicit Lock(int fd) noexcept : fd_(fd) {}
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  Lock(Lock&&) = delete;
  Lock& operator=(Lock&&) = delete;
  ~Lock() { ::close(fd_); }  // closing the only descriptor of this open file releases the lock

 private:
  int fd_;
};

namespace {

template <class Identity>
Identity IdentityOf(const struct stat& st) {
  Identity id;
  id.exists = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtime = st.st_mtim;
  id.ctime = st.st_ctim;
  return id;
}

}  // namespace

TFileRegistryStore::TFileRegistryStore(std::string file_name)
    : file_name_(std::move(file_name)), folder_(FolderOf(file_name_)) {}

TFileRegistryStore::~TFileRegistryStore() {
  // A batch left open: its changes are still written, as its EndUpdate would have.
  if (update_depth_ > 0) {
    update_depth_ = 1;
    EndUpdate();
  }
}

void TFileRegistryStore::SetMessageHandler(TMessageHandler handler) {
  handler_ = std::move(handler);
  if (!handler_) return;
  std::vector<std::string> pending;
  pending.swap(pending_messages_);
  for (const std::string& message : pending) handler_(message);
}

void TFileRegistryStore::Report(const std::string& message) {
  std::fprintf(stderr, "HTMLQuintor: %s\n", message.c_str());
  if (handler_) {
    handler_(message);
  } else if (pending_messages_.size() < 16) {
    pending_messages_.push_back(message);
  }
}

TFileRegistryStore::Identity TFileRegistryStore::StatFile() const {
  struct stat st{};
  if (::stat(file_name_.c_str(), &st) != 0) return {};
  return IdentityOf<Identity>(st);
}

std::unique_ptr<TFileRegistryStore::Lock> TFileRegistryStore::AcquireLock() {
  auto fail = [this](const std::string& what) -> std::unique_ptr<Lock> {
    if (!write_failure_reported_) {
      Report("The settings cannot be saved to \"" + file_name_ + "\": " + what + ".");
      write_failure_reported_ = true;
    }
    return nullptr;
  };
  if (const int error = MakeFolders(folder_); error != 0) {
    return fail("the folder \"" + folder_ + "\" cannot be created (" + ErrorText(error) + ")");
  }
  const std::string lock_name = file_name_ + ".lock";
  const int fd = ::open(lock_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return fail("the lock file cannot be opened (" + ErrorText(errno) + ")");
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    return fail("the lock file cannot be locked (" + ErrorText(error) + ")");
  }
  return std::make_unique<Lock>(fd);
}

void TFileRegistryStore::Refresh() {
  // Inside a batch we hold the lock, so nobody else can have changed the file.
  if (update_lock_) return;
  if (known_valid_ && StatFile() == known_) return;
  Load(false);
}

void TFileRegistryStore::Load(bool locked) {
  FileContents file = ReadWholeFile(file_name_, kMaxFileSize);
  if (file.status == ReadStatus::rsMissing) {
    // Still missing: the tree keeps what could not be written yet. A bad file that we could not move
    // and that is gone now: the changes made in memory meanwhile can go to disk after all.
    if (known_valid_ && (!known_.exists || memory_only_)) {
      if (memory_only_) unsaved_ = true;
      known_ = {};
      memory_only_ = false;
      return;
    }
    Root().Clear();
    known_ = {};
    known_bytes_.clear();
    known_valid_ = true;
    memory_only_ = false;
    unsaved_ = false;
    return;
  }
  if (file.status == ReadStatus::rsFailed) {
    HandleBadFile(file.problem, locked);
    return;
  }
  const Identity identity = IdentityOf<Identity>(file.st);
  if (known_valid_ && known_.exists && !memory_only_ && file.bytes == known_bytes_) {
    // Touched but not changed (or changed and changed back): the tree, with any unsaved change, stays.
    known_ = identity;
    return;
  }
  auto tree = std::make_unique<TRegKey>();
  TRegeditError error;
  if (!ParseRegedit(file.bytes, *tree, error)) {
    std::string where = error.line > 0 ? "line " + std::to_string(error.line) + ": " : std::string();
    HandleBadFile("is damaged (" + where + error.reason + ")", locked);
    return;
  }
  ReplaceRoot(std::move(tree));
  known_ = identity;
  known_bytes_ = std::move(file.bytes);
  known_valid_ = true;
  memory_only_ = false;
  unsaved_ = false;
}

void TFileRegistryStore::HandleBadFile(const std::string& problem, bool locked) {
  std::unique_ptr<Lock> lock;
  if (!locked) {
    lock = AcquireLock();
    // Under the lock, look again: another process may have moved the file aside or replaced it already.
    if (lock) {
      Load(true);
      return;
    }
  }
  Root().Clear();
  unsaved_ = false;
  known_valid_ = true;
  known_bytes_.clear();
  const std::optional<std::string> aside = lock || locked ? MoveAside(file_name_) : std::nullopt;
  if (aside) {
    const int sync_error = SyncFolder(folder_);
    known_ = {};
    memory_only_ = false;
    std::string message = "The settings file \"" + file_name_ + "\" " + problem + ". It was moved to \"" + *aside +
                          "\"; the program goes on with default settings.";
    if (sync_error != 0) message += " (The folder could not be flushed: " + ErrorText(sync_error) + ".)";
    Report(message);
    return;
  }
  const std::string why = lock || locked ? ErrorText(errno) : std::string("it could not be locked");
  known_ = StatFile();
  memory_only_ = true;
  Report("The settings file \"" + file_name_ + "\" " + problem + " and could not be moved aside (" + why +
         "); the program goes on with default settings and leaves that file as it is.");
}

bool TFileRegistryStore::Save() {
  auto fail = [this](const std::string& what) {
    if (!write_failure_reported_) {
      Report("The settings cannot be saved to \"" + file_name_ + "\": " + what + ".");
      write_failure_reported_ = true;
    }
    return false;
  };
  std::string text = FormatRegedit(Root());
  if (static_cast<std::int64_t>(text.size()) > kMaxFileSize) {
    return fail("they would need more than " + std::to_string(kMaxFileSize >> 20) + " MiB");
  }
  // One fixed name: only the holder of the lock writes it, and a writer that was killed leaves nothing
  // that the next one does not overwrite.
  const std::string temp_name = file_name_ + ".tmp";
  const int fd = ::open(temp_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return fail("\"" + temp_name + "\" cannot be created (" + ErrorText(errno) + ")");
  int error = WriteAll(fd, text);
  if (error == 0) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec times[2] = {{0, UTIME_OMIT},
                               known_.exists && !Later(now, known_.mtime) ? OneNanosecondAfter(known_.mtime) : now};
    if (::futimens(fd, times) != 0) error = errno;
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp_name.c_str(), file_name_.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp_name.c_str());
    return fail(ErrorText(error));
  }
  const int sync_error = SyncFolder(folder_);
  known_ = StatFile();
  known_bytes_ = std::move(text);
  known_valid_ = true;
  unsaved_ = false;
  if (sync_error != 0) return fail("the folder cannot be flushed (" + ErrorText(sync_error) + ")");
  write_failure_reported_ = false;
  return true;
}

void TFileRegistryStore::Change(const std::function<bool(TRegKey& root)>& apply) {
  if (update_depth_ > 0) {
    if (apply(Root())) unsaved_ = true;
    return;
  }
  if (memory_only_) Refresh();
  if (memory_only_) {
    apply(Root());
    return;
  }
  const std::unique_ptr<Lock> lock = AcquireLock();
  if (!lock) {
    // Kept in memory; a later change that can take the lock writes it too.
    Refresh();
    if (apply(Root())) unsaved_ = true;
    return;
  }
  Load(true);
  if (memory_only_) {
    apply(Root());
    return;
  }
  if (apply(Root())) unsaved_ = true;
  if (unsaved_) Save();
}

void TFileRegistryStore::BeginUpdate() {
  if (update_depth_++ > 0) return;
  if (memory_only_) Refresh();
  if (memory_only_) return;
  update_lock_ = AcquireLock();
  if (update_lock_) {
    Load(true);
  } else {
    Refresh();
  }
}

void TFileRegistryStore::EndUpdate() {
  if (update_depth_ == 0) throw ERegistryException("EndUpdate without BeginUpdate");
  if (--update_depth_ > 0) return;
  const std::unique_ptr<Lock> lock = std::move(update_lock_);
  if (lock && unsaved_ && !memory_only_) Save();
}

// ---------------------------------------------------------------------------------------------------

namespace {

std::mutex& CurrentUserMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<TRegistryStore>& CurrentUserSlot() {
  static std::shared_ptr<TRegistryStore> store;
  return store;
}

}  // namespace

std::shared_ptr<TRegistryStore> CurrentUserRegistry() {
  const std::lock_guard<std::mutex> guard(CurrentUserMutex());
  std::shared_ptr<TRegistryStore>& slot = CurrentUserSlot();
  if (!slot) slot = std::make_shared<TFileRegistryStore>(DefaultRegistryFileName());
  return slot;
}

void SetCurrentUserRegistry(std::shared_ptr<TRegistryStore> store) {
  const std::lock_guard<std::mutex> guard(CurrentUserMutex());
  CurrentUserSlot() = std::move(store);
}

}  // namespace quintor
