// The view of the control: selection with column tracking, font metrics, scrolling, the mapping
// between offsets and client pixels, the scroll bars and the caret.
#include <algorithm>

#include "editor/core/code_memo.h"

namespace quintor {

namespace {
// This is the upper bound for a caret column past the line's end. A request of 3000 is stored as
// 2047.
constexpr int kMaxVirtualColumn = 2047;
// Scroll-bar request codes.
constexpr int kLineUp = 0;
constexpr int kLineDown = 1;
constexpr int kPageUp = 2;
constexpr int kPageDown = 3;
constexpr int kThumbPosition = 4;
constexpr int kThumbTrack = 5;
constexpr int kTop = 6;
constexpr int kBottom = 7;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Selection

int TCustomCodeMemo::LineOfOffset(int offset) { return store_->LineFromOffset(*this, offset).Line; }

void TCustomCodeMemo::SetVirtualCaret(bool on, int column) noexcept {
  // The virtual caret turns on only while caret-after-EOL is active. When it is off, the column is
  // left as it was.
  virtualCaret_ = on && CaretAfterEOLActive();
  if (virtualCaret_) virtualColumn_ = std::clamp(column, 0, kMaxVirtualColumn);
}

void TCustomCodeMemo::MarkRepaint(int from, int to) noexcept {
  // With no lines there is no segment to locate.
  if (store_->LineCount() == 0) return;
  TLineLocation loc = store_->LocateOffset(from);
  for (TLineNode* s = loc.Segment; s != nullptr; s = s->Next) {
    s->LineState |= lsRepaint;
    loc.Start += s->Length();
    // After the add, loc.Start is the next segment's start, so the segment holding to is always
    // marked. A range that ends exactly where a segment starts also marks that following segment.
    if (loc.Start > to) break;
  }
}

void TCustomCodeMemo::SetSelection(int anchor, int caret, bool noRedraw) {
  const int oldStart = SelStart();
  const int oldEnd = SelEnd();
  const int length = store_->TextLength();
  // An anchor of -1 selects the whole text and ignores caret.
  if (anchor == -1) {
    view_.SelAnchor = 0;
    view_.SelCaret = length;
  } else {
    view_.SelAnchor = std::clamp(anchor, 0, length);
    view_.SelCaret = std::clamp(caret, 0, length);
  }
  // Column tracking runs only when the caret cannot go past the line's end. A virtual caret keeps
  // its own column instead.
  if (!Settings().Has(smoCaretAfterEOL)) {
    const TLineLocation at = store_->LineFromOffset(*this, view_.SelCaret);
    // The caret is not on a segment when the location has none, or when it lies at or past
    // LineCount.
    const bool onSegment = at.Segment != nullptr && at.Line < store_->LineCount();
    // Right after a vertical move the caret takes the remembered display column on its new line,
    // and the selection collapses there. Otherwise the caret's display column is remembered. For
    // example, a caret just after a leading TAB with a stop at 8 remembers column 8, and on the
    // line below "abcdefghij" it lands before the "i".
    if (verticalMovePending_ && Settings().Has(smoColumnTrack)) {
      if (onSegment) {
        view_.SelCaret = at.Start + TTextStore::CharIndexAtColumn(rememberedColumn_, at.Segment, Tabs());
        view_.SelAnchor = view_.SelCaret;
      }
    } else {
      rememberedColumn_ = onSegment ? TTextStore::DisplayColumn(view_.SelCaret - at.Start, at.Segment, Tabs()) : 0;
    }
  }
  // The vertical-move flag lasts for one SetSelection only.
  verticalMovePending_ = false;
  // The old range is repainted to clear its highlight, and the new one to draw it. With the focus
  // line shown, even an empty selection repaints so the line highlight follows the caret.
  if (ShowFocusLine() || oldStart != oldEnd) MarkRepaint(oldStart, oldEnd);
  if (ShowFocusLine() || SelStart() != SelEnd()) MarkRepaint(SelStart(), SelEnd());

  // Replayed selections and changes made during an update stop here, and scrolling and notifying
  // are left to whoever ends them.
  if (noRedraw || Updating()) return;
  // An unchanged range only re-highlights; a moved one reports cfCaret.
  if (oldStart == SelStart() && oldEnd == SelEnd()) Rehighlight();
  else NoteChange(cfCaret);
  // A virtual caret leaves the view where it is.
  if (!virtualCaret_) ScrollCaretIntoView(view_.SelCaret);
  Changed();
  host_.InvalidateAll();
}

int TCustomCodeMemo::SelLength() const {
  int length = SelEnd() - SelStart();
  // In CRLF style the store keeps one CR per line end, and each one counts as an extra character
  // to match what SelText returns. For example, "ab\rcd" has length 6.
  if (store_->LineEndStyle == lsCRLF && length > 0) {
    const std::string text = store_->GetText(SelStart(), SelEnd());
    length += static_cast<int>(std::count(text.begin(), text.end(), kCR));
  }
  return length;
}

std::string TCustomCodeMemo::SelText() const {
  std::string text = store_->GetText(SelStart(), SelEnd());
  if (store_->LineEndStyle != lsCRLF) return text;
  std::string out;
  // The reserve allows for one added LF per 16 characters before growing.
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    out += c;
    // Each stored CR gets an LF after it, so "ab\rcd" comes out as "ab\r\ncd".
    if (c == kCR) out += kLF;
  }
  return out;
}

void TCustomCodeMemo::SetInsertMode(bool on) noexcept {
  if (insertMode_ == on) return;
  insertMode_ = on;
  NoteChange(cfInsertMode);
}

// ---------------------------------------------------------------------------------------------
// Font and geometry

void TCustomCodeMemo::MeasureFont() {
  metrics_.MeasureFont();
  // Virtual columns are placed at a fixed CharWidth each, so a proportional font turns the virtual
  // caret off.
  if (!FixedPitch()) SetVirtualCaret(false, 0);
  Resize();
}

void TCustomCodeMemo::Resize() {
  const int width = host_.ClientWidth();
  const int height = host_.ClientHeight();
  view_.VisibleRows = metrics_.FitClient(width, height, TextLeft());
  const bool widthChanged = width != lastClientWidth_;
  lastClientWidth_ = width;
  // Only wrapping at the client width (WordWrapColumn 0) depends on it, so only a change of width
  // reflows.
  if (widthChanged && Settings().Has(smoWordWrap) && Settings().WordWrapColumn == 0 && store_->LineCount() > 0)
    store_->Reflow(*this, -1, -1);
  SyncScrollBars();
}

// ---------------------------------------------------------------------------------------------
// Scrolling

void TCustomCodeMemo::StoreEmptied() { metrics_.ResetDisplayExtent(); }

void TCustomCodeMemo::SetTopLine(int line) {
  view_.TopLine = line;
  // The store is asked to bring what it keeps for the top line in line with the new TopLine.
  store_->RefreshTopLine(*this);
}

void TCustomCodeMemo::ScrollTo(int column, int line, bool redraw) {
  // The max(0, …) keeps each range valid when the extent or the line count is 0; both then clamp
  // to 0.
  column = std::clamp(column, 0, std::max(0, HorizontalExtent() - 1));
  line = std::clamp(line, 0, std::max(0, store_->LineCount() - 1));
  // moved is taken before SetLeftColumn changes LeftColumn.
  const bool moved = line != view_.TopLine || column != LeftColumn();
  metrics_.SetLeftColumn(column);
  // The top line is set again even when it is unchanged if the store has no top-line entry cached.
  if (line != view_.TopLine || store_->TopLineCache(*this) == nullptr) SetTopLine(line);
  if (moved) NoteChange(cfScroll);
  // Without redraw, only the position and the cfScroll note change.
  if (!redraw) return;
  MarkShownRows(lsRepaint);
  Changed();
  SyncScrollBars();
  host_.InvalidateAll();
}

void TCustomCodeMemo::ScrollCaretIntoView(int offset) {
  const int clientWidth = host_.ClientWidth();
  const int clientHeight = host_.ClientHeight();
  // There is nothing to fit into a client with no text width or no height. Returning here also
  // keeps LineHeight from being a divisor when it is not positive.
  if (TextLeft() >= clientWidth || clientHeight == 0 || LineHeight() <= 0) return;
  const int oldTop = view_.TopLine;
  const int oldLeft = LeftColumn();
  const int lineCount = store_->LineCount();
  store_->RefreshTopLine(*this);

  // Vertical: the nearest top line that shows the offset's row whole.
  const TLineLocation at = store_->LineFromOffset(*this, offset);
  const int line = at.Line;
  int top = view_.TopLine;
  if (line < top) top = std::max(0, line);
  const int rows = clientHeight / LineHeight();
  if (clientHeight > LineHeight() && (line - top + 1) * LineHeight() > clientHeight)
    top = std::min(std::max(top, line + 1 - std::max(rows, 1)), std::max(0, lineCount - 1));
  if (top != view_.TopLine) SetTopLine(top);

  // Horizontal.
  const TLineNode* segment = at.Line < lineCount ? at.Segment : nullptr;
  // The caret column is the virtual column if there is one, otherwise the TAB-expanded display
  // column, and 0 past the last line.
  const int caretColumn = virtualCaret_ ? virtualColumn_
                          : segment != nullptr ? TTextStore::DisplayColumn(offset - at.Start, segment, Tabs())
                                               : 0;
  auto caretX = [&] {
    if (virtualCaret_) return TextLeft() + (virtualColumn_ - LeftColumn()) * CharWidth();
    return PixelOfColumn(caretColumn, segment);
  };
  const int segmentLength = segment != nullptr ? segment->Length() : 0;
  // While the caret lies beyond the right edge, the view steps 8 columns right. It is bounded by
  // the segment's length, or by the virtual column plus one, so the loop always ends.
  while (caretX() >= clientWidth && LeftColumn() < std::max(segmentLength, virtualCaret_ ? virtualColumn_ + 1 : 0))
    metrics_.SetLeftColumn(LeftColumn() + 8);
  if (caretColumn < LeftColumn() || caretX() < 0) {
    while ((caretColumn < LeftColumn() || caretX() < 0) && LeftColumn() >= 1) metrics_.SetLeftColumn(std::max(0, LeftColumn() - 8));
  } else if (VisibleColumns() > 0) {
    while (caretColumn >= LeftColumn() + VisibleColumns()) metrics_.SetLeftColumn(LeftColumn() + 8);
  }
  // With word wrap on, a caret that fits in the visible columns pulls the view back to column 0.
  if (Settings().Has(smoWordWrap) && caretColumn < VisibleColumns()) metrics_.SetLeftColumn(0);

  // Only a real move reports cfScroll, repaints and updates the bars.
  if (view_.TopLine != oldTop || LeftColumn() != oldLeft) {
    NoteChange(cfScroll);
    MarkShownRows(lsRepaint);
    host_.InvalidateAll();
    SyncScrollBars();
  }
}

void TCustomCodeMemo::SyncScrollBars() {
  // During an update this returns early, which is why EndUpdate callers call it again afterwards.
  if (Updating() || (host_.ClientWidth() <= 0 && host_.ClientHeight() <= 0)) return;
  // What is not on screen now keeps the bars it showed; the next paint after it comes back sets them.
  if ((!Visible && !DesignMode()) || printing_ || Loading() || Destroying()) return;
  const bool horizontal = ScrollBars() == TScrollStyle::ssHorizontal || ScrollBars() == TScrollStyle::ssBoth;
  const bool vertical = ScrollBars() == TScrollStyle::ssVertical || ScrollBars() == TScrollStyle::ssBoth;
  TScrollInfo h;
  h.Page = horizontal ? VisibleColumns() : 0;
  // Word wrap, or no horizontal bar, leaves a horizontal range of 0.
  h.Max = Settings().Has(smoWordWrap) || !horizontal ? 0 : HorizontalExtent();
  h.Pos = LeftColumn();
  h.Enabled = horizontal && h.Max > h.Page;
  host_.SetScrollInfo(TScrollBarKind::sbHorizontal, h);
  if (!vertical) return;
  const int lines = store_->LineCount();
  // The line counts are divided by the factor for the bar. For example, with a factor of 4 and
  // 1000 lines, Max becomes 250; VScroll multiplies a thumb position by ThumbFactor().
  const int thumbFactor = metrics_.FitThumbFactor(lines);
  TScrollInfo v;
  v.Page = view_.VisibleRows;
  // When scrolled down in a text shorter than a page, the page is the lines from the top line on.
  // For example, 10 lines with top 4 give a page of 6.
  if (view_.TopLine > 0 && lines < view_.VisibleRows) v.Page = lines - view_.TopLine;
  v.Max = lines;
  v.Pos = view_.TopLine;
  v.Page /= thumbFactor;
  v.Max /= thumbFactor;
  v.Pos /= thumbFactor;
  v.Enabled = v.Max > v.Page;
  host_.SetScrollInfo(TScrollBarKind::sbVertical, v);
}

void TCustomCodeMemo::HScroll(int code, int thumb) {
  // The page is counted in whole columns, and max(1, …) guards against a zero character width.
  const int page = host_.ClientWidth() / std::max(1, CharWidth());
  int column = LeftColumn();
  switch (code) {
    case kLineUp: column -= 1; break;
    case kLineDown: column += 1; break;
    case kPageUp: column -= page; break;
    case kPageDown: column += page; break;
    case kThumbPosition:
    case kThumbTrack: column = thumb; break;
    case kTop: column = 0; break;
    // The end goes one past the range, and ScrollTo clamps it to HorizontalExtent() - 1.
    case kBottom: column = HorizontalExtent(); break;
    default: return;
  }
  // ScrollTo clamps results out of range, such as -1 from a line-up at column 0.
  ScrollTo(column, view_.TopLine, true);
}

void TCustomCodeMemo::VScroll(int code, int thumb) {
  const int page = host_.ClientHeight() / std::max(1, LineHeight());
  int line = view_.TopLine;
  switch (code) {
    case kLineUp: line -= 1; break;
    case kLineDown: line += 1; break;
    case kPageUp: line -= page; break;
    case kPageDown: line += page; break;
    case kThumbPosition:
    // The thumb's low 16 bits are read as signed and then scaled back to a line by ThumbFactor().
    case kThumbTrack: line = static_cast<std::int16_t>(thumb) * ThumbFactor(); break;
    case kTop: line = 0; break;
    // LineCount is one past the last line; ScrollTo's clamp brings it to the last line.
    case kBottom: line = store_->LineCount(); break;
    default: return;
  }
  ScrollTo(LeftColumn(), line, true);
}

void TCustomCodeMemo::LineScroll(int dx, int dy) { ScrollTo(LeftColumn() + dx, view_.TopLine + dy, true); }

// Positive notches scroll toward the top. For example, 1 notch with 3 wheel lines gives dy = -3.
void TCustomCodeMemo::MouseWheel(int notches) { LineScroll(0, -notches * host_.WheelScrollLines()); }

// ---------------------------------------------------------------------------------------------
// Autoscroll: one step per timer tick while the left button stays down.

void TCustomCodeMemo::BeginAutoscroll(TPoint mouse) {
  autoscrollPoint_ = mouse;
  // There is only one timer, firing every 50 ms; later calls just move the point it reads.
  if (autoscrollTimer_ == 0) autoscrollTimer_ = host_.StartTimer(50, [this] { AutoscrollStep(); });
}

void TCustomCodeMemo::EndAutoscroll() {
  if (autoscrollTimer_ != 0) host_.StopTimer(autoscrollTimer_);
  autoscrollTimer_ = 0;
}

void TCustomCodeMemo::AutoscrollStep() {
  // Autoscroll stops once the button is released or the focus leaves.
  if (!host_.LeftButtonDown() || !host_.Focused()) {
    EndAutoscroll();
    return;
  }
  const bool horizontal = ScrollBars() == TScrollStyle::ssHorizontal || ScrollBars() == TScrollStyle::ssBoth;
  const bool vertical = ScrollBars() == TScrollStyle::ssVertical || ScrollBars() == TScrollStyle::ssBoth;
  const TPoint p = autoscrollPoint_;
  const int width = host_.ClientWidth();
  const int height = host_.ClientHeight();
  bool stepped = false;
  // Each tick steps in one direction only: up, down, left, right, in that order. Scrolling up puts
  // the caret at the top-left of the new first row.
  if (vertical && p.y < 0 && view_.TopLine > 0) {
    ScrollTo(LeftColumn(), view_.TopLine - 1, true);
    view_.SelCaret = OffsetFromPoint(0, 0);
    stepped = true;
  } else if (vertical && p.y > height && view_.TopLine < store_->LineCount() - 1) {
    ScrollTo(LeftColumn(), view_.TopLine + 1, true);
    // Scrolling down puts the caret at the text start of the last visible row.
    view_.SelCaret = OffsetFromPoint(TextLeft(), std::max(0, view_.VisibleRows - 1) * LineHeight());
    stepped = true;
  } else if (horizontal && p.x < TextLeft() && LeftColumn() > 0) {
    ScrollTo(LeftColumn() - 1, view_.TopLine, true);
    view_.SelCaret = OffsetFromPoint(TextLeft(), p.y);
    stepped = true;
  } else if (horizontal && p.x > width && LeftColumn() < HorizontalExtent() - 1) {
    ScrollTo(LeftColumn() + 1, view_.TopLine, true);
    view_.SelCaret = OffsetFromPoint(width - 1, p.y);
    stepped = true;
  }
  // A pointer back inside the window, or a view already at its limit, ends the autoscroll.
  if (!stepped) {
    EndAutoscroll();
    return;
  }
  // The caret went to the text at the window's edge: out of virtual space.
  SetVirtualCaret(false, 0);
  NoteChange(cfCaret);
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Offsets and pixels

TPoint TCustomCodeMemo::PointFromOffset(int offset) {
  const TLineLocation at = store_->LineFromOffset(*this, offset);
  const int row = at.Line - view_.TopLine;
  // Lines above the top answer (-1, -1); lines below the window still get a y past the client
  // height.
  if (row < 0) return {-1, -1};
  const TLineNode* segment = at.Line < store_->LineCount() ? at.Segment : nullptr;
  const int column = segment != nullptr ? TTextStore::DisplayColumn(offset - at.Start, segment, Tabs()) : 0;
  return {PixelOfColumn(column, segment), row * LineHeight()};
}

int TCustomCodeMemo::OffsetFromPoint(int x, int y) {
  const int rowHeight = std::max(1, LineHeight());
  // This rounds toward minus infinity, so with a height of 16, y = -1 is row -1 and y = -17 is row
  // -2.
  const int row = y >= 0 ? y / rowHeight : -((-y + rowHeight - 1) / rowHeight);
  const int line = std::max(0, view_.TopLine + row);
  // A point below the last line maps to the end of the text.
  if (line >= store_->LineCount()) return store_->TextLength();
  const TLineLocation at = store_->LineByIndex(line);
  const int column = ColumnAtPixel(x, at.Segment);
  return at.Start + TTextStore::CharIndexAtColumn(column, at.Segment, Tabs());
}

// ---------------------------------------------------------------------------------------------
// Caret and focus

void TCustomCodeMemo::PlaceCaret() {
  if (!host_.Focused()) return;
  TPoint p = PointFromOffset(view_.SelCaret);
  if (virtualCaret_) p.x = TextLeft() + (virtualColumn_ - LeftColumn()) * CharWidth();
  // No caret is created while its spot lies outside the text area of the client.
  if (p.x < TextLeft() || p.x >= host_.ClientWidth() || p.y < 0 || p.y >= host_.ClientHeight()) return;
  int width = 2;
  // The caret is a 2-pixel bar, except in overwrite mode with the block option, where it is one
  // character wide.
  if (!insertMode_ && Settings().Has(smoBlockOverwriteCursor)) {
    width = CharWidth();
    const TLineLocation at = store_->LocateOffset(view_.SelCaret);
    if (!virtualCaret_ && at.Segment != nullptr && view_.SelCaret < store_->TextLength()) {
      const char c = at.Segment->Text()[view_.SelCaret - at.Start];
      // The block takes the width of the character under the caret; CR and TAB keep CharWidth.
      if (c != kCR && c != kTAB) width = host_.Metrics().TextWidth(Font(), std::string_view(&c, 1));
    }
  }
  host_.CreateCaret(width, LineHeight());
  host_.SetCaretPos(p);
}

void TCustomCodeMemo::DoEnter() {
  // The caret is placed after the repaint is requested, and OnEnter runs last.
  ListenToKeyController();
  host_.InvalidateAll();
  PlaceCaret();
  if (OnEnter) OnEnter(*this);
}

void TCustomCodeMemo::DoExit() {
  host_.DestroyCaret();
  // A button held while the focus goes is not released here: nothing the mouse began goes on.
  CancelMouseCapture();
  host_.InvalidateAll();
  if (OnExit) OnExit(*this);
}

}  // namespace quintor
