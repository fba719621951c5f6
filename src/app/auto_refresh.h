// Auto refresh: a debounce after typing. Each text change of the active editor (re)starts a timer of
// ARDelay milliseconds; when it runs out, every modified document is saved and the browser refreshed,
// so that the preview follows the edit once the typing pauses. This class only decides; the window
// gives it a timer and carries out the saves, the refresh and the reports.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace quintor {

// The refresh timer. Start replaces a running interval; the owner calls TAutoRefresh::TimerFired when it
// runs out.
class TRefreshTimer {
 public:
  virtual ~TRefreshTimer() = default;
  virtual void Start(std::int32_t intervalMs) = 0;
  virtual void Stop() = 0;
};

// An open document as the firing sees it.
struct TRefreshDocument {
  // Full name in its canonical spelling; no two open documents share it.
  std::string FileName;
  bool Modified = false;
  // The file on disk is no longer what this program last loaded or wrote (another program's edit, or
  // the file is gone).
  bool ChangedOnDisk = false;
};

struct TRefreshSaveResult {
  bool Ok = true;
  // Readable as it stands; empty when Ok.
  std::string Error;
};

// What the window does for the firing.
class TAutoRefreshHost {
 public:
  virtual ~TAutoRefreshHost() = default;
  // The open documents, in tab order.
  [[nodiscard]] virtual std::vector<TRefreshDocument> Documents() = 0;
  // Saves the document as Save does, without any prompt.
  virtual TRefreshSaveResult SaveDocument(const std::string& fileName) = 0;
  // Reloads the browser's document, when it holds one.
  virtual void RefreshBrowser() = 0;
  // A modified document left unsaved because another program changed its file: saving would overwrite
  // that edit.
  virtual void ReportChangedOnDisk(const std::string& fileName) = 0;
  virtual void ReportSaveFailed(const std::string& fileName, const std::string& error) = 0;
};

class TAutoRefresh {
 public:
  // Neither is owned; both outlive this object.
  TAutoRefresh(TRefreshTimer& timer, TAutoRefreshHost& host) : timer_(timer), host_(host) {}
  TAutoRefresh(const TAutoRefresh&) = delete;
  TAutoRefresh& operator=(const TAutoRefresh&) = delete;

  [[nodiscard]] bool On() const noexcept { return on_; }
  // The menu toggle (and the value loaded at start). Turning it off also drops a pending refresh: the
  // user asked for no more automatic saves.
  void SetOn(bool on);
  // ARDelay; 0 or less means the timer is never started. A pending refresh keeps its interval.
  void SetDelay(std::int32_t delayMs) noexcept { delay_ = delayMs; }
  [[nodiscard]] std::int32_t Delay() const noexcept { return delay_; }
  // True between a text change that started the timer and its firing or stop.
  [[nodiscard]] bool Pending() const noexcept { return pending_; }

  // The active editor's text changed. The timer restarts only when the browser has finished loading:
  // a refresh while it still loads would cut that load short.
  void TextChanged(bool browserComplete);
  // A document was opened or reloaded: its text is what is on disk, nothing is left to save.
  void DocumentOpened();
  // The timer ran out: saves the modified documents, refreshes the browser and stops the timer.
  void TimerFired();

 private:
  void Stop();

  TRefreshTimer& timer_;
  TAutoRefreshHost& host_;
  bool on_ = false;
  std::int32_t delay_ = 1500;
  bool pending_ = false;
  // The documents whose trouble has been reported, so that a firing every pause in typing does not
  // repeat it; a name leaves its set once the document is out of that trouble.
  std::set<std::string> reportedChanged_;
  std::set<std::string> reportedFailed_;
};

}  // namespace quintor
