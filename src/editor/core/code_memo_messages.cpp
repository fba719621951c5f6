// The control's window procedure: each message goes to one small handler. Pointers travel in the
// message words as each message says; a handler whose pointer is optional does nothing without it.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>

#include "editor/core/code_memo.h"
#include "editor/core/code_memo_strings.h"

namespace quintor {

namespace {

// A message word read as a signed integer (-1 travels as all bits set).
int Int(WPARAM value) noexcept { return static_cast<int>(static_cast<std::intptr_t>(value)); }
// An LPARAM is narrowed straight to int.
int Int(LPARAM value) noexcept { return static_cast<int>(value); }
template <class T>
T* Ptr(std::uintptr_t value) noexcept {
  // Takes unsigned WPARAM words; a zero word gives null, which handlers with optional pointers
  // test for.
  return reinterpret_cast<T*>(value);
}
template <class T>
T* Ptr(std::intptr_t value) noexcept {
  // Takes signed LPARAM words.
  return reinterpret_cast<T*>(value);
}

// SMM_VERSION's text: the control's class name, then the version the control reports.
constexpr auto kVersionBytes = [] {
  // The prefix names the control's class as SMM_VERSION reports it.
  constexpr std::string_view prefix = "<TCodeMemo>:";
  constexpr std::string_view version = TCustomCodeMemo::kVersion;
  // The extra byte stays zero from value-initialisation, so the array ends as a NUL-terminated
  // string.
  std::array<char, prefix.size() + version.size() + 1> text{};
  // The inner copy writes the prefix and returns its end, and the outer copy writes the version
  // right after it.
  std::copy(version.begin(), version.end(), std::copy(prefix.begin(), prefix.end(), text.begin()));
  return text;
}();
// The text lives in static storage, so the pointer returned for SMM_VERSION stays valid after the
// call.
constexpr const char* kVersionText = kVersionBytes.data();

}  // namespace

// Each message goes to its handler; any message not listed returns 0.
LRESULT TCustomCodeMemo::PerformMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE: return WmSize();
    case WM_SETFOCUS: return WmSetFocus();
    case WM_KILLFOCUS: return WmKillFocus();
    case WM_SETREDRAW: return WmSetRedraw(wParam);
    case WM_SETTEXT: return WmSetText(lParam);
    case WM_GETTEXT: return WmGetText(wParam, lParam);
    case WM_GETTEXTLENGTH: return WmGetTextLength();
    case WM_PAINT: return WmPaint();
    case WM_ERASEBKGND: return WmEraseBkgnd();
    case WM_GETDLGCODE: return WmGetDlgCode();
    case WM_HSCROLL: return WmHScroll(wParam);
    case WM_VSCROLL: return WmVScroll(wParam);
    case WM_LBUTTONDBLCLK: return WmLButtonDblClk(lParam);
    case WM_DROPFILES: return WmDropFiles(wParam);
    case WM_CUT: return WmCut();
    case WM_COPY: return WmCopy();
    case WM_PASTE: return WmPaste();
    // WM_UNDO and EM_UNDO share one handler.
    case WM_UNDO:
    case EM_UNDO: return EmUndo();
    case EM_GETSEL: return EmGetSel(wParam, lParam);
    case EM_SETSEL: return EmSetSel(wParam, lParam);
    case EM_LINESCROLL: return EmLineScroll(wParam, lParam);
    case EM_SCROLLCARET: return EmScrollCaret();
    case EM_GETMODIFY: return Modified() ? 1 : 0;
    case EM_GETLINECOUNT: return EmGetLineCount();
    case EM_LINEINDEX: return EmLineIndex(wParam);
    case EM_LINELENGTH: return EmLineLength(wParam);
    // Flags 0 means EM_REPLACESEL always takes the redraw path, unless redrawing is switched off.
    case EM_REPLACESEL: return SmmReplaceSel(0, lParam);
    case EM_GETLINE: return EmGetLine(wParam, lParam);
    case EM_CANUNDO: return CanUndo() ? 1 : 0;
    case EM_LINEFROMCHAR: return EmLineFromChar(wParam);
    case EM_EMPTYUNDOBUFFER: ClearLog(); return 0;
    // Answered straight from the view with no call.
    case EM_GETFIRSTVISIBLELINE: return view_.TopLine;
    case EM_POSFROMCHAR: return EmPosFromChar(wParam, lParam);
    case EM_CHARFROMPOS: return EmCharFromPos(lParam);
    case EM_CANPASTE: return EmCanPaste(wParam);
    case CM_ENABLEDCHANGED: return CmEnabledChanged();
    case CM_FONTCHANGED: return CmFontChanged();
    case CM_CTL3DCHANGED: return CmCtl3DChanged();
    // A change in showing only needs a repaint.
    case CM_SHOWINGCHANGED: FullRepaint(); return 0;
    case SMM_SELECTION: return SmmSelection(wParam, lParam);
    case SMM_OPTIONS: return SmmOptions(wParam, lParam);
    case SMM_REPLACESEL: return SmmReplaceSel(wParam, lParam);
    case SMM_LOCKUPDATES: return SmmLockUpdates(wParam, lParam);
    case SMM_LOADSTREAM: return SmmLoadStream(wParam, lParam);
    case SMM_SAVESTREAM: return SmmSaveStream(wParam, lParam);
    case SMM_MODIFIED: return SmmModified(wParam, lParam);
    case SMM_TOPLINE: return SmmTopLine(wParam, lParam);
    case SMM_LEFTCOLUMN: return SmmLeftColumn(wParam, lParam);
    // wParam carries the search options and lParam the search text.
    case SMM_FIND: return Find(wParam, Ptr<const char>(lParam));
    case SMM_FINDDIALOG: FindDialog(wParam); return 0;
    case SMM_GETTEXT: return SmmGetText(wParam, lParam);
    case SMM_CANREDO: return CanRedo() ? 1 : 0;
    case SMM_REDO: return SmmRedo();
    case SMM_BLOCKINDENT: return SmmBlockIndent(wParam, lParam);
    // Returns 0 whatever the unindent did.
    case SMM_BLOCKUNINDENT: BlockUnindent(Int(wParam)); return 0;
    case SMM_SETTINGSCHANGED: return SmmSettingsChanged();
    case SMM_SETSTYLES: return SmmSetStyles(wParam, lParam);
    case SMM_GETSTYLES: return SmmGetStyles(wParam, lParam);
    case SMM_UNDOSTACK: return UndoStackMessage(wParam, lParam);
    case SMM_TEXTSTORE: return TextStoreMessage(wParam, lParam);
    case SMM_FIRSTCHANGED: return SmmFirstChanged(wParam, lParam);
    // The pointer itself is the result.
    case SMM_VERSION: return reinterpret_cast<LRESULT>(kVersionText);
    default: return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Helpers

void TCustomCodeMemo::MarkShownRows(std::uint32_t flags) noexcept {
  // Three rows beyond the visible count are marked as well: with TopLine 10 and VisibleRows 20,
  // rows from 10 are marked for 23 rows.
  store_->MarkRows(view_.TopLine, view_.VisibleRows + 3, flags);
}

void TCustomCodeMemo::FullRepaint() noexcept {
  RequestRepaintAll();
  MarkShownRows(lsRepaint);
  // The repaint marks are set first, then the host is asked to invalidate.
  host_.InvalidateAll();
}

void TCustomCodeMemo::RestyleAll() noexcept {
  RequestRepaintAll();
  MarkShownRows(lsRestyle);
  // The highlighter reads a restyle mark on its first changed line as "out of date": that line keeps
  // the mark a walk over every segment used to give it.
  if (view_.FirstChangedLine != nullptr) view_.FirstChangedLine->LineState |= lsRestyle;
}

void TCustomCodeMemo::WriteWindowText(TMemoryStream& stream) {
  // The window text uses CRLF line ends when the selected line style is CRLF, and the stored CR
  // ends otherwise.
  WriteRange(stream, 0, store_->TextLength(), SelLineStyle() == lsCRLF ? ssfCRLF : ssfStoredCR);
}

// ---------------------------------------------------------------------------------------------
// Window messages

LRESULT TCustomCodeMemo::WmSize() {
  // Sizing events during loading or destruction are ignored.
  if (Loading() || destroying_) return 0;
  Resize();
  NoteWrapApplied();
  RestyleAll();
  NoteChange(cfView);
  return 0;
}

LRESULT TCustomCodeMemo::WmSetRedraw(WPARAM on) {
  // Any non-zero word turns redraw on; turning it off only records the flag.
  redraw_ = on != 0;
  if (!redraw_) return 0;
  FullRepaint();
  NoteChange(cfView);
  Changed();
  host_.InvalidateAll();
  SyncScrollBars();
  return 0;
}

LRESULT TCustomCodeMemo::WmSetText(LPARAM text) {
  // No text empties the control: an empty stream, since a NUL byte would load as a '.'.
  const char* chars = Ptr<const char>(text);
  // strlen stops at the first NUL, so only the text before it loads.
  TReadOnlyMemoryStream stream(chars, chars != nullptr ? static_cast<std::int64_t>(std::strlen(chars)) : 0);
  LoadFromStream(stream);
  return 1;
}

LRESULT TCustomCodeMemo::WmGetText(WPARAM size, LPARAM buffer) {
  char* out = Ptr<char>(buffer);
  // Without room even for the terminator, nothing is written.
  if (size == 0 || out == nullptr) return 0;
  TMemoryStream stream;
  WriteWindowText(stream);
  // One byte is kept for the terminator and the room is capped at int max. With size 10 and 25
  // bytes of text, 9 bytes are copied, out[9] is set to 0, and 9 is returned.
  const std::int64_t room = static_cast<std::int64_t>(std::min<WPARAM>(size - 1, std::numeric_limits<int>::max()));
  const std::int64_t count = std::min(stream.GetSize(), room);
  if (count > 0) std::memcpy(out, stream.Memory(), static_cast<std::size_t>(count));
  out[count] = '\0';
  return static_cast<LRESULT>(count);
}

LRESULT TCustomCodeMemo::WmGetTextLength() {
  TMemoryStream stream;
  WriteWindowText(stream);
  // Written the same way as WM_GETTEXT, so the length matches the text that call returns.
  return static_cast<LRESULT>(stream.GetSize());
}

LRESULT TCustomCodeMemo::WmPaint() {
  // Asked by the host while it paints: every visible line is drawn, and nothing asks for another paint.
  RequestRepaintAll();
  // Marks the visible rows for repaint without invalidating the host.
  MarkShownRows(lsRepaint);
  NoteChange(cfView);
  return 0;
}

LRESULT TCustomCodeMemo::WmEraseBkgnd() {
  // A hidden control erases nothing and reports 0.
  if (!Visible) return 0;
  // The painter covers the whole client area; erasing first would only flicker.
  RestyleAll();
  return 1;
}

LRESULT TCustomCodeMemo::WmGetDlgCode() const noexcept {
  // Tab is asked for only when WantTab is set, so otherwise the dialog keeps Tab for focus moves.
  return DLGC_WANTARROWS | DLGC_WANTCHARS | (WantTab ? DLGC_WANTTAB : 0);
}

LRESULT TCustomCodeMemo::WmHScroll(WPARAM request) {
  HScroll(LoWord(request), HiWord(request));
  return 0;
}

LRESULT TCustomCodeMemo::WmVScroll(WPARAM request) {
  // The bottom request carries a thumb position and is taken like thumb tracking.
  const int code = LoWord(request) == SB_BOTTOM ? SB_THUMBTRACK : LoWord(request);
  VScroll(code, HiWord(request));
  return 0;
}

LRESULT TCustomCodeMemo::WmLButtonDblClk(LPARAM point) {
  const TPoint* p = Ptr<const TPoint>(point);
  // The selection step needs a point; the click is still cleared and the event still fires without
  // one.
  if (p != nullptr) DoubleClick(*p);
  // The release of a double click's second press is no click of its own.
  clickPending_ = false;
  if (OnDblClick) OnDblClick(*this);
  return 0;
}

LRESULT TCustomCodeMemo::WmDropFiles(WPARAM files) {
  const TDropFilesData* data = Ptr<const TDropFilesData>(files);
  if (data == nullptr) return 0;
  // A drop outside the client area is passed on with the point (-1, -1).
  FilesDropped(data->FileNames, data->InClient ? data->Point : TPoint(-1, -1));
  return 0;
}

LRESULT TCustomCodeMemo::WmCut() {
  CutAndFinish();
  return 0;
}

LRESULT TCustomCodeMemo::WmCopy() {
  ClipboardCopy();
  Changed();
  return 0;
}

LRESULT TCustomCodeMemo::WmPaste() {
  ClipboardPaste();
  // The paste is recorded as a text change before the edit is finished.
  NoteChange(cfText);
  FinishEdit();
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Edit-box messages

LRESULT TCustomCodeMemo::EmGetSel(WPARAM anchorPlace, LPARAM caretPlace) const noexcept {
  // Either out pointer may be null, and only the non-null ones are filled.
  if (int* anchor = Ptr<int>(anchorPlace)) *anchor = view_.SelAnchor;
  if (int* caret = Ptr<int>(caretPlace)) *caret = view_.SelCaret;
  return 0;
}

LRESULT TCustomCodeMemo::EmSetSel(WPARAM anchor, LPARAM caret) {
  const int a = Int(anchor);
  // The pair (0, -1) becomes SetSelection(-1, -1); every other pair passes through unchanged.
  SetSelection(a == 0 && caret == -1 ? -1 : a, Int(caret));
  return 0;
}

LRESULT TCustomCodeMemo::EmLineScroll(WPARAM columns, LPARAM lines) {
  // Both amounts are relative to the current position, and the message always reports success.
  ScrollTo(LeftColumn() + Int(columns), view_.TopLine + Int(lines), true);
  return 1;
}

LRESULT TCustomCodeMemo::EmScrollCaret() {
  SetSelection(view_.SelAnchor, view_.SelCaret);
  return 1;
}

// An empty store still reports one line.
LRESULT TCustomCodeMemo::EmGetLineCount() const noexcept { return std::max(1, store_->LineCount()); }

LRESULT TCustomCodeMemo::EmLineIndex(WPARAM line) {
  const int index = Int(line);
  // Any index below -1 gives the text length, while -1 itself goes to LineStart.
  if (index < -1) return store_->TextLength();
  return store_->LineStart(*this, index);
}

LRESULT TCustomCodeMemo::EmLineLength(WPARAM offset) const noexcept {
  if (store_->LineCount() == 0) return 0;
  // The offset is clamped into the text, so -5 reads the line at offset 0; an empty store gives 0.
  return store_->LineLength(std::clamp(Int(offset), 0, store_->TextLength()));
}

LRESULT TCustomCodeMemo::EmGetLine(WPARAM line, LPARAM buffer) const {
  char* out = Ptr<char>(buffer);
  if (out == nullptr) return 0;
  std::uint16_t capacity = 0;
  // The caller's capacity is read from the buffer's first two bytes, as edit controls expect;
  // memcpy avoids an unaligned read.
  std::memcpy(&capacity, out, sizeof capacity);
  const int index = Int(line);
  int count = 0;
  if (index >= 0 && index < store_->LineCount()) {
    const TLineNode* segment = store_->LineByIndex(index).Segment;
    // A trailing CR is not part of the returned line.
    const int length = segment->EndsWithCR() ? segment->Length() - 1 : segment->Length();
    // A line longer than the capacity is cut to fit, and a copied line gets no terminator.
    count = std::min<int>(capacity, length);
    if (count > 0) std::memcpy(out, segment->Text(), static_cast<std::size_t>(count));
  }
  // An empty result, or a line index out of range, leaves an empty string.
  if (count < 1) out[0] = '\0';
  return count;
}

LRESULT TCustomCodeMemo::EmUndo() {
  Undo();
  host_.InvalidateAll();
  return 1;
}

LRESULT TCustomCodeMemo::EmLineFromChar(WPARAM offset) {
  const int at = Int(offset);
  // -1 means the caret's offset, and other negative offsets count as 0.
  return store_->LineFromOffset(*this, at == -1 ? view_.SelCaret : std::max(0, at)).Line;
}

LRESULT TCustomCodeMemo::EmPosFromChar(WPARAM place, LPARAM offset) {
  TPoint* point = Ptr<TPoint>(place);
  if (point == nullptr) return 0;
  *point = PointFromOffset(std::clamp(Int(offset), 0, store_->TextLength()));
  return 0;
}

LRESULT TCustomCodeMemo::EmCharFromPos(LPARAM place) {
  const TPoint* point = Ptr<const TPoint>(place);
  if (point == nullptr) return -1;
  // When the host reports no client height, the stored height_ is used.
  const int height = host_.ClientHeight() > 0 ? host_.ClientHeight() : height_;
  // Points outside the text area give -1 rather than a nearest offset.
  if (point->x > MeasuredWidth() || point->x < TextLeft() || point->y > height) return -1;
  return OffsetFromPoint(point->x, point->y);
}

LRESULT TCustomCodeMemo::EmCanPaste(WPARAM format) const {
  // Only 0 or CF_TEXT can be pasted.
  if (format != 0 && format != CF_TEXT) return 0;
  return ClipboardHasText() ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Framework notifications

LRESULT TCustomCodeMemo::CmEnabledChanged() {
  FullRepaint();
  return 0;
}

LRESULT TCustomCodeMemo::CmFontChanged() {
  // Once at a time: re-applying the settings below may assign the settings' font again.
  if (fontChanging_) return 0;
  fontChanging_ = true;
  try {
    // The control's own settings follow its font; a language's settings decide for themselves.
    if (ActiveParserComponent() == nullptr) {
      // Only the control's own settings take the font; a language parser keeps its own font
      // settings.
      Settings().FontName = Font().Name;
      Settings().FontSize = Font().Size;
    }
    MeasureFont();
    ParserFontChanged();
    RestyleAll();
    ReapplySettings();
    // With word wrap on, a new font changes line widths, so the whole text is reflowed.
    if (Settings().Has(smoWordWrap)) store_->Reflow(*this, -1, -1);
    ScrollCaretIntoView(view_.SelCaret);
    NoteChange(cfView);
  } catch (...) {
    fontChanging_ = false;
    throw;
  }
  fontChanging_ = false;
  return 0;
}

LRESULT TCustomCodeMemo::CmCtl3DChanged() {
  // Only a single border depends on the 3D look, so only then is the window rebuilt.
  if (borderStyle_ == TBorderStyle::bsSingle) RecreateWindow();
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The control's own messages

LRESULT TCustomCodeMemo::SmmSelection(WPARAM flags, LPARAM pair) {
  int* values = Ptr<int>(pair);
  if (values == nullptr) return 0;
  // Without smmSet the call reads: pair points to two ints that receive the anchor and then the
  // caret.
  if ((flags & smmSet) == 0) {
    values[0] = view_.SelAnchor;
    values[1] = view_.SelCaret;
    return 0;
  }
  SetSelection(values[0], values[1], (flags & smmNoRedraw) != 0);
  return 0;
}

LRESULT TCustomCodeMemo::SmmOptions(WPARAM flags, LPARAM word) {
  // Reading returns the active settings' option bits.
  if ((flags & smmSet) == 0) return static_cast<LRESULT>(Settings().Options);
  const std::uint32_t old = Settings().Options;
  const auto options = static_cast<std::uint32_t>(word);
  Settings().Options = options;
  // The host accepts dropped files exactly when the new options ask for them.
  host_.AcceptDroppedFiles((options & smoProcessDroppedFiles) != 0);
  // XOR shows whether word wrap flipped; when it did, outside design mode, the left column and
  // longest line reset and all text reflows.
  if (((old ^ options) & smoWordWrap) != 0 && !DesignMode()) {
    metrics_.SetLeftColumn(0);
    store_->SetLongestLine(0);
    store_->Reflow(*this, -1, -1);
    NoteWrapApplied();
  }
  // With smmNoRedraw the options are stored, but nothing is scrolled, repainted or re-applied.
  if ((flags & smmNoRedraw) != 0) return 0;
  ScrollCaretIntoView(view_.SelCaret);
  NoteChange(cfOptions);
  FullRepaint();
  ReapplySettings();
  Changed();
  return 0;
}

LRESULT TCustomCodeMemo::SmmReplaceSel(WPARAM flags, LPARAM text) {
  const char* chars = Ptr<const char>(text);
  // Null text replaces the selection with empty text.
  ReplaceSel(chars != nullptr ? std::string_view(chars) : std::string_view());
  // Skips the follow-up work when asked, or while redrawing is off.
  if ((flags & smmNoRedraw) != 0 || !redraw_) return 0;
  NoteChange(cfText | cfCaret);
  Changed();
  ScrollCaretIntoView(view_.SelCaret);
  host_.InvalidateAll();
  SyncScrollBars();
  return 0;
}

LRESULT TCustomCodeMemo::SmmLockUpdates(WPARAM flags, LPARAM lock) {
  // Reading returns 1 while updates are locked.
  if ((flags & smmSet) == 0) return updatesLocked_ ? 1 : 0;
  updatesLocked_ = lock != 0;
  // Locking only sets the flag; unlocking without smmNoRedraw restyles and repaints the view.
  if (updatesLocked_ || (flags & smmNoRedraw) != 0) return 0;
  RestyleAll();
  ScrollCaretIntoView(view_.SelCaret);
  NoteChange(cfView);
  Changed();
  host_.InvalidateAll();
  return 0;
}

LRESULT TCustomCodeMemo::SmmLoadStream(WPARAM flags, LPARAM stream) {
  TStream* source = Ptr<TStream>(stream);
  if (source == nullptr) return 0;
  // The stream is inserted at the selection; with smmNoRedraw nothing else happens.
  InsertStream(*source);
  if ((flags & smmNoRedraw) != 0) return 0;
  NoteChange(cfText);
  Changed();
  SetSelection(view_.SelAnchor, view_.SelCaret);
  host_.InvalidateAll();
  return 0;
}

LRESULT TCustomCodeMemo::SmmSaveStream(WPARAM format, LPARAM stream) {
  TStream* target = Ptr<TStream>(stream);
  if (target == nullptr) return 0;
  // RTF and HTML have their own exporters; any other format value passes to WriteRange as its
  // stream format, and every format covers only the selection.
  if (format == ssfRTF) ExportRTF(*target, SelStart(), SelEnd());
  else if (format == ssfHTML) ExportHTML(*target, SelStart(), SelEnd());
  else WriteRange(*target, SelStart(), SelEnd(), format);
  return 0;
}

LRESULT TCustomCodeMemo::SmmModified(WPARAM flags, LPARAM value) {
  if ((flags & smmSet) == 0) return Modified() ? 1 : 0;
  // Any non-zero value marks the text as modified.
  SetModified(value != 0);
  return 0;
}

LRESULT TCustomCodeMemo::SmmTopLine(WPARAM flags, LPARAM line) {
  if ((flags & smmSet) == 0) return view_.TopLine;
  // Only the top line changes; the left column is kept.
  ScrollTo(LeftColumn(), Int(line), (flags & smmNoRedraw) == 0);
  return 0;
}

LRESULT TCustomCodeMemo::SmmLeftColumn(WPARAM flags, LPARAM column) {
  if ((flags & smmSet) == 0) return LeftColumn();
  ScrollTo(Int(column), view_.TopLine, (flags & smmNoRedraw) == 0);
  return 0;
}

LRESULT TCustomCodeMemo::SmmGetText(WPARAM crlf, LPARAM buffer) {
  // The caller sized the buffer by a first call without one.
  return GetTextBuf(Ptr<char>(buffer), std::numeric_limits<int>::max(), crlf != 0);
}

LRESULT TCustomCodeMemo::SmmRedo() {
  Redo();
  host_.InvalidateAll();
  return 0;
}

LRESULT TCustomCodeMemo::SmmBlockIndent(WPARAM count, LPARAM useTabs) {
  // Only bit 0 of useTabs is read.
  BlockIndent(Int(count), (useTabs & 1) != 0);
  return 0;
}

LRESULT TCustomCodeMemo::SmmSettingsChanged() {
  // The key map may have changed, so the set of shift-neutral keys is rebuilt first.
  RebuildShiftNeutralKeys();
  TSM_Settings& active = Settings();
  // The font follows the settings only when they name a font that differs in name or size, and
  // never while CmFontChanged runs, whose ReapplySettings can lead here.
  if (!fontChanging_ && !active.FontName.empty() && (active.FontName != Font().Name || active.FontSize != Font().Size)) {
    TFont font = Font();
    font.Name = active.FontName;
    font.Size = active.FontSize;
    SetFont(font);
  }
  FullRepaint();
  active.RefreshFonts();

  // Another language colours the text now: its token values mean something else, so every segment is
  // scanned again rather than up to the first one that comes out as it was.
  const bool switched = appliedSettings_ != &active || appliedParser_ != ActiveParserComponent();
  // Records what was applied, so the next call can tell whether the settings or the parser
  // changed.
  appliedSettings_ = &active;
  appliedParser_ = ActiveParserComponent();
  if (highlighting_) {
    // Switching, for instance, from one language's parser to another marks every segment for
    // rescanning and restarts highlighting at the first segment.
    if (switched && ActiveParserComponent() != nullptr && store_->FirstSegment() != nullptr) {
      for (TLineNode* s = store_->FirstSegment(); s != nullptr; s = s->Next) s->LineState |= lsRescan;
      view_.FirstChangedLine = store_->FirstSegment();
    }
    // Without a first changed line, nothing needs re-highlighting.
    if (view_.FirstChangedLine != nullptr) {
      RestyleAll();
      Rehighlight();
    }
  }
  // Reflows when a reflow is pending or the wrap state changed since it was last applied.
  if (reflowPending_ || WrapChangedSinceApplied()) {
    reflowPending_ = false;
    store_->Reflow(*this, -1, -1);
  }
  // The current wrap state counts as applied, so WrapChangedSinceApplied starts fresh next time.
  NoteWrapApplied();
  NoteChange(cfFont);
  Changed();
  SyncScrollBars();
  host_.InvalidateAll();
  return 0;
}

LRESULT TCustomCodeMemo::SmmSetStyles(WPARAM range, LPARAM bytes) {
  const auto* source = Ptr<const std::uint8_t>(bytes);
  if (source == nullptr) return 0;
  const int* lines = Ptr<const int>(range);
  // The caller's buffer covers the lines it names.
  return SetStyles(lines != nullptr ? lines[0] : 0, lines != nullptr ? lines[1] : std::numeric_limits<int>::max(),
                   source, std::numeric_limits<std::size_t>::max());
}

LRESULT TCustomCodeMemo::SmmGetStyles(WPARAM range, LPARAM buffer) {
  auto* target = Ptr<std::uint8_t>(buffer);
  if (target == nullptr) return 0;
  const int* lines = Ptr<const int>(range);
  // Same optional range as SmmSetStyles; the result is whatever GetStyles returns.
  return GetStyles(lines != nullptr ? lines[0] : 0, lines != nullptr ? lines[1] : std::numeric_limits<int>::max(),
                   target, std::numeric_limits<std::size_t>::max());
}

LRESULT TCustomCodeMemo::SmmFirstChanged(WPARAM flags, LPARAM segment) {
  // Only setting has an effect; a read leaves the first changed line as it is and returns 0.
  if ((flags & smmSet) != 0) view_.FirstChangedLine = Ptr<TLineNode>(segment);
  return 0;
}

}  // namespace quintor
