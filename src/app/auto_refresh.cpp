#include "app/auto_refresh.h"

namespace quintor {

void TAutoRefresh::SetOn(bool on) {
  on_ = on;
  if (!on_) Stop();
}

void TAutoRefresh::TextChanged(bool browserComplete) {
  if (!on_ || delay_ <= 0 || !browserComplete) return;
  timer_.Stop();
  timer_.Start(delay_);
  pending_ = true;
}

void TAutoRefresh::DocumentOpened() { Stop(); }

void TAutoRefresh::Stop() {
  timer_.Stop();
  pending_ = false;
}

void TAutoRefresh::TimerFired() {
  // Stopped before the saves, so that a save waiting on the disk cannot see the timer fire again, and
  // after the refresh, so that a text change the saves themselves report does not set off another
  // round: only the user's typing does.
  Stop();
  std::set<std::string> stillChanged;
  std::set<std::string> stillFailing;
  for (const TRefreshDocument& document : host_.Documents()) {
    if (!document.Modified) continue;
    if (document.ChangedOnDisk) {
      if (!reportedChanged_.contains(document.FileName)) host_.ReportChangedOnDisk(document.FileName);
      stillChanged.insert(document.FileName);
      continue;
    }
    const TRefreshSaveResult result = host_.SaveDocument(document.FileName);
    if (result.Ok) continue;
    if (!reportedFailed_.contains(document.FileName)) host_.ReportSaveFailed(document.FileName, result.Error);
    stillFailing.insert(document.FileName);
  }
  reportedChanged_ = std::move(stillChanged);
  reportedFailed_ = std::move(stillFailing);
  host_.RefreshBrowser();
  Stop();
}

}  // namespace quintor
