// htmlquintor itself on an X server of its own with openbox managing the windows, driven from outside as a
// user's desktop would: started maximised, the splash per ShowLogo, the single-instance hand-over (names with
// blanks, several copies at once, two first copies racing, a crashed first copy, a launched browser that
// outlives it), independent copies, the caption variants, and the editor's token colours on the screen.
// Each test has a home of its own; the first copy reports what it shows through its state file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app_driver.h"
#include "html_example.h"
#include "screen_cells.h"

#ifndef HTMLQUINTOR_PATH
#error "HTMLQUINTOR_PATH must name the htmlquintor program"
#endif

namespace quintor::e2e {
namespace {

// A cold start of the web engine on a busy machine takes seconds; these only bound a wait.
constexpr milliseconds kStart(45000);
constexpr milliseconds kHandOver(30000);
constexpr milliseconds kSettle(10000);

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;

std::string S(const QString& s) { return s.toStdString(); }

QByteArray Page(const char* title, const char* body) {
  return QByteArray("<html><head><title>") + title + "</title></head>\n<body><p>" + body + "</p></body></html>\n";
}

class AppE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.Valid());
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
  }

  // A copy of the program started from this test's home.
  std::unique_ptr<TAppProcess> Start(const QStringList& args, const QString& working_dir = {},
                                     const QString& state_file = {}) {
    auto process = std::make_unique<TAppProcess>(HTMLQUINTOR_PATH, args, home_.Environment(state_file),
                                                 home_.NextLogFile(), working_dir);
    EXPECT_TRUE(process->Started()) << "htmlquintor did not start";
    return process;
  }

  // Waits until `copy` is the first copy and shows its window with a painted document; returns that state.
  std::optional<TState> WaitShown(TAppProcess& copy, const QString& state_file = {}) {
    std::optional<TState> last;
    const auto shown = [&](const TState& s) {
      return s.Int("pid") == copy.Pid() && s.Int("shown") == 1 && s.Int("tabs") >= 1 && s.Int("painted") == 1;
    };
    const QString file = state_file.isEmpty() ? home_.StateFile() : state_file;
    const bool ok = WaitUntil(
        [&] {
          last = TState::Read(file);
          return (last && shown(*last)) || !copy.Running();
        },
        kStart);
    if (ok && last && shown(*last)) return last;
    ADD_FAILURE() << "copy " << copy.Pid() << " did not show its window with a document"
                  << (copy.Running() ? "" : " (it ended)") << "; state:\n"
                  << (last ? last->Text() : "  (no state file)\n") << copy.LogTail();
    return std::nullopt;
  }

  // Waits until the state file satisfies `done`; fails the test with the last state otherwise.
  std::optional<TState> WaitForState(const std::function<bool(const TState&)>& done, const std::string& what,
                                     milliseconds timeout = kHandOver) {
    std::optional<TState> last;
    if (home_.WaitForState(done, timeout, &last)) return last;
    ADD_FAILURE() << "the state file never showed " << what << "; last state:\n"
                  << (last ? last->Text() : "  (no state file)\n");
    return std::nullopt;
  }

  // The main windows once their number has settled on `count` (a window that goes away needs a moment).
  std::vector<QString> ExpectMainWindows(std::size_t count) {
    std::vector<QString> windows;
    WaitUntil([&] { return (windows = MainWindows()).size() == count; }, kSettle, milliseconds(200));
    EXPECT_EQ(windows.size(), count) << "main windows on the screen";
    return windows;
  }

  QString Document(const QString& name, const char* title = "Quintor test page") {
    return home_.WriteFile("docs/" + name, Page(title, S(name).c_str()));
  }

  THome home_;
};

// --- Start-up ---------------------------------------------------------------------------------------------

