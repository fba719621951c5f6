// The editor control: one view of a text store with its selection, and the editing operations and
// undo logging every change passes through. Window services come from a TControlHost.
#pragma once

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/core/code_memo_options.h"
#include "editor/core/control_services.h"
#include "editor/core/selection_edit.h"
#include "editor/core/source_types.h"
#include "lang/option_bits.h"
#include "lang/sm_settings.h"
#include "editor/core/store_view.h"
#include "lang/tab_stops.h"
#include "editor/core/text_store.h"
#include "editor/core/undo_stack.h"
#include "editor/core/view_metrics.h"
#include "platform/canvas.h"
#include "platform/control_host.h"
#include "platform/messages.h"
#include "platform/stream.h"
#include "platform/strings.h"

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

class TCustomCodeMemoParser;
class TParserClient;
class TCodeMemoStrings;
class TCanvas;
class TDataObject;
class TEdStream;
class TSM_BreakpointData;
class TSM_Mark;
class TSM_CaretControl;
struct TLineDrawData;

enum class TSaveFormat : std::uint8_t { sfTEXT, sfRTF, sfHTML, sfUNIX };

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
  [[nodiscard]] bool CaretAfterEOLActive() const noexcept { return Settings().Has(smoCaretAfterEOL) && metrics_.FixedPitch(); }
  // The caret in lines and columns counted from 1, for applications.
  [[nodiscard]] TSM_CaretControl& CaretControl() noexcept { return *caretControl_; }

  // --- view geometry ---
  [[nodiscard]] int TopLine() const noexcept { return view_.TopLine; }
  [[nodiscard]] int TopLineOffset() const noexcept { return view_.TopLineOffset; }
  [[nodiscard]] int LeftColumn() const noexcept { return metrics_.LeftColumn(); }
  [[nodiscard]] int CharWidth() const noexcept { return metrics_.CharWidth(); }
  [[nodiscard]] int LineHeight() const noexcept { return metrics_.LineHeight(); }
  [[nodiscard]] bool FixedPitch() const noexcept { return metrics_.FixedPitch(); }
  [[nodiscard]] int TextLeft() const noexcept { return TViewMetrics::TextLeft(Settings()); }
  [[nodiscard]] int VisibleColumns() const noexcept { return metrics_.VisibleColumns(); }
  [[nodiscard]] int VisibleRows() const noexcept { return view_.VisibleRows; }
  [[nodiscard]] int ThumbFactor() const noexcept { return metrics_.ThumbFactor(); }
  [[nodiscard]] const TFont& Font() const noexcept { return metrics_.Font(); }
  // The font's measures and the measure of display lines the painter shares.
  [[nodiscard]] const TViewMetrics& Metrics() const noexcept { return metrics_; }
  void SetFont(const TFont& font);
  enum class TScrollStyle : std::uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
  // Measures the font (character width, line height, fixed pitch) through the host's metrics.
  void MeasureFont();
  // The client area changed size.
  void Resize();
  void ScrollTo(int column, int line, bool redraw);
  void ScrollCaretIntoView(int offset);
  [[nodiscard]] TPoint PointFromOffset(int offset);
  [[nodiscard]] int OffsetFromPoint(int x, int y);
  [[nodiscard]] int PixelOfColumn(int column, const TLineNode* segment) const {
    return metrics_.PixelOfColumn(column, segment, Settings());
  }
  [[nodiscard]] int ColumnAtPixel(int x, const TLineNode* segment) const {
    return metrics_.ColumnAtPixel(x, segment, Settings());
  }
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
  // The next paint draws every visible line (new look, new size, shared store switched): one flag the
  // painter takes, rather than a mark on every segment of the text.
  void RequestRepaintAll() noexcept { repaintAllRequested_ = true; }
  // Marks the rows the view shows now, and a few below for a partly visible last row. Rows that come
  // into view before the next paint are the painter's: it takes the repaint-all request and marks what
  // it shows then. Never a walk over the whole text: on a large document that would cost every resize
  // and every paint a pass over a million segments.
  void MarkShownRows(std::uint32_t flags) noexcept;
  [[nodiscard]] bool TakeRepaintAllRequest() noexcept { return std::exchange(repaintAllRequested_, false); }
  // The widest display line painted since the text last went as a whole (TABs expanded). The store's
  // LongestLine stays the longest segment, which the reflow relies on.
  [[nodiscard]] int DisplayExtent() const noexcept { return metrics_.DisplayExtent(); }
  void WidenDisplayExtent(int columns) noexcept { metrics_.WidenDisplayExtent(columns); }
  // What the horizontal scroll bar spans: the longest segment or the widest painted line. ScrollTo
  // takes every column of it, so the thumb at the bar's end stays there.
  [[nodiscard]] int HorizontalExtent() const noexcept { return std::max(store_->LongestLine(), DisplayExtent()); }
  void DoEnter();
  void DoExit();
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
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
  [[nodiscard]] int IndentStep() const noexcept { return Settings().IndentStep; }
  void SetIndentStep(int value) noexcept;
  [[nodiscard]] int TabDefault() const noexcept { return Settings().Tabs.TabDefault(); }
  void SetTabDefault(int value);
  [[nodiscard]] std::string TabColumns() const { return Settings().Tabs.ColumnsText(); }
  void SetTabColumns(const std::string& text);
  // A key went down: key is a virtual key, set to 0 when the control used it as a command (the
  // character the same key event produces is then not typed).
  void KeyDown(std::uint16_t& key, TShiftState shift);
  // The control's key-press handling (after KeyDown): typing, Enter, Tab.
  void KeyPress(char& key);
  // A key went up; nothing of the control's own happens.
  void KeyUp(std::uint16_t& key, TShiftState shift);
  using TKeyEvent = std::function<void(TCustomCodeMemo& sender, std::uint16_t& key, TShiftState shift)>;
  // Runs before the control looks at a key; it may set the key to 0.
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  // Runs before the control types the character; it may change it, or set it to 0 to type nothing.
  std::function<void(TCustomCodeMemo& sender, char& key)> OnKeyPress;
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
  // Commands served by the clipboard (CutSelection, CopySelection, PasteText).
  virtual void ClipboardCut();
  virtual void ClipboardCopy();
  virtual void ClipboardPaste();
  // Commands and messages served by the services set below (control_services.h); an unset service
  // makes them no-ops.
  void ToggleBookmark(int index);
  void GotoBookmark(int index);
  void PrintSelection();
  // Code templates and auto-replace see each key before the key map does; true when they used it.
  bool TemplateKeyDown(std::uint16_t& key, TShiftState shift);
  // Not owned; null unsets. A service must outlive the control or be unset first.
  void SetSearchService(TSearchService* service) noexcept { services_.Search = service; }
  void SetBookmarkService(TBookmarkService* service) noexcept { services_.Bookmarks = service; }
  void SetPrintService(TPrintService* service) noexcept { services_.Print = service; }
  void SetTemplateKeyService(TTemplateKeyService* service) noexcept { services_.TemplateKeys = service; }
  [[nodiscard]] const TControlServices& Services() const noexcept { return services_; }

  // --- undo log ---
  void BeginReplace(std::optional<std::string_view> newText);
  void EndReplace();
  void BeginGroup(std::int32_t id);
  void EndGroup(std::int32_t id);
  void LogInsertedRun(int offset, int count);
  void LogRemovedSpaces(int offset, int count);
  void EnableLogging() noexcept { edit_.EnableLogging(); }
  void DisableLogging() noexcept { edit_.DisableLogging(); }
  [[nodiscard]] bool LoggingEnabled() const noexcept { return edit_.LoggingEnabled(); }
  [[nodiscard]] bool Replaying() const noexcept { return edit_.Replaying(); }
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
  [[nodiscard]] const TSM_Settings& Settings() const noexcept { return *activeSettings_; }
  void UseSettings(TSM_Settings* settings) noexcept;
  [[nodiscard]] TKeyboardActionContoller& KeyController() noexcept { return activeSettings_->Keys; }
  TTabStops& Tabs() noexcept { return activeSettings_->Tabs; }

  // --- change notification ---
  void NoteChange(std::uint32_t flags) noexcept { changeFlags_ |= flags; }
  // The changes collected so far; inside OnChange also the ones being reported.
  [[nodiscard]] std::uint32_t ChangeFlags() const noexcept { return changeFlags_ | reportingFlags_; }
  // Resumes the highlighter from the first changed line, reports the collected changes through OnChange
  // and clears them. Does nothing (and keeps them) while updates are held, during a load, or while the
  // control is being destroyed.
  virtual void Changed();
  void BeginUpdate() noexcept { ++updateLock_; }
  void EndUpdate();
  // Screen updates are held: by BeginUpdate, by SMM_LOCKUPDATES, or with redraw off (WM_SETREDRAW).
  [[nodiscard]] bool Updating() const noexcept { return updateLock_ > 0 || updatesLocked_ || !redraw_; }

  TTextEvent OnTextChange;
  TNotifyEvent OnChange;

  // --- store view ---
  TViewState& ViewState() noexcept override { return view_; }
  void StoreTextChanged(int start, int extent) override;
  // The text went as a whole (a load, a clear): the horizontal range starts again from what is painted.
  void StoreEmptied() override;
  [[nodiscard]] TWrapSettings WrapSettings() const override;
  [[nodiscard]] const TTabStops* TabStops() const override { return &activeSettings_->Tabs; }

  // ===== window-message interface and properties (code_memo_messages.cpp, code_memo_properties.cpp) =====
  // The control's window procedure: every message of the control's interface, answered synchronously.
  // Unknown messages answer 0.
  LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return PerformMessage(msg, wParam, lParam); }
  virtual LRESULT PerformMessage(UINT msg, WPARAM wParam, LPARAM lParam);

  // The properties below that the window procedure serves go through Perform, so that a control that
  // answers a message differently also changes the property.

  // The text as a list of lines (one per segment); setting assigns the lines of source.
  [[nodiscard]] TStrings& Lines() noexcept;
  void SetLines(const TStrings& source);

  // The option set, kept in the active settings as the option flag word (SMM_OPTIONS). Bits of the word
  // that no option owns are kept as they are.
  [[nodiscard]] TCodeMemoOptions Options();
  void SetOptions(TCodeMemoOptions options);
  [[nodiscard]] bool WordWrap();
  void SetWordWrap(bool on);
  // Wrap width in character widths (0: the window's width) and the characters that exempt a line from
  // wrapping with smoWrapOverride; both kept in the active settings.
  [[nodiscard]] int WrapAtColumn() const noexcept { return Settings().WordWrapColumn; }
  void SetWrapAtColumn(int column);
  [[nodiscard]] const std::string& WrapOverride() const noexcept { return Settings().WrapOverride; }
  void SetWrapOverride(const std::string& chars);

  // Selection properties (SMM_SELECTION, SMM_GETTEXT, SMM_REPLACESEL). GetSelLength counts a line end
  // as two characters with lsCRLF, like the text that leaves the control.
  virtual int GetSelStart();
  virtual int GetSelLength();
  virtual void SetSelStart(int value);
  virtual void SetSelLength(int value);
  [[nodiscard]] std::string GetSelText();
  void SetSelText(const std::string& text);
  void SelectAll();
  // Select all, delete, clear the undo log.
  void Clear();
  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();

  // The selected text with CR LF (crlf) or the stored CR line ends, copied with a NUL into buffer when
  // one is given: at most size - 1 characters. Returns the length of the whole selected text, so that a
  // first call without a buffer tells the size to allocate (SMM_GETTEXT).
  int GetTextBuf(char* buffer, int size, bool crlf);
  // The style bytes of segments first..last (clamped to the text; zeros for a segment without any) into
  // buffer, at most size bytes; returns the number written (SMM_GETSTYLES).
  int GetStyles(int first, int last, std::uint8_t* buffer, std::size_t size);
  // Style bytes for segments first..last (clamped), Length bytes each, taken from bytes (size bytes); a
  // segment the bytes do not cover wholly is left alone. Returns the number of bytes used (SMM_SETSTYLES).
  int SetStyles(int first, int last, const std::uint8_t* bytes, std::size_t size);

  // The window's frame: changing any of these asks the host to recreate the window; the text, the
  // selection and the undo log are the control's and stay.
  [[nodiscard]] TScrollStyle ScrollBars() const noexcept { return scrollBars_; }
  virtual void SetScrollBars(TScrollStyle style);
  [[nodiscard]] TBorderStyle BorderStyle() const noexcept { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);
  // Flat scroll bars only where the host offers them.
  [[nodiscard]] bool FlatScrollBars() const noexcept { return flatScrollBars_; }
  void SetFlatScrollBars(bool on);
  [[nodiscard]] TFlatScrollStyle FlatScrollBarStyle() const noexcept { return flatScrollBarStyle_; }
  void SetFlatScrollBarStyle(TFlatScrollStyle style);
  [[nodiscard]] bool Ctl3D() const noexcept { return ctl3D_; }
  void SetCtl3D(bool on);

  // The control's bounds: 185 x 89 after construction. The host's client area decides the view's
  // geometry; where the host has none (a control shown nowhere), the rules that measure the control's
  // width (Gutter, EM_CHARFROMPOS) take these.
  [[nodiscard]] int Width() const noexcept { return width_; }
  [[nodiscard]] int Height() const noexcept { return height_; }
  void SetBounds(int width, int height);

  // Geometry and colours kept in the active settings; setting one re-applies the settings.
  // Gutter: 0, or 34 up to a fifth of the client width; other values are ignored, and so is any value
  // while the control has no width.
  [[nodiscard]] int Gutter() const noexcept { return Settings().GutterWidth; }
  void SetGutter(int width);
  // Margin: 0 up to one character width; wider values are ignored.
  [[nodiscard]] int Margin() const noexcept { return Settings().MarginWidth; }
  void SetMargin(int width);
  [[nodiscard]] int RightMargin() const noexcept { return Settings().RightMargin; }
  void SetRightMargin(int column);
  [[nodiscard]] TColor GutterColor() const noexcept { return Settings().GutterColor; }
  void SetGutterColor(TColor color);
  [[nodiscard]] const TGutterFont& GutterFont() const noexcept { return Settings().GutterFont; }
  void SetGutterFont(const TGutterFont& font);
  [[nodiscard]] TColor MarginColor() const noexcept { return Settings().MarginColor; }
  void SetMarginColor(TColor color);
  [[nodiscard]] TColor SelTextColor() const noexcept { return Settings().SelTextColor; }
  void SetSelTextColor(TColor color);
  [[nodiscard]] TColor SelTextBack() const noexcept { return Settings().SelTextBack; }
  void SetSelTextBack(TColor color);
  // Style 0 (plain text) of the active settings.
  [[nodiscard]] TColor def_TextColor() const { return Settings().GetEffect(0).Foreground; }
  void SetDef_TextColor(TColor color);
  [[nodiscard]] TColor def_BackColor() const { return Settings().GetEffect(0).Background; }
  void SetDef_BackColor(TColor color);
  [[nodiscard]] std::uint8_t def_FontStyle() const { return Settings().GetEffect(0).FontStyle; }
  void SetDef_FontStyle(std::uint8_t style);

  [[nodiscard]] bool ShowFocusLine() const noexcept { return showFocusLine_; }
  void SetShowFocusLine(bool on);
  bool HideSelection = true;
  bool MonoPrint = true;
  bool Visible = true;
  // A print job of this control is running: the screen shows what it showed, scroll bars included.
  [[nodiscard]] bool Printing() const noexcept { return printing_; }
  void SetPrinting(bool on) noexcept { printing_ = on; }
  TCursor HyperCursor = 0;
  TSM_ClipFormats ClipCopyFormats{TSM_ClipFormat::smTEXT, TSM_ClipFormat::smRTF};
  TSM_PropEdPages VisiblePropEdPages = TSM_PropEdPages::FromBits(kAllPropEdPages);

  // "3.00.39      "; writes are ignored.
  static constexpr const char* kVersion = "3.00.39      ";
  [[nodiscard]] std::string Version() const { return kVersion; }
  void SetVersion(const std::string& /*ignored*/) noexcept {}
  // The published About and Settings strings share one value and do nothing at run time (Settings()
  // names the active settings object, hence SettingsInfo).
  [[nodiscard]] const std::string& About() const noexcept { return aboutInfo_; }
  void SetAbout(const std::string& text) { aboutInfo_ = text; }
  [[nodiscard]] const std::string& SettingsInfo() const noexcept { return aboutInfo_; }
  void SetSettingsInfo(const std::string& text) { aboutInfo_ = text; }

  // Character widths of the 301 character codes a fixed-pitch font draws (all the cell width); empty for
  // a proportional font, whose runs are measured instead.
  [[nodiscard]] const std::vector<int>& CharWidths() const noexcept { return metrics_.CharWidths(); }
  [[nodiscard]] int FixedCell() const noexcept { return metrics_.FixedCell(); }
  // The settings are re-applied with the next SMM_SETTINGSCHANGED: the whole text is reflowed then.
  void RequestReflow() noexcept { reflowPending_ = true; }
  [[nodiscard]] bool RedrawOn() const noexcept { return redraw_; }
  [[nodiscard]] bool UpdatesLocked() const noexcept { return updatesLocked_; }
  [[nodiscard]] bool Destroying() const noexcept { return destroying_; }
  // Tick of the last double click that selected a word (for triple-click detection).
  [[nodiscard]] std::uint32_t LastDoubleClick() const noexcept { return lastDoubleClick_; }

  // SMM_FIND and SMM_FINDDIALOG, through the search service: the match found, or -1 for none (and
  // when no search service is set); the dialog is shown only by a search service.
  LRESULT Find(WPARAM flags, const char* pattern);
  void FindDialog(WPARAM flags);
  // EM_CANPASTE: whether plain text is on the clipboard.
  [[nodiscard]] virtual bool ClipboardHasText() const;
  // WM_DROPFILES: with smoProcessDroppedFiles and OnFilesDropped, the names are reported; atPoint is
  // (-1, -1) for a drop outside the client area.
  virtual void FilesDropped(const std::vector<std::string>& names, TPoint atPoint);
  // WM_LBUTTONDBLCLK right of the gutter with smoWordSelect: the word at the caret is selected.
  virtual void DoubleClick(TPoint point);

  // Events. Those raised by the painting, mouse, search, clipboard, drag-and-drop, annotation, template
  // and printing parts are declared here with their signatures.
  using TBookmarkEvent = std::function<void(TCustomCodeMemo& sender, int index)>;
  using TCustomBookmarkFreeEvent = std::function<void(TCustomCodeMemo& sender, const std::string& name)>;
  using TMarkChangeEvent = std::function<void(TCustomCodeMemo& sender, TSM_Mark& mark)>;
  using TMarkDrawEvent = std::function<void(TCustomCodeMemo& sender, TCanvas& canvas, const TRect& rect, TSM_Mark& mark)>;
  using TLineTrackEvent = std::function<void(TCustomCodeMemo& sender, int trackId)>;
  using TSM_BreakpointEvent = std::function<void(TCustomCodeMemo& sender, TSM_BreakpointData& breakpoint)>;
  using TLineDrawEvent = std::function<void(TCustomCodeMemo& sender, TLineDrawData& data)>;
  using THeaderFooterEvent =
      std::function<void(TCustomCodeMemo& sender, TCanvas& canvas, TRect& renderRect, bool& transparentText)>;
  using THyperEvent = std::function<void(TCustomCodeMemo& sender, const std::string& hyperData, int hyperType)>;
  using TGutterClick = std::function<void(TCustomCodeMemo& sender, int lineNo)>;
  using TMultiClickEvent = std::function<void(TCustomCodeMemo& sender, TPoint clickPos, int charOffset)>;
  using TDataDropEvent = std::function<void(TCustomCodeMemo& sender, std::uint16_t& sourceTypes)>;
  using TFileDropEvent = std::function<void(TCustomCodeMemo& sender, TStrings& fileList, TPoint atPoint)>;
  using TSM_OLEDragEvent =
      std::function<void(TCustomCodeMemo& sender, const TDataObject& data, TPoint atPoint, int& effect)>;
  using TSearchFailEvent = std::function<void(TCustomCodeMemo& sender, const std::string& searchString)>;
  using TMacroFireEvent =
      std::function<void(TCustomCodeMemo& sender, const std::string& templateName, std::string& replacement)>;
  using TAutoReplaceEvent = std::function<void(TCustomCodeMemo& sender, TEdStream& stream, const std::string& item,
                                               std::string& replaceWith, bool& canReplace)>;
  using TTokenSeenEvent = std::function<void(TCustomCodeMemo& sender, int& tokenValue, int extentStart, int extentEnd)>;
  using TSpellWordEvent = std::function<void(TCustomCodeMemo& sender, const std::string& word, bool& result)>;
  // lpch, ichCurrent, cch, code -> the break position (the default is DefaultWordBreak).
  using TSM_WordBreakProc = std::function<int(const char* text, int current, int count, int code)>;
  TBookmarkEvent OnBookmarkSet;
  TBookmarkEvent OnBookmarkClear;
  TCustomBookmarkFreeEvent OnCustomBookmarkFree;
  TMarkChangeEvent OnMarkChange;
  TMarkChangeEvent OnMarkFree;
  TMarkDrawEvent OnDrawMark;
  TLineTrackEvent OnTrackAdd;
  TLineTrackEvent OnTrackFree;
  TSM_BreakpointEvent OnBreakpointFree;
  TSM_BreakpointEvent OnBreakpointStateChange;
  TLineDrawEvent OnDrawLine;
  THeaderFooterEvent OnPrintHeaderFooter;
  THyperEvent OnHyperlinkClick;
  TNotifyEvent OnHyperlinkHover;
  TGutterClick OnGutterClick;
  TMultiClickEvent OnTripleClick;
  TDataDropEvent OnDataDrop;
  TFileDropEvent OnFilesDropped;
  TSM_OLEDragEvent OnOLEDragOver;
  TSearchFailEvent OnSearchFail;
  TMacroFireEvent OnTemplateEvent;
  TAutoReplaceEvent OnAutoReplace;
  TTokenSeenEvent OnTokenSeen;
  TSpellWordEvent OnSpellWord;  // published; the control never raises it
  TSM_WordBreakProc OnWordBreakProc;
  // ===== end of window-message interface and properties =====

  // ===== loading and saving (code_memo_file.cpp, code_memo_writers.cpp, code_memo_share.cpp) =====
  TSaveFormat SaveFormat = TSaveFormat::sfTEXT;
  // The largest text the control's 32-bit offsets can address.
  static constexpr std::int64_t kMaxTextLength = 0x7FFFFFFF - 1;
  // Replaces the whole text with the stream's bytes from its position to its end; the undo log is empty
  // afterwards. The text is read into a new store and swapped in only when the whole stream was read,
  // so a stream that fails part-way leaves text, selection and Modified as they were. An empty stream
  // empties the control (what WM_SETTEXT without text loads). Every byte read is kept: NUL and the
  // other control bytes are stored as '.'. More than kMaxTextLength bytes are refused with EReadError
  // before anything is read.
  virtual void LoadFromStream(TStream& stream);
  // A missing file raises EFOpenError 4400 with the name; the text is then unchanged.
  void LoadFromFile(const std::string& fileName);
  // Writes the whole text in SaveFormat at the stream's position. None raises EFileSaveError "Bad
  // TStream instance"; a stream that took fewer bytes than the text has characters raises "Could not
  // save text to stream" (no retry: one could leave the text twice in the stream). The undo log is
  // cleared when the write succeeded and left alone when it failed.
  virtual void SaveToStream(TStream* stream);
  // Replaces the file through a temporary file in the same folder (TSafeFileStream): a failed save
  // raises and leaves the old file, the undo log and Modified as they were. With UndoAfterSave the log
  // survives and records the saved point; otherwise it is cleared.
  void SaveToFile(const std::string& fileName);
  // Inserts the stream's remaining bytes at the selection through ReplaceSel, in chunks of 8192 bytes
  // that never split a line-end pair (SMM_LOADSTREAM); an empty stream deletes the selection. Refuses
  // with EReadError a stream that would make the text longer than kMaxTextLength.
  void InsertStream(TStream& stream);
  // Writes the characters of [start, end) in a save-stream form chosen by the format's bits, the first
  // that is set winning: ssfRTF (2) the RTF export, ssfHTML (4) the HTML export, ssfLF (8) LF line ends,
  // ssfCRLF (1) CR LF line ends; none of them the stored CR. Returns the bytes the stream took (plain
  // text stops at the first write the stream takes only in part; the exports raise EWriteError then).
  std::int64_t WriteRange(TStream& stream, int start, int end, WPARAM format);
  // The RTF and HTML exports of a range: ExportRTF and ExportHTML (clipboard and export section).
  // File name of the last load or save from or to a file (remembered with smoTitleAsFilename).
  [[nodiscard]] const std::string& TitleFileName() const noexcept { return titleFileName_; }
  // True while LoadFromStream runs.
  [[nodiscard]] bool Loading() const noexcept { return loading_; }
  // The store, owned jointly by every control that shows it.
  [[nodiscard]] const std::shared_ptr<TTextStore>& SharedStore() const noexcept { return store_; }
  // SMM_TEXTSTORE: wParam 0 = get, 1 = set; lParam points to a std::shared_ptr<TTextStore>.
  //   get: the control's store is copied into it; result 1 (0 when lParam is 0).
  //   set: the store held there is attached (an empty pointer or lParam 0 is refused, result 0): the
  //   control leaves its old store (freed only when no other control holds it), starts at the top of
  //   the new text with selection (0, 0), forgets its first changed line and repaints; result 1.
  LRESULT TextStoreMessage(WPARAM wParam, LPARAM lParam);
  // SMM_UNDOSTACK: wParam bit 0 = set, bit 1 = no notification; lParam 0 or a pointer to a
  // std::shared_ptr<TUndoStack>.
  //   set: the store's undo log becomes the one held there (lParam 0 or an empty pointer detaches the
  //   log), then Changed unless bit 1; result 1.
  //   get: result = the log as a borrowed TUndoStack* (0 for none); a given lParam receives a shared
  //   reference to it.
  LRESULT UndoStackMessage(WPARAM wParam, LPARAM lParam);
  // Another control showing the same store changed its text: repaint, note the change.
  void StoreEditedElsewhere(int start, int extent) noexcept override;
  // ===== end of loading and saving =====

  // ===== parser hosting and re-highlighting (code_memo_rehighlight.cpp; TCodeMemo in code_memo_hosting.h) =====
  // The parser whose language colours the text, or none.
  [[nodiscard]] virtual TCustomCodeMemoParser* ActiveParserComponent() const noexcept { return nullptr; }
  // The identity under which parsers know this control; none for a control that hosts no parsers.
  [[nodiscard]] virtual TParserClient* ParserClient() noexcept { return nullptr; }
  // The control's font changed (after measuring): the hosting decides whether the language takes it.
  virtual void ParserFontChanged() {}
  // Re-scans from the first changed line and forgets it (nothing without an active parser or while
  // loading; OnTokenSeen hears -2 in every case). The edit paths call it once an edit has recorded its
  // first changed line. OnTokenSeen must not change the text.
  void Rehighlight();
  // Makes segment the first changed line (marked lsRescan) and re-scans from it; nothing for none.
  void RehighlightFrom(TLineNode* segment);
  // The same from the first segment (nothing for an empty text).
  void RehighlightAll();
  // The text changed at start (extent > 0: characters inserted; < 0: removed). An edit may change
  // several places before the next run (block indent does, line by line): a run starts no later than
  // the first of them and does not stop before it has scanned past the last.
  void NoteTextChange(int start, int extent) noexcept;
  // In design mode a language that needs the custom-parse routine is not scanned.
  [[nodiscard]] bool DesignMode() const noexcept { return designMode_; }
  void SetDesignMode(bool on) noexcept { designMode_ = on; }
  // ===== end of parser hosting and re-highlighting =====

  // ===== mouse (code_memo_mouse.cpp) =====
  enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };
  // Presses, moves and releases in client pixels: caret placement (past line ends with
  // smoCaretAfterEOL and a fixed-pitch font), drag selection (with autoscroll while the pointer is
  // outside the text area), double and triple clicks, Shift+click, line selection in the margin strip,
  // gutter clicks, guide-line drags, the cursor and hyperlinks. Nothing happens while the control is
  // disabled, hidden or without TabStop.
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void MouseMove(TShiftState shift, int x, int y);
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // The wheel turned by notches (positive: away from the user) with the pointer at mousePos: the wheel
  // events first, and the control scrolls only when none of them handled it.
  void DoMouseWheel(TShiftState shift, int notches, TPoint mousePos);
  // One notch of the wheel in the units wheelDelta counts.
  static constexpr int kWheelDelta = 120;
  using TMouseEvent = std::function<void(TCustomCodeMemo& sender, TMouseButton button, TShiftState shift, int x, int y)>;
  using TMouseMoveEvent = std::function<void(TCustomCodeMemo& sender, TShiftState shift, int x, int y)>;
  using TMouseWheelEvent =
      std::function<void(TCustomCodeMemo& sender, TShiftState shift, int wheelDelta, TPoint mousePos, bool& handled)>;
  using TMouseWheelUpDownEvent =
      std::function<void(TCustomCodeMemo& sender, TShiftState shift, TPoint mousePos, bool& handled)>;
  // Raised after the control handled the press, move or release.
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  // A left press and its release inside the client area (not the second press of a double click);
  // raised before OnMouseUp.
  TNotifyEvent OnClick;
  // After the double click did what it does (a word selected).
  TNotifyEvent OnDblClick;
  TMouseWheelEvent OnMouseWheel;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TMouseWheelUpDownEvent OnMouseWheelUp;
  [[nodiscard]] bool MouseSelecting() const noexcept { return mouseSelecting_; }
  // Ends whatever a press began (selecting, a pending drag, autoscroll, a guide drag without setting its
  // column) when the release will not come here.
  void CancelMouseCapture() noexcept;
  // A press on the right-margin or wrap-column guide, beyond the text of its line, drags the guide; the
  // release sets RightMargin or WrapAtColumn to the column it was dragged to.
  [[nodiscard]] bool GuideDragging() const noexcept { return guideDrag_ != TGuide::gNone; }
  // The column the dragged guide stands at now (also when it is not drawn).
  [[nodiscard]] int GuideDragColumn() const noexcept { return guideDragColumn_; }
  // While a right-margin or wrap-column guide is dragged: the client x where the host draws it over
  // the text (inverted), or -1 when it is not drawn.
  [[nodiscard]] int GuideDragX() const noexcept { return guideDragX_; }
  // The scanner style byte of the character under the last mouse position; 255 when no character is
  // there or its line has no style bytes.
  [[nodiscard]] std::uint8_t StyleAtMouse();
  // The mouse cursor over the control, as a cursor number (cursor_numbers.h). The application may set
  // any; the control changes it on its own only while it shows one of the cursors it sets itself (or
  // HyperCursor), so a cursor such as an application's hourglass stays until the application resets it.
  [[nodiscard]] TCursor Cursor() const noexcept { return cursor_; }
  void SetCursor(TCursor cursor);

 private:
  enum class TGuide : std::uint8_t { gNone, gRightMargin, gWrapColumn };
  // The control's own handling of a press, move and release (the public methods add the events).
  void PressMouse(TMouseButton button, TShiftState shift, int x, int y);
  void MoveMouse(TShiftState shift, int x, int y);
  void ReleaseMouse(TMouseButton button, int x, int y);
  // Where a press at (x, y) puts the caret: the offset under the pointer; with the caret allowed past
  // line ends, the line end when the pointer's column lies beyond the text, noted in mouseColumn_ and
  // mousePastEnd_ for FollowMouseColumn.
  [[nodiscard]] int MouseCaretAt(int x, int y);
  // The caret into or out of virtual space as MouseCaretAt noted.
  void FollowMouseColumn();
  // Collapses the selection at offset and, when the pointer was over a hotspot and character (the one
  // under the pointer, -1 for none) lies inside its line, performs the hyperlink click.
  void MousePlaceCaret(int offset, int line, int character);
  // The display column whose cell holds x (x at or right of TextLeft).
  [[nodiscard]] int ColumnUnder(int x) const noexcept;
  // The character whose cell holds (x, y); -1 left of the text, below it or past its line's text.
  [[nodiscard]] int CharUnder(int x, int y);
  // The guide line the pointer is on (its column, beyond the text of the display line under it).
  [[nodiscard]] TGuide GuideUnder(int x, int y);
  void StartGuideDrag(TGuide guide, int x);
  void MoveGuideDrag(int x, int y);
  // Column and x of the dragged guide from the pointer; the host repaints where the line was and is.
  void PlaceGuideDrag(int x);
  void InvalidateGuide(int x);
  // Ends the guide drag; apply sets RightMargin or WrapAtColumn to the dragged column.
  void EndGuideDrag(bool apply);
  // Cursor, hyperlink hover and guide-line state for the pointer at (x, y).
  void MouseHover(int x, int y);
  // The control's own cursor changes: only while the current cursor is one it sets itself.
  void ShowCursor(TCursor cursor);
  [[nodiscard]] bool OwnsCursor() const noexcept;
  // Display line under y as (index, first offset, offset past its line break).
  struct TMouseLine {
    int Line = 0;
    int Start = 0;
    int End = 0;
  };
  [[nodiscard]] TMouseLine MouseLineAt(int y);
  // The style byte of the character at offset when it lies inside its line (not its line break) and
  // the line has style bytes.
  [[nodiscard]] bool StyleInLine(int offset, std::uint8_t& style) const noexcept;
  [[nodiscard]] bool IsHotspotStyle(std::uint8_t style) const;
  // Reports the run of the clicked character's style (crossing lines that carry style bytes) and
  // leaves the caret at caret.
  void HyperlinkClick(int character, int caret);
  int clickCount_ = 4;
  bool clickPending_ = false;  // a left press whose release raises OnClick
  std::uint32_t lastPress_ = 0;
  int lastPressLine_ = -1;
  bool mouseSelecting_ = false;
  bool dragPending_ = false;
  bool overHotspot_ = false;
  TGuide guideDrag_ = TGuide::gNone;
  int guideDragColumn_ = 0;
  int guideDragX_ = -1;
  TPoint lastMouse_{-1, -1};
  bool mouseMoved_ = false;
  int mouseColumn_ = 0;
  bool mousePastEnd_ = false;
  TCursor cursor_ = 0;

 public:
  // ===== end of mouse =====

  // ===== word wrap (reflow.cpp, code_memo_wrap.cpp) =====
  // A reflow is about to run through this view: the highlighter finishes first, so that the segments
  // the reflow makes carry current style bytes; a pending reflow is done by this one.
  void StoreBeforeReflow() override;
  // Reflows the whole text at the current wrap settings.
  void ReflowText();
  // Room the window-wide wrap width leaves on each side for a vertical scroll bar.
  static constexpr int kScrollBarWidth = 16;
  // ===== end of word wrap =====

  // ===== clipboard and export (code_memo_export.cpp over export_rich.h, code_memo_clipboard.cpp) =====
  // Rich Text Format and HTML of [start, end) (clamped and ordered) with the highlighting's colours and
  // font styles. Both re-scan the whole text first so that every style byte is current. A stream that
  // takes less than it is given raises EWriteError.
  virtual void ExportRTF(TStream& stream, int start, int end);
  virtual void ExportHTML(TStream& stream, int start, int end);
  // The date the HTML export writes in its Date line; unset: today's date as YYYY-MM-DD.
  std::function<std::string()> ExportDate;
  // The document title: TitleFileName (the HTML export's TITLE).
  [[nodiscard]] const std::string& DocumentTitle() const noexcept { return TitleFileName(); }

  // Empties the clipboard, then puts the selection on it as CR LF text (smTEXT) and as RTF (smRTF), as
  // ClipCopyFormats asks.
  void CopySelection();
  // Copy, then delete the selection, as one undo step; nothing when ReadOnly.
  void CutSelection();
  // Inserts plain text, or "HTML Format" data when OnDataDrop took the plain text away, in place of the
  // selection as one undo step; nothing when ReadOnly or when the clipboard holds neither. A failure to
  // get memory for the data raises ECodeMemo 4196.
  void PasteText();
  // HTML data cut down as sourceTypes ask (only with stHTML and without stInsertAfterFiles):
  // stHTMLBody drops everything before the first "<"; else stHTMLFragment does the same and keeps only
  // what lies between "<!--StartFragment-->" and a following "<!--EndFragment-->" when something does.
  [[nodiscard]] static std::string CleanHTMLData(TSourceTypes sourceTypes, std::string text);
  // ===== end of clipboard and export =====

  // Throws std::logic_error when the store, the undo log or the selection breaks an invariant.
  void CheckInvariants() const;
  // With QUINTOR_CHECKS the control runs CheckInvariants after every edit, undo and redo of a text up
  // to this length: the store's walk is linear in the text, which the benchmark-sized documents of
  // some tests would pay on every keystroke.
  static constexpr int kCheckedTextLength = 256 * 1024;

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

  TControlHost& host_;
  std::shared_ptr<TTextStore> store_;  // never empty
  TViewState view_;
  std::unique_ptr<TSM_CaretControl> caretControl_;
  TSM_Settings ownSettings_;
  TSM_Settings* activeSettings_ = &ownSettings_;
  TControlServices services_;
  int rememberedColumn_ = 0;
  int virtualColumn_ = 0;
  bool virtualCaret_ = false;
  bool verticalMovePending_ = false;
  bool readOnly_ = false;
  bool insertMode_ = true;

  // View geometry.
  TViewMetrics metrics_{host_};
  int lastClientWidth_ = -1;
  int autoscrollTimer_ = 0;
  TPoint autoscrollPoint_;

  void MarkRepaint(int from, int to) noexcept;
  // The display column of the caret's line end, where a virtual-space gap starts.
  [[nodiscard]] int CaretLineEndColumn();
  // After a key or command edited the text: caret into view, scroll bars, change report, repaint.
  void FinishEdit();
  // WM_CUT and the cut command: the selection to the clipboard, then as any edit ends.
  void CutAndFinish();
  // Command helpers.
  void MoveTo(int caret, bool extend);
  void MoveVertically(int lines, bool extend, bool page);
  void DeleteForward();
  void DeleteBackward();
  void DeleteWord(bool previous);
  void ScrollLines(int delta);
  // Segments of the selection's lines for block operations: the first and the one after the last.
  void BlockLines(int& firstLine, int& endLine);
  // One line of a block indent or unindent: Measure tells how many characters the line at offset has
  // changed (0 leaves it alone), Apply changes them and returns how much longer the text became.
  struct TBlockLineEdit {
    std::function<int(int at)> Measure;
    std::function<int(int at, int count)> Apply;
  };
  // The lines of the selection edited in one undo group and update lock; the selection then covers
  // the same lines.
  void EditBlockLines(std::int32_t group, bool skipEmpty, const TBlockLineEdit& edit);
  // CheckInvariants at the end of an edit, when the build asks for checks.
  void CheckAfterEdit() const;
  bool keySwallowed_ = false;  // KeyDown used the key as a command: its character is not typed
  bool commandExtend_ = false;  // Shift was held for the key that runs the recognised command
  std::bitset<256> shiftNeutral_;
  void ListenToKeyController();
  void CommandRecognised(int action);
  void AutoscrollStep();
  void SetTopLine(int line);
  [[nodiscard]] int LineOfOffset(int offset);
  [[nodiscard]] TDisplayLine DisplayLineOf(const TLineNode* segment) const {
    return TViewMetrics::DisplayLineOf(segment, Settings());
  }

  // ReplaceSel and the undo logging; it works on the selection and caret fields above.
  friend class TSelectionEdit;
  TSelectionEdit edit_{*this};

  std::uint32_t changeFlags_ = 0;
  std::uint32_t reportingFlags_ = 0;  // what the running OnChange reports
  int updateLock_ = 0;

  // ===== private state of loading and saving =====
  std::string titleFileName_;
  bool loading_ = false;
  // ===== end of private state of loading and saving =====

  // ===== private state of the message interface and properties =====
  // Message handlers: one per message of the window procedure.
  LRESULT WmSize();
  LRESULT WmSetFocus();
  LRESULT WmKillFocus();
  LRESULT WmSetRedraw(WPARAM on);
  LRESULT WmSetText(LPARAM text);
  LRESULT WmGetText(WPARAM size, LPARAM buffer);
  LRESULT WmGetTextLength();
  LRESULT WmPaint();
  LRESULT WmEraseBkgnd();
  LRESULT WmGetDlgCode() const noexcept;
  LRESULT WmHScroll(WPARAM request);
  LRESULT WmVScroll(WPARAM request);
  LRESULT WmLButtonDblClk(LPARAM point);
  LRESULT WmDropFiles(WPARAM files);
  LRESULT WmCut();
  LRESULT WmCopy();
  LRESULT WmPaste();
  LRESULT EmGetSel(WPARAM anchorPlace, LPARAM caretPlace) const noexcept;
  LRESULT EmSetSel(WPARAM anchor, LPARAM caret);
  LRESULT EmLineScroll(WPARAM columns, LPARAM lines);
  LRESULT EmScrollCaret();
  LRESULT EmGetLineCount() const noexcept;
  LRESULT EmLineIndex(WPARAM line);
  LRESULT EmLineLength(WPARAM offset) const noexcept;
  LRESULT EmGetLine(WPARAM line, LPARAM buffer) const;
  LRESULT EmUndo();
  LRESULT EmLineFromChar(WPARAM offset);
  LRESULT EmPosFromChar(WPARAM place, LPARAM offset);
  LRESULT EmCharFromPos(LPARAM place);
  LRESULT EmCanPaste(WPARAM format) const;
  LRESULT CmEnabledChanged();
  LRESULT CmFontChanged();
  LRESULT CmCtl3DChanged();
  LRESULT SmmSelection(WPARAM flags, LPARAM pair);
  LRESULT SmmOptions(WPARAM flags, LPARAM word);
  LRESULT SmmReplaceSel(WPARAM flags, LPARAM text);
  LRESULT SmmLockUpdates(WPARAM flags, LPARAM lock);
  LRESULT SmmLoadStream(WPARAM flags, LPARAM stream);
  LRESULT SmmSaveStream(WPARAM format, LPARAM stream);
  LRESULT SmmModified(WPARAM flags, LPARAM value);
  LRESULT SmmTopLine(WPARAM flags, LPARAM line);
  LRESULT SmmLeftColumn(WPARAM flags, LPARAM column);
  LRESULT SmmGetText(WPARAM crlf, LPARAM buffer);
  LRESULT SmmRedo();
  LRESULT SmmBlockIndent(WPARAM count, LPARAM useTabs);
  LRESULT SmmSettingsChanged();
  LRESULT SmmSetStyles(WPARAM range, LPARAM bytes);
  LRESULT SmmGetStyles(WPARAM range, LPARAM buffer);
  LRESULT SmmFirstChanged(WPARAM flags, LPARAM segment);

  // Every visible line is drawn again / re-styled at the next paint (the visible rows are marked, and
  // the painter is asked to mark whatever it shows then).
  void FullRepaint() noexcept;
  void RestyleAll() noexcept;
  // The whole text as it leaves the control (line ends of SelLineStyle).
  void WriteWindowText(TMemoryStream& stream);
  // What re-applying the settings compares against: the settings and parser last applied and their wrap.
  void NoteWrapApplied();
  [[nodiscard]] bool WrapChangedSinceApplied() const;
  void ReapplySettings() { Perform(SMM_SETTINGSCHANGED); }
  // TabDefault or TabColumns changed: the settings are re-applied and wrapped text flows again.
  void TabStopsChanged();
  void RecreateWindow();
  // The client width, or the control's width where the host has no client area.
  [[nodiscard]] int MeasuredWidth() const noexcept;

  std::unique_ptr<TCodeMemoStrings> lines_;
  bool redraw_ = true;
  bool repaintAllRequested_ = true;
  bool updatesLocked_ = false;
  bool destroying_ = false;
  bool fontChanging_ = false;
  bool highlighting_ = true;
  bool reflowPending_ = false;
  bool showFocusLine_ = false;
  bool printing_ = false;
  const TSM_Settings* appliedSettings_ = nullptr;
  const TCustomCodeMemoParser* appliedParser_ = nullptr;
  bool appliedWordWrap_ = false;
  bool appliedWrapOverride_ = false;
  int appliedWrapColumn_ = 0;
  std::string appliedWrapChars_;
  TScrollStyle scrollBars_ = TScrollStyle::ssBoth;
  TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
  bool flatScrollBars_ = false;
  TFlatScrollStyle flatScrollBarStyle_ = TFlatScrollStyle::fssFLAT;
  bool ctl3D_ = true;
  int width_ = 185;
  int height_ = 89;
  std::string aboutInfo_;
  std::uint32_t lastDoubleClick_ = 0;
  // ===== end of private state of the message interface and properties =====

  // ===== private state of parser hosting and re-highlighting =====
  // What the highlighter keeps between runs: its own stream over the text, the work buffer of a
  // segment's new values, the states met at line ends (made at the first run; highlight_run.h).
  struct THighlighter;
  struct THighlighterDelete {
    void operator()(THighlighter* highlighter) const noexcept;
  };
  std::unique_ptr<THighlighter, THighlighterDelete> highlighter_;
  bool designMode_ = false;
  // The text changed since the last run between these offsets (as the text is now); -1 when not.
  int changedFrom_ = -1;
  int changedTo_ = -1;
  bool highlightRunning_ = false;  // a run is under way: a Rehighlight from inside it does nothing
  class THighlightRun;
  // ===== end of private state of parser hosting and re-highlighting =====

  // ===== private state of word wrap =====
  // Start offsets of the lines a block indent or unindent works on, taken before any of them changes
  // (with word wrap on, only the first segment of each logical line; with skipEmpty, not empty lines).
  [[nodiscard]] std::vector<int> BlockLineStarts(int firstLine, int endLine, bool skipEmpty) const;
  // How the wrap last applied measured: the character width, and the face of a proportional font.
  int appliedWrapCell_ = 0;
  bool appliedWrapMeasured_ = false;
  std::uint8_t appliedWrapFaceStyle_ = 0;
  // ===== end of private state of word wrap =====

  // ===== private state of clipboard and export =====
  // ===== end of private state of clipboard and export =====
};

}  // namespace quintor
