/*
 * Plays a browser without an engine. Each call is recorded, and Navigate drops the forward entries
 * and appends the new location. Every move goes through Show, which sends only the back and
 * forward states that changed and completes the load unless the test holds it.
 */
#include "browser/fake_browser.h"

#include <utility>

namespace quintor {
namespace {

bool IsUrl(const std::string& text) {
  const auto colon = text.find("://");
  // The scheme needs at least two characters before "://"; any other text is taken as a file name.
  return colon != std::string::npos && colon > 1;
}

std::string Location(const std::string& text, const std::string& folder) {
  if (IsUrl(text)) return text;
  std::string path = text;
  if (path.empty() || path.front() != '/') path = (folder.empty() ? std::string(".") : folder) + "/" + path;
  std::string url = "file://";
  for (const char c : path) url += c == ' ' ? std::string("%20") : std::string(1, c);
  return url;
}

}  // namespace

void TFakeBrowser::Record(std::string operation, std::string text) {
  calls_.push_back({std::move(operation), std::move(text)});
}

void TFakeBrowser::Navigate(const std::string& text, const std::string& folder) {
  Record("Navigate", text);
  // Every entry after the current one is discarded, so a new navigation loses the forward history.
  if (!history_.empty()) history_.resize(current_ + 1);
  history_.push_back(Location(text, folder));
  Show(history_.size() - 1);
}

void TFakeBrowser::Refresh() {
  Record("Refresh");
  if (!history_.empty()) Show(current_);
}

void TFakeBrowser::GoBack() {
  Record("GoBack");
  if (!history_.empty() && current_ > 0) Show(current_ - 1);
}

void TFakeBrowser::GoForward() {
  Record("GoForward");
  if (current_ + 1 < history_.size()) Show(current_ + 1);
}

void TFakeBrowser::SetOffline(bool offline) {
  Record("SetOffline", offline ? "1" : "0");
  offline_ = offline;
}

std::string TFakeBrowser::LocationURL() const { return history_.empty() ? std::string() : history_[current_]; }

void TFakeBrowser::Show(std::size_t entry) {
  current_ = entry;
  SendCommandState();
  ready_state_ = TReadyState::Loading;
  // With complete-at-once off, the document stays Loading until the test calls FinishLoad.
  if (complete_at_once_) FinishLoad();
}

void TFakeBrowser::FinishLoad() {
  ready_state_ = TReadyState::Complete;
  if (listener_ != nullptr) listener_->DocumentComplete();
}

void TFakeBrowser::SendCommandState() {
  // current_ + 1 < size is also false on an empty history, so both states read false there.
  const bool forward = current_ + 1 < history_.size();
  const bool back = !history_.empty() && current_ > 0;
  // Only changes are sent, as in TWebEngineBrowser. The cached flags start false, which matches an
  // empty history.
  if (forward != forward_enabled_) {
    forward_enabled_ = forward;
    if (listener_ != nullptr) listener_->CommandStateChange(TBrowserCommand::NavigateForward, forward);
  }
  if (back != back_enabled_) {
    back_enabled_ = back;
    if (listener_ != nullptr) listener_->CommandStateChange(TBrowserCommand::NavigateBack, back);
  }
}

void TFakeBrowser::FireTitleChange(const std::string& title) {
  if (listener_ != nullptr) listener_->TitleChange(title);
}

void TFakeBrowser::FireStatusTextChange(const std::string& text) {
  if (listener_ != nullptr) listener_->StatusTextChange(text);
}

void TFakeBrowser::FireFocusLost() {
  if (listener_ != nullptr) listener_->FocusLost();
}

void TFakeBrowser::FireBrowserError(const std::string& message) {
  if (listener_ != nullptr) listener_->BrowserError(message);
}

}  // namespace quintor
