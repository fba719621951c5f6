/*
 * Sends each script dialog of a previewed page through the hook, or runs it directly when there is
 * no hook. Any exception is turned into a refusal.
 */
#include "browser/script_dialog_page.h"

#include <QtGlobal>
#include <exception>

namespace quintor {

bool TScriptDialogPage::Run(const std::function<bool()>& dialog) {
  // These are called from the engine's event handling: nothing may escape into it.
  try {
    return hook_ ? hook_->RunScriptDialog(dialog) : dialog();
  } catch (const std::exception& e) {
    qWarning("script dialog refused: %s", e.what());
  } catch (...) {
    qWarning("script dialog refused: unknown exception");
  }
  // A refused dialog returns false, which a confirm or prompt reads as Cancel.
  return false;
}

void TScriptDialogPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg) {
  (void)Run([&] {
    QWebEnginePage::javaScriptAlert(securityOrigin, msg);
    return true;
  });
}

bool TScriptDialogPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
  return Run([&] { return QWebEnginePage::javaScriptConfirm(securityOrigin, msg); });
}

bool TScriptDialogPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                                         QString* result) {
  return Run([&] { return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result); });
}

}  // namespace quintor
