// The open documents as the row of file tabs holds them, and the rules by which a document becomes the
// active one: where a new tab goes, which tab is current after a switch, a move or a close, and which
// editor is shown. The tab row itself never changes its current tab; the window turns clicks and
// commands into the calls below and mirrors the changes reported to its TDocumentTabsView.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quintor {

// What the tabs need from a document's editor control. The window owns the real control through it.
class TDocumentEditor {
 public:
  virtual ~TDocumentEditor() = default;
  virtual void SetVisible(bool visible) = 0;
  virtual void BringToFront() = 0;
  [[nodiscard]] virtual bool HasFocus() const = 0;
  // A focused editor is white, an unfocused one takes the button face colour.
  virtual void SetShade(bool focused) = 0;
};

// One open document.
struct TEditorEntry {
  std::unique_ptr<TDocumentEditor> Memo;
  // Full name in its canonical spelling; tabs compare it exactly.
  std::string FileName;
  std::string BackupName;
  // The file's modification time stamp when last loaded or saved.
  std::int64_t FileAge = 0;
};

// The window side of the tabs: builds editors, shows the tab row and reacts to document changes.
class TDocumentTabsView {
 public:
  virtual ~TDocumentTabsView() = default;
  // A new editor, hidden and ready for a document (languages, menus and events attached).
  virtual std::unique_ptr<TDocumentEditor> CreateEditor() = 0;
  virtual void TabInserted(int index, const std::string& caption) = 0;
  virtual void TabRemoved(int index) = 0;
  virtual void TabMoved(int from, int to) = 0;
  virtual void TabCaptionChanged(int index, const std::string& caption) = 0;
  virtual void CurrentTabChanged(int index) = 0;
  // The active editor is about to be taken out of the tabs and destroyed.
  virtual void ActiveEditorClosing() = 0;
  virtual void UpdateStatusBar(bool forceCaret) = 0;
  virtual void FocusEditor() = 0;
  virtual void FocusBrowser() = 0;
  virtual void UpdateDocumentCommands() = 0;
  virtual void UpdateTitle() = 0;
};

class TDocumentTabs {
 public:
  explicit TDocumentTabs(TDocumentTabsView& view) : view_(view) {}
  TDocumentTabs(const TDocumentTabs&) = delete;
  TDocumentTabs& operator=(const TDocumentTabs&) = delete;

  // The file's name without folder, each "&" doubled so that the tab shows it literally.
  [[nodiscard]] static std::string Caption(std::string_view fileName);

  [[nodiscard]] int Count() const noexcept { return static_cast<int>(tabs_.size()); }
  // The current tab, -1 with no tab.
  [[nodiscard]] int Current() const noexcept { return current_; }
  // The tab that was current before the switch under way began; -1 for none.
  [[nodiscard]] int PreviousTab() const noexcept { return previous_; }
  // The active document: the entry of the current tab once it is shown; null with no document.
  [[nodiscard]] TEditorEntry* Active() const noexcept { return active_; }
  [[nodiscard]] TEditorEntry& Entry(int index) const { return *tabs_.at(static_cast<std::size_t>(index)); }
  // True while a switch moves the focus about; the focus colouring ignores those moves.
  [[nodiscard]] bool Switching() const noexcept { return switching_; }
  // The tab row's hint over tab `index`: its full file name, empty over no tab.
  [[nodiscard]] std::string HintAt(int index) const;

  // Makes the document of the file current; true when a new entry was made (the caller loads the file).
  bool FindOrCreateEntry(const std::string& fileName);
  void ShowCurrentEntry();
  void RememberTab() noexcept { previous_ = current_; }
  // Takes the active document out of the tabs without asking; the left neighbour becomes current.
  void CloseActiveEntry();
  // Tab n counted from 1, when that many tabs exist.
  void SelectFileNumber(int n);
  [[nodiscard]] bool FileNumberEnabled(int n) const noexcept { return Count() > n - 1; }
  // The caption of the current tab again, after the active document was renamed.
  void RenameActiveTab();

  // A click on a tab: switches to it.
  void SwitchTo(int index);
  // A click on a tab with Shift held: the current tab moves there and stays current.
  void MoveCurrentTo(int index);
  // The previous / next tab, wrapping round at both ends.
  void SelectPrevious();
  void SelectNext();
  // The current tab one place left / right, the first going to the end and the last to the start.
  void MoveCurrentLeft();
  void MoveCurrentRight();

 private:
  [[nodiscard]] bool Valid(int index) const noexcept { return index >= 0 && index < Count(); }
  void SetCurrent(int index);

  TDocumentTabsView& view_;
  std::vector<std::unique_ptr<TEditorEntry>> tabs_;
  int current_ = -1;
  int previous_ = -1;
  TEditorEntry* active_ = nullptr;
  bool switching_ = false;
};

}  // namespace quintor
