// A browser listener that writes every notification down as a line of text, and keeps the latest title
// and command states for waiting on.
#pragma once

#include <string>
#include <vector>

#include "browser/browser.h"

namespace quintor::test {

class TRecordingListener final : public TBrowserListener {
 public:
  void TitleChange(const std::string& title) override {
    title_ = title;
    events.push_back("title " + title);
  }
  void StatusTextChange(const std::string& text) override { events.push_back("status " + text); }
  void CommandStateChange(TBrowserCommand command, bool enabled) override {
    (command == TBrowserCommand::NavigateBack ? back : forward) = enabled;
    events.push_back("command " + std::to_string(static_cast<int>(command)) + (enabled ? " on" : " off"));
  }
  void DocumentComplete() override {
    ++completed;
    events.push_back("complete");
  }
  void FocusLost() override { events.push_back("focus lost"); }
  void BrowserError(const std::string& message) override {
    errors.push_back(message);
    events.push_back("error " + message);
  }

  [[nodiscard]] const std::string& Title() const noexcept { return title_; }

  std::vector<std::string> events;
  std::vector<std::string> errors;
  int completed = 0;
  bool back = false;
  bool forward = false;

 private:
  std::string title_;
};

}  // namespace quintor::test
