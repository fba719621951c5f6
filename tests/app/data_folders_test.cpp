/*
 * Checks where the program keeps its data. UserDataDirFor picks the user folder from given
 * XDG_DATA_HOME and HOME values, and UserDataDir does the same from the environment and creates
 * the folder. ProgramDataDir returns the first candidate folder holding a default.html file, and
 * StartupDocument copies that file into the user folder once. ScopedEnv sets or unsets a variable
 * for one block only, so each block sees just its own values. Failures are expected as exceptions
 * whose message names the path and the system's reason.
 */
#include "app/data_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "temp_folder.h"

namespace quintor {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScopedEnv;
using test::TempFolder;
using test::WriteFile;

TEST(DataFolders, TheUserFolderFollowsTheBaseDirectoryRules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // XDG_DATA_HOME counts only when it is set, non-empty and absolute; otherwise HOME plus
  // .local/share is used. "htmlquintor" is appended in both cases.
  const std::vector<Case> cases = {
      {"/data", "/home/u", "/data/htmlquintor"},
      {nullptr, "/home/u", "/home/u/.local/share/htmlquintor"},
      {"", "/home/u", "/home/u/.local/share/htmlquintor"},
      {"relative/data", "/home/u", "/home/u/.local/share/htmlquintor"},  // only an absolute path counts
      {"/data", nullptr, "/data/htmlquintor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(UserDataDirFor(c.xdg, c.home), c.expected);
  }
  // With no usable XDG value and an empty HOME there is no folder to return, so the call throws.
  EXPECT_THROW((void)UserDataDirFor(nullptr, ""), Exception);
}

TEST(DataFolders, TheUserFolderIsCreatedPrivateOnlyWhenMissing) {
  TempFolder root;
  {
    const ScopedEnv xdg("XDG_DATA_HOME", (root.Path() / "deep" / "data").c_str());
    // Missing parent folders such as "deep/data" are created too. The folder itself gets mode
    // 0700.
    const std::string folder = UserDataDir();
    EXPECT_EQ(folder, (root.Path() / "deep" / "data" / "htmlquintor").string());
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A folder the user made with other permissions keeps them.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    // An existing folder is returned as it is, without its permissions being reset.
    EXPECT_EQ(UserDataDir(), folder);
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
  }
  {
    // nullptr unsets the variable, so HOME decides.
    const ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    const ScopedEnv home("HOME", root.Path().c_str());
    EXPECT_EQ(UserDataDir(), (root.Path() / ".local" / "share" / "htmlquintor").string());
    EXPECT_TRUE(fs::is_directory(root.Path() / ".local" / "share" / "htmlquintor"));
  }
  {
    // A file where a folder should be: a clear error naming the place.
    WriteFile(root.Path() / "blocked", "x");
    // A file stands where the folder should be: the error is EFCreateError, and it names the path
    // and "Not a directory".
    const ScopedEnv xdg("XDG_DATA_HOME", (root.Path() / "blocked").c_str());
    try {
      (void)UserDataDir();
      ADD_FAILURE() << "no error";
    } catch (const EFCreateError& e) {
      EXPECT_NE(std::string(e.what()).find((root.Path() / "blocked").string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Not a directory"), std::string::npos) << e.what();
    }
  }
}

TEST(DataFolders, TheProgramFolderIsTheFirstCandidateWithTheStartupDocument) {
  TempFolder root;
  fs::create_directories(root.Path() / "empty");
  WriteFile(root.Path() / "installed" / "default.html", "installed");
  WriteFile(root.Path() / "source" / "default.html", "source");
  fs::create_directories(root.Path() / "folder" / "default.html");  // not a file
  fs::create_directories(root.Path() / "bin");
  fs::create_directory_symlink(root.Path() / "installed", root.Path() / "link");
  const std::string installed = fs::canonical(root.Path() / "installed").string();
  const std::string source = fs::canonical(root.Path() / "source").string();
  // Skipped in turn: a missing folder, an empty folder, a folder named default.html that is not a
  // file, and an empty string. source wins because it comes before installed.
  EXPECT_EQ(ProgramDataDir({(root.Path() / "missing").string(), (root.Path() / "empty").string(),
                            (root.Path() / "folder").string(), "", source, installed}),
            source);
  // The result is canonical, so ".." is resolved.
  EXPECT_EQ(ProgramDataDir({(root.Path() / "bin" / ".." / "installed").string(), source}), installed);
  // A symlinked folder and a trailing "." are resolved too.
  EXPECT_EQ(ProgramDataDir({(root.Path() / "link" / ".").string()}), installed);
  EXPECT_EQ(ProgramDataDir({(root.Path() / "empty").string()}), std::nullopt);
  // No candidates, or none holding the file, gives nullopt.
  EXPECT_EQ(ProgramDataDir({}), std::nullopt);
}

TEST(DataFolders, TheStartupDocumentIsCopiedOnceAndNeverOverTheUsersCopy) {
  TempFolder root;
  const fs::path program = root.Path() / "program";
  const fs::path user = root.Path() / "user";
  WriteFile(program / "default.html", "<p>shipped</p>\r\n");
  fs::create_directories(user);
  // Returns the path of the user copy, copied byte for byte with its CRLF.
  const std::string copy = StartupDocument(user.string(), program.string());
  EXPECT_EQ(copy, (user / "default.html").string());
  EXPECT_EQ(ReadFile(copy), "<p>shipped</p>\r\n");

  WriteFile(user / "default.html", "<p>mine</p>");
  WriteFile(program / "default.html", "<p>shipped, newer</p>");
  // A user copy that exists is kept, even when the program's file has changed since.
  EXPECT_EQ(StartupDocument(user.string(), program.string()), copy);
  EXPECT_EQ(ReadFile(copy), "<p>mine</p>");
  // Nothing was ever written into the program's folder.
  std::vector<std::string> programFiles;
  // The program folder still has only its one file.
  for (const auto& entry : fs::directory_iterator(program)) programFiles.push_back(entry.path().filename());
  EXPECT_EQ(programFiles, std::vector<std::string>{"default.html"});
  EXPECT_EQ(ReadFile(program / "default.html"), "<p>shipped, newer</p>");
  // Even an empty user copy is the user's.
  WriteFile(user / "default.html", "");
  EXPECT_EQ(StartupDocument(user.string(), program.string()), copy);
  EXPECT_EQ(ReadFile(copy), "");
}

TEST(DataFolders, AStartupDocumentThatCannotBeMadeIsAClearError) {
  TempFolder root;
  const fs::path user = root.Path() / "user";
  fs::create_directories(user);
  // Returns the EStreamError message, or "no error" when nothing was thrown.
  const auto errorOf = [&](const std::string& userDir, const std::string& programDir) -> std::string {
    try {
      (void)StartupDocument(userDir, programDir);
    } catch (const EStreamError& e) {
      return e.what();
    }
    return "no error";
  };
  // The program folder has none.
  std::string message = errorOf(user.string(), (root.Path() / "program").string());
  // A missing source names the full source path and the system's reason.
  EXPECT_NE(message.find((root.Path() / "program" / "default.html").string()), std::string::npos) << message;
  EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
  // Even an empty program folder gives a message naming default.html.
  EXPECT_NE(errorOf(user.string(), "").find("default.html"), std::string::npos);
  // The user's folder cannot take it (a file stands where the folder should be).
  WriteFile(root.Path() / "program" / "default.html", "x");
  WriteFile(root.Path() / "notafolder", "x");
  // The user folder is a file, so the message names the target path and "Not a directory".
  message = errorOf((root.Path() / "notafolder").string(), (root.Path() / "program").string());
  EXPECT_NE(message.find((root.Path() / "notafolder" / "default.html").string()), std::string::npos) << message;
  EXPECT_NE(message.find("Not a directory"), std::string::npos) << message;
  // The failed call put nothing into the real user folder.
  EXPECT_FALSE(fs::exists(user / "default.html"));
}

}  // namespace
}  // namespace quintor
