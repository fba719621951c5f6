// Document names: one spelling per file name, the free backup name beside a file, and the identity
// that finds one file behind two names.
#include "app/document_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace quintor {
namespace {

using test::TempFolder;
using test::WriteFile;

// Folding drops "." segments, resolves ".." against the segment before it, merges repeated slashes
// and removes a trailing slash except on the root. A ".." above the root stays at the root, and
// the empty name stays empty.
TEST(CanonicalFileNameTest, FoldsTheSpellingsOfOneNameIntoOne) {
  struct Case {
    const char* Given;
    const char* Canonical;
  };
  for (const Case& c :
       {Case{"", ""}, Case{"/a/b/page.html", "/a/b/page.html"}, Case{"/a/./b/page.html", "/a/b/page.html"},
        Case{"/a/x/../b/page.html", "/a/b/page.html"}, Case{"/a//b///page.html", "/a/b/page.html"},
        Case{"/a/b/", "/a/b"}, Case{"/../a", "/a"}, Case{"/", "/"},
        // Letter case is part of the name here: two spellings, two files.
        Case{"/A/B/Page.HTML", "/A/B/Page.HTML"}}) {
    SCOPED_TRACE(c.Given);
    EXPECT_EQ(CanonicalFileName(c.Given), c.Canonical);
  }
}

// A relative name is joined to the working folder before folding, so "./sub/../page.html" lands
// beside "page.html"; the expectation therefore depends on the folder the test runs in.
TEST(CanonicalFileNameTest, TakesRelativeNamesFromTheWorkingFolder) {
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(CanonicalFileName("page.html"), cwd + "/page.html");
  EXPECT_EQ(CanonicalFileName("./sub/../page.html"), cwd + "/page.html");
}

TEST(BackupNameForTest, PutsTheTildeIntoTheExtensionAndUnderscoresBeforeItWhileNamesAreTaken) {
  struct Case {
    const char* File;
    std::vector<const char*> Existing;
    const char* Backup;
  };
  // The tilde goes right after the last dot, and each taken name adds one underscore before that
  // dot: page.html gives page.~html, then page_.~html, then page__.~html. A name with no dot, or
  // only a leading dot as in ".profile", gets ".~" appended, and the dot in the folder "dir.d" is
  // not taken as the extension.
  const std::vector<Case> cases = {
      {"page.html", {}, "page.~html"},
      {"page.html", {"page.~html"}, "page_.~html"},
      {"page.html", {"page.~html", "page_.~html"}, "page__.~html"},
      // Only the free name matters: a gap is filled.
      {"page.html", {"page_.~html"}, "page.~html"},
      {"README", {}, "README.~"},
      {"README", {"README.~"}, "README_.~"},
      {"archive.tar.gz", {}, "archive.tar.~gz"},
      {".profile", {}, ".profile.~"},
      {"dir.d/notes", {}, "dir.d/notes.~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    // A fresh folder for each case, so files made by one case cannot take names in the next.
    TempFolder folder;
    const auto at = [&](const char* name) { return (folder.Path() / name).string(); };
    // Made for every case so that the last case's file sits in a real folder.
    std::filesystem::create_directories(folder.Path() / "dir.d");
    for (const char* name : c.Existing) WriteFile(at(name), "x");
    // at() builds both names in the same folder, so the backup is expected right beside the file.
    EXPECT_EQ(BackupNameFor(at(c.File)), at(c.Backup));
  }
}

TEST(BackupNameForTest, ADanglingLinkHoldsItsName) {
  TempFolder folder;
  const std::filesystem::path page = folder.Path() / "page.html";
  // page.~html is a link to a file that does not exist; the name still counts as taken, so the
  // next free name, page_.~html, is expected.
  std::filesystem::create_symlink(folder.Path() / "gone", folder.Path() / "page.~html");
  EXPECT_EQ(BackupNameFor(page.string()), (folder.Path() / "page_.~html").string());
}

TEST(FileIdentityTest, TellsOneFileBehindTwoNamesFromTwoFiles) {
  TempFolder folder;
  const std::filesystem::path a = folder.Path() / "a.html";
  const std::filesystem::path b = folder.Path() / "b.html";
  WriteFile(a, "same bytes");
  WriteFile(b, "same bytes");
  std::filesystem::create_hard_link(a, folder.Path() / "hard.html");
  std::filesystem::create_symlink(a, folder.Path() / "soft.html");

  // A symbolic link resolves to its target and a hard link is the same file, so both give a's
  // identity. b has the same bytes but is another file, so content plays no part; a missing file
  // and the empty name give nullopt.
  const auto id = FileIdentity(a.string());
  // ASSERT stops here because the comparisons below mean nothing if a has no identity.
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(FileIdentity((folder.Path() / "hard.html").string()), id);
  EXPECT_EQ(FileIdentity((folder.Path() / "soft.html").string()), id);
  EXPECT_NE(FileIdentity(b.string()), id);
  EXPECT_EQ(FileIdentity((folder.Path() / "missing.html").string()), std::nullopt);
  EXPECT_EQ(FileIdentity(""), std::nullopt);
}

}  // namespace
}  // namespace quintor
