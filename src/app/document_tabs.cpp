/*
 * Keeps the ordered list of document tabs, each a TEditorEntry owned through unique_ptr with an
 * editor made by the view, and reports every change to view_. current_ is the selected index and
 * active_ is the entry whose editor is shown. The switching calls call RememberTab before changing
 * current_ and ShowCurrentEntry after it. ShowCurrentEntry swaps the visible editor, moves the
 * focus and updates the status bar and title, but does nothing while current_ equals previous_.
 */
#include "app/document_tabs.h"

#include <algorithm>
#include <iterator>

namespace quintor {

namespace {

// Clears the switching flag however the switch ends.
class SwitchingGuard {
 public:
  // switching_ stays true for the whole of ShowCurrentEntry, including while the view callbacks
  // run.
  explicit SwitchingGuard(bool& flag) : flag_(flag) { flag_ = true; }
  SwitchingGuard(const SwitchingGuard&) = delete;
  SwitchingGuard& operator=(const SwitchingGuard&) = delete;
  ~SwitchingGuard() { flag_ = false; }

 private:
  bool& flag_;
};

}  // namespace

// Takes the part after the last '/' and doubles every '&': "R&D.txt" gives "R&&D.txt".
std::string TDocumentTabs::Caption(std::string_view fileName) {
  const std::string_view::size_type slash = fileName.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  std::string caption;
  caption.reserve(name.size());
  for (const char c : name) {
    caption += c;
    if (c == '&') caption += '&';
  }
  return caption;
}

// The full file name, or empty for an index out of range.
std::string TDocumentTabs::HintAt(int index) const { return Valid(index) ? Entry(index).FileName : std::string(); }

void TDocumentTabs::SetCurrent(int index) {
  // The view hears only of real changes of the index.
  if (current_ == index) return;
  current_ = index;
  view_.CurrentTabChanged(index);
}

bool TDocumentTabs::FindOrCreateEntry(const std::string& fileName) {
  RememberTab();
  // A document that is already active is only shown again, and false tells the caller that nothing
  // was created.
  if (active_ != nullptr && active_->FileName == fileName) {
    ShowCurrentEntry();
    return false;
  }
  // Names are compared byte for byte.
  const auto found = std::find_if(tabs_.begin(), tabs_.end(), [&](const auto& e) { return e->FileName == fileName; });
  if (found != tabs_.end()) {
    SetCurrent(static_cast<int>(std::distance(tabs_.begin(), found)));
    ShowCurrentEntry();
    return false;
  }
  auto entry = std::make_unique<TEditorEntry>();
  entry->Memo = view_.CreateEditor();
  entry->FileName = fileName;
  TEditorEntry& created = *entry;
  // The new tab goes right after the current one. With no tabs, current_ is -1 and the tab lands
  // at 0.
  const int index = current_ + 1;
  tabs_.insert(tabs_.begin() + index, std::move(entry));
  view_.TabInserted(index, Caption(fileName));
  // The insert shifted the tabs behind it, the current one stays where it was.
  SetCurrent(index);
  if (created.Memo) created.Memo->BringToFront();
  ShowCurrentEntry();
  // A count of one means this is the first document, so the document commands change state.
  if (Count() == 1) view_.UpdateDocumentCommands();
  return true;
}

void TDocumentTabs::ShowCurrentEntry() {
  if (current_ == previous_) return;
  SwitchingGuard guard(switching_);
  // Read from the old entry before active_ is replaced. The new editor's shade and the final focus
  // both follow it.
  const bool hadFocus = active_ != nullptr && active_->Memo && active_->Memo->HasFocus();
  active_ = Valid(current_) ? tabs_[static_cast<std::size_t>(current_)].get() : nullptr;
  if (active_ != nullptr && active_->Memo) {
    active_->Memo->SetShade(hadFocus);
    active_->Memo->SetVisible(true);
  }
  // The old editor is hidden only after the new one is visible.
  if (Valid(previous_)) {
    TEditorEntry& old = Entry(previous_);
    if (old.Memo) old.Memo->SetVisible(false);
  }
  view_.UpdateStatusBar(true);
  if (hadFocus && active_ != nullptr)
    view_.FocusEditor();
  else
    view_.FocusBrowser();
  view_.UpdateTitle();
}

void TDocumentTabs::CloseActiveEntry() {
  if (active_ == nullptr || !Valid(current_)) return;
  const int closing = current_;
  view_.ActiveEditorClosing();
  // Kept alive until the next document is shown: the switch asks the old editor whether it had the focus.
  std::unique_ptr<TEditorEntry> entry = std::move(tabs_[static_cast<std::size_t>(closing)]);
  tabs_.erase(tabs_.begin() + closing);
  // The tab row would pick a neighbour of its own; the left one is the rule.
  current_ = closing > 0 ? closing - 1 : (tabs_.empty() ? -1 : 0);
  view_.TabRemoved(closing);
  view_.CurrentTabChanged(current_);
  if (!tabs_.empty()) {
    // Without this reset, a previous_ equal to the new index would make ShowCurrentEntry return
    // early, and the new editor would stay hidden.
    previous_ = -1;
    ShowCurrentEntry();
  } else {
    // active_ is cleared before entry is destroyed at the end of the function.
    active_ = nullptr;
    view_.FocusBrowser();
    view_.UpdateDocumentCommands();
    view_.UpdateTitle();
  }
}

void TDocumentTabs::SwitchTo(int index) {
  if (!Valid(index)) return;
  RememberTab();
  SetCurrent(index);
  ShowCurrentEntry();
}

void TDocumentTabs::SelectFileNumber(int n) {
  // n counts from 1, so n = 1 picks the first tab. Numbers out of range are ignored.
  if (n >= 1 && Count() >= n) SwitchTo(n - 1);
}

void TDocumentTabs::RenameActiveTab() {
  if (active_ == nullptr || !Valid(current_)) return;
  view_.TabCaptionChanged(current_, Caption(active_->FileName));
  view_.UpdateTitle();
}

void TDocumentTabs::MoveCurrentTo(int index) {
  if (!Valid(current_) || !Valid(index) || index == current_) return;
  const int from = current_;
  // Erase, then insert at index: moving 0 to 2 in [A,B,C] gives [B,C,A].
  auto moving = std::move(tabs_[static_cast<std::size_t>(from)]);
  tabs_.erase(tabs_.begin() + from);
  tabs_.insert(tabs_.begin() + index, std::move(moving));
  view_.TabMoved(from, index);
  // The same document stays current, under its new index: nothing to show or hide.
  current_ = index;
  view_.CurrentTabChanged(index);
}

void TDocumentTabs::SelectPrevious() {
  if (tabs_.empty()) return;
  // From the first tab, this wraps around to the last.
  SwitchTo(current_ > 0 ? current_ - 1 : Count() - 1);
}

void TDocumentTabs::SelectNext() {
  if (tabs_.empty()) return;
  SwitchTo(current_ + 1 < Count() ? current_ + 1 : 0);
}

void TDocumentTabs::MoveCurrentLeft() {
  if (!Valid(current_)) return;
  // The first tab moved left goes to the end: [A,B,C] with A current gives [B,C,A].
  MoveCurrentTo(current_ > 0 ? current_ - 1 : Count() - 1);
}

void TDocumentTabs::MoveCurrentRight() {
  if (!Valid(current_)) return;
  MoveCurrentTo(current_ + 1 < Count() ? current_ + 1 : 0);
}

}  // namespace quintor
