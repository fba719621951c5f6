// Backups: the copy keeps the bytes, mode and nanosecond times of the file; finishing a document's
// backup cycle restores the file atomically (in place for links), only over the file this program
// last loaded or wrote, and reports every failure with the file and the reason.
#include "app/backup_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <array>
#include <filesystem>
#include <string>

#include "file_fakes.h"
#include "platform/exceptions.h"
#include "temp_folder.h"

namespace quintor {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempFolder;
using test::TRecordingFileOps;
using test::WriteFile;

// Ages in these tests are nanoseconds since the epoch.
constexpr std::int64_t kSecond = 1'000'000'000;

// Sets a file's modification time explicitly, as another program's edit would, without sleeping.
void SetAge(const fs::path& path, std::int64_t nanoseconds) {
  // UTIME_OMIT leaves the access time unchanged. The modification time is split into whole seconds
  // and the remaining nanoseconds, so 1'700'000'000 * kSecond + 123'456'789 becomes {1700000000,
  // 123456789}.
  const std::array<timespec, 2> times{timespec{0, UTIME_OMIT},
                                      timespec{static_cast<time_t>(nanoseconds / kSecond), nanoseconds % kSecond}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times.data(), 0), 0);
}

// Only permission, set-id and sticky bits are kept. A file that cannot be stat'ed gives 0.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// Follows symlinks. An equal inode before and after shows the file was rewritten in place rather
// than replaced by another file.
ino_t InodeOf(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_ino;
}

