/*
 * Drives TStartupSequence against a host that logs each call as a line of text, so each test
 * compares the exact order of editor and browser commands. Deferred startup takes the file from
 * the argument, else from the stored last-active record, else from the startup-document factory.
 * OpenHandedOver opens one given file. CloseRequest writes the record before asking the host to
 * close everything. The host, preferences and store are fixture members, and every sequence in a
 * test is built on them.
 */
#include "app/startup_sequence.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/registry_read.h"
#include "platform/registry.h"

namespace quintor {
namespace {

// Records every call as one line; files in Unopenable fail to open.
class RecordingHost : public TStartupHost {
 public:
  std::vector<std::string> Calls;
  std::set<std::string> Unopenable;
  // Set by each successful open to a record at line and column 1, and cleared by a successful
  // close-all.
  std::optional<TLastActiveFile> Active;
  bool CloseAllResult = true;

  void EditorMaximise() override { Calls.push_back("maximise"); }
  void EditorMinimise() override { Calls.push_back("minimise"); }
  bool OpenDocument(const std::string& fileName) override {
    Calls.push_back("open " + fileName);
    if (Unopenable.contains(fileName)) return false;
    Active = TLastActiveFile{fileName, false, 1, 1, 1};
    return true;
  }
  bool HasActiveDocument() const override { return Active.has_value(); }
  void SetWordWrap(bool on) override { Calls.push_back(on ? "wrap on" : "wrap off"); }
  void SetTopLine(int line) override { Calls.push_back("top " + std::to_string(line)); }
  void SetCaretLine(int line) override { Calls.push_back("line " + std::to_string(line)); }
  void SetCaretColumn(int column) override { Calls.push_back("column " + std::to_string(column)); }
  void FocusEditor() override { Calls.push_back("focus"); }
  void NavigateBrowser(const std::string& fileName) override { Calls.push_back("navigate " + fileName); }
  void ScrollBrowserAreaHome() override { Calls.push_back("home"); }
  std::optional<TLastActiveFile> ActiveDocumentRecord() const override { return Active; }
  bool CloseAllWithPrompts() override {
    Calls.push_back("close all");
    // Only a close-all that succeeds drops the active document, so a cancelled close leaves the
    // record source in place.
    if (CloseAllResult) Active.reset();
    return CloseAllResult;
  }
  void ReportError(const std::string& message) override { Calls.push_back("error " + message); }
};

using Calls = std::vector<std::string>;

class StartupSequenceTest : public ::testing::Test {
 protected:
  // The factory logs "startup document" before returning its path, so a test can see whether it
  // was called at all.
  void Run(const std::string& argumentFile) {
    sequence.RunDeferredStartup(argumentFile, [this] {
      host.Calls.push_back("startup document");
      return std::string("/user/default.html");
    });
  }

