/*
 * Tests a queue of names handed over to a running program. While any busy scope is open, Push
 * stores names without waking and Drain gives none out. When the last scope ends with names
 * waiting, the wake callback runs once, and Drain then passes them to its callback in arrival
 * order and returns how many it gave. A Drain called from inside the callback returns 0, and the
 * outer call gives the names pushed meanwhile after the current one. If the callback throws, the
 * failing name is dropped, the rest stays queued and a wake is requested.
 */
#include "platform/hand_over_queue.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quintor {
namespace {

class HandOverQueueTest : public testing::Test {
 protected:
  HandOverQueueTest() {
    // Every wake request only bumps a counter, so the tests can count how many wakes happened.
    queue_.SetWake([this] { ++wakes_; });
  }
  std::size_t DrainInto(std::vector<std::string>& opened) {
    return queue_.Drain([&opened](const std::string& name) { opened.push_back(name); });
  }

  THandOverQueue queue_;
  int wakes_ = 0;
};

TEST_F(HandOverQueueTest, WhileBusyNamesWaitAndComeOutInOrderWhenIdle) {
  std::vector<std::string> opened;
  // The scope sits in an optional so the test can end it partway through with reset() and watch
  // the wake that follows.
  std::optional<THandOverQueue::TBusyScope> prompt(std::in_place, queue_);
  queue_.Push("/home/u/a b.html");
  queue_.Push("");  // a start without a file
  {
    const THandOverQueue::TBusyScope nested_dialog(queue_);
    queue_.Push("/home/u/ç.html");
  }
  EXPECT_EQ(wakes_, 0) << "no wake while a prompt is open";
  EXPECT_EQ(DrainInto(opened), 0u);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(queue_.Size(), 3u);

  prompt.reset();
  EXPECT_EQ(wakes_, 1) << "the prompt's end wakes the owner";
  EXPECT_EQ(DrainInto(opened), 3u);
  EXPECT_EQ(opened, (std::vector<std::string>{"/home/u/a b.html", "", "/home/u/ç.html"}));
  EXPECT_EQ(queue_.Size(), 0u);
}

TEST_F(HandOverQueueTest, PushWhenIdleWakesAndAnEmptyQueueEndingBusyDoesNot) {
  { const THandOverQueue::TBusyScope prompt(queue_); }
  EXPECT_EQ(wakes_, 0);
  queue_.Push("x");
  EXPECT_EQ(wakes_, 1);
}

// Opening a name may show a prompt whose event loop receives more names and runs idle handlers: the
// nested Drain must give nothing out, and the outer one opens the newcomers after the current name.
TEST_F(HandOverQueueTest, NamesArrivingWhileOneOpensWaitForIt) {
  std::vector<std::string> opened;
  queue_.Push("first");
  // The value 99 can only become 0 if the nested Drain really ran and returned nothing.
  std::size_t nested_given = 99;
  const std::size_t given = queue_.Drain([&](const std::string& name) {
    opened.push_back(name);
    if (name == "first") {
      queue_.Push("second");
      nested_given = DrainInto(opened);
    }
  });
  EXPECT_EQ(nested_given, 0u);
  EXPECT_EQ(given, 2u);
  EXPECT_EQ(opened, (std::vector<std::string>{"first", "second"}));
}

TEST_F(HandOverQueueTest, AFailedOpeningIsNotRetriedAndLeavesTheRestQueued) {
  queue_.Push("bad");
  queue_.Push("good");
  // Each Push while idle may wake, so the counter is cleared here to count only the wake that
  // follows the failed Drain.
  wakes_ = 0;
  EXPECT_THROW(queue_.Drain([](const std::string& name) {
                 if (name == "bad") throw std::runtime_error("cannot open");
               }),
               std::runtime_error);
  EXPECT_FALSE(queue_.Busy());
  EXPECT_EQ(wakes_, 1) << "the rest must not wait for the next hand-over";
  std::vector<std::string> opened;
  EXPECT_EQ(DrainInto(opened), 1u);
  EXPECT_EQ(opened, std::vector<std::string>{"good"});
}

}  // namespace
}  // namespace quintor
