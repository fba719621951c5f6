// Drives the real htmlquintor program on an X server: a private Xvfb with openbox as its window manager,
// a home of its own for every test (HOME, XDG folders, registry file, state file), copies of the program
// started and always stopped, the state file the first copy writes, and the X tools that look at windows.
//
// Every wait is bounded. Everything started here is stopped by a destructor, also when an assertion ends a
// test early: the processes' groups are killed, and whatever escaped them (a browser the program launched
// detached) is found by the home's marker in its environment and killed when the home goes away.
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quintor::e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Polls `done` every `interval` until it holds or `timeout` passes; returns its last answer.
bool WaitUntil(const std::function<bool()>& done, milliseconds timeout, milliseconds interval = milliseconds(50));

// A tool run to its end within `timeout` (killed after it).
struct TToolResult {
  bool Finished = false;
  int ExitCode = -1;
  QByteArray Out, Err;
  [[nodiscard]] bool Ok() const { return Finished && ExitCode == 0; }
};
TToolResult RunTool(const QString& program, const QStringList& args, milliseconds timeout = milliseconds(20000));

// A child process that is not a QProcess (Xvfb must hand its display number over a pipe); killed and
// reaped by the destructor.
class TChild {
 public:
  TChild() = default;
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;
  ~TChild();
  // Starts `argv` with the extra file descriptor `keep_fd` left open in the child (-1 for none).
  [[nodiscard]] bool Spawn(const std::vector<std::string>& argv, int keep_fd = -1);
  [[nodiscard]] pid_t Pid() const { return pid_; }
  [[nodiscard]] bool Running();
  void Stop();

 private:
  pid_t pid_ = -1;
};

// An X server of our own (Xvfb on a free display) with openbox managing its windows; DISPLAY is set for this
// process while it lives. Without a server of its own (Attach), it only makes sure a window manager runs on
// the display already set, starting openbox when none does.
class TXSession {
 public:
  TXSession(const TXSession&) = delete;
  TXSession& operator=(const TXSession&) = delete;
  ~TXSession();

  // Empty with `error` set when the server or the window manager did not come up in time.
  [[nodiscard]] static std::unique_ptr<TXSession> Start(int width, int height, std::string& error);
  [[nodiscard]] static std::unique_ptr<TXSession> Attach(std::string& error);

  [[nodiscard]] const QString& Display() const { return display_; }

 private:
  TXSession() = default;
  [[nodiscard]] bool StartWindowManager(std::string& error);

  TChild xvfb_;
  TChild openbox_;
  QString display_;
  std::optional<QByteArray> old_display_;  // DISPLAY before Start set it, put back at the end
  bool changed_display_ = false;
};

[[nodiscard]] bool WindowManagerRunning();

// A registry value to write before a start: a dword or a string.
struct TRegValue {
  std::string Name;
  std::variant<int, std::string> Data;
};

// What the first copy reports in its state file.
class TState {
 public:
  [[nodiscard]] static std::optional<TState> Read(const QString& path);
  [[nodiscard]] bool Has(const std::string& key) const { return values_.count(key) != 0; }
  [[nodiscard]] std::string Get(const std::string& key) const;
  // -1 when missing or not a number.
  [[nodiscard]] long long Int(const std::string& key) const;
  [[nodiscard]] double Real(const std::string& key) const;
  [[nodiscard]] std::vector<std::string> Tabs() const;
  [[nodiscard]] std::string Text() const;  // for failure messages

 private:
  std::map<std::string, std::string> values_;
  std::vector<std::string> lines_;
};

// A user of its own for one test: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR
// (0700) and the state file, all under one temporary folder.
class THome {
 public:
  THome();
  THome(const THome&) = delete;
  THome& operator=(const THome&) = delete;
  // Kills every process still running with this home in its environment, then removes the folder.
  ~THome();

  [[nodiscard]] bool Valid() const { return valid_; }
  [[nodiscard]] QString Path() const { return dir_.path(); }
  [[nodiscard]] QString StateFile() const { return state_file_; }
  [[nodiscard]] QString DataHome() const { return Path() + "/data"; }
  [[nodiscard]] QString RegistryFile() const { return Path() + "/config/htmlquintor/registry.reg"; }
  // The environment a copy of the program gets: ours with the home's folders, the X display, the web
  // engine's settings for a root user without GPU, and `state_file` (the home's when empty).
  [[nodiscard]] QProcessEnvironment Environment(const QString& state_file = {}) const;

