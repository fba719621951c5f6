// The fake browser the application's headless tests drive: its history, command states and ready state
// must behave as the real browser's do, or those tests would prove nothing.
#include "browser/fake_browser.h"

#include <gtest/gtest.h>

#include "browser/recording_listener.h"

namespace quintor {
namespace {

using Events = std::vector<std::string>;

// Every step that changes a command state sends that change before its "complete". In the list
// below, command 2 follows the back state and command 1 the forward state, as the final back and
// forward flags agree.
TEST(FakeBrowserTest, HistoryStepsSendOnlyChangedCommandStates) {
  TFakeBrowser browser;
  test::TRecordingListener listener;
  browser.SetListener(&listener);
  EXPECT_FALSE(browser.HoldsDocument());
  EXPECT_EQ(browser.ReadyState(), TReadyState::Uninitialized);
  browser.GoBack();  // nothing to go back to
  // A step with nowhere to go sends no event. Calls still records it, as the check of the first
  // call at the end shows.
  EXPECT_TRUE(listener.events.empty());

  browser.Navigate("a page.html", "/docs");
  EXPECT_TRUE(browser.HoldsDocument());
  EXPECT_EQ(browser.LocationURL(), "file:///docs/a%20page.html");
  browser.Navigate("http://example.org/b", "/docs");
  browser.Navigate("/c.html", "/docs");
  browser.GoBack();
  browser.GoBack();
  browser.GoBack();  // at the first entry: nothing
  EXPECT_EQ(browser.LocationURL(), "file:///docs/a%20page.html");
  browser.GoForward();
  EXPECT_EQ(browser.LocationURL(), "http://example.org/b");
  // A navigation from the middle drops the entries ahead.
  browser.Navigate("d.html", "/docs");
  // Trace: a (complete), b (back on), c, back to b (forward on), back to a (back off), the refused
  // step (nothing), forward to b (back on), d (forward off).
  EXPECT_EQ(listener.events,
            (Events{"complete", "command 2 on", "complete", "complete", "command 1 on", "complete", "command 2 off",
                    "complete", "command 2 on", "complete", "command 1 off", "complete"}));
  EXPECT_FALSE(listener.forward);
  EXPECT_TRUE(listener.back);
  EXPECT_EQ(browser.Calls().front(), (TFakeBrowser::TCall{"GoBack", ""}));
  EXPECT_EQ(browser.Calls().back(), (TFakeBrowser::TCall{"Navigate", "d.html"}));
}

TEST(FakeBrowserTest, LoadCanBeHeldUntilTheTestFinishesIt) {
  TFakeBrowser browser;
  test::TRecordingListener listener;
  browser.SetListener(&listener);
  // With completion held, a navigation stays Loading and sends no DocumentComplete until
  // FinishLoad. Refresh starts a new load in the same way.
  browser.SetCompleteAtOnce(false);
  browser.Navigate("a.html", "/docs");
  EXPECT_EQ(browser.ReadyState(), TReadyState::Loading);
  EXPECT_EQ(listener.completed, 0);
  browser.FinishLoad();
  EXPECT_EQ(browser.ReadyState(), TReadyState::Complete);
  EXPECT_EQ(listener.completed, 1);
  browser.Refresh();
  EXPECT_EQ(browser.ReadyState(), TReadyState::Loading);
}

TEST(FakeBrowserTest, FiredNotificationsAndOfflineReachTheirPlaces) {
  TFakeBrowser browser;
  test::TRecordingListener listener;
  browser.SetListener(&listener);
  browser.FireTitleChange("Title");
  browser.FireStatusTextChange("http://example.org/");
  browser.FireFocusLost();
  browser.FireBrowserError("refused");
  browser.SetOffline(true);
  EXPECT_TRUE(browser.Offline());
  EXPECT_EQ(listener.events, (Events{"title Title", "status http://example.org/", "focus lost", "error refused"}));
  // Fired notifications reach only the listener. SetOffline reaches only Calls, with true written
  // as "1".
  EXPECT_EQ(browser.Calls(), (std::vector<TFakeBrowser::TCall>{{"SetOffline", "1"}}));
  browser.SetListener(nullptr);
  // With the listener detached, a fired notification goes nowhere, so the count stays at four.
  browser.FireTitleChange("unheard");
  EXPECT_EQ(listener.events.size(), 4U);
}

}  // namespace
}  // namespace quintor
