// The launcher against recording stand-ins for xdg-open and a browser, put first in PATH: each writes
// its argument count and arguments, one per line, to a file of its own and notes its call in a log.
#include "app/ui/launcher.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/temp_folder.h"
#include "platform/scoped_env.h"

namespace quintor {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScopedEnv;
using test::TempFolder;
using test::WriteFile;

// Names a shell would split, expand or run something for.
const std::vector<std::string> kAwkwardTargets{
    "/tmp/a b/My Page.html",
    "x.html;touch MARK1",
    "$(touch MARK2).html",
    "`touch MARK3`.html",
    "it's \"quoted\" 'twice'.html",
    "-leading.html",
    "file:///a%20b/c.html?x=1&y=$HOME#frag",
    "  blanks around  ",
};

class LauncherTest : public ::testing::Test {
 protected:
  LauncherTest() {
    // The xdg-open recorder exits with FAKE_XDG_OPEN_EXIT, or 0 when the variable is unset.
    WriteRecorder(bin_ / "xdg-open", "xdg-open", "exit ${FAKE_XDG_OPEN_EXIT:-0}\n");
    WriteRecorder(bin_ / "fakebrowser", "fakebrowser", "");
    // A browser whose folder and file names contain a blank and a semicolon, to be started by full
    // path.
    WriteRecorder(temp_.Path() / "My Browser; x" / "run browser", "spaced", "");
  }

  void WriteRecorder(const fs::path& file, const std::string& name, const std::string& tail) {
    const fs::path record = temp_.Path() / (name + ".args");
    // The script first changes into the temp folder, so any stray touch lands where the marker
    // check looks. It appends its name to calls.log, then writes $# and each argument on its own
    // line to a .part file. The mv that follows makes the record appear only once it is complete.
    WriteFile(file, "#!/bin/sh\n"
                    "cd '" + temp_.Path().string() + "' || exit 9\n"
                    "echo " + name + " >> calls.log\n"
                    "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" + record.string() +
                    ".part'\n"
                    "mv '" + record.string() + ".part' '" + record.string() + "'\n" + tail);
    // owner_all sets read, write and execute for the owner only, which makes the script runnable.
    fs::permissions(file, fs::perms::owner_all);
  }

  // What the recorder of `name` received, once it has run; empty when it did not run in time.
  std::string TakeRecord(const std::string& name) {
    const fs::path record = temp_.Path() / (name + ".args");
    // Waits up to ten seconds while processing Qt events, then removes the record so the next call
    // gets a fresh one.
    if (!QTest::qWaitFor([&] { return fs::exists(record); }, 10000)) return {};
    std::string text = ReadFile(record);
    fs::remove(record);
    return text;
  }

  // Waits until every xdg-open the launcher started has ended and been reported.
  bool Settled() {
    // Counts as settled once the launcher has no QProcess children left.
    return QTest::qWaitFor([&] { return launcher_.findChildren<QProcess*>().isEmpty(); }, 10000);
  }

  void ExpectNothingElseRan(const std::string& calls) {
    // calls.log must list exactly the expected recorder runs, and no marker may exist in the temp
    // folder or in the current one; either would mean a shell acted on a name.
    EXPECT_EQ(ReadFile(temp_.Path() / "calls.log"), calls);
    for (const char* marker : {"MARK1", "MARK2", "MARK3"}) {
      EXPECT_FALSE(fs::exists(temp_.Path() / marker)) << marker;
      EXPECT_FALSE(fs::exists(fs::current_path() / marker)) << marker;
    }
  }

