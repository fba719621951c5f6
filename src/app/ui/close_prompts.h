// The questions of closing asked in message boxes. A box closed without a button (by the window
// manager) answers paClosed, which closing takes as Cancel.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "app/document_closing.h"

class QWidget;

namespace quintor {

class THandOverQueue;

class TMessageBoxPrompts final : public TClosePrompts {
 public:
  // Names handed over wait while a box is open; errors go to showError (the window's report).
  TMessageBoxPrompts(QWidget* parent, std::string title, THandOverQueue& handOver,
                     std::function<void(const std::string&)> showError)
      : parent_(parent), title_(std::move(title)), handOver_(handOver), showError_(std::move(showError)) {}

  TPromptAnswer Ask(const std::string& text, TPromptIcon icon, unsigned buttons) override;
  void ShowError(const std::string& text) override { showError_(text); }

 private:
  QWidget* parent_;
  std::string title_;
  THandOverQueue& handOver_;
  std::function<void(const std::string&)> showError_;
};

}  // namespace quintor