TEST_F(AppE2E, StartsMaximised) {
  ASSERT_TRUE(home_.WriteRegistry({{"ShowLogo", 0}}));
  auto app = Start({Document("page.html")});
  ASSERT_TRUE(WaitShown(*app));
  const std::vector<QString> windows = ExpectMainWindows(1);
  ASSERT_EQ(windows.size(), 1u);
  const QString window = windows.front();
  EXPECT_TRUE(WindowClass(window).contains("htmlquintor")) << S(WindowClass(window).join(","));
  // Maximised as the window manager understands it, and filling the work area it gives (with its frame).
  QStringList states;
  WaitUntil(
      [&] {
        states = WindowStates(window);
        return states.contains("_NET_WM_STATE_MAXIMIZED_VERT") && states.contains("_NET_WM_STATE_MAXIMIZED_HORZ");
      },
      kSettle);
  EXPECT_TRUE(states.contains("_NET_WM_STATE_MAXIMIZED_VERT")) << S(states.join(","));
  EXPECT_TRUE(states.contains("_NET_WM_STATE_MAXIMIZED_HORZ")) << S(states.join(","));
  const std::optional<TGeometry> area = WorkArea();
  const std::optional<TGeometry> geometry = WindowGeometry(window);
  const std::vector<int> frame = FrameExtents(window);  // left, right, top, bottom
  ASSERT_TRUE(area && geometry);
  ASSERT_EQ(frame.size(), 4u);
  EXPECT_EQ(geometry->Width + frame[0] + frame[1], area->Width);
  EXPECT_EQ(geometry->Height + frame[2] + frame[3], area->Height);
  EXPECT_EQ(geometry->X - frame[0], area->X);
  EXPECT_EQ(geometry->Y - frame[2], area->Y);
}

TEST_F(AppE2E, WithoutAFileOpensTheUsersOwnCopyOfTheStartupDocument) {
  ASSERT_TRUE(home_.WriteRegistry({{"ShowLogo", 0}}));
  auto app = Start({});
  ASSERT_TRUE(WaitForState([&](const TState& s) { return s.Int("pid") == app->Pid() && s.Int("shown") == 1; },
                           "the window shown", kStart));
  // The start-up document opens right after the window shows.
  const std::optional<TState> state = WaitForState(
      [&](const TState& s) { return s.Int("tabs") >= 1 && s.Int("painted") == 1; }, "a document open", kSettle);
  ASSERT_TRUE(state);
  const std::string startup = S(home_.DataHome()) + "/htmlquintor/default.html";
  EXPECT_EQ(state->Tabs(), std::vector<std::string>{startup});
  EXPECT_EQ(state->Int("current"), 0);
  QFile copy(QString::fromStdString(startup));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_FALSE(copy.readAll().trimmed().isEmpty()) << "the start-up document is empty";
}

struct TSplashCase {
  const char* Name;
  std::optional<int> ShowLogo;  // empty: the value is not in the registry
  bool Shown;
};

void PrintTo(const TSplashCase& c, std::ostream* os) { *os << "ShowLogo " << c.Name; }

class SplashE2E : public AppE2E, public ::testing::WithParamInterface<TSplashCase> {};

TEST_P(SplashE2E, SplashIsShownUntilTheMainWindowExistsOnlyWhenShowLogoIsOn) {
  const TSplashCase& c = GetParam();
  std::vector<TRegValue> values;
  if (c.ShowLogo) values.push_back({"ShowLogo", *c.ShowLogo});
  ASSERT_TRUE(home_.WriteRegistry(values));
  const QString file = Document("page.html");
  auto app = Start({file});
  // Watched from the start until the window shows its document: the splash lives only while the main
  // window is being made.
  std::vector<QString> splashes;
  std::optional<TGeometry> splash_geometry;
  std::vector<int> splash_frame;
  const bool shown = WaitUntil(
      [&] {
        for (const QString& w : SplashWindows()) {
          if (std::find(splashes.begin(), splashes.end(), w) != splashes.end()) continue;
          splashes.push_back(w);
          splash_geometry = WindowGeometry(w);
          splash_frame = FrameExtents(w);
        }
        const std::optional<TState> s = home_.State();
        return (s && s->Int("pid") == app->Pid() && s->Int("shown") == 1 && s->Int("painted") == 1) ||
               !app->Running();
      },
      kStart, milliseconds(10));
  ASSERT_TRUE(shown && app->Running()) << app->LogTail();
  if (!c.Shown) {
    EXPECT_TRUE(splashes.empty()) << "a splash window appeared with ShowLogo " << c.Name;
    return;
  }
  ASSERT_EQ(splashes.size(), 1u) << "splash windows seen";
  // Frameless, centred on the screen, gone once the main window is there.
  ASSERT_TRUE(splash_geometry);
  EXPECT_TRUE(splash_frame.empty() || splash_frame == std::vector<int>({0, 0, 0, 0}))
      << "the splash has a frame: " << splash_frame.size();
  EXPECT_NEAR(splash_geometry->X + kSplashWidth / 2, kScreenWidth / 2, 2);
  EXPECT_NEAR(splash_geometry->Y + kSplashHeight / 2, kScreenHeight / 2, 2);
  EXPECT_TRUE(WaitUntil([] { return SplashWindows().empty(); }, kSettle)) << "the splash stays on the screen";
  ExpectMainWindows(1);
}

