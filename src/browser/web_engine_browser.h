// The embedded browser on Qt WebEngine: a QWebEngineView that is also the application's TBrowser. The
// main window puts the object itself into its browser area (it is the widget) and hands the TBrowser
// side to the application's logic.
//
// Before constructing one, call WhyUnavailable(): it names the reason the engine cannot start here (no
// QApplication, its helper process missing, root with the engine's sandbox on), and the constructor
// throws EBrowserUnavailable with the same text. Those are the failures the engine would otherwise end the
// process for, or leave the page blank without a word. QApplication must be created with
// Qt::AA_ShareOpenGLContexts set.
#pragma once

#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdint>
#include <memory>
#include <string>

#include "browser/browser.h"
#include "platform/exceptions.h"

class QWebEngineDownloadRequest;
class QWebEngineProfile;

namespace quintor {

class TOfflineInterceptor;
class TScriptDialogPage;

class EBrowserUnavailable : public Exception {
 public:
  using Exception::Exception;
};

class TWebEngineBrowser final : public QWebEngineView, public TBrowser {
  Q_OBJECT

 public:
  // Empty when the engine can start in this process, else the reason it cannot.
  [[nodiscard]] static std::string WhyUnavailable();

  // A profile of its own kept in memory only (no cache, cookies or storage on disk), so that two running
  // copies never share one. Throws EBrowserUnavailable.
  explicit TWebEngineBrowser(QWidget* parent = nullptr);
  ~TWebEngineBrowser() override;

  void SetListener(TBrowserListener* listener) override { listener_ = listener; }
  void Navigate(const std::string& text, const std::string& folder) override;
  void Refresh() override;
  void GoBack() override;
  void GoForward() override;
  [[nodiscard]] bool Offline() const override;
  void SetOffline(bool offline) override;
  [[nodiscard]] std::string LocationURL() const override;
  [[nodiscard]] bool HoldsDocument() const override { return holds_document_; }
  [[nodiscard]] TReadyState ReadyState() const override { return ready_state_; }

  // Not owned; null runs the standard dialogs.
  void SetScriptDialogHook(TScriptDialogHook* hook);

 private:
  void ConnectPage();
  void Step(QWebEnginePage::WebAction action);
  // What the pending request is: a reload always loads; a navigation completes without a load only when
  // the URL it asked for arrives (a step within the document); a history step when any URL arrives.
  enum class TPending : std::uint8_t { None, Navigate, Reload, Step };
  void StartLoad(TPending pending, const QUrl& target = QUrl());
  void LoadStarted();
  void LoadFinished();
  void UrlChanged(const QUrl& url);
  void NoteCommit();
  void UpdateCommandState();
  void FocusChanged(QWidget* old, QWidget* now);
  void RefuseDownload(QWebEngineDownloadRequest* download);
  void RendererEnded(int status, int exit_code);
  // Runs a slot's body: nothing it throws reaches Qt's event loop.
  template <class F>
  void Guarded(const char* slot, F&& body) noexcept;
  // Sends a notification when there is a listener.
  template <class F>
  void Notify(F&& send);

  // Destroyed in reverse order: the page before the profile, the profile before its interceptor.
  std::unique_ptr<TOfflineInterceptor> interceptor_;
  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<TScriptDialogPage> page_;

  TBrowserListener* listener_ = nullptr;
  bool holds_document_ = false;
  TReadyState ready_state_ = TReadyState::Uninitialized;
  // A load was asked for and has not started yet.
  bool awaiting_load_ = false;
  TPending pending_ = TPending::None;
  QUrl pending_url_;
  // The states last sent, so that only changes are sent.
  bool back_enabled_ = false;
  bool forward_enabled_ = false;
};

}  // namespace quintor
