#include "app/ui/launcher.h"

#include <QProcess>
#include <QStringList>
#include <exception>
#include <utility>

#include "app/ui/qtext.h"

namespace quintor {

TLauncher::TLauncher(TFailureHandler onFailure, QObject* parent)
    : QObject(parent), onFailure_(std::move(onFailure)) {}

bool TLauncher::StartBrowser(const std::string& program, const std::string& target) {
  QProcess process;
  process.setProgram(QText(program));
  if (!target.empty()) process.setArguments({QText(target)});
  // The browser's output is its own business, not this program's terminal's.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  if (process.startDetached()) return true;
  Report({program, target, std::nullopt, process.errorString().toStdString()});
  return false;
}

void TLauncher::OpenWithDefault(const std::string& target) {
  static const QString kProgram = QStringLiteral("xdg-open");
  // Parented to the launcher: one still running when the window goes is ended with it.
  auto* process = new QProcess(this);
  process->setProgram(kProgram);
  process->setArguments({QText(target)});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  connect(process, &QProcess::errorOccurred, this, [this, process, target](QProcess::ProcessError error) {
    // A failure to start ends it here; every other error is followed by finished.
    if (error != QProcess::FailedToStart) return;
    Report({kProgram.toStdString(), target, std::nullopt, process->errorString().toStdString()});
    process->deleteLater();
  });
  connect(process, &QProcess::finished, this,
          [this, process, target](int exitCode, QProcess::ExitStatus status) {
            if (status == QProcess::CrashExit) {
              Report({kProgram.toStdString(), target, std::nullopt, "xdg-open ended abnormally."});
            } else if (exitCode != 0) {
              Report({kProgram.toStdString(), target, exitCode, XdgOpenExplanation(exitCode)});
            }
            process->deleteLater();
          });
  process->start();
}

std::string TLauncher::XdgOpenExplanation(int exitCode) {
  switch (exitCode) {
    case 1: return "Error in command line syntax.";
    case 2: return "One of the files passed on the command line did not exist.";
    case 3: return "A required tool could not be found.";
    case 4: return "The action failed.";
    default: return {};
  }
}

void TLauncher::Report(TLaunchFailure failure) const noexcept {
  // Called from the process's signals: what the handler throws must not reach the event loop.
  try {
    if (onFailure_) onFailure_(failure);
  } catch (const std::exception& error) {
    qWarning("Cannot report the failure to start %s: %s", failure.Program.c_str(), error.what());
  } catch (...) {
    qWarning("Cannot report the failure to start %s.", failure.Program.c_str());
  }
}

}  // namespace quintor