INSTANTIATE_TEST_SUITE_P(ShowLogo, SplashE2E,
                         ::testing::Values(TSplashCase{"missing", std::nullopt, true}, TSplashCase{"1", 1, true},
                                           TSplashCase{"0", 0, false}),
                         [](const ::testing::TestParamInfo<TSplashCase>& info) {
                           return std::string("ShowLogo_") + info.param.Name;
                         });

// --- Single instance --------------------------------------------------------------------------------------

TEST_F(AppE2E, SecondCopyHandsOverANameWithBlanksQuotedOrNotAndExits) {
  ASSERT_TRUE(home_.WriteRegistry({{"ShowLogo", 0}}));
  const QString first = Document("first.html");
  auto app = Start({first});
  ASSERT_TRUE(WaitShown(*app));

  const QString docs = QFileInfo(first).absolutePath() + "/folder with blanks";
  struct THandOver {
    const char* How;
    QString File;
    QStringList Args;
    QString WorkingDir;
  };
  const QString one = home_.WriteFile("docs/folder with blanks/page one.html", Page("One", "one"));
  const QString two = home_.WriteFile("docs/folder with blanks/page two.html", Page("Two", "two"));
  const QString three = home_.WriteFile("docs/folder with blanks/page three.html", Page("Three", "three"));
  const std::vector<THandOver> cases = {
      {"as one argument", one, {one}, {}},
      {"as several unquoted arguments", two, two.split(' '), {}},
      // Relative to the second copy's own folder.
      {"as relative unquoted arguments", three, {"page", "three.html"}, docs},
  };
  ASSERT_FALSE(one.isEmpty() || two.isEmpty() || three.isEmpty());
  std::vector<std::string> expected_tabs = {S(first)};
  for (const THandOver& h : cases) {
    SCOPED_TRACE(h.How);
    auto second = Start(h.Args, h.WorkingDir);
    const std::optional<int> exit_code = second->WaitForExit(kHandOver);
    EXPECT_EQ(exit_code, 0) << second->LogTail();
    expected_tabs.push_back(S(h.File));
    const std::optional<TState> state = WaitForState(
        [&](const TState& s) { return s.Int("tabs") == static_cast<long long>(expected_tabs.size()); },
        "the handed-over tab");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->Int("pid"), app->Pid());
    EXPECT_EQ(state->Tabs(), expected_tabs);
    // The opened name is the active document.
    EXPECT_EQ(state->Get("tab" + std::to_string(state->Int("current"))), S(h.File));
    ExpectMainWindows(1);
  }
  // A second copy without a file hands over nothing to open.
  auto bare = Start({});
  EXPECT_EQ(bare->WaitForExit(kHandOver), 0) << bare->LogTail();
  QThread::msleep(1000);
  const std::optional<TState> state = home_.State();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->Tabs(), expected_tabs);
  EXPECT_TRUE(app->Running());
}

