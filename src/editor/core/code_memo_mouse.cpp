// Mouse presses, moves and releases on the control: caret placement, drag selection with autoscroll,
// double and triple clicks, Shift+click, line selection in the margin strip, gutter clicks, dragging
// of the right-margin and wrap-column guides, the pointer's cursor and hyperlinks.
#include <algorithm>
#include <string>
#include <utility>

#include "editor/core/code_memo.h"
#include "editor/core/cursor_numbers.h"

namespace quintor {

// ---------------------------------------------------------------------------------------------
// What lies under the pointer

TCustomCodeMemo::TMouseLine TCustomCodeMemo::MouseLineAt(int y) {
  const int at = OffsetFromPoint(TextLeft(), y);
  const TLineLocation where = store_->LocateOffset(at);
  TMouseLine line;
  line.Line = where.Line;
  line.Start = std::min(where.Start, store_->TextLength());
  // Through the line break, when there is one.
  line.End = std::min(line.Start + store_->LineLength(at) + 1, store_->TextLength());
  return line;
}

int TCustomCodeMemo::ColumnUnder(int x) const noexcept {
  return LeftColumn() + std::max(0, x - TextLeft()) / std::max(1, CharWidth());
}

int TCustomCodeMemo::CharUnder(int x, int y) {
  if (x < TextLeft() || y < 0) return -1;
  const int line = view_.TopLine + y / std::max(1, LineHeight());
  if (line >= store_->LineCount()) return -1;
  const TLineLocation at = store_->LineByIndex(line);
  const TLineNode* segment = at.Segment;
  if (segment == nullptr) return -1;
  const TDisplayLine shown = DisplayLineOf(segment);
  const TViewMetrics::TCell cell = metrics_.CellAt(shown, Settings(), LeftColumn(), x - TextLeft());
  if (cell.Beyond) return -1;
  // A TAB covers several display columns.
  return at.Start + shown.ColumnToChar[static_cast<std::size_t>(cell.Column)];
}

int TCustomCodeMemo::MouseCaretAt(int x, int y) {
  const int offset = OffsetFromPoint(x, y);
  mousePastEnd_ = false;
  mouseColumn_ = 0;
  if (!CaretAfterEOLActive() || y < 0) return offset;
  const int line = view_.TopLine + y / std::max(1, LineHeight());
  if (line >= store_->LineCount()) return offset;
  const TLineLocation at = store_->LineByIndex(line);
  const TLineNode* segment = at.Segment;
  if (segment == nullptr) return offset;
  // The caret stands before a line break, and before the first character of a wrapped continuation.
  const int endIndex =
      std::max(0, segment->EndsWithCR() || segment->Next != nullptr ? segment->Length() - 1 : segment->Length());
  const int endColumn = TTextStore::DisplayColumn(endIndex, segment, Tabs());
  const int cell = std::max(1, CharWidth());
  mouseColumn_ = LeftColumn() + (std::max(0, x - TextLeft()) + cell / 2) / cell;
  if (mouseColumn_ <= endColumn) return offset;
  mousePastEnd_ = true;
  return at.Start + endIndex;
}

void TCustomCodeMemo::FollowMouseColumn() {
  const bool wasVirtual = virtualCaret_;
  const int wasColumn = virtualColumn_;
  SetVirtualCaret(mousePastEnd_, mouseColumn_);
  // The offsets may stay the same while the caret moves in virtual space: that is a caret move too.
  if (virtualCaret_ != wasVirtual || (virtualCaret_ && virtualColumn_ != wasColumn)) NoteChange(cfCaret);
}

TCustomCodeMemo::TGuide TCustomCodeMemo::GuideUnder(int x, int y) {
  if (x < TextLeft() || y < 0) return TGuide::gNone;
  const int column = ColumnUnder(x);
  // A guide is drawn only right of the first visible column and inside the visible ones.
  if (column <= LeftColumn() || column >= LeftColumn() + VisibleColumns()) return TGuide::gNone;
  const bool margin = Settings().Has(smoShowRMargin) && RightMargin() == column;
  const bool wrap = Settings().Has(smoWordWrap) && Settings().Has(smoShowWrapColumn) && WrapAtColumn() == column;
  if (!margin && !wrap) return TGuide::gNone;
  // Over the text of its line the pointer selects text as anywhere else.
  const int line = view_.TopLine + y / std::max(1, LineHeight());
  if (line < store_->LineCount()) {
    const int length = TViewMetrics::ShownLength(DisplayLineOf(store_->LineByIndex(line).Segment));
    if (length >= column) return TGuide::gNone;
  }
  return margin ? TGuide::gRightMargin : TGuide::gWrapColumn;
}

bool TCustomCodeMemo::StyleInLine(int offset, std::uint8_t& style) const noexcept {
  const TLineLocation where = store_->LocateOffset(offset);
  const TLineNode* segment = where.Segment;
  if (segment == nullptr) return false;
  const int at = offset - where.Start;
  if (at < 0 || at >= segment->Length() || segment->CharAt(at) == kCR) return false;
  const std::uint8_t* styles = segment->StyleBytes();
  if (styles == nullptr) return false;
  style = styles[at];
  return true;
}

bool TCustomCodeMemo::IsHotspotStyle(std::uint8_t style) const {
  const int effect = Settings().GetMap(style);
  return Settings().GetEffect(effect).Hotspot;
}

std::uint8_t TCustomCodeMemo::StyleAtMouse() {
  if (!mouseMoved_) return 255;
  const int character = CharUnder(lastMouse_.x, lastMouse_.y);
  std::uint8_t style = 0;
  if (character < 0 || !StyleInLine(character, style)) return 255;
  return style;
}

// ---------------------------------------------------------------------------------------------
// Cursor

bool TCustomCodeMemo::OwnsCursor() const noexcept {
  return cursor_ == crHSplit || cursor_ == crVSplit || cursor_ == crIBeam || cursor_ == crDefault ||
         (cursor_ >= 22 && cursor_ <= 30) || cursor_ == HyperCursor;
}

void TCustomCodeMemo::ShowCursor(TCursor cursor) {
  if (!OwnsCursor()) return;
  cursor_ = cursor;
  host_.SetCursor(CursorShapeOf(cursor));
}

void TCustomCodeMemo::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  host_.SetCursor(CursorShapeOf(cursor));
}

