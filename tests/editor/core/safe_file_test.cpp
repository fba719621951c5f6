// Saving to a file never costs the old contents: failures injected through the file operations, links,
// permissions and owners, and the in-place fallback.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/core/load_save_support.h"
#include "editor/core/memo_fixture.h"
#include "platform/exceptions.h"
#include "platform/safe_file.h"

namespace quintor {
namespace {

// Builds size bytes that cycle through 23 characters starting at seed, with a CR at every index
// where i % 61 == 60, so the text has lines but no LF; for example, with seed 'A', index 22 is
// 'W', index 23 is 'A' again and index 60 is '\r'.
std::string Pattern(std::size_t size, char seed) {
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i % 61 == 60 ? '\r' : seed + static_cast<char>(i % 23));
  return text;
}

class SafeSaveTest : public test::MemoTest {
 protected:
  // The target gets 300,000 bytes of old contents, while the memo holds a different million-byte
  // text with "new " inserted at its start, so the memo is modified, has undo history and differs
  // from the file.
  SafeSaveTest() : target(dir.File("doc.txt")), oldBytes(Pattern(300'000, 'A')) {
    test::WriteWholeFile(target, oldBytes);
    memo.SetSelLineStyle(lsLF);  // the file gets exactly the stored characters
    Load(Pattern(1'000'000, 'a'));
    memo.SetSelection(0, 0, true);
    memo.ReplaceSel("new ");
  }

  test::TTempDir dir;
  std::string target;
  std::string oldBytes;
};

// One injected failure. The name labels the trace, and arrange configures the fault-injecting file
// operations before the save.
struct TFailure {
  const char* name;
  std::function<void(test::TFaultyFileOps&)> arrange;
  const char* reason;  // a part of the message the error must carry
};

TEST_F(SafeSaveTest, FailedSaveLeavesTheOldFileByteForByte) {
  const std::vector<TFailure> failures = {
      {"write fails part-way", [](test::TFaultyFileOps& ops) { ops.FailWritesAfter = 100'000; }, "Input/output error"},
      {"disk full", [](test::TFaultyFileOps& ops) { ops.FailWritesAfter = 4096; ops.WriteError = ENOSPC; },
       "No space left on device"},
      {"flush fails", [](test::TFaultyFileOps& ops) { ops.FailFsync = true; }, "Input/output error"},
      {"rename fails", [](test::TFaultyFileOps& ops) { ops.FailRename = true; }, "Invalid cross-device link"},
  };
  // Each case gets a fresh TFaultyFileOps, installed by TFileOpsScope only for that iteration, so
  // a fault never carries into the next case or into the clean save at the end.
  for (const TFailure& failure : failures) {
    SCOPED_TRACE(failure.name);
    test::TFaultyFileOps ops;
    failure.arrange(ops);
    TFileOpsScope scope(ops);
    try {
      // The save must throw EStreamError; reaching the next line means the failure was swallowed.
      memo.SaveToFile(target);
      ADD_FAILURE() << "the save was reported as success";
    } catch (const EStreamError& e) {
      // The message must carry both the system error text and the path of the target.
      EXPECT_NE(std::string(e.what()).find(failure.reason), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
    }
    // Whatever step failed, the target still holds oldBytes exactly.
    EXPECT_TRUE(test::ReadWholeFile(target) == oldBytes);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"doc.txt"});  // no temporary file left behind
    // Nothing was saved: the history and Modified are as they were.
    EXPECT_TRUE(memo.Modified());
    EXPECT_TRUE(memo.CanUndo());
  }
  // The same save without injected failures goes through.
  memo.SaveToFile(target);
  EXPECT_TRUE(test::ReadWholeFile(target) == memo.Text());
  EXPECT_FALSE(memo.Modified());
}

// A clean save through the counting operations does exactly one rename and writes exactly the
// text's length. The content therefore goes to another file that then replaces doc.txt, and that
// other file is gone afterwards.
TEST_F(SafeSaveTest, WritesGoThroughATemporaryFileRenamedOverTheTarget) {
  test::TFaultyFileOps ops;
  {
    // The inner block ends the scope before the checks below.
    TFileOpsScope scope(ops);
    memo.SaveToFile(target);
  }
  EXPECT_EQ(ops.Renames, 1);
  EXPECT_EQ(ops.Written, static_cast<std::int64_t>(memo.Text().size()));
  EXPECT_TRUE(test::ReadWholeFile(target) == memo.Text());
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"doc.txt"});
}

// chain.txt points to link.txt, which points to doc.txt. Saving through the chain must replace
// only doc.txt: lstat, which does not follow links, must still see both names as links.
TEST_F(SafeSaveTest, SymbolicLinksStillPointAtTheSavedFile) {
  ASSERT_EQ(::symlink("doc.txt", dir.File("link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("link.txt", dir.File("chain.txt").c_str()), 0);
  memo.SaveToFile(dir.File("chain.txt"));

  struct stat info {};
  ASSERT_EQ(::lstat(dir.File("chain.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(::lstat(dir.File("link.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_TRUE(test::ReadWholeFile(target) == memo.Text());

  // A link whose file does not exist yet: the file is created where the link points.
  ASSERT_EQ(::symlink(dir.File("later.txt").c_str(), dir.File("dangling.txt").c_str()), 0);
  // The dangling link names later.txt by its full path, and the save must create that file while
  // leaving dangling.txt a link.
  memo.SaveToFile(dir.File("dangling.txt"));
  ASSERT_EQ(::lstat(dir.File("dangling.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_TRUE(test::ReadWholeFile(dir.File("later.txt")) == memo.Text());
}

// Each mode is set on the old file before a save, and the saved file must show the same permission
// bits under the 07777 mask.
TEST_F(SafeSaveTest, PermissionsAndOwnerOfTheOldFileAreKept) {
  for (mode_t mode : {mode_t{0640}, mode_t{0604}, mode_t{0755}}) {
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    memo.SaveToFile(target);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
  }
  // Only root can give the file away, so the owner half of the test stops here for other users,
  // after the mode checks have run.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
  ASSERT_EQ(::chown(target.c_str(), 1234, 2345), 0);
  memo.SaveToFile(target);
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 1234u);
  EXPECT_EQ(info.st_gid, 2345u);
}

TEST_F(SafeSaveTest, NewFileGetsTheUsualPermissions) {
  // The previous umask is restored before any assertion, so a failing check cannot leave the
  // process mask changed; under mask 022 the new file must come out as 0644.
  const mode_t mask = ::umask(022);
  memo.SaveToFile(dir.File("fresh.txt"));
  ::umask(mask);
  struct stat info {};
  ASSERT_EQ(::stat(dir.File("fresh.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// RefuseNewFiles makes the temporary file impossible to create, so the stream writes the target
// itself: InPlace is true, no rename happens, and committing three bytes leaves the file as
// exactly "new", with the old 12 bytes gone.
TEST(SafeFileStream, WritesInPlaceOnlyWhenNoTemporaryFileCanBeMade) {
  test::TTempDir dir;
  const std::string target = dir.File("t.txt");
  test::WriteWholeFile(target, "old contents");
  test::TFaultyFileOps ops;
  ops.RefuseNewFiles = true;
  {
    TSafeFileStream stream(target, ops);
    EXPECT_TRUE(stream.InPlace());
    stream.WriteBuffer("new", 3);
    stream.Commit();
  }
  EXPECT_EQ(test::ReadWholeFile(target), "new");
  EXPECT_EQ(ops.Renames, 0);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.txt"});
}

// A stream destroyed without Commit must remove its temporary and leave the target's bytes alone.
TEST(SafeFileStream, AbandonedOrRepeatedCommitsLeaveTheTargetAlone) {
  test::TTempDir dir;
  const std::string target = dir.File("t.txt");
  test::WriteWholeFile(target, "old");
  {
    TSafeFileStream stream(target);
    EXPECT_FALSE(stream.InPlace());
    EXPECT_EQ(stream.TargetName(), target);
    stream.WriteBuffer("never committed", 15);
    EXPECT_EQ(dir.Entries().size(), 2u);  // the temporary file beside the target
  }
  EXPECT_EQ(test::ReadWholeFile(target), "old");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.txt"});

  // After one successful Commit, the stream refuses both a second Commit and further writes with
  // EWriteError, and the committed "abc" stays.
  TSafeFileStream stream(target);
  stream.WriteBuffer("abc", 3);
  EXPECT_EQ(stream.GetSize(), 3);
  stream.Commit();
  EXPECT_THROW(stream.Commit(), EWriteError);
  EXPECT_THROW(stream.WriteBuffer("x", 1), EWriteError);
  EXPECT_EQ(test::ReadWholeFile(target), "abc");

  EXPECT_THROW(TSafeFileStream{dir.Path()}, EFCreateError);  // a folder is no file to replace
  // A path whose folder does not exist cannot be created, and the failed constructions leave no
  // entry behind.
  EXPECT_THROW(TSafeFileStream{dir.File("missing/t.txt")}, EFCreateError);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.txt"});
}

}  // namespace
}  // namespace quintor