TEST_F(AppE2E, FiveCopiesStartedAtOnceGiveFiveTabsInOneWindow) {
  ASSERT_TRUE(home_.WriteRegistry({{"ShowLogo", 0}}));
  auto app = Start({Document("first.html")});
  const std::optional<TState> started = WaitShown(*app);
  ASSERT_TRUE(started);
  const std::vector<std::string> startup_tabs = started->Tabs();
  std::set<std::string> expected(startup_tabs.begin(), startup_tabs.end());
  std::vector<QString> files;
  for (int i = 1; i <= 5; ++i) files.push_back(Document("copy" + QString::number(i) + ".html"));
  std::vector<std::unique_ptr<TAppProcess>> copies;
  for (const QString& file : files) copies.push_back(Start({file}));
  for (const auto& copy : copies) EXPECT_EQ(copy->WaitForExit(kHandOver), 0) << copy->LogTail();
  for (const QString& file : files) expected.insert(S(file));

  const std::optional<TState> state = WaitForState([](const TState& s) { return s.Int("tabs") >= 6; }, "six tabs");
  ASSERT_TRUE(state);
  // Settled: no name arrives twice or late.
  QThread::msleep(500);
  const std::optional<TState> settled = home_.State();
  ASSERT_TRUE(settled);
  const std::vector<std::string> tabs = settled->Tabs();
  EXPECT_EQ(tabs.size(), 6u) << settled->Text();
  EXPECT_EQ(std::set<std::string>(tabs.begin(), tabs.end()), expected) << settled->Text();
  EXPECT_EQ(settled->Int("pid"), app->Pid());
  ExpectMainWindows(1);
}

TEST_F(AppE2E, TwoFirstCopiesStartedTogetherGiveOneWindowWithBothFiles) {
  // A race: a few rounds, each in a fresh home, so that a check-then-create window has its chance.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    THome home;
    ASSERT_TRUE(home.Valid());
    ASSERT_TRUE(home.WriteRegistry({{"ShowLogo", 0}}));
    const QString a = home.WriteFile("docs/a.html", Page("A", "a"));
    const QString b = home.WriteFile("docs/b.html", Page("B", "b"));
    TAppProcess copy_a(HTMLQUINTOR_PATH, {a}, home.Environment(), home.NextLogFile());
    TAppProcess copy_b(HTMLQUINTOR_PATH, {b}, home.Environment(), home.NextLogFile());
    ASSERT_TRUE(copy_a.Started() && copy_b.Started());

    // One of them hands over and ends with 0; the other keeps running with both files.
    TAppProcess* second = nullptr;
    TAppProcess* first = nullptr;
    WaitUntil(
        [&] {
          if (!copy_a.Running()) second = &copy_a, first = &copy_b;
          if (!copy_b.Running()) second = &copy_b, first = &copy_a;
          return second != nullptr;
        },
        kStart, milliseconds(100));
    ASSERT_NE(second, nullptr) << "both copies still run: both became first\n"
                               << copy_a.LogTail() << "\n"
                               << copy_b.LogTail();
    EXPECT_EQ(second->WaitForExit(kSettle), 0) << second->LogTail();
    EXPECT_TRUE(first->Running()) << first->LogTail();

    std::optional<TState> last;
    const bool both = home.WaitForState(
        [&](const TState& s) { return s.Int("pid") == first->Pid() && s.Int("shown") == 1 && s.Int("tabs") == 2; },
        kStart, &last);
    EXPECT_TRUE(both) << (last ? last->Text() : "(no state)");
    if (last) {
      const std::vector<std::string> tabs = last->Tabs();
      EXPECT_EQ(std::set<std::string>(tabs.begin(), tabs.end()), (std::set<std::string>{S(a), S(b)}));
    }
    ExpectMainWindows(1);
  }
}

TEST_F(AppE2E, AfterKillNineOfTheFirstCopyTheNextStartBecomesFirst) {
  ASSERT_TRUE(home_.WriteRegistry({{"ShowLogo", 0}}));
  const QString a = Document("a.html");
  const QString b = Document("b.html");
  auto first = Start({a});
  ASSERT_TRUE(WaitShown(*first));
  first->KillHard();
  ExpectMainWindows(0);

  auto next = Start({b});
  const std::optional<TState> state = WaitShown(*next);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->Tabs(), std::vector<std::string>{S(b)});
  EXPECT_TRUE(next->Running());
  ExpectMainWindows(1);
}

