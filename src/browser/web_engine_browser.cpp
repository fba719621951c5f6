#include "browser/web_engine_browser.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QtGlobal>
#include <exception>
#include <utility>

#include "browser/offline_interceptor.h"
#include "browser/script_dialog_page.h"

namespace quintor {
namespace {

bool IsExecutable(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.isExecutable();
}

// The engine ends the process when it cannot find its helper; it looks where these do.
bool HelperProcessFound() {
  const QString named = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
  if (!named.isEmpty()) return IsExecutable(named);
  const QString helper = QStringLiteral("/QtWebEngineProcess");
  return IsExecutable(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + helper) ||
         IsExecutable(QCoreApplication::applicationDirPath() + helper);
}

// Run as root, the engine's renderer refuses to start inside its sandbox: every page stays blank.
bool SandboxBlocksRoot() {
  if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return false;
  if (qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(u"--no-sandbox")) return false;
  return !QCoreApplication::arguments().contains(QStringLiteral("--no-sandbox"));
}

QWidget* CheckedParent(QWidget* parent) {
  const std::string why = TWebEngineBrowser::WhyUnavailable();
  if (!why.empty()) throw EBrowserUnavailable(why);
  return parent;
}

std::string Utf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const char* TerminationText(QWebEnginePage::RenderProcessTerminationStatus status) {
  switch (status) {
    case QWebEnginePage::NormalTerminationStatus:
      return "ended";
    case QWebEnginePage::AbnormalTerminationStatus:
      return "ended abnormally";
    case QWebEnginePage::CrashedTerminationStatus:
      return "crashed";
    case QWebEnginePage::KilledTerminationStatus:
      return "was killed";
  }
  return "ended";
}

}  // namespace

std::string TWebEngineBrowser::WhyUnavailable() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
    return "The web browser needs a running QApplication.";
  if (!HelperProcessFound())
    return "The web browser's helper program QtWebEngineProcess was not found; is Qt WebEngine installed?";
  if (SandboxBlocksRoot())
    return "The web browser cannot run as root with its sandbox on; set QTWEBENGINE_DISABLE_SANDBOX=1.";
  return {};
}

TWebEngineBrowser::TWebEngineBrowser(QWidget* parent)
    : QWebEngineView(CheckedParent(parent)),
      interceptor_(std::make_unique<TOfflineInterceptor>()),
      // A profile without a storage name is off the record: nothing of it is written to disk.
      profile_(std::make_unique<QWebEngineProfile>()),
      page_(std::make_unique<TScriptDialogPage>(profile_.get())) {
  profile_->setUrlRequestInterceptor(interceptor_.get());
  // A refresh or a page's own navigation must never take the keyboard from the editor.
  page_->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
  // The previewed documents are local files; their scripts reach the web as they will once published
  // (the engine otherwise refuses every request a file page's script makes to a remote address). Work
  // Offline refuses them all again.
  page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
  setPage(page_.get());
  ConnectPage();
}

TWebEngineBrowser::~TWebEngineBrowser() {
  // The members go before the view's own destructor runs: let the view forget the page first.
  setPage(nullptr);
}

void TWebEngineBrowser::ConnectPage() {
  QWebEnginePage* page = page_.get();
  connect(page, &QWebEnginePage::loadStarted, this, [this] { Guarded("loadStarted", [this] { LoadStarted(); }); });
  connect(page, &QWebEnginePage::loadFinished, this,
          [this](bool) { Guarded("loadFinished", [this] { LoadFinished(); }); });
  connect(page, &QWebEnginePage::urlChanged, this,
          [this](const QUrl& url) { Guarded("urlChanged", [this, &url] { UrlChanged(url); }); });
  connect(page, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
    Guarded("titleChanged", [&] { Notify([&](TBrowserListener& l) { l.TitleChange(Utf8(title)); }); });
  });
  connect(page, &QWebEnginePage::linkHovered, this, [this](const QString& url) {
    Guarded("linkHovered", [&] { Notify([&](TBrowserListener& l) { l.StatusTextChange(Utf8(url)); }); });
  });
  // The history actions change with every history entry, also those of a fragment or pushState step that
  // loads nothing.
  for (const auto action : {QWebEnginePage::Back, QWebEnginePage::Forward}) {
    connect(page->action(action), &QAction::changed, this,
            [this] { Guarded("history action changed", [this] { UpdateCommandState(); }); });
  }
  connect(page, &QWebEnginePage::renderProcessTerminated, this,
          [this](QWebEnginePage::RenderProcessTerminationStatus status, int exit_code) {
            Guarded("renderProcessTerminated", [&] { RendererEnded(status, exit_code); });
          });
  connect(profile_.get(), &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest* download) {
    Guarded("downloadRequested", [&] { RefuseDownload(download); });
  });
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget* old, QWidget* now) { Guarded("focusChanged", [&] { FocusChanged(old, now); }); });
}

template <class F>
void TWebEngineBrowser::Guarded(const char* slot, F&& body) noexcept {
  try {
    std::forward<F>(body)();
    return;
  } catch (const std::exception& e) {
    qWarning("browser %s: %s", slot, e.what());
  } catch (...) {
    qWarning("browser %s: unknown exception", slot);
  }
}