TEST(FileAgeTest, IsTheModificationTimeToTheNanosecondOrMinusOne) {
  TempFolder folder;
  const fs::path file = folder.Path() / "page.html";
  // A missing file has age -1 and a default stamp.
  EXPECT_EQ(FileAge(file.string()), -1);
  EXPECT_EQ(FileStamp(file.string()), TFileStamp{});
  WriteFile(file, "12345");
  SetAge(file, 1'700'000'000 * kSecond + 123'456'789);
  EXPECT_EQ(FileAge(file.string()), 1'700'000'000 * kSecond + 123'456'789);
  // The stamp pairs the size, 5 bytes here, with the nanosecond age.
  EXPECT_EQ(FileStamp(file.string()), (TFileStamp{5, 1'700'000'000 * kSecond + 123'456'789}));
}

TEST(TakeBackupTest, CopiesTheBytesModeAndTimeSoAnUntouchedFileComparesEqual) {
  // 0444 checks that a read-only source still gives a backup with that same mode.
  for (const mode_t mode : {mode_t{0644}, mode_t{0600}, mode_t{0755}, mode_t{0444}}) {
    SCOPED_TRACE(mode);
    TempFolder folder;
    const fs::path file = folder.Path() / "page.html";
    const fs::path backup = folder.Path() / "page.~html";
    // The explicit length keeps the NUL, the CR and the LF, so the copy has to be byte-exact.
    WriteFile(file, std::string("a\r\nb\0c\n", 7));
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    SetAge(file, 1'600'000'000 * kSecond + 987'654'321);
    // An old backup of that name is overwritten.
    WriteFile(backup, "an older, longer backup");

    TakeBackup(file.string(), backup.string());

    EXPECT_EQ(ReadFile(backup), ReadFile(file));
    EXPECT_EQ(ModeOf(backup), mode);
    EXPECT_EQ(FileAge(backup.string()), 1'600'000'000 * kSecond + 987'654'321);
    // Equal stamps mean equal size and nanosecond time. FinishBackupTest relies on this to take a
    // restored file as untouched.
    EXPECT_EQ(FileStamp(backup.string()), FileStamp(file.string()));
  }
}

TEST(TakeBackupTest, AFailedBackupIsReportedAndLeavesNoPartialCopy) {
  struct Case {
    const char* Name;
    int OpenError;
    int WriteError;
    std::int64_t WrittenBeforeFailure;
    const char* Reason;
  };
  // TRecordingFileOps injects the errors: OpenError makes the open fail, and WriteError makes
  // writes fail once FailWritesAfter bytes are written, after 70,000 of the 200,000 in the last
  // row.
  for (const Case& c : {Case{"ReadOnlyFolder", EACCES, 0, 0, "Permission denied"},
                        Case{"FullDisk", 0, ENOSPC, 0, "No space left on device"},
                        Case{"FailsPartWay", 0, EIO, 70'000, "Input/output error"}}) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    const fs::path file = folder.Path() / "page.html";
    const fs::path backup = folder.Path() / "page.~html";
    WriteFile(file, std::string(200'000, 'x'));
    TRecordingFileOps ops;
    ops.OpenError = c.OpenError;
    ops.WriteError = c.WriteError;
    ops.FailWritesAfter = c.WrittenBeforeFailure;
    try {
      TakeBackup(file.string(), backup.string(), ops);
      ADD_FAILURE() << "no error raised";
    } catch (const EWriteError& error) {
      // The message must name the backup path and the system's reason text.
      EXPECT_NE(std::string(error.what()).find(backup.string()), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.Reason), std::string::npos) << error.what();
    }
    // No backup remains, even after 70,000 bytes were written, and the source is unchanged.
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_EQ(ReadFile(file), std::string(200'000, 'x'));
  }
}

// The system's own refusals, not injected ones: a folder the user may not write to, and a file size
// limit standing in for a full disk. Root ignores permission bits, so the backup runs in a child that
// gives up root first (an unprivileged user is refused as it is).
TEST(TakeBackupTest, TheSystemsRefusalsAreReportedWithoutAPartialCopy) {
  struct Case {
    const char* Name;
    bool ReadOnlyFolder;
    rlim_t SizeLimit;
    const char* Reason;
  };
  // Here the refusals come from the system itself: a folder with mode 0555, or a file size limit
  // of 4096 bytes against a 100,000-byte source.
  for (const Case& c : {Case{"ReadOnlyFolder", true, RLIM_INFINITY, "Permission denied"},
                        Case{"SizeLimit", false, 4096, "File too large"}}) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    const fs::path file = folder.Path() / "page.html";
    const fs::path backup = folder.Path() / "page.~html";
    WriteFile(file, std::string(100'000, 'x'));
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(folder.Path().c_str(), c.ReadOnlyFolder ? 0555 : 0777), 0);

    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(channel[0]);
      std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead of killing
      const rlimit limit{c.SizeLimit, c.SizeLimit};
      std::string outcome = "no error";
      const bool root = ::geteuid() == 0;
      // The size limit is set before the ids change. The group id is set before the user id,
      // because once the user id is given up the process can no longer change its group.
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || (root && (::setgid(65534) != 0 || ::setuid(65534) != 0))) {
        outcome = "setup failed";
      } else {
        try {
          TakeBackup(file.string(), backup.string());
        } catch (const EWriteError& error) {
          outcome = error.what();
        }
      }
      // The child reports through the pipe, since a failing check inside it would not reach the
      // parent's test. _exit ends it without running the copied process's exit handlers.
      [[maybe_unused]] const ssize_t n = ::write(channel[1], outcome.data(), outcome.size());
      ::_exit(0);
    }
    ::close(channel[1]);
    std::string outcome;
    char buffer[512];
    // Reads until end of file. That comes when the child exits, because the parent closed its own
    // write end first.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
      outcome.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_NE(outcome.find(backup.string()), std::string::npos) << outcome;
    EXPECT_NE(outcome.find(c.Reason), std::string::npos) << outcome;
    EXPECT_FALSE(fs::exists(backup));
    ::chmod(folder.Path().c_str(), 0700);
  }
}

TEST(TakeBackupTest, AMissingSourceIsReportedAndAnOldBackupStays) {
  TempFolder folder;
  const fs::path backup = folder.Path() / "page.~html";
  WriteFile(backup, "old");
  // A missing source is an open error, not a write error, and the old backup keeps its contents.
  EXPECT_THROW(TakeBackup((folder.Path() / "page.html").string(), backup.string()), EFOpenError);
  EXPECT_EQ(ReadFile(backup), "old");
}

// A document opened (the backup taken), perhaps saved, perhaps changed by someone else, then finished.
class FinishBackupTest : public ::testing::Test {
 protected:
  // Three distinct ages, each with a nonzero nanosecond part, so a restore that dropped sub-second
  // precision would not compare equal.
  static constexpr std::int64_t kOpened = 1'600'000'000 * kSecond + 111;
  static constexpr std::int64_t kSaved = 1'600'000'100 * kSecond + 222;
  static constexpr std::int64_t kOther = 1'600'000'200 * kSecond + 333;

  // Plays the opening of a document: the file is written and aged, backed up, and its stamp is
  // remembered as the known one.
  FinishBackupTest() : file(folder.Path() / "page.html"), backup(folder.Path() / "page.~html") {
    WriteFile(file, "opened\n");
    SetAge(file, kOpened);
    TakeBackup(file.string(), backup.string());
    known = FileStamp(file.string());
  }
  // This program writes the file: what it knows moves with it.
  void Save(const std::string& bytes) {
    WriteFile(file, bytes);
    SetAge(file, kSaved);
    known = FileStamp(file.string());
  }
  TFinishResult Finish(bool restore, bool delBakFiles, bool overChanges = false) {
    // Builds the request in this order: file, backup, known stamp, restore, delBakFiles,
    // overChanges. The recording ops are used, so renames and unlinks are logged.
    return FinishBackup({file.string(), backup.string(), known, restore, delBakFiles, overChanges}, ops);
  }

  TempFolder folder;
  fs::path file;
  fs::path backup;
  TFileStamp known;
  TRecordingFileOps ops;
};

TEST_F(FinishBackupTest, RestoresWhenDeclinedAndRemovesOrKeepsTheBackupByDelBakFiles) {
  struct Case {
    const char* Name;
    bool Saved;
    bool Deleted;
    bool Restore;
    bool DelBakFiles;
    const char* FileAfter;  // null: missing
    bool BackupAfter;
    std::size_t Renames;
  };
  const Case cases[] = {
      {"SavedKeptDel", true, false, false, true, "saved\n", false, 0},
      {"SavedKeptKeep", true, false, false, false, "saved\n", true, 0},
      {"SavedRestoredDel", true, false, true, true, "opened\n", false, 1},
      {"SavedRestoredKeep", true, false, true, false, "opened\n", true, 1},
      {"UntouchedRestoredDel", false, false, true, true, "opened\n", false, 1},
      {"DeletedRestoredDel", false, true, true, true, "opened\n", false, 1},
      {"DeletedRestoredKeep", false, true, true, false, "opened\n", true, 1},
      {"DeletedKeptKeep", false, true, false, false, nullptr, true, 0},
  };
  // Each row rebuilds the opened state: the file at mode 0640 and age kOpened, a fresh backup, a
  // new known stamp and an empty rename log.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove(file);
    WriteFile(file, "opened\n");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    SetAge(file, kOpened);
    TakeBackup(file.string(), backup.string());
    known = FileStamp(file.string());
    ops.Renamed.clear();
    if (c.Saved) Save("saved\n");
    if (c.Deleted) fs::remove(file);

    const TFinishResult result = Finish(c.Restore, c.DelBakFiles);

    // Without restore the outcome is foKept. With restore it is foRestored, even for a deleted
    // file, which is therefore not taken as a change made by another program.
    EXPECT_EQ(result.Outcome, c.Restore ? TFinishOutcome::foRestored : TFinishOutcome::foKept) << result.Message;
    if (c.FileAfter == nullptr) {
      EXPECT_FALSE(fs::exists(file));
    } else {
      EXPECT_EQ(ReadFile(file), c.FileAfter);
    }
    EXPECT_EQ(fs::exists(backup), c.BackupAfter);
    // Atomic: one rename puts the whole restored file in place; the file is never removed first.
    EXPECT_EQ(ops.Renamed.size(), c.Renames);
    // No unlink ever names the file itself.
    for (const std::string& removed : ops.Unlinked) EXPECT_NE(removed, file.string());
    if (c.Restore) {
      // Restored as it was opened: an untouched file again, to the nanosecond.
      EXPECT_EQ(FileAge(file.string()), kOpened);
      EXPECT_EQ(ModeOf(file), 0640u);
    }
    if (fs::exists(backup)) fs::remove(backup);
  }
}

TEST_F(FinishBackupTest, AFileAnotherProgramChangedIsRestoredOnlyWhenTheUserSaysSo) {
  Save("saved\n");
  // Another program writes after this program's save, so the disk no longer matches the known
  // stamp.
  WriteFile(file, "their edit\n");
  SetAge(file, kOther);

  const TFinishResult asked = Finish(true, true);
  // The result asks the user and changes nothing: the file, the backup and the rename log stay as
  // they were. The message separates its two lines with "\r".
  EXPECT_EQ(asked.Outcome, TFinishOutcome::foChangedOnDisk);
  EXPECT_EQ(asked.Message, "File \"" + file.string() +
                               "\" has been changed by another program since it was last loaded or saved here.\r"
                               "Restore it from the backup and lose that change?");
  EXPECT_EQ(ReadFile(file), "their edit\n");
  EXPECT_TRUE(fs::exists(backup));
  EXPECT_TRUE(ops.Renamed.empty());

  // The same size with only the time moved is a change too, and so is the same time with another size.
  WriteFile(file, "THEIR EDIT\n");
  // "THEIR EDIT\n" is the same 11 bytes as "their edit\n", so only the time differs from what is
  // known.
  SetAge(file, known.Age + 1);
  EXPECT_EQ(Finish(true, true).Outcome, TFinishOutcome::foChangedOnDisk);
  WriteFile(file, "x");
  SetAge(file, known.Age);
  // One byte at the known age: the size alone shows the change.
  EXPECT_EQ(Finish(true, true).Outcome, TFinishOutcome::foChangedOnDisk);

  // overChanges restores anyway. delBakFiles is true, so the backup is then removed.
  EXPECT_EQ(Finish(true, true, true).Outcome, TFinishOutcome::foRestored);
  EXPECT_EQ(ReadFile(file), "opened\n");
  EXPECT_FALSE(fs::exists(backup));
}

TEST_F(FinishBackupTest, AMissingBackupLeavesTheFileAsItIs) {
  Save("saved\n");
  fs::remove(backup);
  const TFinishResult result = Finish(true, true);
  EXPECT_EQ(result.Outcome, TFinishOutcome::foBackupMissing);
  // The file stays as saved, and the message names the missing backup.
  EXPECT_EQ(result.Message, "File cannot be restored.\r\n(File \"" + backup.string() + "\" does not exist)");
  EXPECT_EQ(ReadFile(file), "saved\n");
}

TEST_F(FinishBackupTest, AFailedRestoreIsReportedAndKeepsTheFileAndTheBackup) {
  struct Case {
    const char* Name;
    bool DelBakFiles;
    int RenameError;
    int WriteError;
    const char* Reason;
  };
  // Rename and write errors are injected. A write error makes the restore fail when the backup is
  // kept, so that path writes data before it renames.
  for (const Case& c : {Case{"RenameRefused", true, EXDEV, 0, "Invalid cross-device link"},
                        Case{"CopyRenameRefused", false, EACCES, 0, "Permission denied"},
                        Case{"CopyFullDisk", false, 0, ENOSPC, "No space left on device"}}) {
    SCOPED_TRACE(c.Name);
    // Each row saves again, so the known stamp matches the file before the restore is tried.
    Save("saved\n");
    ops.RenameError = c.RenameError;
    ops.WriteError = c.WriteError;
    const TFinishResult result = Finish(true, c.DelBakFiles);
    EXPECT_EQ(result.Outcome, TFinishOutcome::foFailed);
    EXPECT_NE(result.Message.find(file.string()), std::string::npos) << result.Message;
    EXPECT_NE(result.Message.find(c.Reason), std::string::npos) << result.Message;
    EXPECT_EQ(ReadFile(file), "saved\n");
    EXPECT_EQ(ReadFile(backup), "opened\n");
    // No temporary copy is left beside the file.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path())) ++entries;
    // Exactly the file and the backup remain, so nothing made along the way is left behind.
    EXPECT_EQ(entries, 2u);
  }
}

TEST_F(FinishBackupTest, ALinkedFileIsRestoredInPlaceSoEveryNameSeesIt) {
  // A symlink points into another folder, and the target has a hard link of its own.
  for (const bool delBakFiles : {true, false}) {
    SCOPED_TRACE(delBakFiles);
    TempFolder other;
    const fs::path target = other.Path() / "real.html";
    const fs::path link = folder.Path() / "link.html";
    const fs::path linkBackup = folder.Path() / "link.~html";
    const fs::path hard = other.Path() / "hard.html";
    WriteFile(target, "opened\n");
    SetAge(target, kOpened);
    fs::create_symlink(target, link);
    fs::create_hard_link(target, hard);
    TakeBackup(link.string(), linkBackup.string());
    const TFileStamp linkKnown = FileStamp(link.string());
    const ino_t inode = InodeOf(target);
    WriteFile(target, "saved\n");
    SetAge(target, kSaved);

    const TFinishResult result = FinishBackup(
        {link.string(), linkBackup.string(), FileStamp(link.string()), true, delBakFiles, false}, ops);
    EXPECT_EQ(result.Outcome, TFinishOutcome::foRestored) << result.Message;
    EXPECT_TRUE(fs::is_symlink(link));
    // Same inode and no rename: the target's bytes were rewritten in place, so the symlink and the
    // hard link both see the restored text.
    EXPECT_EQ(InodeOf(target), inode);
    EXPECT_EQ(ReadFile(target), "opened\n");
    EXPECT_EQ(ReadFile(hard), "opened\n");
    // The target has its opened size and age again.
    EXPECT_EQ(FileStamp(target.string()), linkKnown);
    EXPECT_EQ(fs::exists(linkBackup), !delBakFiles);
    EXPECT_TRUE(ops.Renamed.empty());
    fs::remove(link);
    if (fs::exists(linkBackup)) fs::remove(linkBackup);
  }
}

TEST_F(FinishBackupTest, AHardLinkedFileIsRestoredInPlace) {
  const fs::path other = folder.Path() / "other-name.html";
  fs::create_hard_link(file, other);
  Save("saved\n");
  const ino_t inode = InodeOf(file);
  EXPECT_EQ(Finish(true, true).Outcome, TFinishOutcome::foRestored);
  // The inode is unchanged, so the other name sees the restored bytes too.
  EXPECT_EQ(InodeOf(file), inode);
  EXPECT_EQ(ReadFile(other), "opened\n");
  EXPECT_FALSE(fs::exists(backup));
}

}  // namespace
}  // namespace quintor