TEST_F(AppE2E, WithAllowOneCopyOffEveryStartIsAWindowOfItsOwn) {
  ASSERT_TRUE(home_.WriteRegistry({{"ShowLogo", 0}, {"Allow1copy", 0}}));
  const QString a = Document("a.html");
  const QString b = Document("b.html");
  // Each copy is a first copy here and writes a state file: one each.
  const QString state_a = home_.Path() + "/state-a.txt";
  const QString state_b = home_.Path() + "/state-b.txt";
  auto copy_a = Start({a}, {}, state_a);
  auto copy_b = Start({b}, {}, state_b);
  const std::optional<TState> shown_a = WaitShown(*copy_a, state_a);
  const std::optional<TState> shown_b = WaitShown(*copy_b, state_b);
  ASSERT_TRUE(shown_a && shown_b);
  EXPECT_EQ(shown_a->Tabs(), std::vector<std::string>{S(a)});
  EXPECT_EQ(shown_b->Tabs(), std::vector<std::string>{S(b)});
  EXPECT_TRUE(copy_a->Running() && copy_b->Running());
  ExpectMainWindows(2);
}

TEST_F(AppE2E, BrowserLaunchedFromTheFirstCopyDoesNotKeepTheLock) {
  // The stub records its one argument, then its pid (the sign it ran), and stays.
  const QString pid_file = home_.Path() + "/browser.pid";
  const QString args_file = home_.Path() + "/browser.args";
  const QString stub = home_.WriteFile(
      "browser-stub.sh", ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + args_file + "'\necho $$ > '" + pid_file +
                          ".tmp'\nmv '" + pid_file + ".tmp' '" + pid_file + "'\nexec sleep 300\n")
                             .toUtf8());
  ASSERT_TRUE(QFile::setPermissions(stub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  ASSERT_TRUE(home_.WriteRegistry({{"ShowLogo", 0}, {"B1PathToBr", S(stub)}}));
  const QString a = Document("a.html");
  const QString b = Document("b.html");

  auto first = Start({a});
  ASSERT_TRUE(WaitShown(*first));
  const std::vector<QString> windows = ExpectMainWindows(1);
  ASSERT_EQ(windows.size(), 1u);
  ASSERT_TRUE(RunTool("xdotool", {"windowactivate", "--sync", windows.front()}, kSettle).Ok());
  ASSERT_TRUE(RunTool("xdotool", {"key", "--window", windows.front(), "ctrl+shift+1"}, kSettle).Ok());
  ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(pid_file); }, kSettle))
      << "the browser stub did not start\n" << first->LogTail();
  QFile args(args_file);
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  EXPECT_EQ(args.readAll().toStdString(), "1\n" + S(a) + "\n") << "the browser gets the document as its one argument";
  QFile pid_text(pid_file);
  ASSERT_TRUE(pid_text.open(QIODevice::ReadOnly));
  const pid_t browser = static_cast<pid_t>(pid_text.readAll().trimmed().toLong());
  ASSERT_GT(browser, 0);
  EXPECT_EQ(::kill(browser, 0), 0) << "the browser stub is gone";

  first->KillHard();
  ExpectMainWindows(0);
  auto next = Start({b});
  const std::optional<TState> state = WaitShown(*next);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->Tabs(), std::vector<std::string>{S(b)});
  ExpectMainWindows(1);
  // The browser was still running all along (the home's clean-up ends it).
  EXPECT_EQ(::kill(browser, 0), 0);
}

// --- The window's caption and contents --------------------------------------------------------------------

struct TTitleCase {
  const char* Name;
  std::vector<TRegValue> Values;
  // With %T the page title, %F the full file name, %N the name without folder.
  const char* Pattern;
};

void PrintTo(const TTitleCase& c, std::ostream* os) { *os << c.Name; }

