// The application as a user meets it, on the X display it is given (figures are taken under xvfb-run; a
// window manager is started when the display has none): process start to the main window shown with a
// document open and painted, from a fresh home (cold) and from one used before (warm); process start to the
// first paint of a 10 MB page; resident memory of the idle program with one document and per further 1 MB
// document tab; and a second copy's hand-over round trip (its start to its exit with 0).
//
// Times are measured here (manual time): from just before the process is started to the first state-file
// poll that sees what is waited for; polls are 2 ms apart.
#include <benchmark/benchmark.h>

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app_driver.h"
#include "web_corpus.h"

#ifndef HTMLQUINTOR_PATH
#error "HTMLQUINTOR_PATH must name the htmlquintor program"
#endif

namespace quintor::e2e {
namespace {

constexpr milliseconds kStartLimit(60000);
constexpr milliseconds kPoll(2);

QByteArray SmallPage(int n) {
  return "<html><head><title>Page " + QByteArray::number(n) + "</title></head>\n<body><p>Some <b>text</b> on page " +
         QByteArray::number(n) + ".</p></body></html>\n";
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::unique_ptr<TAppProcess> StartCopy(THome& home, const QStringList& args) {
  auto copy = std::make_unique<TAppProcess>(HTMLQUINTOR_PATH, args, home.Environment(), home.NextLogFile());
  return copy->Started() ? std::move(copy) : nullptr;
}

// Polls the state file until `copy` shows its window with `tabs` documents and has painted the active one,
// `file`; returns when that was seen, or nothing when the copy ended or the limit passed.
std::optional<Clock::time_point> WaitShown(const THome& home, TAppProcess& copy, const QString& file,
                                           long long tabs = 1) {
  const auto end = Clock::now() + kStartLimit;
  while (Clock::now() < end) {
    if (const std::optional<TState> s = home.State()) {
      if (s->Int("pid") == copy.Pid() && s->Int("shown") == 1 && s->Int("tabs") >= tabs && s->Int("painted") == 1 &&
          s->Get("tab" + std::to_string(s->Int("current"))) == file.toStdString())
        return Clock::now();
    }
    if (!copy.Running()) return std::nullopt;
    QThread::msleep(static_cast<unsigned long>(kPoll.count()));
  }
  return std::nullopt;
}

// kB of resident memory of one process (VmRSS), or of every process in its group (the web engine's helpers
// run in the group the program started: shared pages count once per process there).
long long VmRssKb(long long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
  return -1;
}

long long GroupRssKb(long long group) {
  long long total = 0;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool numeric = false;
    const long long pid = entry.toLongLong(&numeric);
    if (!numeric) continue;
    std::ifstream stat("/proc/" + entry.toStdString() + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // pid (comm) state ppid pgrp ...: the command may hold blanks and parentheses, so read after the last ')'.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 1));
    std::string state;
    long long ppid = 0, pgrp = 0;
    rest >> state >> ppid >> pgrp;
    if (pgrp == group) total += std::max(0LL, VmRssKb(pid));
  }
  return total;
}

void StartToDocumentShown(benchmark::State& state, bool cold) {
  std::unique_ptr<THome> home = std::make_unique<THome>();
  if (!cold) {
    // The warm home has seen one start already.
    const QString file = home->WriteFile("docs/page.html", SmallPage(0));
    auto copy = StartCopy(*home, {file});
    if (!copy || !WaitShown(*home, *copy, file)) {
      state.SkipWithError("htmlquintor did not show its window");
      return;
    }
  }
  for (auto _ : state) {
    if (cold) home = std::make_unique<THome>();
    const QString file = home->WriteFile("docs/page.html", SmallPage(1));
    QFile::remove(home->StateFile());
    const auto start = Clock::now();
    auto copy = StartCopy(*home, {file});
    const std::optional<Clock::time_point> shown = copy ? WaitShown(*home, *copy, file) : std::nullopt;
    if (!shown) {
      state.SkipWithError("htmlquintor did not show its window");
      break;
    }
    state.SetIterationTime(Seconds(*shown - start));
  }
}

void BM_StartToDocumentShownCold(benchmark::State& state) { StartToDocumentShown(state, true); }
void BM_StartToDocumentShownWarm(benchmark::State& state) { StartToDocumentShown(state, false); }
BENCHMARK(BM_StartToDocumentShownCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartToDocumentShownWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartToFirstPaintOf10MBPage(benchmark::State& state) {
  THome home;
  const std::string text = bench::GenerateWebPages(10u << 20);
  const QString file = home.WriteFile("docs/big.html", QByteArray::fromStdString(text));
  for (auto _ : state) {
    QFile::remove(home.StateFile());
    const auto start = Clock::now();
    auto copy = StartCopy(home, {file});
    const std::optional<Clock::time_point> shown = copy ? WaitShown(home, *copy, file) : std::nullopt;
    if (!shown) {
      state.SkipWithError("htmlquintor did not paint the page");
      break;
    }
    state.SetIterationTime(Seconds(*shown - start));
  }
}
BENCHMARK(BM_StartToFirstPaintOf10MBPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Memory: one idle copy with one small document, then `tabs` more documents of 1 MB each handed over by
// second copies; the growth per tab is the counter that matters.
void BM_ResidentMemory(benchmark::State& state) {
  const int tabs = static_cast<int>(state.range(0));
  for (auto _ : state) {
    THome home;
    const QString first_file = home.WriteFile("docs/page.html", SmallPage(0));
    auto first = StartCopy(home, {first_file});
    if (!first || !WaitShown(home, *first, first_file)) {
      state.SkipWithError("htmlquintor did not show its window");
      break;
    }
    QThread::msleep(2000);  // idle: start-up work done, the browser's page loaded
    const long long idle = VmRssKb(first->Pid());
    const long long idle_group = GroupRssKb(first->Pid());
    QString last_file;
    for (int i = 0; i < tabs; ++i) {
      const std::string text = bench::GenerateWebPages(1u << 20, 1000 + static_cast<std::uint64_t>(i));
      last_file = home.WriteFile("docs/mb" + QString::number(i) + ".html", QByteArray::fromStdString(text));
      auto second = StartCopy(home, {last_file});
      if (!second || second->WaitForExit(kStartLimit) != 0) {
        state.SkipWithError("a second copy did not hand over its file");
        return;
      }
    }
    if (!WaitShown(home, *first, last_file, 1 + tabs)) {
      state.SkipWithError("the handed-over documents did not open");
      break;
    }
    QThread::msleep(2000);
    const long long loaded = VmRssKb(first->Pid());
    state.counters["idle_rss_MB"] = static_cast<double>(idle) / 1024.0;
    state.counters["idle_group_rss_MB"] = static_cast<double>(idle_group) / 1024.0;
    state.counters["per_1MB_tab_MB"] = static_cast<double>(loaded - idle) / 1024.0 / tabs;
  }
}
BENCHMARK(BM_ResidentMemory)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SecondCopyHandOverRoundTrip(benchmark::State& state) {
  THome home;
  const QString first_file = home.WriteFile("docs/page.html", SmallPage(0));
  auto first = StartCopy(home, {first_file});
  if (!first || !WaitShown(home, *first, first_file)) {
    state.SkipWithError("htmlquintor did not show its window");
    return;
  }
  int n = 0;
  for (auto _ : state) {
    ++n;
    const QString file = home.WriteFile("docs/handed" + QString::number(n) + ".html", SmallPage(n));
    const auto start = Clock::now();
    auto second = StartCopy(home, {file});
    if (!second || second->WaitForExit(kStartLimit) != 0) {
      state.SkipWithError("the second copy did not hand over its file");
      break;
    }
    state.SetIterationTime(Seconds(Clock::now() - start));
  }
}
BENCHMARK(BM_SecondCopyHandOverRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace quintor::e2e

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::cout << "quintor_app_bench: skipped: needs an X display; take the figures under xvfb-run:\n"
                 "  xvfb-run -a -s '-screen 0 1600x1000x24' "
              << argv[0] << "\n";
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  std::string error;
  const std::unique_ptr<quintor::e2e::TXSession> session = quintor::e2e::TXSession::Attach(error);
  if (!session) {
    std::cerr << "quintor_app_bench: " << error << "\n";
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
