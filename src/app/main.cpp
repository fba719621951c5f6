// The program's entry: decides whether this copy is the first one or hands its file to the first copy,
// then builds the main window and runs the event loop.
#include <QApplication>
#include <QMessageBox>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/data_folders.h"
#include "app/direct_values.h"
#include "app/startup_file.h"
#include "app/ui/main_form.h"
#include "app/ui/program_pictures.h"
#include "app/ui/splash_form.h"
#include "app/ui/state_report.h"
#include "browser/web_engine_browser.h"
#include "platform/hand_over_queue.h"
#include "platform/instance_lock.h"
#include "platform/qt/instance_channel.h"
#include "platform/registry.h"
#include "platform/registry_file.h"

namespace quintor {
namespace {

constexpr const char* kTitle = "HTMLQuintor";
// How long a later copy waits for the first copy to take its file, starting included.
constexpr std::chrono::milliseconds kHandOverBound{20000};

void Fail(const std::string& text) {
  std::fprintf(stderr, "htmlquintor: %s\n", text.c_str());
  QMessageBox::critical(nullptr, QString::fromLatin1(kTitle), QString::fromStdString(text));
}

// The folder of the program's own data: beside an installed program, else in the source tree it was
// built from; empty when neither holds the start-up page.
std::string FindProgramDataDir() {
  const std::filesystem::path exe = QCoreApplication::applicationDirPath().toStdString();
  std::vector<std::string> candidates{(exe / ".." / "share" / "htmlquintor").string()};
#ifdef QUINTOR_SOURCE_DATA_DIR
  candidates.emplace_back(QUINTOR_SOURCE_DATA_DIR);
#endif
  return ProgramDataDir(candidates).value_or(std::string());
}

// Which copy this is. It is decided before the toolkit starts, since a later copy needs none of the
// first copy's graphics set-up and should hand its file over quickly.
struct TInstanceRole {
  std::unique_ptr<TInstanceLock> Lock;  // held by a first copy; none for an independent one
  std::string SocketPath;
  bool Later = false;
};

TInstanceRole DecideRole(TRegistryStore& store) {
  TInstanceRole role;
  try {
    if (!ReadAllow1copy(store)) return role;
    const TInstancePlace place = PrepareInstancePlace(CurrentInstanceEnv());
    role.Lock = std::make_unique<TInstanceLock>(place.lock_path);
    role.SocketPath = place.socket_path;
    role.Later = !role.Lock->IsFirst();
  } catch (const std::exception& error) {
    // Without the lock this copy runs on its own, as with one copy per start.
    std::fprintf(stderr, "htmlquintor: %s\n", error.what());
    role = TInstanceRole();
  }
  return role;
}

int Run(TRegistryStore& store, TInstanceRole& role) {
  std::vector<std::string> arguments;
  for (const QString& argument : QApplication::arguments().mid(1)) arguments.push_back(argument.toStdString());
  const std::string startupFile = StartupFileFromArguments(arguments, std::filesystem::current_path().string());
  if (role.Later) {
    WriteParamStr1(store, startupFile);
    std::string error;
    if (SendToFirstCopy(role.SocketPath, startupFile, kHandOverBound, &error)) return 0;
    Fail("The running copy did not take the file: " + error);
    return 1;
  }

  THandOverQueue handOver;
  std::unique_ptr<TInstanceServer> server;
  if (role.Lock) {
    try {
      server = std::make_unique<TInstanceServer>(role.SocketPath,
                                                 [&handOver](const std::string& name) { handOver.Push(name); });
      server->Listen();
    } catch (const EInstanceError& error) {
      // Later copies then find no channel and say so; this copy runs on.
      std::fprintf(stderr, "htmlquintor: %s\n", error.what());
      server.reset();
    }
  }

  if (const std::string why = TWebEngineBrowser::WhyUnavailable(); !why.empty()) {
    Fail("The embedded web browser (Qt WebEngine) cannot start: " + why);
    return 1;
  }
  QApplication::setWindowIcon(ProgramIcon());
  // The splash covers the main window's creation, the long part of a start.
  std::unique_ptr<TSplashForm> splash;
  if (ReadShowLogo(store)) {
    splash = std::make_unique<TSplashForm>();
    splash->SetVersion(QString::fromLatin1(TMainForm::kVersion));
    splash->ShowNow();
  }
  TStateReport report(TStateReport::FileNameFromEnvironment());
  std::unique_ptr<TMainForm> form;
  try {
    form = std::make_unique<TMainForm>(store, handOver, startupFile, FindProgramDataDir(), report);
  } catch (const EBrowserUnavailable& error) {
    splash.reset();
    Fail(std::string("The embedded web browser (Qt WebEngine) cannot start: ") + error.what());
    return 1;
  }
  splash.reset();
  form->OnCloseCommitted = [&server] {
    if (server) server->Stop();
  };
  const int result = QApplication::exec();
  form.reset();
  return result;
}

}  // namespace
}  // namespace quintor

int main(int argc, char** argv) {
  auto store = std::make_shared<quintor::TFileRegistryStore>(quintor::DefaultRegistryFileName());
  store->SetMessageHandler([](const std::string& message) { std::fprintf(stderr, "htmlquintor: %s\n", message.c_str()); });
  quintor::SetCurrentUserRegistry(store);
  quintor::TInstanceRole role = quintor::DecideRole(*store);
  // The browser's view draws through the graphics pipeline of the window it sits in. A window that
  // was shown without it is built anew when the first page appears, and loses its maximised state
  // on the way; composing every window through that pipeline from the start avoids the rebuild. A
  // later copy shows no window and skips that set-up.
  if (!role.Later) {
    if (qEnvironmentVariableIsEmpty("QT_WIDGETS_RHI")) qputenv("QT_WIDGETS_RHI", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  } else if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
    qputenv("QT_XCB_GL_INTEGRATION", "none");
  }
  QApplication application(argc, argv);
  // The name is the window class; no display name is set, since Qt would append it to every caption.
  QCoreApplication::setApplicationName(QStringLiteral("htmlquintor"));
  try {
    return quintor::Run(*store, role);
  } catch (const std::exception& error) {
    quintor::Fail(error.what());
    return 1;
  }
}
