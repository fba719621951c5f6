/*
 * Lets the end-to-end tests run the application on an X display and watch it from outside.
 * TXSession either starts Xvfb, learning its display through a pipe, or attaches to DISPLAY, and
 * makes sure a window manager runs; TChild holds such helpers as bare fork/exec children. THome
 * builds a private home of XDG folders and an environment carrying a marker variable, and
 * TAppProcess starts a copy with that environment in its own process group. TState parses files of
 * key and value lines. The window functions query the display through xdotool, xprop, xwininfo and
 * import, each run by RunTool.
 */
#include "app_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <cstdlib>
#include <sstream>

#include "app/registry_read.h"
#include "platform/registry.h"
#include "platform/registry_text.h"

namespace quintor::e2e {

namespace {

// Set in every copy's environment, so that whatever it starts can be found again when the test ends.
constexpr char kMarkerVariable[] = "QUINTOR_E2E_HOME";

std::string ToStd(const QByteArray& bytes) { return bytes.toStdString(); }

}  // namespace

// done is called before the deadline is checked, so it runs at least once even with a zero
// timeout. The sleep blocks the thread, so no Qt events are handled while waiting.
bool WaitUntil(const std::function<bool()>& done, milliseconds timeout, milliseconds interval) {
  const auto end = Clock::now() + timeout;
  while (true) {
    if (done()) return true;
    if (Clock::now() >= end) return false;
    QThread::msleep(static_cast<unsigned long>(interval.count()));
  }
}

TToolResult RunTool(const QString& program, const QStringList& args, milliseconds timeout) {
  TToolResult result;
  QProcess process;
  process.start(program, args);
  // Starting and finishing each get the full timeout, so a hung tool can hold the caller for up to
  // twice that time.
  if (!process.waitForStarted(static_cast<int>(timeout.count()))) {
    result.Err = ("cannot start " + program).toUtf8();
    return result;
  }
  // On timeout the process is killed and only its error output is kept; Finished, ExitCode and Out
  // are never set on this path.
  if (!process.waitForFinished(static_cast<int>(timeout.count()))) {
    process.kill();
    process.waitForFinished(5000);
    result.Err = process.readAllStandardError();
    return result;
  }
  result.Finished = process.exitStatus() == QProcess::NormalExit;
  result.ExitCode = process.exitCode();
  result.Out = process.readAllStandardOutput();
  result.Err = process.readAllStandardError();
  return result;
}

// --- TChild -----------------------------------------------------------------------------------------------

TChild::~TChild() { Stop(); }

bool TChild::Spawn(const std::vector<std::string>& argv, int keep_fd) {
  // Everything the child needs is made before the fork: between fork and exec only system calls.
  std::vector<char*> args;
  // These pointers point into argv's strings, which must stay alive until the fork; execvp uses
  // the child's copy.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  // A failed exec is not seen here. The child exits with 127 after Spawn has already returned
  // true, and Running reports the exit later.
  if (pid < 0) return false;
  if (pid == 0) {
    // Ends with the test program even when that crashes: a server left behind would keep its clients.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Quiet: the server's and the window manager's chatter is not the tests' output.
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    if (keep_fd != STDOUT_FILENO) dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(args[0], args.data());
    _exit(127);
  }
  pid_ = pid;
  return true;
}

bool TChild::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // WNOHANG reaps an exited child without blocking. pid_ is then cleared, so an id the system may
  // reuse is never waited on or signalled again. Any other result, an error included, counts as
  // running.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

void TChild::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // After SIGTERM, the child is polled every 20 ms for three seconds. If it is still alive,
  // SIGKILL and a blocking wait follow, so no zombie is left.
  const bool ended = WaitUntil([this] { return !Running(); }, milliseconds(3000), milliseconds(20));
  if (!ended && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

// --- TXSession --------------------------------------------------------------------------------------------

bool WindowManagerRunning() {
  // The manager names a window of its own on the root; a stale id left by a dead manager names nothing.
  const TToolResult root = RunTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, milliseconds(5000));
  // For the root property, xprop prints "window id # " and then a hex id. The second call succeeds
  // only if that window still exists.
  const QRegularExpressionMatch m = QRegularExpression("window id # (0x[0-9a-fA-F]+)").match(QString::fromUtf8(root.Out));
  if (!root.Ok() || !m.hasMatch()) return false;
  return RunTool("xprop", {"-id", m.captured(1), "_NET_WM_NAME"}, milliseconds(5000)).Ok();
}

TXSession::~TXSession() {
  // The manager, a client of the display, is stopped before the server. DISPLAY is put back only
  // if Start changed it; Attach never does.
  openbox_.Stop();
  xvfb_.Stop();
  if (changed_display_) {
    if (old_display_) {
      qputenv("DISPLAY", *old_display_);
    } else {
      qunsetenv("DISPLAY");
    }
  }
}

std::unique_ptr<TXSession> TXSession::Start(int width, int height, std::string& error) {
  std::unique_ptr<TXSession> session(new TXSession);
  // Xvfb picks a free display itself and writes its number to the pipe once it accepts connections.
  int fds[2];
  if (pipe(fds) != 0) {
    error = "pipe failed";
    return nullptr;
  }
  // The write end reaches Xvfb through -displayfd. The read end is close-on-exec, so Xvfb does not
  // hold it.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const bool spawned = session->xvfb_.Spawn(
      {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, fds[1]);
  // Closing the write end here means that if Xvfb exits without writing, read sees end of file and
  // the loop stops.
  close(fds[1]);
  std::string number;
  if (spawned) {
    const auto end = Clock::now() + milliseconds(20000);
    // Polls in 200 ms slices until a newline arrives or 20 seconds pass. "99\n" becomes display
    // ":99" once the newline is trimmed.
    while (Clock::now() < end && number.find('\n') == std::string::npos) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 200) > 0) {
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  if (number.empty()) {
    error = spawned ? "Xvfb did not report a display in time" : "cannot start Xvfb";
    return nullptr;
  }
  session->display_ = ":" + QString::fromStdString(number);
  if (qEnvironmentVariableIsSet("DISPLAY")) session->old_display_ = qgetenv("DISPLAY");
  qputenv("DISPLAY", session->display_.toUtf8());
  session->changed_display_ = true;
  // On failure the session is dropped, and its destructor stops Xvfb and puts DISPLAY back.
  if (!session->StartWindowManager(error)) return nullptr;
  return session;
}

std::unique_ptr<TXSession> TXSession::Attach(std::string& error) {
  std::unique_ptr<TXSession> session(new TXSession);
  session->display_ = qEnvironmentVariable("DISPLAY");
  if (session->display_.isEmpty()) {
    error = "DISPLAY is not set";
    return nullptr;
  }
  // A manager that is already running is reused; otherwise openbox is started.
  if (WindowManagerRunning()) return session;
  if (!session->StartWindowManager(error)) return nullptr;
  return session;
}

bool TXSession::StartWindowManager(std::string& error) {
  if (!openbox_.Spawn({"openbox"})) {
    error = "cannot start openbox";
    return false;
  }
  if (!WaitUntil(WindowManagerRunning, milliseconds(20000), milliseconds(100))) {
    error = "openbox did not start managing windows in time";
    return false;
  }
  return true;
}

// --- TState -----------------------------------------------------------------------------------------------

std::optional<TState> TState::Read(const QString& path) {
  // Each non-empty line is a key, optionally followed by one space and a value that may itself
  // hold spaces: "tab0 /docs/a b.html" maps tab0 to "/docs/a b.html". A repeated key keeps its
  // last value, while lines_ keeps every line in order. nullopt only when the file cannot be
  // opened.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  TState state;
  std::istringstream in(file.readAll().toStdString());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    state.lines_.push_back(line);
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) {
      state.values_[line] = "";
    } else {
      state.values_[line.substr(0, blank)] = line.substr(blank + 1);
    }
  }
  return state;
}