  // Writes the registry file with these values under the program's key (REGEDIT4).
  [[nodiscard]] bool WriteRegistry(const std::vector<TRegValue>& values) const;
  // Writes a file under the home (folders made as needed); returns its full name, empty on failure.
  QString WriteFile(const QString& relative, const QByteArray& content) const;

  [[nodiscard]] std::optional<TState> State() const { return TState::Read(state_file_); }
  // Waits until the state file says what `done` wants; the last state read, if any, goes to `last`.
  bool WaitForState(const std::function<bool(const TState&)>& done, milliseconds timeout,
                    std::optional<TState>* last = nullptr) const;
  // Ends every process with this home in its environment (SIGKILL); returns how many there were.
  int KillStragglers() const;

  // A label for the log files of the copies started from this home.
  QString NextLogFile();

 private:
  QTemporaryDir dir_;
  QString state_file_;
  QString marker_;
  bool valid_ = false;
  int logs_ = 0;
};

// One started copy of htmlquintor (or of any program), in a process group of its own, its output in a log
// file; the destructor kills the group and reaps the process.
class TAppProcess {
 public:
  TAppProcess(const QString& program, const QStringList& args, const QProcessEnvironment& env,
              const QString& log_file, const QString& working_dir = {});
  TAppProcess(const TAppProcess&) = delete;
  TAppProcess& operator=(const TAppProcess&) = delete;
  ~TAppProcess();

  [[nodiscard]] bool Started() const { return started_; }
  [[nodiscard]] qint64 Pid() const { return pid_; }
  [[nodiscard]] bool Running();
  // The exit code once the process ended on its own within `timeout`; empty if it still runs or crashed.
  [[nodiscard]] std::optional<int> WaitForExit(milliseconds timeout);
  [[nodiscard]] bool Crashed() const { return process_.exitStatus() == QProcess::CrashExit; }
  // kill -9 of the process alone (its children are left, as after a crash), then reaps it.
  void KillHard();
  // The end of its log, for failure messages.
  [[nodiscard]] std::string LogTail() const;

 private:
  void KillGroup();

  QProcess process_;
  QString log_file_;
  qint64 pid_ = 0;
  bool started_ = false;
};

// X windows: ids as xdotool prints them (decimal).
struct TGeometry {
  int X = 0, Y = 0, Width = 0, Height = 0;
};
// Searches with xdotool (with "--sync" it waits for a match; the timeout bounds that wait).
[[nodiscard]] std::vector<QString> SearchWindows(const QStringList& args, milliseconds timeout = milliseconds(10000));
// `text` as a POSIX extended regular expression that matches it literally (xdotool's --name takes one).
[[nodiscard]] QString RegexEscaped(const QString& text);
[[nodiscard]] std::optional<QString> WindowName(const QString& window);
[[nodiscard]] std::optional<TGeometry> WindowGeometry(const QString& window);
// The atoms of _NET_WM_STATE, the cardinals of _NET_FRAME_EXTENTS (left, right, top, bottom), WM_CLASS.
[[nodiscard]] QStringList WindowStates(const QString& window);
[[nodiscard]] std::vector<int> FrameExtents(const QString& window);
[[nodiscard]] QStringList WindowClass(const QString& window);
// The windows the window manager manages (_NET_CLIENT_LIST) and the work area of the first desktop.
[[nodiscard]] std::vector<QString> ManagedWindows();
[[nodiscard]] std::optional<TGeometry> WorkArea();

inline constexpr int kSplashWidth = 282;
inline constexpr int kSplashHeight = 136;
// Managed windows of class "htmlquintor" that are not the splash: the main windows on the screen.
[[nodiscard]] std::vector<QString> MainWindows();
// Visible windows named exactly "HTMLQuintor" with the splash's client size.
[[nodiscard]] std::vector<QString> SplashWindows();

// The root window as an image (ImageMagick's import); a null image on failure.
[[nodiscard]] QImage Screenshot(const QString& file);

}  // namespace quintor::e2e
