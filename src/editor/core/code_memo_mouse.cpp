// Mouse presses, moves and releases on the control: caret placement, drag selection with autoscroll,
// double and triple clicks, Shift+click, line selection in the margin strip and gutter clicks.
#include <algorithm>
#include <string>

#include "editor/core/code_memo.h"

namespace quintor {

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
  const int effect = settings().GetMap(style);
  return settings().GetEffect(effect).Hotspot;
}

void TCustomCodeMemo::HyperlinkClick(int offset) {
  if (!OnHyperlinkClick) return;
  std::uint8_t kind = 0;
  if (!StyleInLine(offset, kind)) return;
  TLineLocation where = store_->LocateOffset(offset);
  const TLineNode* segment = where.Segment;
  int at = offset - where.Start;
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
  SetSelection(offset, offset);
  OnHyperlinkClick(*this, data, kind);
}

void TCustomCodeMemo::MousePlaceCaret(int offset, int line) {
  dragPending_ = false;
  SetSelection(offset, offset);
  mouseSelecting_ = true;
  lastPressLine_ = line;
  std::uint8_t style = 0;
  if (overHotspot_ && settings().HasHotspots() && StyleInLine(offset, style)) HyperlinkClick(offset);
}

void TCustomCodeMemo::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!Enabled || !TabStop || !Visible || button != TMouseButton::mbLeft) return;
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
    if (settings().Has(smoWordWrap)) {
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
    SetSelection(line.Start, line.End);
    mouseSelecting_ = true;
    lastPressLine_ = line.Line;
    return;
  }

  const int offset = OffsetFromPoint(x, y);
  const int lineNo = store_->LocateOffset(offset).Line;
  if (shift.Contains(TShiftFlag::ssShift)) {
    const int start = SelStart();
    const int end = std::max(view_.SelAnchor, view_.SelCaret);
    // Clicked before the selection: the clicked point becomes the anchor and the caret stays at the old end.
    if (offset < start) {
      SetSelection(offset, end);
    } else {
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
          SetSelection(line.Start, line.End);
        }
        lastPressLine_ = lineNo;
        return;
      }
      MousePlaceCaret(offset, lineNo);
      return;
    default: {
      const int start = SelStart();
      const int end = std::max(view_.SelAnchor, view_.SelCaret);
      if (start != end && start <= offset && offset <= end) {
        dragPending_ = true;
        lastPressLine_ = lineNo;
        return;
      }
      MousePlaceCaret(offset, lineNo);
      return;
    }
  }
}

void TCustomCodeMemo::MouseMove(TShiftState /*shift*/, int x, int y) {
  if (!Enabled || !TabStop || !Visible) return;
  if (dragPending_) {
    // The first move after a press inside the selection drags the text out when the control is a drag
    // source; otherwise it neither drags nor selects.
    dragPending_ = false;
    if (settings().Has(smoOLEDragSource) && SelStart() != std::max(view_.SelAnchor, view_.SelCaret)) {
      host_.SetCursor(TCursorShape::csDrag);
      host_.StartTextDrag(GetSelText());
    }
    return;
  }
  if (mouseSelecting_) {
    const bool outside = y < 0 || y > host_.ClientHeight() || x < TextLeft() || x > host_.ClientWidth();
    if (outside) {
      BeginAutoscroll(TPoint{x, y});
      UpdateAutoscroll(TPoint{x, y});
    } else {
      EndAutoscroll();
      SetSelection(view_.SelAnchor, OffsetFromPoint(std::max(x, TextLeft()), y));
    }
  }

  overHotspot_ = false;
  if (x < TextLeft()) {
    host_.SetCursor(TCursorShape::csArrow);
    return;
  }
  const int offset = OffsetFromPoint(x, y);
  std::uint8_t style = 0;
  if (settings().HasHotspots() && StyleInLine(offset, style) && IsHotspotStyle(style)) {
    overHotspot_ = true;
    host_.SetCursor(TCursorShape::csHand);
    if (OnHyperlinkHover) OnHyperlinkHover(*this);
    return;
  }
  const int start = SelStart();
  const int end = std::max(view_.SelAnchor, view_.SelCaret);
  const bool overSelection = start != end && settings().Has(smoOLEDragSource) && offset >= start && offset < end;
  host_.SetCursor(overSelection ? TCursorShape::csArrow : TCursorShape::csIBeam);
}

void TCustomCodeMemo::MouseUp(TMouseButton button, TShiftState /*shift*/, int x, int y) {
  if (!Enabled || !TabStop || button != TMouseButton::mbLeft) return;
  if (dragPending_) {
    dragPending_ = false;
    const int offset = OffsetFromPoint(std::max(x, TextLeft()), y);
    SetSelection(offset, offset);
  }
  mouseSelecting_ = false;
  EndAutoscroll();
}

}  // namespace quintor
