// The browser's page: the script dialogs of a previewed page go through the application's hook, so that
// they run under its busy guard rather than in the middle of whatever else is modal.
#pragma once

#include <QWebEnginePage>

#include "browser/browser.h"

namespace quintor {

class TScriptDialogPage final : public QWebEnginePage {
  Q_OBJECT

 public:
  using QWebEnginePage::QWebEnginePage;

  // Not owned; null runs the standard dialogs directly.
  void SetHook(TScriptDialogHook* hook) noexcept { hook_ = hook; }

 protected:
  void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                        QString* result) override;

 private:
  // Runs the dialog through the hook; a hook that throws refuses it.
  bool Run(const std::function<bool()>& dialog);

  TScriptDialogHook* hook_ = nullptr;
};

}  // namespace quintor