void TCustomCodeMemo::MouseHover(int x, int y) {
  overHotspot_ = false;
  if (x < TextLeft()) {
    ShowCursor(crDefault);
    return;
  }
  // The guide's own column follows the pointer until the release: the splitter stays all the way.
  if (GuideDragging()) {
    ShowCursor(crHSplit);
    return;
  }
  if (Settings().HasHotspots()) {
    const int character = CharUnder(x, y);
    std::uint8_t style = 0;
    if (character >= 0 && StyleInLine(character, style) && IsHotspotStyle(style)) {
      overHotspot_ = true;
      ShowCursor(HyperCursor);
      if (OnHyperlinkHover) OnHyperlinkHover(*this);
      return;
    }
  }
  if (GuideUnder(x, y) != TGuide::gNone) {
    ShowCursor(crHSplit);
    return;
  }
  const int offset = OffsetFromPoint(x, y);
  const int start = SelStart();
  const int end = SelEnd();
  const bool overSelection = start != end && Settings().Has(smoOLEDragSource) && offset >= start && offset < end;
  ShowCursor(overSelection ? crDefault : crIBeam);
}

// ---------------------------------------------------------------------------------------------
// Guide lines

void TCustomCodeMemo::InvalidateGuide(int x) {
  if (x >= 0) host_.InvalidateRect(TRect(x, 0, x + 1, host_.ClientHeight()));
}

