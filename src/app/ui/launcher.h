// Starts the programs the preview hands documents to: an external browser, started detached with the
// document or URL as its one argument, and the desktop's default program for a document or URL, through
// xdg-open. Neither goes through a shell, so a name with blanks, quotes, ";" or "$(…)" reaches the
// program as it is, as a single argument.
#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>

namespace quintor {

struct TLaunchFailure {
  // The program that was to run, and the document or URL it was given.
  std::string Program;
  std::string Target;
  // xdg-open's exit status; none when the program did not start or ended by a signal.
  std::optional<int> ExitCode;
  // Readable as it stands.
  std::string Reason;
};

class TLauncher final : public QObject {
 public:
  using TFailureHandler = std::function<void(const TLaunchFailure&)>;

  // The handler hears every failure, on the GUI thread.
  explicit TLauncher(TFailureHandler onFailure, QObject* parent = nullptr);

  // Starts the program (a path, or a name looked up in PATH) with `target` as its only argument, or with
  // none when it is empty, and leaves it running on its own. False, after reporting, when it cannot start.
  bool StartBrowser(const std::string& program, const std::string& target);
  // Asks xdg-open to open the document or URL with the desktop's default program. Returns at once; a
  // failure to start or a non-zero exit status is reported when xdg-open ends.
  void OpenWithDefault(const std::string& target);

  // The explanation of one of xdg-open's exit statuses; empty for one it does not document.
  [[nodiscard]] static std::string XdgOpenExplanation(int exitCode);

 private:
  void Report(TLaunchFailure failure) const noexcept;

  TFailureHandler onFailure_;
};

}  // namespace quintor