  // Members initialise in declaration order: bin_ needs temp_, and PATH must point at bin_ before
  // the launcher exists. /usr/bin:/bin stay on the path so the scripts' sh and tools still
  // resolve.
  TempFolder temp_;
  fs::path bin_ = temp_.Path() / "bin";
  ScopedEnv path_{"PATH", (bin_.string() + ":/usr/bin:/bin").c_str()};
  std::vector<TLaunchFailure> failures_;
  TLauncher launcher_{[this](const TLaunchFailure& failure) { failures_.push_back(failure); }};
};

TEST_F(LauncherTest, XdgOpenGetsEachNameAsExactlyOneArgument) {
  std::string calls;
  for (const std::string& target : kAwkwardTargets) {
    SCOPED_TRACE(target);
    launcher_.OpenWithDefault(target);
    // "1" followed by the target means exactly one argument, received unchanged.
    EXPECT_EQ(TakeRecord("xdg-open"), "1\n" + target + "\n");
    // Waiting for the process to end keeps one record and one log line per call.
    ASSERT_TRUE(Settled());
    calls += "xdg-open\n";
  }
  EXPECT_TRUE(failures_.empty());
  ExpectNothingElseRan(calls);
}

TEST_F(LauncherTest, ABrowserStartsDetachedWithEachNameAsExactlyOneArgument) {
  const std::string spaced = (temp_.Path() / "My Browser; x" / "run browser").string();
  std::string calls;
  for (const std::string& target : kAwkwardTargets) {
    SCOPED_TRACE(target);
    // A bare name is found through PATH; the spaced full path below is used as one program name.
    EXPECT_TRUE(launcher_.StartBrowser("fakebrowser", target));
    EXPECT_EQ(TakeRecord("fakebrowser"), "1\n" + target + "\n");
    EXPECT_TRUE(launcher_.StartBrowser(spaced, target));
    EXPECT_EQ(TakeRecord("spaced"), "1\n" + target + "\n");
    calls += "fakebrowser\nspaced\n";
  }
  // An empty target passes no argument at all, so the count is 0.
  EXPECT_TRUE(launcher_.StartBrowser("fakebrowser", ""));
  EXPECT_EQ(TakeRecord("fakebrowser"), "0\n");
  calls += "fakebrowser\n";
  EXPECT_TRUE(failures_.empty());
  ExpectNothingElseRan(calls);
}

TEST_F(LauncherTest, AFailingXdgOpenIsReportedWithItsExitStatus) {
  ScopedEnv exitStatus("FAKE_XDG_OPEN_EXIT", "3");
  launcher_.OpenWithDefault("/tmp/a b.html");
  EXPECT_EQ(TakeRecord("xdg-open"), "1\n/tmp/a b.html\n");
  ASSERT_TRUE(Settled());
  ASSERT_EQ(failures_.size(), 1U);
  EXPECT_EQ(failures_[0].Program, "xdg-open");
  EXPECT_EQ(failures_[0].Target, "/tmp/a b.html");
  EXPECT_EQ(failures_[0].ExitCode, 3);
  // The reason text expected for exit status 3.
  EXPECT_EQ(failures_[0].Reason, "A required tool could not be found.");
}

TEST_F(LauncherTest, AProgramThatCannotStartIsReported) {
  // PATH now names a missing folder, so neither bare name can be found, and the full-path browser
  // does not exist.
  ScopedEnv emptyPath("PATH", (temp_.Path() / "nowhere").c_str());
  launcher_.OpenWithDefault("/tmp/x.html");
  ASSERT_TRUE(Settled());
  EXPECT_FALSE(launcher_.StartBrowser("fakebrowser", "/tmp/x.html"));
  EXPECT_FALSE(launcher_.StartBrowser((temp_.Path() / "missing browser").string(), "/tmp/x.html"));
  ASSERT_EQ(failures_.size(), 3U);
  EXPECT_EQ(failures_[0].Program, "xdg-open");
  EXPECT_EQ(failures_[1].Program, "fakebrowser");
  EXPECT_EQ(failures_[2].Program, (temp_.Path() / "missing browser").string());
  for (const TLaunchFailure& failure : failures_) {
    EXPECT_EQ(failure.Target, "/tmp/x.html");
    // No process ran, so there is no exit code, and no recorder ever created calls.log.
    EXPECT_EQ(failure.ExitCode, std::nullopt);
    EXPECT_FALSE(failure.Reason.empty());
  }
  EXPECT_FALSE(fs::exists(temp_.Path() / "calls.log"));
}

}  // namespace
}  // namespace quintor

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // QProcess and the qWaitFor loops need a Qt application object; it is created after
  // InitGoogleTest has taken the gtest flags out of argv.
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