std::string TState::Get(const std::string& key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? std::string() : it->second;
}

// Returns -1 for a missing or empty value, or for one with anything after the number: "12" gives
// 12, "12px" gives -1. A stored -1 reads the same as an absent value.
long long TState::Int(const std::string& key) const {
  const auto it = values_.find(key);
  if (it == values_.end() || it->second.empty()) return -1;
  char* end = nullptr;
  const long long n = std::strtoll(it->second.c_str(), &end, 10);
  return *end == '\0' ? n : -1;
}

double TState::Real(const std::string& key) const {
  const auto it = values_.find(key);
  if (it == values_.end() || it->second.empty()) return -1;
  char* end = nullptr;
  const double r = std::strtod(it->second.c_str(), &end);
  return *end == '\0' ? r : -1;
}

std::vector<std::string> TState::Tabs() const {
  std::vector<std::string> tabs;
  // "tabs 2" reads tab0 and tab1. A missing or invalid count gives no tabs, and a missing tabN
  // gives an empty entry.
  const long long count = Int("tabs");
  for (long long i = 0; i < count; ++i) tabs.push_back(Get("tab" + std::to_string(i)));
  return tabs;
}

std::string TState::Text() const {
  std::string text;
  for (const std::string& line : lines_) text += "  " + line + "\n";
  return text;
}