void TCustomCodeMemo::PlaceGuideDrag(int x) {
  const int oldX = guideDragX_;
  guideDragColumn_ = ColumnUnder(std::max(x, TextLeft()));
  // Past the last visible column there is nowhere to draw it, but the column still follows the pointer.
  guideDragX_ = guideDragColumn_ >= LeftColumn() + VisibleColumns()
                    ? -1
                    : TextLeft() + (guideDragColumn_ - LeftColumn()) * CharWidth();
  if (guideDragX_ == oldX) return;
  InvalidateGuide(oldX);
  InvalidateGuide(guideDragX_);
}

void TCustomCodeMemo::StartGuideDrag(TGuide guide, int x) {
  guideDrag_ = guide;
  guideDragX_ = -1;
  PlaceGuideDrag(x);
  ShowCursor(crHSplit);
}

void TCustomCodeMemo::MoveGuideDrag(int x, int y) {
  const int top = view_.TopLine;
  if (y < 0 && top > 0) ScrollTo(LeftColumn(), top - 1, true);
  else if (y > host_.ClientHeight() && top < store_->LineCount() - 1) ScrollTo(LeftColumn(), top + 1, true);
  // Near the edges the view follows the guide a column per move; the scroll repaints the text, which
  // takes the old line with it.
  const int left = LeftColumn();
  const int width = host_.ClientWidth();
  const int cell = std::max(1, CharWidth());
  if ((x < TextLeft() - Margin() || x < 2 * cell) && left > 0) {
    ScrollTo(left - 1, view_.TopLine, true);
  } else if (x > width || (guideDrag_ == TGuide::gRightMargin && x > width - 2 * cell)) {
    ScrollTo(left + 1, view_.TopLine, true);
  }
  if (LeftColumn() != left) guideDragX_ = -1;
  PlaceGuideDrag(x);
}

void TCustomCodeMemo::EndGuideDrag(bool apply) {
  const TGuide guide = guideDrag_;
  const int column = guideDragColumn_;
  guideDrag_ = TGuide::gNone;
  InvalidateGuide(guideDragX_);
  guideDragX_ = -1;
  if (!apply) return;
  if (guide == TGuide::gRightMargin) SetRightMargin(column);
  else if (guide == TGuide::gWrapColumn) SetWrapAtColumn(column);
}

void TCustomCodeMemo::CancelMouseCapture() noexcept {
  mouseSelecting_ = false;
  dragPending_ = false;
  EndAutoscroll();
  if (GuideDragging()) EndGuideDrag(false);
}

// ---------------------------------------------------------------------------------------------
// Hyperlinks

void TCustomCodeMemo::HyperlinkClick(int character, int caret) {
  if (!OnHyperlinkClick) return;
  std::uint8_t kind = 0;
  if (!StyleInLine(character, kind)) return;
  TLineLocation where = store_->LocateOffset(character);
  const TLineNode* segment = where.Segment;
  int at = character - where.Start;
  // Back to the first character of the run, across earlier lines that carry style bytes.
  for (;;) {
    if (at > 0) {
      if (segment->StyleBytes()[at - 1] != kind) break;
      --at;
      continue;
    }
    const TLineNode* previous = segment->Prev;
    if (previous == nullptr || previous->StyleBytes() == nullptr || previous->Length() == 0) break;
    if (previous->StyleBytes()[previous->Length() - 1] != kind) break;
    segment = previous;
    at = previous->Length() - 1;
  }
  std::string data;
  for (;;) {
    if (at < segment->Length()) {
      if (segment->StyleBytes()[at] != kind) break;
      data.push_back(segment->CharAt(at));
      ++at;
      continue;
    }
    const TLineNode* next = segment->Next;
    if (next == nullptr || next->StyleBytes() == nullptr) break;
    segment = next;
    at = 0;
  }
  SetSelection(caret, caret);
  OnHyperlinkClick(*this, data, kind);
}

// ---------------------------------------------------------------------------------------------
// Press, move, release

