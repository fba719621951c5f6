// The editor control: one view of a text store with its selection, and the editing operations and
// undo logging every change passes through. Window services come from a TControlHost.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/core/store_view.h"
#include "editor/core/tab_stops.h"
#include "editor/core/text_store.h"
#include "editor/core/undo_stack.h"
#include "platform/control_host.h"

namespace quintor {

// Change flags collected until the next Changed().
constexpr std::uint32_t cfCaret = 0x01;
constexpr std::uint32_t cfText = 0x02;
constexpr std::uint32_t cfView = 0x04;
constexpr std::uint32_t cfFont = 0x08;
constexpr std::uint32_t cfScroll = 0x10;
constexpr std::uint32_t cfInsertMode = 0x20;
constexpr std::uint32_t cfOptions = 0x40;
constexpr std::uint32_t cfKey = 0x80;

class TCustomCodeMemo : public TStoreView, private IUndoReplay {
 public:
  using TTextEvent = std::function<void(TCustomCodeMemo& sender, int start, int extent)>;
  using TNotifyEvent = std::function<void(TCustomCodeMemo& sender)>;

  explicit TCustomCodeMemo(TControlHost& host = HeadlessHost());
  ~TCustomCodeMemo() override;
  TCustomCodeMemo(const TCustomCodeMemo&) = delete;
  TCustomCodeMemo& operator=(const TCustomCodeMemo&) = delete;

  [[nodiscard]] TTextStore& Store() noexcept { return *store_; }
  [[nodiscard]] const TTextStore& Store() const noexcept { return *store_; }

  // --- selection ---
  [[nodiscard]] int SelAnchor() const noexcept { return view_.SelAnchor; }
  [[nodiscard]] int SelCaret() const noexcept { return view_.SelCaret; }
  [[nodiscard]] int SelStart() const noexcept { return std::min(view_.SelAnchor, view_.SelCaret); }
  [[nodiscard]] int SelEnd() const noexcept { return std::max(view_.SelAnchor, view_.SelCaret); }
  // Sets anchor and caret, clamped to the text.
  void SetSelection(int anchor, int caret);
  [[nodiscard]] std::string SelText() const { return store_->GetText(SelStart(), SelEnd()); }
  [[nodiscard]] std::string Text() const { return store_->GetText(); }
  [[nodiscard]] int RememberedColumn() const noexcept { return rememberedColumn_; }
  [[nodiscard]] int VirtualColumn() const noexcept { return virtualColumn_; }

  // --- editing ---
  // Replaces the selection with text (empty: deletes it); the one path every ordinary edit takes, and
  // the only one that writes the undo log. Line ends in text may be CR, LF or CR LF.
  void ReplaceSel(std::string_view text);
  [[nodiscard]] bool ReadOnly() const noexcept { return readOnly_; }
  void SetReadOnly(bool value) noexcept { readOnly_ = value; }

  // --- undo log ---
  void BeginReplace(std::optional<std::string_view> newText);
  void EndReplace();
  void BeginGroup(std::int32_t id);
  void EndGroup(std::int32_t id);
  void LogInsertedRun(int offset, int count);
  void LogRemovedSpaces(int offset, int count);
  void EnableLogging() noexcept { logging_ = true; }
  void DisableLogging() noexcept { logging_ = false; }
  [[nodiscard]] bool LoggingEnabled() const noexcept { return logging_; }
  [[nodiscard]] bool Replaying() const noexcept { return replaying_; }
  void ClearLog();
  void Undo();
  void Redo();
  [[nodiscard]] bool CanUndo() const noexcept;
  [[nodiscard]] bool CanRedo() const noexcept;
  [[nodiscard]] bool Modified() const noexcept;
  // false clears the log; true does nothing.
  void SetModified(bool value);
  int HistoryQuery(int code, THistoryValue& out);
  void UndoToEntry(const TStackEntry* entry);
  bool UndoAfterSave = false;
  // The characters block indent inserted, for LogInsertedRun.
  std::string IndentBuffer;

  // --- settings this view uses ---
  TTabStops& Tabs() noexcept { return tabs_; }
  TWrapSettings Wrap;

  // --- change notification ---
  void NoteChange(std::uint32_t flags) noexcept { changeFlags_ |= flags; }
  [[nodiscard]] std::uint32_t ChangeFlags() const noexcept { return changeFlags_; }
  // Reports the collected changes through OnChange and clears them.
  virtual void Changed();
  void BeginUpdate() noexcept { ++updateLock_; }
  void EndUpdate();
  [[nodiscard]] bool Updating() const noexcept { return updateLock_ > 0; }

  TTextEvent OnTextChange;
  TNotifyEvent OnChange;

  // --- store view ---
  TViewState& ViewState() noexcept override { return view_; }
  void StoreTextChanged(int start, int extent) override;
  [[nodiscard]] TWrapSettings WrapSettings() const override { return Wrap; }
  [[nodiscard]] const TTabStops* TabStops() const override { return &tabs_; }

  // Where the highlighter resumes after an edit; the language hosting fills this in.
  virtual void RehighlightChanged() {}

  void CheckInvariants() const;

 protected:
  TControlHost& Host() noexcept { return host_; }

 private:
  // Replay of the undo log.
  void ReplayBegin() override;
  void ReplayEnd(bool afterUndo) override;
  void ReplayDisableLogging() override;
  void ReplaySelect(std::int32_t anchor, std::int32_t caret) override;
  void ReplayReplaceSelection(const std::optional<std::string>& text) override;
  void ReplayForgetFirstChangedLine() override;
  void ReplayHighlight() override;
  void ReplayBeep() override;
  [[noreturn]] void TransactionError();

  TControlHost& host_;
  std::unique_ptr<TTextStore> store_;
  TViewState view_;
  TTabStops tabs_;
  int rememberedColumn_ = 0;
  int virtualColumn_ = 0;
  bool readOnly_ = false;

  bool logging_ = true;
  bool replaying_ = false;
  bool transactionOpen_ = false;
  int beforeAnchor_ = 0;
  int beforeCaret_ = 0;
  std::optional<std::string> replacedText_;
  std::optional<std::string> insertedText_;

  std::uint32_t changeFlags_ = 0;
  int updateLock_ = 0;
};

}  // namespace quintor