  RecordingHost host;
  TPreferences preferences;
  TMemoryRegistryStore store;
  // Declared last so that the host, preferences and store it is built from are constructed before
  // it.
  TStartupSequence sequence{host, preferences, store};
};

TEST_F(StartupSequenceTest, TheFileComesFromTheArgumentsTheRecordOrTheStartupDocument) {
  const TLastActiveFile record{"/home/u/last.html", true, 40, 7, 52};
  {
    SCOPED_TRACE("argument: opened without restore, even with a record");
    WriteLastActiveFile(store, record);
    // An argument file wins over the record and gets no wrap, line or column steps.
    Run("/home/u/given.html");
    EXPECT_EQ(host.Calls, (Calls{"open /home/u/given.html", "focus", "navigate /home/u/given.html"}));
  }
  {
    SCOPED_TRACE("record: restored in order, then focus, then the browser");
    host.Calls.clear();
    // The record written in the first block is still in the store, so this run restores it.
    Run("");
    EXPECT_EQ(host.Calls, (Calls{"open /home/u/last.html", "wrap on", "top 40", "line 52", "column 7", "focus",
                                 "navigate /home/u/last.html"}));
  }
  {
    SCOPED_TRACE("nothing: the start-up document");
    TMemoryRegistryStore empty;
    TStartupSequence fresh{host, preferences, empty};
    host.Calls.clear();
    // This factory does not log, so only the open, the focus and the navigation appear.
    fresh.RunDeferredStartup("", [] { return std::string("/user/default.html"); });
    EXPECT_EQ(host.Calls, (Calls{"open /user/default.html", "focus", "navigate /user/default.html"}));
  }
}

TEST_F(StartupSequenceTest, ARecordMissingAnyOfItsFiveValuesIsNotUsed) {
  const TLastActiveFile record{"/home/u/last.html", false, 3, 4, 5};
  for (const char* missing : {"LastActiveFileName", "LastActiveFileWordWrap", "LastActiveFileTopLine",
                              "LastActiveFileCurX", "LastActiveFileCurY"}) {
    SCOPED_TRACE(missing);
    WriteLastActiveFile(store, record);
    // Each pass rewrites the full record and then deletes one value, which must exist for the
    // ASSERT to pass.
    ASSERT_TRUE(store.DeleteValue(kPreferencesKey, missing));
    host.Calls.clear();
    Run("");
    // The factory runs before the open, because the incomplete record is ignored.
    EXPECT_EQ(host.Calls,
              (Calls{"startup document", "open /user/default.html", "focus", "navigate /user/default.html"}));
  }
}

TEST_F(StartupSequenceTest, RestoredLinesAndColumnsAreAtLeastOne) {
  // Top 0, CurX -5 and CurY INT32_MIN are each raised to 1. The minimum is written as -2147483647
  // - 1 because 2147483648 does not fit in an int.
  WriteLastActiveFile(store, {"/home/u/last.html", false, 0, -5, -2147483647 - 1});
  Run("");
  EXPECT_EQ(host.Calls,
            (Calls{"open /home/u/last.html", "wrap off", "top 1", "line 1", "column 1", "focus",
                   "navigate /home/u/last.html"}));
}

TEST_F(StartupSequenceTest, TheEditorAreaStateIsRestoredFirstThroughItsCommands) {
  struct Case {
    std::int32_t stored;
    Calls expected;
  };
  // A stored 2 maximises and 1 minimises; any other value issues no command.
  const std::vector<Case> cases = {
      {2, {"maximise", "open /a.html"}},
      {1, {"minimise", "open /a.html"}},
      {0, {"open /a.html"}},
      {9, {"open /a.html"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    preferences.EditorState = c.stored;
    host.Calls.clear();
    // A failing open together with DoNotBrNav ends the log at the open, which isolates the
    // editor-state step.
    host.Unopenable = {"/a.html"};
    preferences.DoNotBrNav = true;
    Run("/a.html");
    EXPECT_EQ(host.Calls, c.expected);
    // The command sets the state it leads to; the step itself leaves 0 behind.
    EXPECT_EQ(preferences.EditorState, 0);
  }
}

TEST_F(StartupSequenceTest, AFailedOpenRestoresNothingButStillNavigatesUnlessDoNotBrNav) {
  WriteLastActiveFile(store, {"/gone.html", true, 10, 2, 3});
  host.Unopenable = {"/gone.html"};
  Run("");
  // A failed open skips the restore and the focus, but the browser still navigates to the name.
  EXPECT_EQ(host.Calls, (Calls{"open /gone.html", "navigate /gone.html"}));

  preferences.DoNotBrNav = true;
  host.Calls.clear();
  Run("");
  EXPECT_EQ(host.Calls, (Calls{"open /gone.html"}));
  host.Unopenable.clear();
  host.Calls.clear();
  Run("");
  // Once the open succeeds the restore runs, and with DoNotBrNav it ends at the focus.
  EXPECT_EQ(host.Calls, (Calls{"open /gone.html", "wrap on", "top 10", "line 3", "column 2", "focus"}));
}

TEST_F(StartupSequenceTest, AStartupDocumentThatCannotBeMadeIsReportedAndNothingOpens) {
  // The factory's exception text goes to ReportError, and nothing is opened.
  sequence.RunDeferredStartup("", []() -> std::string { throw std::runtime_error("Cannot create file \"x\""); });
  EXPECT_EQ(host.Calls, (Calls{"error Cannot create file \"x\""}));
}

TEST_F(StartupSequenceTest, AHandedOverFileOpensAndShowsTheActiveDocument) {
  host.Active = TLastActiveFile{"/first.html", false, 1, 1, 1};
  // An empty name makes no call, even with an active document.
  sequence.OpenHandedOver("");
  EXPECT_TRUE(host.Calls.empty());

  sequence.OpenHandedOver("/dir/with blank.html");
  // The name with a blank arrives whole; a successful open scrolls the browser area home, then
  // navigates.
  EXPECT_EQ(host.Calls, (Calls{"open /dir/with blank.html", "home", "navigate /dir/with blank.html"}));

  host.Calls.clear();
  host.Unopenable = {"/bad.html"};
  sequence.OpenHandedOver("/bad.html");
  // A failed open stops there, with no scroll and no navigation.
  EXPECT_EQ(host.Calls, (Calls{"open /bad.html"}));

  host.Calls.clear();
  preferences.DoNotBrNav = true;
  sequence.OpenHandedOver("/dir/other.html");
  EXPECT_EQ(host.Calls, (Calls{"open /dir/other.html"}));
}

TEST_F(StartupSequenceTest, TheCloseRequestWritesTheRecordFirstAndKeepsItOnCancel) {
  // With no active document, CloseRequest returns true, makes no call and writes no record.
  EXPECT_TRUE(sequence.CloseRequest());
  EXPECT_TRUE(host.Calls.empty());
  EXPECT_FALSE(ReadLastActiveFile(store).has_value());

  const TLastActiveFile active{"/home/u/page.html", true, 12, 3, 20};
  host.Active = active;
  host.CloseAllResult = false;
  // A cancelled close returns false, but the record has already been written.
  EXPECT_FALSE(sequence.CloseRequest());
  EXPECT_EQ(host.Calls, (Calls{"close all"}));
  EXPECT_EQ(ReadLastActiveFile(store), active);

  host.CloseAllResult = true;
  // Each request writes the record again, so the changed CurX of 9 is stored.
  host.Active->CurX = 9;
  EXPECT_TRUE(sequence.CloseRequest());
  EXPECT_EQ(ReadLastActiveFile(store)->CurX, 9);
}

// A store whose writes fail, as a read-only registry file's would.
class RefusingStore : public TMemoryRegistryStore {
 public:
  // Every write throws, whatever the key or value.
  void WriteValue(std::string_view, std::string_view, const TRegValue&) override {
    throw std::runtime_error("Cannot write the registry file");
  }
};

TEST_F(StartupSequenceTest, ARecordThatCannotBeWrittenDoesNotKeepTheWindowOpen) {
  RefusingStore refusing;
  TStartupSequence closing{host, preferences, refusing};
  host.Active = TLastActiveFile{"/a.html", false, 1, 1, 1};
  // The write error is reported first, then closing goes ahead and the request still returns true.
  EXPECT_TRUE(closing.CloseRequest());
  EXPECT_EQ(host.Calls, (Calls{"error Cannot write the registry file", "close all"}));
}

}  // namespace
}  // namespace quintor
