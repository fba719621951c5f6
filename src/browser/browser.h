// The embedded web browser as the application sees it: the operations it calls and the notifications it
// hears, and nothing of the engine behind them. The main window holds the Qt WebEngine implementation
// (web_engine_browser.h); the application's logic and its headless tests see only this class.
#pragma once

#include <functional>
#include <string>

namespace quintor {

// The history commands a command-state notification names; the numbers are the control's own.
enum class TBrowserCommand : int {
  NavigateForward = 1,
  NavigateBack = 2,
};

// The document's ready state; the application only asks whether it is complete.
enum class TReadyState : int {
  Uninitialized = 0,
  Loading = 1,
  Complete = 4,
};

// Hears the browser. Every notification arrives on the GUI thread, from the browser's own event handling:
// a listener must not destroy the browser from inside one.
class TBrowserListener {
 public:
  virtual ~TBrowserListener() = default;
  virtual void TitleChange(const std::string& title) = 0;
  // The text of the link under the mouse, empty when the mouse leaves it.
  virtual void StatusTextChange(const std::string& text) = 0;
  // Sent whenever the command's enabled state changes with the history.
  virtual void CommandStateChange(TBrowserCommand command, bool enabled) = 0;
  virtual void DocumentComplete() = 0;
  // The keyboard focus left the browser for somewhere outside it.
  virtual void FocusLost() = 0;
  // Something the user did not ask for was refused or failed: a download the page started (cancelled),
  // the page's renderer ending. The text is readable as it stands.
  virtual void BrowserError(const std::string& message) = 0;
};

// Runs a previewed page's script dialogs (alert, confirm, prompt). The dialog is modal and the page waits
// for its answer, so the application wraps it: it runs `dialog` (typically under its busy guard) and
// returns what it returned, or returns false without running it to refuse (an alert ignores the result,
// a refused confirm or prompt reads as Cancel).
class TScriptDialogHook {
 public:
  virtual ~TScriptDialogHook() = default;
  virtual bool RunScriptDialog(const std::function<bool()>& dialog) = 0;
};

class TBrowser {
 public:
  TBrowser() = default;
  TBrowser(const TBrowser&) = delete;
  TBrowser& operator=(const TBrowser&) = delete;
  virtual ~TBrowser() = default;

  // The listener is not owned; null stops the notifications.
  virtual void SetListener(TBrowserListener* listener) = 0;

  // Starts loading a URL or a file name (UTF-8) and returns at once. A relative name is taken against
  // `folder` (empty: the process's current folder).
  virtual void Navigate(const std::string& text, const std::string& folder) = 0;
  // Loads the current document again; nothing when the browser holds none.
  virtual void Refresh() = 0;
  // A step in the browser's own history; nothing when there is no step that way.
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;

  // While offline the browser refuses every request that would leave this machine.
  [[nodiscard]] virtual bool Offline() const = 0;
  virtual void SetOffline(bool offline) = 0;

  // The current document's URL: a local file reads "file:///" + path, blanks as "%20". Empty before the
  // first navigation.
  [[nodiscard]] virtual std::string LocationURL() const = 0;
  // True from the first navigation the browser committed on (a page or an error page shown), for good.
  [[nodiscard]] virtual bool HoldsDocument() const = 0;
  [[nodiscard]] virtual TReadyState ReadyState() const = 0;
};

}  // namespace quintor
