// The control's published properties: thin wrappers over its window messages, and the geometry,
// colours and frame of the control with their range rules.
#include <algorithm>
#include <cstring>

#include "editor/core/code_memo.h"
#include "editor/core/code_memo_strings.h"

namespace quintor {

namespace {
// SetGutter accepts a width of 0, which means no gutter, but refuses any width from 1 up to 33.
constexpr int kMinGutter = 34;  // a gutter narrower than this has no room for its glyphs
// Passes the address of a selection pair or a text buffer as the message's LPARAM.
LPARAM L(const void* pointer) noexcept { return reinterpret_cast<LPARAM>(pointer); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Lines

TStrings& TCustomCodeMemo::Lines() noexcept { return *lines_; }

// Fills the existing list through Assign instead of replacing it, so a reference returned by
// Lines() stays valid.
void TCustomCodeMemo::SetLines(const TStrings& source) { lines_->Assign(source); }

// ---------------------------------------------------------------------------------------------
// Options and wrapping

TCodeMemoOptions TCustomCodeMemo::Options() {
  // A wparam of 0 makes SMM_OPTIONS a query. FlagsToOptions drops every bit no option owns.
  return FlagsToOptions(static_cast<std::uint32_t>(Perform(SMM_OPTIONS, 0, 0)));
}

void TCustomCodeMemo::SetOptions(TCodeMemoOptions options) {
  // The set cannot name the bits no option owns: they keep their value.
  const auto current = static_cast<std::uint32_t>(Perform(SMM_OPTIONS, 0, 0));
  // For example, if the current word holds the unowned bit 0x2 plus the word-wrap flag and the set
  // is empty, the word written is 0x2. The owned bits come only from the set.
  const std::uint32_t word = (current & ~kAllOptionFlags) | OptionsToFlags(options);
  // smmSet in the wparam turns the same message into a write.
  Perform(SMM_OPTIONS, smmSet, static_cast<LPARAM>(word));
}

bool TCustomCodeMemo::WordWrap() { return Options().Contains(TCodeMemoOption::smoWordWrap); }

void TCustomCodeMemo::SetWordWrap(bool on) {
  // This is a read, change and write of the whole set, so every other option keeps its state.
  TCodeMemoOptions options = Options();
  if (on) options.Include(TCodeMemoOption::smoWordWrap);
  else options.Exclude(TCodeMemoOption::smoWordWrap);
  SetOptions(options);
}

void TCustomCodeMemo::SetWrapAtColumn(int column) {
  // Columns outside 0..0xFFFF are ignored without notice.
  if (column < 0 || column > 0xFFFF) return;
  // An unchanged column returns before any reflow, notification or repaint.
  if (column == Settings().WordWrapColumn) return;
  Settings().WordWrapColumn = column;
  // With wrapping off the column is only stored; it takes effect when wrapping is turned on.
  if (!Settings().Has(smoWordWrap)) return;
  store_->Reflow(*this, -1, -1);
  // Records what the reflow used, so WrapChangedSinceApplied reports no difference afterwards.
  NoteWrapApplied();
  // Reflowing can move the caret's display line out of the view, so the view follows it.
  ScrollCaretIntoView(view_.SelCaret);
  NoteChange(cfOptions);
  Changed();
  FullRepaint();
}

// Works like SetWrapAtColumn, but the caret is not scrolled back into view.
void TCustomCodeMemo::SetWrapOverride(const std::string& chars) {
  if (chars == Settings().WrapOverride) return;
  Settings().WrapOverride = chars;
  if (!Settings().Has(smoWordWrap)) return;
  store_->Reflow(*this, -1, -1);
  NoteWrapApplied();
  NoteChange(cfOptions);
  Changed();
  FullRepaint();
}

void TCustomCodeMemo::NoteWrapApplied() {
  const TWrapSettings wrap = WrapSettings();
  appliedWordWrap_ = wrap.WordWrap;
  appliedWrapOverride_ = wrap.WrapOverride;
  appliedWrapColumn_ = wrap.Width();
  appliedWrapCell_ = wrap.CharWidth;
  appliedWrapMeasured_ = wrap.Metrics != nullptr;
  appliedWrapFaceStyle_ = wrap.Font.Style;
  // The override characters are copied into a string. A null pointer is stored as empty, so null
  // and empty compare equal later.
  appliedWrapChars_ = wrap.OverrideChars != nullptr ? wrap.OverrideChars : "";
}

bool TCustomCodeMemo::WrapChangedSinceApplied() const {
  // An empty store never needs a reflow, whatever changed.
  if (store_->LineCount() == 0) return false;
  const TWrapSettings wrap = WrapSettings();
  if (wrap.WordWrap != appliedWordWrap_) return true;
  // When wrapping is off both now and when last applied, the width, cell and override fields are
  // not compared.
  if (!wrap.WordWrap) return false;
  // What is measured changed too when the character width or the face of a proportional font did.
  if (wrap.CharWidth != appliedWrapCell_ || (wrap.Metrics != nullptr) != appliedWrapMeasured_ ||
      (wrap.Metrics != nullptr && wrap.Font.Style != appliedWrapFaceStyle_))
    return true;
  // Any change in width, override switch or override characters means the stored wrap points are
  // out of date.
  return wrap.Width() != appliedWrapColumn_ ||
         wrap.WrapOverride != appliedWrapOverride_ ||
         appliedWrapChars_ != (wrap.OverrideChars != nullptr ? wrap.OverrideChars : "");
}

// ---------------------------------------------------------------------------------------------
// Selection

int TCustomCodeMemo::GetSelStart() {
  int selection[2] = {0, 0};
  Perform(SMM_SELECTION, 0, L(selection));
  // The pair holds anchor and caret in either order. For example, {10, 4} gives a start of 4.
  return std::min(selection[0], selection[1]);
}

int TCustomCodeMemo::GetSelLength() {
  // A null buffer makes SMM_GETTEXT return only the length. With CRLF line style the length counts
  // line breaks as CRLF writes them.
  return static_cast<int>(Perform(SMM_GETTEXT, SelLineStyle() == lsCRLF ? 1 : 0, 0));
}

void TCustomCodeMemo::SetSelStart(int value) {
  int selection[2] = {value, value};
  Perform(SMM_SELECTION, smmSet, L(selection));
}

void TCustomCodeMemo::SetSelLength(int value) {
  const int start = GetSelStart();
  int selection[2] = {start, start + value};
  Perform(SMM_SELECTION, smmSet, L(selection));
}

std::string TCustomCodeMemo::GetSelText() {
  int selection[2] = {0, 0};
  Perform(SMM_SELECTION, 0, L(selection));
  // An empty selection returns before any text message is sent.
  if (selection[0] == selection[1]) return {};
  const WPARAM crlf = SelLineStyle() == lsCRLF ? 1 : 0;
  const auto length = static_cast<int>(Perform(SMM_GETTEXT, crlf, 0));
  // One byte more than the length leaves room for the terminator the message writes. The resize
  // then drops it.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  Perform(SMM_GETTEXT, crlf, L(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void TCustomCodeMemo::SetSelText(const std::string& text) { Perform(SMM_REPLACESEL, 0, L(text.c_str())); }

void TCustomCodeMemo::SelectAll() {
  int selection[2] = {-1, 0};
  Perform(SMM_SELECTION, smmSet, L(selection));
}

void TCustomCodeMemo::Clear() {
  SelectAll();
  // SMM_REPLACESEL with no text removes the whole selection.
  Perform(SMM_REPLACESEL, 0, 0);
  // The undo buffer is emptied after the removal, so the clearing cannot be undone either.
  Perform(EM_EMPTYUNDOBUFFER);
}

void TCustomCodeMemo::CutToClipboard() { Perform(WM_CUT); }
void TCustomCodeMemo::CopyToClipboard() { Perform(WM_COPY); }

void TCustomCodeMemo::PasteFromClipboard() {
  Perform(WM_PASTE);
  FullRepaint();
}

// Returns the full selection length even when the buffer is smaller. For example, with length 10
// and size 4, three bytes and a terminator are written and 10 is returned.
int TCustomCodeMemo::GetTextBuf(char* buffer, int size, bool crlf) {
  TMemoryStream stream;
  if (SelStart() < SelEnd()) WriteRange(stream, SelStart(), SelEnd(), crlf ? ssfCRLF : ssfStoredCR);
  const std::int64_t length = stream.GetSize();
  if (buffer != nullptr && size > 0) {
    const std::int64_t count = std::min<std::int64_t>(length, size - 1);
    if (count > 0) std::memcpy(buffer, stream.Memory(), static_cast<std::size_t>(count));
    // With an empty selection and a positive size, the buffer still gets a terminator.
    buffer[count] = '\0';
  }
  return static_cast<int>(length);
}

// ---------------------------------------------------------------------------------------------
// Style bytes

int TCustomCodeMemo::GetStyles(int first, int last, std::uint8_t* buffer, std::size_t size) {
  const int lines = store_->LineCount();
  if (buffer == nullptr || lines == 0) return 0;
  // Lines are clamped to the store. If first ends up past last, nothing is copied and 0 is
  // returned.
  first = std::max(first, 0);
  last = std::min(last, lines - 1);
  std::size_t written = 0;
  TLineNode* segment = first <= last ? store_->LineByIndex(first).Segment : nullptr;
  for (int line = first; segment != nullptr && line <= last && written < size; ++line, segment = segment->Next) {
    // A line can be cut short when the buffer fills. For example, with lines of 5 and 7 characters
    // and a size of 8, the bytes written are 5 + 3.
    const std::size_t n = std::min(static_cast<std::size_t>(segment->Length()), size - written);
    // A line without style bytes reads as zeros.
    if (const std::uint8_t* styles = segment->StyleBytes()) std::memcpy(buffer + written, styles, n);
    else std::memset(buffer + written, 0, n);
    written += n;
  }
  return static_cast<int>(written);
}

int TCustomCodeMemo::SetStyles(int first, int last, const std::uint8_t* bytes, std::size_t size) {
  const int lines = store_->LineCount();
  if (bytes == nullptr || lines == 0) return 0;
  first = std::max(first, 0);
  last = std::min(last, lines - 1);
  // Unlike GetStyles, an empty range returns before any segment is looked up.
  if (first > last) return 0;
  std::size_t used = 0;
  TLineNode* segment = store_->LineByIndex(first).Segment;
  for (int line = first; segment != nullptr && line <= last; ++line, segment = segment->Next) {
    const auto n = static_cast<std::size_t>(segment->Length());
    // Half a segment's values would be worse than none: a segment must be covered whole.
    if (size - used < n) break;
    // For example, with segments of 5 and 7 characters and 10 bytes given, only the first segment
    // is styled and 5 is returned.
    std::memcpy(segment->EnsureStyleBytes(), bytes + used, n);
    // Marks the segment so its new values are drawn.
    segment->LineState |= lsRestyle;
    used += n;
  }
  if (segment == nullptr) {
    // Everything to the end has its values: nothing is left for the highlighter to catch up on.
    view_.FirstChangedLine = nullptr;
    host_.InvalidateAll();
  }
  return static_cast<int>(used);
}

// ---------------------------------------------------------------------------------------------
// The window's frame and bounds

void TCustomCodeMemo::RecreateWindow() {
  // Scroll bars and painting are brought in line only after the window exists again.
  host_.RecreateWindow();
  SyncScrollBars();
  FullRepaint();
}

void TCustomCodeMemo::SetScrollBars(TScrollStyle style) {
  if (style == scrollBars_) return;
  scrollBars_ = style;
  RecreateWindow();
}

void TCustomCodeMemo::SetBorderStyle(TBorderStyle style) {
  if (style == borderStyle_) return;
  borderStyle_ = style;
  RecreateWindow();
}

void TCustomCodeMemo::SetFlatScrollBars(bool on) {
  // Turning flat scroll bars on needs the host to offer them. Turning them off is always possible.
  if (on == flatScrollBars_ || (on && !host_.FlatScrollBarsAvailable())) return;
  flatScrollBars_ = on;
  RecreateWindow();
}

void TCustomCodeMemo::SetFlatScrollBarStyle(TFlatScrollStyle style) {
  if (style == flatScrollBarStyle_) return;
  flatScrollBarStyle_ = style;
  // The style is always stored, but the window is rebuilt only while flat bars are in use.
  if (flatScrollBars_) RecreateWindow();
}

void TCustomCodeMemo::SetCtl3D(bool on) {
  if (on == ctl3D_) return;
  ctl3D_ = on;
  Perform(CM_CTL3DCHANGED);
}

void TCustomCodeMemo::SetBounds(int width, int height) {
  width_ = std::max(0, width);
  // Negative sizes are stored as 0.
  height_ = std::max(0, height);
}

// Before the window has a client width, the size from SetBounds is used.
int TCustomCodeMemo::MeasuredWidth() const noexcept { return host_.ClientWidth() > 0 ? host_.ClientWidth() : width_; }

// ---------------------------------------------------------------------------------------------
// Geometry and colours of the active settings

void TCustomCodeMemo::SetGutter(int width) {
  const int client = MeasuredWidth();
  // For example, with a client width of 200, only 0 or 34..40 is taken, since width × 5 must not
  // pass 200. Nothing is accepted while the client width is 0.
  if (client <= 0 || width < 0 || (width > 0 && width < kMinGutter) || width * 5 > client) return;
  Settings().GutterWidth = width;
  // Resize runs before the settings are reapplied, so the text area is measured with the new
  // gutter.
  Resize();
  ReapplySettings();
}

void TCustomCodeMemo::SetMargin(int width) {
  // The margin strip is at most one character cell wide.
  if (width < 0 || width > CharWidth()) return;
  Settings().MarginWidth = width;
  Resize();
  ReapplySettings();
}

void TCustomCodeMemo::SetRightMargin(int column) {
  // No range check is made here. EndGuideDrag passes the dragged column straight in.
  Settings().RightMargin = column;
  ReapplySettings();
}

void TCustomCodeMemo::TabStopsChanged() {
  // A TAB's width decides where a wrapped line breaks.
  if (Settings().Has(smoWordWrap)) RequestReflow();
  ReapplySettings();
}

void TCustomCodeMemo::SetGutterColor(TColor color) {
  Settings().GutterColor = color;
  ReapplySettings();
}

void TCustomCodeMemo::SetGutterFont(const TGutterFont& font) {
  Settings().GutterFont = font;
  ReapplySettings();
}

void TCustomCodeMemo::SetMarginColor(TColor color) {
  Settings().MarginColor = color;
  ReapplySettings();
}

void TCustomCodeMemo::SetSelTextColor(TColor color) {
  Settings().SelTextColor = color;
  ReapplySettings();
}

void TCustomCodeMemo::SetSelTextBack(TColor color) {
  Settings().SelTextBack = color;
  ReapplySettings();
}

void TCustomCodeMemo::SetDef_TextColor(TColor color) {
  // Effect 0 is read, changed and written back, so its other fields keep their values.
  TEffect effect = Settings().GetEffect(0);
  effect.Foreground = color;
  Settings().SetEffect(0, effect);
  ReapplySettings();
}

void TCustomCodeMemo::SetDef_BackColor(TColor color) {
  TEffect effect = Settings().GetEffect(0);
  effect.Background = color;
  Settings().SetEffect(0, effect);
  ReapplySettings();
}

void TCustomCodeMemo::SetDef_FontStyle(std::uint8_t style) {
  TEffect effect = Settings().GetEffect(0);
  // Only the bold, italic, underline and strike-out bits are kept.
  effect.FontStyle = static_cast<std::uint8_t>(style & (fsBold | fsItalic | fsUnderline | fsStrikeOut));
  Settings().SetEffect(0, effect);
  ReapplySettings();
}

void TCustomCodeMemo::SetShowFocusLine(bool on) {
  if (on == showFocusLine_) return;
  showFocusLine_ = on;
  FullRepaint();
}

void TCustomCodeMemo::SetFont(const TFont& font) {
  metrics_.SetFont(font);
  // Inside the font notification only the measuring is left to do.
  if (fontChanging_) MeasureFont();
  else Perform(CM_FONTCHANGED);
}

// ---------------------------------------------------------------------------------------------
// Mouse and drop entry points of the window procedure

void TCustomCodeMemo::FilesDropped(const std::vector<std::string>& names, TPoint atPoint) {
  // Nothing happens unless both the option is set and a handler is assigned.
  if (!Settings().Has(smoProcessDroppedFiles) || !OnFilesDropped) return;
  TStringList list;
  for (const std::string& name : names) list.Add(name);
  OnFilesDropped(*this, list, atPoint);
}

void TCustomCodeMemo::DoubleClick(TPoint point) {
  // The gutter and the margin strip have presses of their own (a double click in the strip keeps the
  // line its first press selected).
  if (point.x < TextLeft() || !Settings().Has(smoWordSelect)) return;
  // Records when the double click arrived.
  lastDoubleClick_ = host_.TickCount();
  // A host may report a fourth quick press as a double click as well; only the second selects a word.
  if (clickCount_ == 1 || clickCount_ == 2) SelectWordAtCaret();
  // What follows the double click is a selecting drag from the word, never a text drag.
  dragPending_ = false;
  mouseSelecting_ = true;
  host_.InvalidateAll();
}

}  // namespace quintor