void TCustomCodeMemo::MousePlaceCaret(int offset, int line, int character) {
  dragPending_ = false;
  FollowMouseColumn();
  SetSelection(offset, offset);
  mouseSelecting_ = true;
  lastPressLine_ = line;
  std::uint8_t style = 0;
  if (overHotspot_ && Settings().HasHotspots() && character >= 0 && StyleInLine(character, style))
    HyperlinkClick(character, offset);
}

void TCustomCodeMemo::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!Enabled || !TabStop || !Visible) return;
  clickPending_ = button == TMouseButton::mbLeft;
  PressMouse(button, shift, x, y);
  if (OnMouseDown) OnMouseDown(*this, button, shift, x, y);
}

void TCustomCodeMemo::MouseMove(TShiftState shift, int x, int y) {
  MoveMouse(shift, x, y);
  if (Enabled && TabStop && Visible && OnMouseMove) OnMouseMove(*this, shift, x, y);
}

void TCustomCodeMemo::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (!Enabled || !TabStop) return;
  ReleaseMouse(button, x, y);
  if (button == TMouseButton::mbLeft && std::exchange(clickPending_, false)) {
    const bool inside = x >= 0 && y >= 0 && x < host_.ClientWidth() && y < host_.ClientHeight();
    if (inside && OnClick) OnClick(*this);
  }
  if (OnMouseUp) OnMouseUp(*this, button, shift, x, y);
}

void TCustomCodeMemo::DoMouseWheel(TShiftState shift, int notches, TPoint mousePos) {
  if (notches == 0) return;
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(*this, shift, notches * kWheelDelta, mousePos, handled);
  if (!handled) {
    const TMouseWheelUpDownEvent& upDown = notches < 0 ? OnMouseWheelDown : OnMouseWheelUp;
    if (upDown) upDown(*this, shift, mousePos, handled);
  }
  if (!handled) MouseWheel(notches);
}

void TCustomCodeMemo::PressMouse(TMouseButton button, TShiftState shift, int x, int y) {
  // Any press makes this control the one the shared key map (with its templates and auto-replace) serves.
  ListenToKeyController();
  if (button != TMouseButton::mbLeft) return;
  if (x < 0 || x > host_.ClientWidth()) return;

  const std::uint32_t now = host_.TickCount();
  const bool quick = now - lastPress_ < host_.DoubleClickTime();
  switch (clickCount_) {
    case 1: clickCount_ = quick ? 2 : 1; break;
    case 2: clickCount_ = quick ? 3 : 1; break;
    case 3: clickCount_ = 4; break;
    default: clickCount_ = 1; break;
  }
  lastPress_ = now;

  const int textLeft = TextLeft();
  if (textLeft > 0 && x < textLeft - Margin()) {
    if (!OnGutterClick) return;
    const TLineLocation where = store_->LocateOffset(OffsetFromPoint(textLeft, y));
    int lineNo = where.Line;
    // Beside a wrapped continuation the click belongs to the first display line of its text line.
    if (Settings().Has(smoWordWrap)) {
      const TLineNode* segment = where.Segment;
      while (segment != nullptr && segment->Prev != nullptr && (segment->LineFlags & lfContinuation) != 0) {
        segment = segment->Prev;
        --lineNo;
      }
    }
    OnGutterClick(*this, lineNo + 1);
    return;
  }
  if (x < textLeft) {
    const TMouseLine line = MouseLineAt(y);
    SetVirtualCaret(false, 0);
    SetSelection(line.Start, line.End);
    mouseSelecting_ = true;
    lastPressLine_ = line.Line;
    return;
  }

  const TGuide guide = GuideUnder(x, y);
  if (guide != TGuide::gNone) {
    StartGuideDrag(guide, x);
    return;
  }

  const int offset = MouseCaretAt(x, y);
  const TLineLocation at = store_->LineFromOffset(*this, offset);
  const int lineNo = at.Line;
  // Up and down go on from the clicked column (with the caret past line ends, SetSelection leaves it).
  rememberedColumn_ = at.Segment != nullptr && at.Line < store_->LineCount()
                          ? TTextStore::DisplayColumn(offset - at.Start, at.Segment, Tabs())
                          : 0;
  if (shift.Contains(TShiftFlag::ssShift)) {
    const int start = SelStart();
    const int end = SelEnd();
    // Clicked before the selection: the clicked point becomes the anchor and the caret stays at the old end.
    if (offset < start) {
      SetVirtualCaret(false, 0);
      SetSelection(offset, end);
    } else {
      FollowMouseColumn();
      SetSelection(start, offset);
    }
    mouseSelecting_ = true;
    return;
  }
  switch (clickCount_) {
    case 2:
      // The double-click message that follows selects the word; a drag then extends from its start.
      lastPressLine_ = lineNo;
      dragPending_ = false;
      FollowMouseColumn();
      SetSelection(offset, offset);
      mouseSelecting_ = true;
      return;
    case 3:
      if (lineNo == lastPressLine_) {
        dragPending_ = false;
        if (OnTripleClick) {
          OnTripleClick(*this, TPoint{x, y}, offset);
        } else {
          const TMouseLine line = MouseLineAt(y);
          SetVirtualCaret(false, 0);
          SetSelection(line.Start, line.End);
        }
        lastPressLine_ = lineNo;
        return;
      }
      MousePlaceCaret(offset, lineNo, CharUnder(x, y));
      return;
    default: {
      const int start = SelStart();
      const int end = SelEnd();
      if (start != end && start <= offset && offset <= end) {
        dragPending_ = true;
        lastPressLine_ = lineNo;
        return;
      }
      MousePlaceCaret(offset, lineNo, CharUnder(x, y));
      return;
    }
  }
}

