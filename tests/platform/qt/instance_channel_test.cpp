#include "platform/qt/instance_channel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/instance_lock.h"

namespace quintor {
namespace {

using namespace std::chrono_literals;

// The senders block, so they run on threads of their own while this thread runs the server's
// event loop, as the two copies would.
class InstanceChannelTest : public testing::Test {
 protected:
  InstanceChannelTest() {
    char pattern[] = "/tmp/hq-chan-XXXXXX";
    folder_ = ::mkdtemp(pattern);
    socket_path_ = folder_ + "/channel-x_3A0";
  }
  ~InstanceChannelTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Runs the event loop until done() or a generous limit (a hang must fail, not block the suite).
  static bool RunUntil(const std::function<bool()>& done) {
    const QDeadlineTimer limit(20s);
    while (!done() && !limit.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
  }

  struct TSend {
    std::string name;
    std::atomic<int> state{0};  // 0 running, 1 answered, 2 failed
    std::string error;
  };

  std::thread StartSend(TSend& send, std::chrono::milliseconds bound = 10s) {
    return std::thread([this, &send, bound] {
      send.state = SendToFirstCopy(socket_path_, send.name, bound, &send.error) ? 1 : 2;
    });
  }

  std::string folder_;
  std::string socket_path_;
  std::vector<std::string> received_;
};

TEST_F(InstanceChannelTest, NamesArriveWholeAndInOrder) {
  TInstanceServer server(socket_path_, [this](const std::string& name) { received_.push_back(name); });
  server.Listen();
  const std::vector<std::string> names = {
      "/home/user/My Documents/page one.html",
      "/home/user/Übersicht/日本語 ç.html",
      "",  // a start without a file
      "/tmp/odd\nname.html",
      std::string(5000, 'x'),
  };
  for (const std::string& name : names) {
    TSend send;
    send.name = name;
    std::thread sender = StartSend(send);
    const bool finished = RunUntil([&] { return send.state != 0; });
    sender.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(send.state, 1) << send.error;
  }
  RunUntil([&] { return received_.size() >= names.size(); });
  EXPECT_EQ(received_, names);
}

TEST_F(InstanceChannelTest, FiveCopiesAtOnceAreAllAnswered) {
  TInstanceServer server(socket_path_, [this](const std::string& name) { received_.push_back(name); });
  server.Listen();
  std::array<TSend, 5> sends;
  std::vector<std::thread> senders;
  for (std::size_t i = 0; i < sends.size(); ++i) {
    sends[i].name = "/data/file " + std::to_string(i) + ".html";
    senders.push_back(StartSend(sends[i]));
  }
  const bool finished = RunUntil([&] {
    return std::all_of(sends.begin(), sends.end(), [](const TSend& s) { return s.state != 0; });
  });
  for (std::thread& sender : senders) sender.join();
  ASSERT_TRUE(finished);
  std::vector<std::string> expected;
  for (const TSend& send : sends) {
    EXPECT_EQ(send.state, 1) << send.name << ": " << send.error;
    expected.push_back(send.name);
  }
  RunUntil([&] { return received_.size() >= sends.size(); });
  std::sort(received_.begin(), received_.end());
  EXPECT_EQ(received_, expected);
}

// The lock is held but the first copy is not listening yet: its socket file is one a dead copy left
// behind (it refuses), then the live copy replaces it. The sender keeps trying and gets through.
TEST_F(InstanceChannelTest, ASenderWaitsForAFirstCopyThatIsStillStarting) {
  const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(stale, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path_.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(stale);  // the file stays, nobody listens: what a copy killed with -9 leaves

  TSend send;
  send.name = "/late/start.html";
  std::thread sender = StartSend(send);
  std::this_thread::sleep_for(300ms);
  const bool failed_early = send.state != 0;

  TInstanceServer server(socket_path_, [this](const std::string& name) { received_.push_back(name); });
  server.Listen();
  const bool finished = RunUntil([&] { return send.state != 0 && !received_.empty(); });
  sender.join();
  EXPECT_FALSE(failed_early) << send.error;
  ASSERT_TRUE(finished);
  EXPECT_EQ(send.state, 1) << send.error;
  EXPECT_EQ(received_, std::vector<std::string>{"/late/start.html"});
}

TEST_F(InstanceChannelTest, WithNoFirstCopyListeningTheSenderGivesUpWithinItsBound) {
  TInstanceServer server(socket_path_, [this](const std::string& name) { received_.push_back(name); });
  server.Listen();
  server.Stop();  // the close is committed
  EXPECT_FALSE(server.IsListening());
  EXPECT_FALSE(std::filesystem::exists(socket_path_));

  std::string error;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SendToFirstCopy(socket_path_, "/x.html", 400ms, &error));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(error.empty());
  // Generous: only a sender that ignores its bound (or never gives up) fails this.
  EXPECT_LT(waited, 5s);
  QCoreApplication::processEvents();
  EXPECT_TRUE(received_.empty());
}

TEST_F(InstanceChannelTest, AnUnusableSocketPathIsReported) {
  TInstanceServer server(folder_ + "/no/such/folder/channel", [](const std::string&) {});
  EXPECT_THROW(server.Listen(), EInstanceError);
}

}  // namespace
}  // namespace quintor