// --- THome ------------------------------------------------------------------------------------------------

THome::THome() {
  // Any failure, whether of the folder, a subfolder or the chmod, leaves valid_ false and the
  // state file and marker unset.
  if (!dir_.isValid()) return;
  QDir root(dir_.path());
  for (const char* sub : {"home", "config", "data", "cache", "runtime"})
    if (!root.mkpath(sub)) return;
  // XDG_RUNTIME_DIR must be private to its user, hence 0700.
  if (chmod((dir_.path() + "/runtime").toLocal8Bit().constData(), 0700) != 0) return;
  state_file_ = dir_.path() + "/state.txt";
  // The marker is this home's own path, so KillStragglers matches only processes started with this
  // home's environment.
  marker_ = dir_.path();
  valid_ = true;
}

// Up to five rounds 100 ms apart, ending at the first round that kills nothing. The body runs
// before dir_ is destroyed.
THome::~THome() {
  // Whatever a test left running (a copy that escaped its group, a browser it launched, the web engine's
  // helpers) goes before the folder it uses.
  for (int round = 0; round < 5 && KillStragglers() > 0; ++round) QThread::msleep(100);
}

QProcessEnvironment THome::Environment(const QString& state_file) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Removed so a copy does not inherit the test runner's platform, scale or session settings.
  env.remove("QT_QPA_PLATFORM");
  env.remove("QT_SCALE_FACTOR");
  env.remove("SESSION_MANAGER");
  env.insert("HOME", Path() + "/home");
  env.insert("XDG_CONFIG_HOME", Path() + "/config");
  env.insert("XDG_DATA_HOME", DataHome());
  env.insert("XDG_CACHE_HOME", Path() + "/cache");
  env.insert("XDG_RUNTIME_DIR", Path() + "/runtime");
  // An empty argument means this home's own state.txt.
  env.insert("HTMLQUINTOR_STATE_FILE", state_file.isEmpty() ? state_file_ : state_file);
  env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
  env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  env.insert(kMarkerVariable, marker_);
  return env;
}

bool THome::WriteRegistry(const std::vector<TRegValue>& values) const {
  // The program's own key and text writer: the file holds exactly what the program reads back.
  std::vector<std::string> names;
  // The key path is split into names and created level by level. Each value becomes an integer if
  // it holds an int, and a string otherwise.
  if (!SplitKeyPath(kPreferencesKey, names)) return false;
  TRegKey root;
  TRegKey* key = &root;
  for (const std::string& name : names) key = &key->AddKey(name);
  for (const TRegValue& value : values) {
    const int* number = std::get_if<int>(&value.Data);
    key->SetValue(value.Name, number != nullptr ? quintor::TRegValue::Integer(*number)
                                                : quintor::TRegValue::String(std::get<std::string>(value.Data)));
  }
  // The file goes under config, which Environment makes XDG_CONFIG_HOME, so a copy started with
  // that environment finds it.
  return !WriteFile("config/htmlquintor/registry.reg", QByteArray::fromStdString(FormatRegedit(root))).isEmpty();
}

QString THome::WriteFile(const QString& relative, const QByteArray& content) const {
  // The path is relative to the home's root. Parent folders are made as needed, an existing file
  // is replaced, and any failure returns an empty string.
  const QString name = Path() + "/" + relative;
  if (!QDir().mkpath(QFileInfo(name).absolutePath())) return {};
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  if (file.write(content) != content.size()) return {};
  return name;
}

bool THome::WaitForState(const std::function<bool(const TState&)>& done, milliseconds timeout,
                         std::optional<TState>* last) const {
  return WaitUntil(
      [&] {
        // The file is read again on every poll. last keeps the newest state that could be read,
        // even one done rejected, and is left untouched if none ever could be read.
        std::optional<TState> state = State();
        const bool ok = state && done(*state);
        if (last && state) *last = std::move(state);
        return ok;
      },
      timeout);
}

