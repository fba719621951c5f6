/*
 * Drives TAutoRefresh through a Recorder that plays both its timer and its host. Every call goes
 * into one log, so each test compares the exact order of stop, start, save, report and refresh
 * calls. A text change restarts the timer only when the refresh is on, the delay is positive and
 * the browser is complete. A firing stops the timer, reports documents changed on disk, saves the
 * modified ones in list order, reports each failed save, then refreshes the browser and stops
 * again. Each report is made once for as long as its condition holds.
 */
#include "app/auto_refresh.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quintor {
namespace {

using Log = std::vector<std::string>;

// Timer and window in one, writing every call into one log so that the order shows.
class Recorder final : public TRefreshTimer, public TAutoRefreshHost {
 public:
  void Start(std::int32_t intervalMs) override { log.push_back("start " + std::to_string(intervalMs)); }
  void Stop() override { log.push_back("stop"); }

  // Returns a copy of the list, so a firing works on a snapshot, while SaveDocument updates the
  // recorder's own list.
  std::vector<TRefreshDocument> Documents() override { return documents; }
  // A name listed in saveErrors fails with that message and stays modified. Any other save marks
  // every document of that name unmodified and returns a default-built result, which the tests
  // treat as success.
  TRefreshSaveResult SaveDocument(const std::string& fileName) override {
    log.push_back("save " + fileName);
    const auto failing = saveErrors.find(fileName);
    if (failing != saveErrors.end()) return {false, failing->second};
    for (TRefreshDocument& document : documents) {
      if (document.FileName == fileName) document.Modified = false;
    }
    return {};
  }
  void RefreshBrowser() override { log.push_back("refresh"); }
  void ReportChangedOnDisk(const std::string& fileName) override { log.push_back("changed " + fileName); }
  void ReportSaveFailed(const std::string& fileName, const std::string& error) override {
    log.push_back("failed " + fileName + ": " + error);
  }

  // std::exchange hands back the log and leaves it empty, so each check sees only the calls made
  // since the last Take.
  Log Take() { return std::exchange(log, {}); }

  Log log;
  std::vector<TRefreshDocument> documents;
  std::map<std::string, std::string> saveErrors;
};

class AutoRefreshTest : public ::testing::Test {
 protected:
  Recorder recorder;
  // The recorder is passed in both roles, so timer calls and host calls land in one ordered log.
  TAutoRefresh refresh{recorder, recorder};
};

TEST_F(AutoRefreshTest, ATextChangeRestartsTheTimerOnlyWhenOnWithADelayAndTheBrowserComplete) {
  struct Case {
    bool on;
    std::int32_t delay;
    bool complete;
    bool starts;
  };
  const Case cases[] = {
      {true, 1500, true, true},    {false, 1500, true, false}, {true, 1500, false, false},
      {true, 0, true, false},      {true, -5, true, false},    {true, 1, true, true},
  };
  // Each row builds a fresh Recorder and subject, so no pending state carries over from one row to
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "on " << c.on << " delay " << c.delay << " complete " << c.complete);
    Recorder local;
    TAutoRefresh subject(local, local);
    subject.SetOn(c.on);
    subject.SetDelay(c.delay);
    // Drops the calls made by SetOn and SetDelay, so only what TextChanged did is compared.
    local.Take();
    subject.TextChanged(c.complete);
    // A start always follows a stop. A delay of 0 or below acts like off, while 1 is enough to
    // start the timer.
    const Log expected = c.starts ? Log{"stop", "start " + std::to_string(c.delay)} : Log{};
    EXPECT_EQ(local.Take(), expected);
    EXPECT_EQ(subject.Pending(), c.starts);
  }
}

TEST_F(AutoRefreshTest, FiringSavesExactlyTheModifiedDocumentsInTabOrderThenRefreshesAndStops) {
  // The fields are FileName, Modified and ChangedOnDisk, so b.html is clean and only a.html and "c
  // b.html" need saving.
  recorder.documents = {{"/d/a.html", true, false}, {"/d/b.html", false, false}, {"/d/c b.html", true, false}};
  refresh.SetOn(true);
  refresh.SetDelay(200);
  recorder.Take();
  refresh.TextChanged(true);
  // A second change restarts the timer again, which moves the deadline out.
  refresh.TextChanged(true);
  EXPECT_EQ(recorder.Take(), (Log{"stop", "start 200", "stop", "start 200"}));
  refresh.TimerFired();
  // Only modified documents are saved, in list order, and a name containing a space passes through
  // whole.
  EXPECT_EQ(recorder.Take(), (Log{"stop", "save /d/a.html", "save /d/c b.html", "refresh", "stop"}));
  EXPECT_FALSE(refresh.Pending());

  // Nothing modified: the browser is still refreshed.
  refresh.TimerFired();
  EXPECT_EQ(recorder.Take(), (Log{"stop", "refresh", "stop"}));
}