template <class F>
void TWebEngineBrowser::Notify(F&& send) {
  if (listener_ != nullptr) std::forward<F>(send)(*listener_);
}

void TWebEngineBrowser::Navigate(const std::string& text, const std::string& folder) {
  const QString base = folder.empty() ? QDir::currentPath() : FromUtf8(folder);
  const QUrl url = QUrl::fromUserInput(FromUtf8(text), base, QUrl::AssumeLocalFile);
  StartLoad(TPending::Navigate, url);
  page_->load(url);
}

void TWebEngineBrowser::Refresh() {
  if (!holds_document_) return;
  StartLoad(TPending::Reload);
  page_->triggerAction(QWebEnginePage::Reload);
}

void TWebEngineBrowser::GoBack() { Step(QWebEnginePage::Back); }

void TWebEngineBrowser::GoForward() { Step(QWebEnginePage::Forward); }

void TWebEngineBrowser::Step(QWebEnginePage::WebAction action) {
  if (!page_->action(action)->isEnabled()) return;
  StartLoad(TPending::Step);
  page_->triggerAction(action);
}

void TWebEngineBrowser::StartLoad(TPending pending, const QUrl& target) {
  // The engine starts loading a moment later: until then the document must not read as complete.
  ready_state_ = TReadyState::Loading;
  awaiting_load_ = true;
  pending_ = pending;
  pending_url_ = target;
}

bool TWebEngineBrowser::Offline() const { return interceptor_->Offline(); }

void TWebEngineBrowser::SetOffline(bool offline) { interceptor_->SetOffline(offline); }

std::string TWebEngineBrowser::LocationURL() const {
  // Blanks as "%20" (the application turns them back), other characters as they are.
  return Utf8(page_->url().toString(QUrl::EncodeSpaces));
}

void TWebEngineBrowser::SetScriptDialogHook(TScriptDialogHook* hook) { page_->SetHook(hook); }

void TWebEngineBrowser::LoadStarted() {
  ready_state_ = TReadyState::Loading;
  awaiting_load_ = false;
  pending_ = TPending::None;
}

void TWebEngineBrowser::UrlChanged(const QUrl& url) {
  NoteCommit();
  // A step to a fragment of the same document (or one its script pushed) changes the URL without
  // loading anything: no load starts, none finishes. A URL change that belongs to something else (the
  // late signal of an earlier step or of the page's own script) must not complete the request pending.
  if (!awaiting_load_ || page_->isLoading()) return;
  if (pending_ == TPending::Reload) return;
  if (pending_ == TPending::Navigate && url != pending_url_) return;
  awaiting_load_ = false;
  pending_ = TPending::None;
  ready_state_ = TReadyState::Complete;
}

void TWebEngineBrowser::LoadFinished() {
  NoteCommit();
  awaiting_load_ = false;
  pending_ = TPending::None;
  ready_state_ = TReadyState::Complete;
  Notify([](TBrowserListener& l) { l.DocumentComplete(); });
}

void TWebEngineBrowser::NoteCommit() {
  // The history gains its first entry when the first navigation commits (a failed load commits an error
  // page); a navigation still pending has none.
  if (page_->history()->count() > 0) holds_document_ = true;
}

void TWebEngineBrowser::UpdateCommandState() {
  const bool back = page_->action(QWebEnginePage::Back)->isEnabled();
  const bool forward = page_->action(QWebEnginePage::Forward)->isEnabled();
  if (forward != forward_enabled_) {
    forward_enabled_ = forward;
    Notify([&](TBrowserListener& l) { l.CommandStateChange(TBrowserCommand::NavigateForward, forward); });
  }
  if (back != back_enabled_) {
    back_enabled_ = back;
    Notify([&](TBrowserListener& l) { l.CommandStateChange(TBrowserCommand::NavigateBack, back); });
  }
}

void TWebEngineBrowser::FocusChanged(QWidget* old, QWidget* now) {
  // Only a move to another widget counts: the window losing activation takes the focus nowhere.
  const auto inside = [this](const QWidget* widget) { return widget == this || isAncestorOf(widget); };
  if (old != nullptr && now != nullptr && inside(old) && !inside(now))
    Notify([](TBrowserListener& l) { l.FocusLost(); });
}

void TWebEngineBrowser::RefuseDownload(QWebEngineDownloadRequest* download) {
  const QString url = download->url().toString();
  download->cancel();
  Notify([&](TBrowserListener& l) { l.BrowserError("The download of \"" + Utf8(url) + "\" was refused."); });
}

void TWebEngineBrowser::RendererEnded(int status, int exit_code) {
  if (status == QWebEnginePage::NormalTerminationStatus) return;
  ready_state_ = TReadyState::Complete;
  const std::string text = std::string("The page's renderer ") +
                           TerminationText(static_cast<QWebEnginePage::RenderProcessTerminationStatus>(status)) +
                           " (exit code " + std::to_string(exit_code) + ").";
  Notify([&](TBrowserListener& l) { l.BrowserError(text); });
}

}  // namespace quintor
