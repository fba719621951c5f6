// A browser without an engine for the application's headless tests: it records what it was asked, keeps a
// history of the names it was given (a navigation commits at once), and lets the test send each
// notification as the real browser would.
#pragma once

#include <string>
#include <vector>

#include "browser/browser.h"

namespace quintor {

class TFakeBrowser final : public TBrowser {
 public:
  // One recorded call: the operation's name and its text ("Navigate" with the name as given).
  struct TCall {
    std::string operation;
    std::string text;
    bool operator==(const TCall&) const = default;
  };

  void SetListener(TBrowserListener* listener) override { listener_ = listener; }
  // Records the call; the name, joined to the folder when it is relative and not a URL, becomes the
  // location; a file name reads "file://" + path. The document completes at once unless
  // SetCompleteAtOnce(false), which leaves it loading until FinishLoad().
  void Navigate(const std::string& text, const std::string& folder) override;
  void Refresh() override;
  void GoBack() override;
  void GoForward() override;
  [[nodiscard]] bool Offline() const override { return offline_; }
  void SetOffline(bool offline) override;
  [[nodiscard]] std::string LocationURL() const override;
  [[nodiscard]] bool HoldsDocument() const override { return !history_.empty(); }
  [[nodiscard]] TReadyState ReadyState() const override { return ready_state_; }

  // Test controls.
  [[nodiscard]] const std::vector<TCall>& Calls() const noexcept { return calls_; }
  void ClearCalls() { calls_.clear(); }
  void SetCompleteAtOnce(bool at_once) noexcept { complete_at_once_ = at_once; }
  void FinishLoad();
  void FireTitleChange(const std::string& title);
  void FireStatusTextChange(const std::string& text);
  void FireFocusLost();
  void FireBrowserError(const std::string& message);

 private:
  void Record(std::string operation, std::string text = {});
  // Moves to the history entry and sends the command states that changed.
  void Show(std::size_t entry);
  void SendCommandState();

  TBrowserListener* listener_ = nullptr;
  std::vector<TCall> calls_;
  std::vector<std::string> history_;  // locations
  std::size_t current_ = 0;           // index into history_ when it is not empty
  bool offline_ = false;
  bool complete_at_once_ = true;
  TReadyState ready_state_ = TReadyState::Uninitialized;
  bool back_enabled_ = false;
  bool forward_enabled_ = false;
};

}  // namespace quintor