TEST_F(AutoRefreshTest, OpeningADocumentOrTurningItOffDropsAPendingRefresh) {
  refresh.SetOn(true);
  refresh.TextChanged(true);
  ASSERT_TRUE(refresh.Pending());
  recorder.Take();
  // Opening a document stops the timer and clears the pending refresh.
  refresh.DocumentOpened();
  EXPECT_EQ(recorder.Take(), Log{"stop"});
  EXPECT_FALSE(refresh.Pending());

  refresh.TextChanged(true);
  ASSERT_TRUE(refresh.Pending());
  recorder.Take();
  refresh.SetOn(false);
  EXPECT_EQ(recorder.Take(), Log{"stop"});
  EXPECT_FALSE(refresh.Pending());
  EXPECT_FALSE(refresh.On());
  // While off, a text change makes no call at all, not even a stop.
  refresh.TextChanged(true);
  EXPECT_EQ(recorder.Take(), Log{});

  // A new delay holds from the next text change.
  refresh.SetOn(true);
  // SetDelay itself makes no timer call; the new value shows only when the next text change
  // restarts the timer.
  refresh.SetDelay(700);
  recorder.Take();
  refresh.TextChanged(true);
  EXPECT_EQ(recorder.Take(), (Log{"stop", "start 700"}));
}

TEST_F(AutoRefreshTest, ADocumentChangedOnDiskIsNeverSavedAndReportedOnceWhileItStaysSo) {
  recorder.documents = {{"/d/a.html", true, true}, {"/d/b.html", true, false}};
  refresh.TimerFired();
  // The document changed on disk is reported instead of saved, and the other documents are still
  // saved after it.
  EXPECT_EQ(recorder.Take(), (Log{"stop", "changed /d/a.html", "save /d/b.html", "refresh", "stop"}));
  recorder.documents[1].Modified = true;
  refresh.TimerFired();
  // a.html is still changed on disk, so it is neither saved nor reported again, even though it is
  // still modified.
  EXPECT_EQ(recorder.Take(), (Log{"stop", "save /d/b.html", "refresh", "stop"}));

  // Reloaded from disk (no longer changed), then changed by the other program once more: that is news.
  recorder.documents[0].ChangedOnDisk = false;
  recorder.documents[0].Modified = false;
  refresh.TimerFired();
  // Once ChangedOnDisk clears, the report is forgotten, so the next change on disk is news again.
  EXPECT_EQ(recorder.Take(), (Log{"stop", "refresh", "stop"}));
  recorder.documents[0] = {"/d/a.html", true, true};
  refresh.TimerFired();
  EXPECT_EQ(recorder.Take(), (Log{"stop", "changed /d/a.html", "refresh", "stop"}));
}

TEST_F(AutoRefreshTest, AFailedSaveIsReportedOnceUntilASaveOfThatDocumentSucceeds) {
  recorder.documents = {{"/ro/a.html", true, false}, {"/d/b.html", true, false}};
  recorder.saveErrors["/ro/a.html"] = "Permission denied";
  refresh.TimerFired();
  // The failure is reported right after its save attempt, and the firing goes on to the next
  // document.
  EXPECT_EQ(recorder.Take(),
            (Log{"stop", "save /ro/a.html", "failed /ro/a.html: Permission denied", "save /d/b.html", "refresh",
                 "stop"}));
  refresh.TimerFired();
  // The save is tried again on every firing, but the same failure is not reported a second time.
  EXPECT_EQ(recorder.Take(), (Log{"stop", "save /ro/a.html", "refresh", "stop"}));

  recorder.saveErrors.clear();
  refresh.TimerFired();
  // A successful save clears the remembered failure, so the later failure is reported again with
  // its new reason.
  EXPECT_EQ(recorder.Take(), (Log{"stop", "save /ro/a.html", "refresh", "stop"}));
  recorder.documents[0].Modified = true;
  recorder.saveErrors["/ro/a.html"] = "No space left on device";
  refresh.TimerFired();
  EXPECT_EQ(recorder.Take(),
            (Log{"stop", "save /ro/a.html", "failed /ro/a.html: No space left on device", "refresh", "stop"}));
}

}  // namespace
}  // namespace quintor
