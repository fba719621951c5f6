// The texts of the status bar's panels: caret position, modified mark, insert mode and the browser's
// status text. The window feeds it what the active editor reports and copies the texts into its panels.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quintor {

// What the active editor tells the status bar.
struct TEditorStatus {
  bool InsertMode = true;
  bool Modified = false;
  // The caret's line and display column (tabs expanded), both from 1.
  std::int32_t Line = 1;
  std::int32_t Column = 1;
};

// The editor's change report, and whether the preview should follow a text change.
struct TStatusChange {
  bool CaretMoved = false;
  bool TextChanged = false;
  bool AutoRefresh = false;
  bool BrowserComplete = false;
  // The auto-refresh delay in milliseconds; 0 or less means never.
  std::int32_t ARDelay = 0;
};

class TStatusPanels {
 public:
  enum Panel : std::size_t { kCaret = 0, kModified = 1, kInsertMode = 2, kBrowser = 3, kCount = 4 };

  // "   1:  12 ": line first, each at least four wide, a blank after.
  [[nodiscard]] static std::string CaretText(std::int32_t line, std::int32_t column);

  [[nodiscard]] const std::string& Text(Panel panel) const { return texts_.at(panel); }

  // The next Update writes the caret position even when the editor reports no caret move (after a switch,
  // a language change, a word wrap toggle).
  void ForceCaret() noexcept { forceCaret_ = true; }
  [[nodiscard]] bool CaretForced() const noexcept { return forceCaret_; }

  // The panels for the active editor, or emptied when there is none. True when the auto-refresh timer is
  // to start again.
  bool Update(const std::optional<TEditorStatus>& editor, const TStatusChange& change);

  void SetBrowserStatus(std::string text) { texts_[kBrowser] = std::move(text); }

 private:
  std::array<std::string, kCount> texts_{"", "", "Insert", ""};
  bool forceCaret_ = false;
};

}  // namespace quintor
