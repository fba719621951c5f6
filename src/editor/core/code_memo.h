// The editor control: one view of a text store with its selection, and the editing operations and
// undo logging every change passes through. Window services come from a TControlHost.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lang/option_bits.h"
#include "lang/sm_settings.h"
#include "editor/core/store_view.h"
#include "lang/tab_stops.h"
#include "editor/core/text_store.h"
#include "editor/core/undo_stack.h"
#include "platform/canvas.h"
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
  // Sets anchor and caret (anchor -1 selects everything), clamped to the text; applies column
  // tracking, marks the changed ranges for repaint and, unless noRedraw, scrolls the caret into view
  // and notifies.
  void SetSelection(int anchor, int caret, bool noRedraw = false);
  // Selection length as the text leaves the control: with CR LF line ends a line end counts two.
  [[nodiscard]] int SelLength() const;
  void SetSelStart(int value) { SetSelection(value, value); }
  void SetSelLength(int value) { SetSelection(SelStart(), SelStart() + value); }
  // The selected characters with the line ends of SelLineStyle.
  [[nodiscard]] std::string SelText() const;
  // The stored characters (one CR per line end).
  [[nodiscard]] std::string Text() const { return store_->GetText(); }
  [[nodiscard]] TLineEndStyle SelLineStyle() const noexcept { return store_->LineEndStyle; }
  void SetSelLineStyle(TLineEndStyle style) noexcept { store_->LineEndStyle = style; }
  [[nodiscard]] int RememberedColumn() const noexcept { return rememberedColumn_; }
  void SetRememberedColumn(int column) noexcept { rememberedColumn_ = column; }
  [[nodiscard]] int VirtualColumn() const noexcept { return virtualColumn_; }
  [[nodiscard]] bool VirtualCaret() const noexcept { return virtualCaret_; }
  void SetVirtualCaret(bool on, int column) noexcept;
  // Up, down and page moves set this just before SetSelection so that column tracking applies.
  void SetVerticalMovePending() noexcept { verticalMovePending_ = true; }
  [[nodiscard]] bool CaretAfterEOLActive() const noexcept { return settings().Has(smoCaretAfterEOL) && fixedPitch_; }

  // --- view geometry ---
  [[nodiscard]] int TopLine() const noexcept { return view_.TopLine; }
  [[nodiscard]] int TopLineOffset() const noexcept { return view_.TopLineOffset; }
  [[nodiscard]] int LeftColumn() const noexcept { return leftColumn_; }
  [[nodiscard]] int CharWidth() const noexcept { return charWidth_; }
  [[nodiscard]] int LineHeight() const noexcept { return lineHeight_; }
  [[nodiscard]] bool FixedPitch() const noexcept { return fixedPitch_; }
  [[nodiscard]] int TextLeft() const noexcept;
  [[nodiscard]] int VisibleColumns() const noexcept { return visibleColumns_; }
  [[nodiscard]] int VisibleRows() const noexcept { return view_.VisibleRows; }
  [[nodiscard]] int ThumbFactor() const noexcept { return thumbFactor_; }
  [[nodiscard]] const TFont& Font() const noexcept { return font_; }
  void SetFont(const TFont& font);
  [[nodiscard]] int Gutter() const noexcept { return gutter_; }
  void SetGutter(int width);
  [[nodiscard]] int Margin() const noexcept { return margin_; }
  void SetMargin(int width);
  enum class TScrollStyle : std::uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
  TScrollStyle ScrollBars = TScrollStyle::ssBoth;
  bool ShowFocusLine = false;
  // Measures the font (character width, line height, fixed pitch) through the host's metrics.
  void MeasureFont();
  // The client area changed size.
  void Resize();
  void ScrollTo(int column, int line, bool redraw);
  void ScrollCaretIntoView(int offset);
  [[nodiscard]] TPoint PointFromOffset(int offset);
  [[nodiscard]] int OffsetFromPoint(int x, int y);
  [[nodiscard]] int PixelOfColumn(int column, const TLineNode* segment) const;
  [[nodiscard]] int ColumnAtPixel(int x, const TLineNode* segment) const;
  void SyncScrollBars();
  // Scroll-bar and wheel input: codes as the scroll messages carry them.
  void HScroll(int code, int thumb);
  void VScroll(int code, int thumb);
  void LineScroll(int dx, int dy);
  void MouseWheel(int notches);  // positive scrolls up
  // Selecting with the mouse outside the client area: one autoscroll step per host timer tick while
  // the left button stays down, towards the point given.
  void BeginAutoscroll(TPoint mouse);
  void UpdateAutoscroll(TPoint mouse) noexcept { autoscrollPoint_ = mouse; }
  void EndAutoscroll();
  [[nodiscard]] bool Autoscrolling() const noexcept { return autoscrollTimer_ != 0; }
  // Creates the caret at the caret's point (end of paint); none without focus or outside the text area.
  void PlaceCaret();
  void DoEnter();
  void DoExit();
  [[nodiscard]] bool InsertMode() const noexcept { return insertMode_; }
  void SetInsertMode(bool on) noexcept;

  // --- editing ---
  // Replaces the selection with text (empty: deletes it); the one path every ordinary edit takes, and
  // the only one that writes the undo log. Line ends in text may be CR, LF or CR LF.
  void ReplaceSel(std::string_view text);
  [[nodiscard]] bool ReadOnly() const noexcept { return readOnly_; }
  void SetReadOnly(bool value) noexcept { readOnly_ = value; }

  // Typing: a printable character, Enter (CR) with auto-indent, or TAB, in insert or overwrite mode.
  void TypeChar(char ch);
  // The Tab key: to the next word column of the lines above, or the next tab stop.
  void TabKey();
  // Blanks from display column from to to: TABs at the tab stops when smart fill applies, then spaces.
  // With insert they replace the selection; the blanks are returned either way.
  std::string FillColumns(int from, int to, bool insert);
  // Selects the word around the caret within its segment; -1 when there is none.
  int SelectWordAtCaret();
  void BlockIndent(int count, bool useTabs);
  void BlockUnindent(int count);
  [[nodiscard]] int IndentStep() const noexcept { return settings().IndentStep; }
  void SetIndentStep(int value) noexcept;
  [[nodiscard]] int TabDefault() const noexcept { return settings().Tabs.TabDefault(); }
  void SetTabDefault(int value);
  [[nodiscard]] std::string TabColumns() const { return settings().Tabs.ColumnsText(); }
  void SetTabColumns(const std::string& text);
  // A key went down: key is a virtual key, set to 0 when the control used it as a command (the
  // character the same key event produces is then not typed).
  void KeyDown(std::uint16_t& key, TShiftState shift);
  // The control's key-press handling (after KeyDown): typing, Enter, Tab.
  void KeyPress(char& key);
  // Runs before the control looks at a key; it may set the key to 0.
  std::function<void(TCustomCodeMemo& sender, std::uint16_t& key, TShiftState shift)> OnKeyDown;
  // A key sequence was recognised as action; the handler may change the action (an unknown code, such
  // as -1, makes the key do nothing).
  std::function<void(TCustomCodeMemo& sender, int& action)> OnCommandRecognised;
  // The keys whose binding Shift does not change (Shift then extends the selection instead).
  [[nodiscard]] bool IsShiftNeutralKey(int key) const noexcept { return key >= 0 && key < 256 && shiftNeutral_[static_cast<std::size_t>(key)]; }
  // Rebuilds the shift-neutral keys from the first keys bound to the movement actions and Backspace.
  void RebuildShiftNeutralKeys();
  bool WantReturns = true;
  bool WantTab = true;
  bool Enabled = true;
  bool TabStop = true;

  // Word characters: the control's tests when assigned, else letters and underscore start a word and
  // letters, digits, underscore, apostrophe and hyphen continue one.
  using TCharTest = std::function<bool(char)>;
  TCharTest fn_CharStartsWord;
  TCharTest fn_CharIsInWord;
  [[nodiscard]] bool CharStartsWord(char c) const;
  [[nodiscard]] bool CharIsInWord(char c) const;

  // --- commands ---
  // Runs an editor command by action code; extend keeps SelAnchor so that moves extend the selection.
  virtual void ExecuteCommand(int action, int reserved, bool extend);
  // Start of the word before / after offset as the word moves see them; -1 when there is none.
  [[nodiscard]] int WordBefore(int offset);
  [[nodiscard]] int WordAfter(int offset);
  // Commands served by the clipboard, bookmark and printing parts of the control.
  virtual void ClipboardCut() {}
  virtual void ClipboardCopy() {}
  virtual void ClipboardPaste() {}
  virtual void ToggleBookmark(int /*index*/) {}
  virtual void GotoBookmark(int /*index*/) {}
  virtual void PrintSelection() {}
  // Code templates and auto-replace see each key before the key map does; true when they used it.
  virtual bool TemplateKeyDown(std::uint16_t& /*key*/, TShiftState /*shift*/) { return false; }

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
  // The active settings: the control's own until a language's settings take over.
  [[nodiscard]] TSM_Settings& Settings() noexcept { return *activeSettings_; }
  [[nodiscard]] const TSM_Settings& settings() const noexcept { return *activeSettings_; }
  void UseSettings(TSM_Settings* settings) noexcept;
  [[nodiscard]] TKeyboardActionContoller& KeyController() noexcept { return activeSettings_->Keys; }
  TTabStops& Tabs() noexcept { return activeSettings_->Tabs; }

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
  [[nodiscard]] TWrapSettings WrapSettings() const override;
  [[nodiscard]] const TTabStops* TabStops() const override { return &activeSettings_->Tabs; }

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
  TSM_Settings ownSettings_;
  TSM_Settings* activeSettings_ = &ownSettings_;
  int rememberedColumn_ = 0;
  int virtualColumn_ = 0;
  bool virtualCaret_ = false;
  bool verticalMovePending_ = false;
  bool readOnly_ = false;
  bool insertMode_ = true;

  // View geometry.
  TFont font_;
  int charWidth_ = 8;
  int lineHeight_ = 17;
  bool fixedPitch_ = false;
  bool fontMeasured_ = false;
  int gutter_ = 34;
  int margin_ = 2;
  int leftColumn_ = 0;
  int thumbFactor_ = 1;
  int visibleColumns_ = 1;
  int lastClientWidth_ = -1;
  int autoscrollTimer_ = 0;
  TPoint autoscrollPoint_;

  void MarkRepaint(int from, int to) noexcept;
  // The display column of the caret's line end, where a virtual-space gap starts.
  [[nodiscard]] int CaretLineEndColumn();
  // After a key or command edited the text: caret into view, scroll bars, change report, repaint.
  void FinishEdit();
  // Command helpers.
  void MoveTo(int caret, bool extend);
  void MoveVertically(int lines, bool extend, bool page);
  void DeleteForward();
  void DeleteBackward();
  void DeleteWord(bool previous);
  void ScrollLines(int delta);
  // Segments of the selection's lines for block operations: the first and the one after the last.
  void BlockLines(int& firstLine, int& endLine);
  bool keySwallowed_ = false;  // KeyDown used the key as a command: its character is not typed
  bool commandExtend_ = false;  // Shift was held for the key that runs the recognised command
  std::bitset<256> shiftNeutral_;
  void ListenToKeyController();
  void CommandRecognised(int action);
  void AutoscrollStep();
  void SetTopLine(int line);
  [[nodiscard]] int LineOfOffset(int offset);
  [[nodiscard]] std::string DisplayText(const TLineNode* segment) const;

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