class TitleE2E : public AppE2E, public ::testing::WithParamInterface<TTitleCase> {};

TEST_P(TitleE2E, CaptionFollowsTheTitleSettings) {
  const TTitleCase& c = GetParam();
  std::vector<TRegValue> values = c.Values;
  values.push_back({"ShowLogo", 0});
  ASSERT_TRUE(home_.WriteRegistry(values));
  const QString file = Document("title page.html", "Quintor caption page");
  auto app = Start({file});
  ASSERT_TRUE(WaitShown(*app));
  const std::vector<QString> windows = ExpectMainWindows(1);
  ASSERT_EQ(windows.size(), 1u);
  QString want = QString::fromUtf8(c.Pattern);
  want.replace("%T", "Quintor caption page").replace("%F", file).replace("%N", QFileInfo(file).fileName());
  // The browser reports the page's title a moment after the document opened: xdotool waits for a window
  // with that caption (its match ignores case), which must be the main window and read back exactly.
  const std::vector<QString> found =
      SearchWindows({"--sync", "--onlyvisible", "--name", "^" + RegexEscaped(want) + "$"}, kStart);
  ASSERT_EQ(found.size(), 1u) << "no window with the caption " << S(want) << "; the main window's is "
                              << S(WindowName(windows.front()).value_or("(none)"));
  EXPECT_EQ(S(found.front()), S(windows.front()));
  EXPECT_EQ(S(WindowName(windows.front()).value_or("(none)")), S(want));
  const std::optional<TState> state = home_.State();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->Get("title"), S(want));
}

INSTANTIATE_TEST_SUITE_P(
    Variants, TitleE2E,
    ::testing::Values(TTitleCase{"Defaults", {}, "HTMLQuintor - [%T] - [%F]"},
                      TTitleCase{"VersionLastNameOnly",
                                 {{"PNIncludeVersion", 1}, {"PNFirst", 0}, {"EFType", 2}},
                                 "[%T] - [%N] - HTMLQuintor v1.261"}),
    [](const ::testing::TestParamInfo<TTitleCase>& info) { return std::string(info.param.Name); });

TEST_F(AppE2E, EditorTextShowsInTheColoursOfItsTokens) {
  ASSERT_TRUE(home_.WriteRegistry({{"ShowLogo", 0}}));
  const std::string& example = Html().Settings().ExampleText;
  const QString file = home_.WriteFile("docs/example.html", QByteArray::fromStdString(example));
  auto app = Start({file});
  const std::optional<TState> state = WaitShown(*app);
  ASSERT_TRUE(state);
  ASSERT_EQ(state->Tabs(), std::vector<std::string>{S(file)});
  const TCellLayout layout{static_cast<int>(state->Int("x")),        static_cast<int>(state->Int("y")),
                           state->Real("ratio"),                     static_cast<int>(state->Int("textleft")),
                           static_cast<int>(state->Int("charwidth")), static_cast<int>(state->Int("lineheight"))};
  ASSERT_GT(layout.CharWidth, 0) << state->Text();
  ASSERT_GT(layout.LineHeight, 0) << state->Text();
  ASSERT_GT(layout.Ratio, 0) << state->Text();
  QThread::msleep(300);  // the painted frame reaches the screen

  const QImage image = Screenshot(home_.Path() + "/screen.png");
  ASSERT_FALSE(image.isNull()) << "no screenshot";
  // The caret blinks in the first cell of the comment.
  ExpectExampleColours(image, layout, TCaretCell::ccFirstCell);
}

}  // namespace
}  // namespace quintor::e2e

// One X server with openbox for the whole program; the tests' own homes keep them apart.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::string error;
  const std::unique_ptr<quintor::e2e::TXSession> session =
      quintor::e2e::TXSession::Start(quintor::e2e::kScreenWidth, quintor::e2e::kScreenHeight, error);
  if (!session) {
    std::cerr << "app_e2e_test: no X session: " << error << "\n";
    return 1;
  }
  return RUN_ALL_TESTS();
}