void TCustomCodeMemo::MoveMouse(TShiftState shift, int x, int y) {
  lastMouse_ = TPoint{x, y};
  mouseMoved_ = true;
  if (!Enabled || !TabStop || !Visible) return;
  // The release went elsewhere (a dialog a click handler opened, a window that took the mouse): a move
  // with the button up ends the selecting or the guide drag instead of carrying it on.
  if ((mouseSelecting_ || GuideDragging()) && !shift.Contains(TShiftFlag::ssLeft) && !host_.LeftButtonDown())
    CancelMouseCapture();
  if (dragPending_) {
    // The first move after a press inside the selection drags the text out when the control is a drag
    // source; otherwise it neither drags nor selects.
    dragPending_ = false;
    if (Settings().Has(smoOLEDragSource) && SelStart() != SelEnd()) {
      host_.SetCursor(TCursorShape::csDrag);
      host_.StartTextDrag(GetSelText());
    }
    return;
  }
  if (GuideDragging()) {
    MoveGuideDrag(x, y);
  } else if (mouseSelecting_) {
    // Over the margin strip the selection stops at the first visible column; only the gutter and the
    // space past the client area scroll. (The two-character zones at the edges are a drag's.)
    const bool outside =
        y < 0 || y > host_.ClientHeight() || x < TextLeft() - Margin() || x > host_.ClientWidth();
    if (outside) {
      BeginAutoscroll(TPoint{x, y});
      UpdateAutoscroll(TPoint{x, y});
    } else {
      EndAutoscroll();
      const int offset = MouseCaretAt(std::max(x, TextLeft()), y);
      FollowMouseColumn();
      SetSelection(view_.SelAnchor, offset);
    }
  }
  MouseHover(x, y);
}

void TCustomCodeMemo::ReleaseMouse(TMouseButton button, int x, int y) {
  if (button != TMouseButton::mbLeft) return;
  if (dragPending_) {
    dragPending_ = false;
    const int offset = MouseCaretAt(std::max(x, TextLeft()), y);
    FollowMouseColumn();
    SetSelection(offset, offset);
  }
  mouseSelecting_ = false;
  EndAutoscroll();
  if (GuideDragging()) EndGuideDrag(true);
}

}  // namespace quintor
