/*
 * Tests where the single-instance lock and socket live and how the lock behaves.
 * PrepareInstancePlace uses the runtime folder when it is an existing absolute folder, and
 * otherwise a per-uid folder under the temp dir. It forces mode 0700 on a folder it owns and
 * throws EInstanceError for a folder of another uid or a symbolic link. The lock and socket file
 * names end in a tag made from the display. TInstanceLock tries to take the lock when it is built,
 * creates its file with mode 0600, reports through IsFirst whether it got the lock, and frees it
 * when destroyed. Forked children show that a killed holder frees the lock and a program it starts
 * does not inherit it.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Handed to posix_spawnp as the environment of the spawned sleep.
extern char** environ;

namespace quintor {
namespace {

namespace fs = std::filesystem;

// A fresh, short folder under /tmp (socket paths must stay short), removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather than a
    // string literal.
    char pattern[] = "/tmp/hq-lock-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~TempFolder() {
    std::error_code ignored;
    // Owner rights are restored on the top folder before removal, and errors land in ignored so
    // the destructor never throws.
    fs::permissions(path_, fs::perms::owner_all, ignored);
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  // lstat reports a link as itself; the mask drops the file-type bits, so a private folder
  // compares equal to 0700.
  return st.st_mode & 07777;
}

// The display ":0" gives the tag "x_3A0" that the expected file names below end in.
TInstanceEnv EnvIn(const TempFolder& temp) {
  TInstanceEnv env;
  env.temp_dir = temp.Path();
  env.display = ":0";
  env.uid = ::geteuid();
  return env;
}

// ---- Where the folder is and what it must be ----

TEST(InstancePlaceTest, RuntimeFolderWhenUsableElseAPrivateTempFolder) {
  TempFolder temp;
  const std::string runtime = temp.Path() + "/run";
  ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
  // For example, uid 1000 gives <temp>/htmlquintor-1000.
  const std::string fallback = temp.Path() + "/htmlquintor-" + std::to_string(::geteuid());

  const struct {
    const char* label;
    std::string runtime_dir;
    std::string folder;
  } cases[] = {
      {"usable", runtime, runtime + "/htmlquintor"},
      {"unset", "", fallback},
      {"missing", temp.Path() + "/gone", fallback},
      {"relative", "run", fallback},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TInstanceEnv env = EnvIn(temp);
    env.runtime_dir = c.runtime_dir;
    const TInstancePlace place = PrepareInstancePlace(env);
    EXPECT_EQ(place.folder, c.folder);
    EXPECT_EQ(ModeOf(place.folder), 0700u);
    // The names are "lock-" and "channel-" followed by the display tag.
    EXPECT_EQ(place.lock_path, c.folder + "/lock-x_3A0");
    EXPECT_EQ(place.socket_path, c.folder + "/channel-x_3A0");
  }
}

TEST(InstancePlaceTest, AnOwnFolderWithAWideModeIsMadePrivate) {
  TempFolder temp;
  const std::string folder = temp.Path() + "/htmlquintor-" + std::to_string(::geteuid());
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  EXPECT_EQ(PrepareInstancePlace(EnvIn(temp)).folder, folder);
  EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST(InstancePlaceTest, AFolderOfAnotherUserOrALinkIsRefused) {
  TempFolder temp;
  TInstanceEnv env = EnvIn(temp);
  // The folder below belongs to the user running the test; asking for another owner must refuse it.
  env.uid = ::geteuid() + 1;
  const std::string folder = temp.Path() + "/htmlquintor-" + std::to_string(env.uid);
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  try {
    (void)PrepareInstancePlace(env);
    ADD_FAILURE() << "a folder of another owner was accepted";
  } catch (const EInstanceError& e) {
    EXPECT_NE(std::string(e.what()).find("belongs to another user"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ModeOf(folder), 0755u) << "someone else's folder must be left alone";

  // A link planted where our folder would be, pointing at a folder of ours, is refused too.
  TInstanceEnv own = EnvIn(temp);
  const std::string target = temp.Path() + "/elsewhere";
  ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(target.c_str(), (temp.Path() + "/htmlquintor-" + std::to_string(own.uid)).c_str()),
            0);
  // The link's target is a valid 0700 folder of our own, so the refusal comes from the link itself
  // and not from its target.
  EXPECT_THROW((void)PrepareInstancePlace(own), EInstanceError);
}

// X displays get an "x" prefix and Wayland ones a "w"; with both set they are joined by "+",
// Wayland first. A trailing ".screen" is dropped, so ":0.0" matches ":0". ':', '_' and '/' become
// '_' plus two hex digits.
TEST(InstancePlaceTest, DisplayTags) {
  const struct {
    const char* display;
    const char* wayland;
    const char* tag;
  } cases[] = {
      {"", "", "nodisplay"},
      {":0", "", "x_3A0"},
      {":0.0", "", "x_3A0"},
      {"host:10.0", "", "xhost_3A10"},
      {":1", "", "x_3A1"},
      {"", "wayland-0", "wwayland-0"},
      {":0", "wayland-0", "wwayland-0+x_3A0"},
      {"a_b", "", "xa_5Fb"},
      {"a/b", "", "xa_2Fb"},
  };
  for (const auto& c : cases) {
    TInstanceEnv env;
    env.display = c.display;
    env.wayland_display = c.wayland;
    EXPECT_EQ(InstanceDisplayTag(env), c.tag) << "DISPLAY=" << c.display << " WAYLAND=" << c.wayland;
  }
  // Long Wayland names are shortened to at most 40 characters, yet two names that differ only in
  // their last character must still give different tags.
  TInstanceEnv long_a;
  long_a.wayland_display = "/run/user/1000/" + std::string(60, 'a');
  TInstanceEnv long_b = long_a;
  long_b.wayland_display.back() = 'b';
  EXPECT_LE(InstanceDisplayTag(long_a).size(), 40u);
  EXPECT_NE(InstanceDisplayTag(long_a), InstanceDisplayTag(long_b));
}

// ---- The lock ----

TEST(InstanceLockTest, OneHolderAtATimeAndTheLockEndsWithIt) {
  TempFolder temp;
  const std::string path = temp.Path() + "/lock";
  {
    const TInstanceLock first(path);
    ASSERT_TRUE(first.IsFirst());
    // A second open of the file is a second open file description: flock conflicts as between
    // processes.
    const TInstanceLock second(path);
    EXPECT_FALSE(second.IsFirst());
    // The lock file the first holder created is private to the owner.
    EXPECT_EQ(ModeOf(path), 0600u);
  }
  const TInstanceLock after(path);
  EXPECT_TRUE(after.IsFirst());
}

TEST(InstanceLockTest, AnUnopenableLockFileIsAnError) {
  TempFolder temp;
  // With its folder missing, the lock file cannot be opened, and the constructor throws instead of
  // reporting "not first".
  EXPECT_THROW(TInstanceLock(temp.Path() + "/no/such/folder/lock"), EInstanceError);
}

// A child that takes the lock, then reports on the pipe: '1' if it holds it. With spawn_sleep it
// starts `sleep` (fork and exec, as a launched browser would), writes its pid and exits; otherwise
// it waits to be killed.
pid_t StartHolder(const std::string& path, bool spawn_sleep, int* pipe_read) {
  int fds[2];
  // A failed pipe or fork returns -1, which the callers' ASSERT_GT catches.
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const TInstanceLock lock(path);
    const char held = lock.IsFirst() ? '1' : '0';
    if (::write(fds[1], &held, 1) != 1) ::_exit(2);
    if (spawn_sleep) {
      pid_t sleeper = 0;
      char arg0[] = "sleep";
      char arg1[] = "60";
      char* argv[] = {arg0, arg1, nullptr};
      if (::posix_spawnp(&sleeper, "sleep", nullptr, nullptr, argv, environ) != 0) ::_exit(3);
      if (::write(fds[1], &sleeper, sizeof sleeper) != sizeof sleeper) ::_exit(4);
      ::_exit(0);
    }
    // The child keeps the lock open until the test kills it; the early exits use _exit so the
    // child skips exit handlers copied from the test process.
    for (;;) ::pause();
  }
  ::close(fds[1]);
  *pipe_read = fds[0];
  return pid;
}

// A read may return fewer bytes than asked, so the loop reads until size bytes arrive. It fails on
// an error or on end of file, for example when the child exited before writing.
bool ReadAll(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = ::read(fd, bytes, size);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

TEST(InstanceLockTest, AKilledHolderLeavesTheLockFree) {
  TempFolder temp;
  const std::string path = temp.Path() + "/lock";
  int from_child = -1;
  const pid_t child = StartHolder(path, false, &from_child);
  ASSERT_GT(child, 0);
  char held = 0;
  ASSERT_TRUE(ReadAll(from_child, &held, 1));
  ::close(from_child);
  ASSERT_EQ(held, '1');
  // While the child holds the lock, this process cannot take it.
  EXPECT_FALSE(TInstanceLock(path).IsFirst());

  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  // Reaping the child ensures it has ended and its descriptors are closed before the lock is tried
  // again.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(TInstanceLock(path).IsFirst());
}

TEST(InstanceLockTest, AProgramStartedByTheHolderDoesNotKeepTheLock) {
  TempFolder temp;
  const std::string path = temp.Path() + "/lock";
  int from_child = -1;
  const pid_t child = StartHolder(path, true, &from_child);
  ASSERT_GT(child, 0);
  char held = 0;
  pid_t sleeper = 0;
  // Both reports are read before waitpid, because the child exits right after writing them.
  const bool reported = ReadAll(from_child, &held, 1) && ReadAll(from_child, &sleeper, sizeof sleeper);
  ::close(from_child);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(reported);
  ASSERT_EQ(held, '1');
  ASSERT_GT(sleeper, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // Signal 0 only checks whether the process still exists.
  const bool sleeper_alive = ::kill(sleeper, 0) == 0;
  const bool free_again = TInstanceLock(path).IsFirst();
  ::kill(sleeper, SIGKILL);  // started by this test's child; not our child, so no waitpid
  EXPECT_TRUE(sleeper_alive) << "the check below means nothing once the program has ended";
  EXPECT_TRUE(free_again) << "the started program inherited the lock";
}

}  // namespace
}  // namespace quintor