int THome::KillStragglers() const {
  // Scans each numeric entry of /proc, reads its NUL-separated environment and sends SIGKILL to
  // every process holding the exact marker entry. Processes whose environment cannot be read are
  // skipped, and only successful kills are counted.
  if (!valid_) return 0;
  const QByteArray wanted = QByteArray(kMarkerVariable) + "=" + marker_.toUtf8();
  const qint64 self = getpid();
  int killed = 0;
  QDirIterator it("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
  while (it.hasNext()) {
    const QString entry = it.next();
    bool numeric = false;
    const qint64 pid = QFileInfo(entry).fileName().toLongLong(&numeric);
    if (!numeric || pid == self) continue;
    QFile environ_file(entry + "/environ");
    if (!environ_file.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> variables = environ_file.readAll().split('\0');
    if (!variables.contains(wanted)) continue;
    if (::kill(static_cast<pid_t>(pid), SIGKILL) == 0) ++killed;
  }
  return killed;
}

// Numbered from 1: copy-1.log, copy-2.log and so on.
QString THome::NextLogFile() { return Path() + "/copy-" + QString::number(++logs_) + ".log"; }

// --- TAppProcess ------------------------------------------------------------------------------------------

TAppProcess::TAppProcess(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                         const QString& log_file, const QString& working_dir)
    : log_file_(log_file) {
  process_.setProcessEnvironment(env);
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.setStandardOutputFile(log_file);
  process_.setStandardInputFile(QProcess::nullDevice());
  if (!working_dir.isEmpty()) process_.setWorkingDirectory(working_dir);
  // A group of its own, so that the web engine's helper processes go with it; and gone with the test
  // program even when that crashes.
  process_.setChildProcessModifier([] {
    // Runs in the child between fork and exec. setpgid(0, 0) makes the child's pid its group id,
    // which KillGroup signals as -pid.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
  });
  process_.start(program, args);
  started_ = process_.waitForStarted(10000);
  if (started_) pid_ = process_.processId();
}

TAppProcess::~TAppProcess() { KillGroup(); }

bool TAppProcess::Running() {
  if (process_.state() == QProcess::NotRunning) return false;
  // A zero wait lets QProcess notice an exit without an event loop.
  return !process_.waitForFinished(0);
}

// nullopt when the timeout passes or the process crashed. A process that has already finished is
// answered at once.
std::optional<int> TAppProcess::WaitForExit(milliseconds timeout) {
  if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(static_cast<int>(timeout.count())))
    return std::nullopt;
  if (process_.exitStatus() != QProcess::NormalExit) return std::nullopt;
  return process_.exitCode();
}

void TAppProcess::KillHard() {
  // Kills only the main process; the helpers in its group live on until KillGroup.
  if (pid_ > 0 && process_.state() != QProcess::NotRunning) ::kill(static_cast<pid_t>(pid_), SIGKILL);
  process_.waitForFinished(5000);
}

void TAppProcess::KillGroup() {
  if (pid_ <= 0) return;
  ::kill(static_cast<pid_t>(-pid_), SIGKILL);
  // The whole group is killed first. If QProcess has not yet seen its process end, that process is
  // killed again by pid and waited for. pid_ is then zeroed, so a second call does nothing.
  if (process_.state() != QProcess::NotRunning) {
    ::kill(static_cast<pid_t>(pid_), SIGKILL);
    process_.waitForFinished(5000);
  }
  pid_ = 0;
}

std::string TAppProcess::LogTail() const {
  QFile file(log_file_);
  if (!file.open(QIODevice::ReadOnly)) return "(no log)";
  const QByteArray all = file.readAll();
  return "log " + log_file_.toStdString() + ":\n" + ToStd(all.right(3000));
}

// --- X windows --------------------------------------------------------------------------------------------

std::vector<QString> SearchWindows(const QStringList& args, milliseconds timeout) {
  // xdotool prints one window id per line. Blank lines are dropped, and a failed search gives an
  // empty list.
  const TToolResult result = RunTool("xdotool", QStringList{"search"} + args, timeout);
  std::vector<QString> windows;
  for (const QByteArray& line : result.Out.split('\n'))
    if (!line.trimmed().isEmpty()) windows.push_back(QString::fromUtf8(line.trimmed()));
  return windows;
}

QString RegexEscaped(const QString& text) {
  QString escaped;
  for (const QChar c : text) {
    // Puts a backslash before each regular-expression metacharacter: "a.b(1)" becomes "a\.b\(1\)".
    if (QStringLiteral(".[]{}()\\*+?^$|").contains(c)) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::optional<QString> WindowName(const QString& window) {
  const TToolResult result = RunTool("xdotool", {"getwindowname", window}, milliseconds(5000));
  if (!result.Ok()) return std::nullopt;
  QByteArray name = result.Out;
  if (name.endsWith('\n')) name.chop(1);
  return QString::fromUtf8(name);
}

std::optional<TGeometry> WindowGeometry(const QString& window) {
  // The size from xdotool; the position from xwininfo, as xdotool adds a reparenting manager's frame offset
  // to it twice.
  const TToolResult tool = RunTool("xdotool", {"getwindowgeometry", window}, milliseconds(5000));
  const QRegularExpressionMatch size =
      QRegularExpression(R"(Geometry: (\d+)x(\d+))").match(QString::fromUtf8(tool.Out));
  const TToolResult info = RunTool("xwininfo", {"-id", window}, milliseconds(5000));
  const QString text = QString::fromUtf8(info.Out);
  const QRegularExpressionMatch x = QRegularExpression(R"(Absolute upper-left X:\s*(-?\d+))").match(text);
  const QRegularExpressionMatch y = QRegularExpression(R"(Absolute upper-left Y:\s*(-?\d+))").match(text);
  // nullopt unless both tools succeed and all three fields are found.
  if (!tool.Ok() || !info.Ok() || !size.hasMatch() || !x.hasMatch() || !y.hasMatch()) return std::nullopt;
  return TGeometry{x.captured(1).toInt(), y.captured(1).toInt(), size.captured(1).toInt(), size.captured(2).toInt()};
}

namespace {

// The items after " = " (or ": " for window lists) of one xprop property line.
QStringList PropertyItems(const QStringList& args) {
  // For example, "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 1" gives 1, 1, 20, 1, and a window list
  // after "window id # " gives its hex ids. Quotes around an item are dropped. A failed run, or a
  // line with neither marker, gives an empty list.
  const TToolResult result = RunTool("xprop", args, milliseconds(5000));
  if (!result.Ok()) return {};
  QString text = QString::fromUtf8(result.Out).trimmed();
  int start = text.indexOf(" = ");
  int skip = 3;
  if (start < 0) {
    start = text.indexOf("window id # ");
    skip = 12;
  }
  if (start < 0) return {};
  QStringList items;
  for (const QString& item : text.mid(start + skip).split(',', Qt::SkipEmptyParts)) {
    QString trimmed = item.trimmed();
    if (trimmed.startsWith('"') && trimmed.endsWith('"') && trimmed.size() >= 2) trimmed = trimmed.mid(1, trimmed.size() - 2);
    items << trimmed;
  }
  return items;
}

}  // namespace

QStringList WindowStates(const QString& window) { return PropertyItems({"-id", window, "_NET_WM_STATE"}); }

std::vector<int> FrameExtents(const QString& window) {
  std::vector<int> extents;
  // An item that is not a number counts as 0.
  for (const QString& item : PropertyItems({"-id", window, "_NET_FRAME_EXTENTS"})) extents.push_back(item.toInt());
  return extents;
}

QStringList WindowClass(const QString& window) { return PropertyItems({"-id", window, "WM_CLASS"}); }

std::vector<QString> ManagedWindows() {
  std::vector<QString> windows;
  for (const QString& item : PropertyItems({"-root", "_NET_CLIENT_LIST"})) {
    bool ok = false;
    // Hex ids become decimal text: 0x400007 becomes "4194311".
    const qulonglong id = item.toULongLong(&ok, 16);
    if (ok) windows.push_back(QString::number(id));
  }
  return windows;
}

std::optional<TGeometry> WorkArea() {
  const QStringList items = PropertyItems({"-root", "_NET_WORKAREA"});
  // The root lists x, y, width and height for each desktop; the first four values are the first
  // desktop's.
  if (items.size() < 4) return std::nullopt;
  return TGeometry{items[0].toInt(), items[1].toInt(), items[2].toInt(), items[3].toInt()};
}

namespace {

bool IsSplashSize(const std::optional<TGeometry>& g) {
  // A window of unknown geometry is never taken for the splash.
  return g && g->Width == kSplashWidth && g->Height == kSplashHeight;
}

}  // namespace

std::vector<QString> MainWindows() {
  std::vector<QString> windows;
  for (const QString& window : ManagedWindows())
    if (WindowClass(window).contains("htmlquintor") && !IsSplashSize(WindowGeometry(window))) windows.push_back(window);
  return windows;
}

std::vector<QString> SplashWindows() {
  std::vector<QString> windows;
  // Found by visible window name, matched whole against "HTMLQuintor" rather than through the
  // manager's list, then kept only at the splash's size.
  for (const QString& window : SearchWindows({"--onlyvisible", "--name", "^HTMLQuintor$"}, milliseconds(5000)))
    if (IsSplashSize(WindowGeometry(window))) windows.push_back(window);
  return windows;
}

QImage Screenshot(const QString& file) {
  // The old file goes first, so a failed capture cannot leave an earlier image to be read.
  QFile::remove(file);
  if (!RunTool("import", {"-window", "root", file}, milliseconds(20000)).Ok()) return {};
  QImage image(file);
  if (image.isNull()) return {};
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace quintor::e2e
