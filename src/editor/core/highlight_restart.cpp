// Where a run of the highlighter restarts: just before the first changed line, at a token value the
// language names as a safe restart, moved to where the scanner's state is known for certain.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "editor/core/highlight_run.h"

namespace quintor {

int TCustomCodeMemo::THighlightRun::SegmentStart(TLineNode* target) const {
  TTextStore& store = *memo_.store_;
  if (target == store.FirstSegment()) return 0;
  // The first changed line lies next to the caret after an edit: look both ways from there.
  const TLineLocation at = store.LocateOffset(memo_.view_.SelCaret);
  TLineNode* forward = at.Segment;
  int forwardStart = at.Start;
  TLineNode* backward = at.Segment;
  int backwardStart = at.Start;
  while (forward != nullptr || backward != nullptr) {
    if (forward == target) return forwardStart;
    if (backward == target) return backwardStart;
    if (forward != nullptr) {
      forwardStart += forward->Length();
      forward = forward->Next;
    }
    if (backward != nullptr) {
      backward = backward->Prev;
      if (backward != nullptr) backwardStart -= backward->Length();
    }
  }
  return 0;  // not in the list: the store's invariants say this cannot be
}

TCustomCodeMemo::THighlightRun::TRestart TCustomCodeMemo::THighlightRun::FindRestart(TLineNode* first,
                                                                                     int firstStart) {
  TRestart restart;
  TLineNode* s = first->Prev != nullptr ? first->Prev : first;
  restart.Segment = s;
  restart.SegmentStart = s == first ? firstStart : firstStart - s->Length();
  restart.Counter = s == first ? 0 : -1;
  // A run from the first segment starts at the start of the text: a restart found inside that segment
  // would leave the values before it as they were, though the whole segment is what changed.
  if (s == first) return restart;
  const std::uint8_t* style = s->StyleBytes();
  if (style == nullptr || s->Length() == 0) return restart;
  if (anchors_.Has(0) && style[0] == 0) return restart;

  const std::uint8_t fallback = !anchors_.Has(0) && anchors_.Has(255) ? 0 : style[s->Length() - 1];
  TLineNode* seg = s;
  int segStart = restart.SegmentStart;
  int counter = restart.Counter;
  int i = s->Length() - 1;
  // Back to the nearest character whose value is an anchor (the text's first character counts as one).
  for (;;) {
    if (anchors_.Has(seg->StyleBytes()[i]) || (i == 0 && seg->Prev == nullptr)) break;
    if (i > 0) {
      --i;
      continue;
    }
    TLineNode* prev = seg->Prev;
    if (!prev->HasStyle() || prev->Length() == 0) {
      // Nothing is known before here: that segment is taken as plain text and the run starts after it.
      std::memset(prev->EnsureStyleBytes(), 0, static_cast<std::size_t>(prev->Length()));
      prev->SetEndState(TLineNode::kUnknownEndState);
      prev->LineState = static_cast<std::uint16_t>((prev->LineState & ~(lsRescan | lsRestyle)) | lsRepaint);
      restart.Segment = seg;
      restart.SegmentStart = segStart;
      restart.Column = 0;
      restart.Counter = counter;
      restart.Value = fallback;
      return restart;
    }
    seg = prev;
    segStart -= prev->Length();
    --counter;
    i = prev->Length() - 1;
  }
  // Then back over the run of that value: the restart is its first character.
  const std::uint8_t value = seg->StyleBytes()[i];
  for (;;) {
    if (i > 0) {
      if (seg->StyleBytes()[i - 1] != value) break;
      --i;
      continue;
    }
    TLineNode* prev = seg->Prev;
    if (prev == nullptr || !prev->HasStyle() || prev->Length() == 0 ||
        prev->StyleBytes()[prev->Length() - 1] != value)
      break;
    seg = prev;
    segStart -= prev->Length();
    --counter;
    i = prev->Length() - 1;
  }
  restart.Segment = seg;
  restart.SegmentStart = segStart;
  restart.Column = i;
  restart.Counter = counter;
  restart.Value = value;
  return restart;
}

bool TCustomCodeMemo::THighlightRun::Reproduces(std::uint32_t endState, int value) {
  if (value >= 0) {
    scanner_->ResetToToken(value);
  } else {
    const TStateSet* known = Highlighter().Known(endState);
    if (known == nullptr) return false;
    scanner_->ResetToStates(*known);
  }
  return EndState() == endState;
}

void TCustomCodeMemo::THighlightRun::MakeExact(TRestart& restart) {
  if (scanner_ == nullptr) return;
  // Back to the nearest segment start whose state is known.
  TLineNode* seg = restart.Segment;
  int segStart = restart.SegmentStart;
  int counter = restart.Counter;
  // Whether a segment passed on the way has values that no scan made (they are scanned again then).
  bool unknownValues = false;
  for (;;) {
    TLineNode* prev = seg->Prev;
    if (prev == nullptr) {
      scanner_->ResetToToken(0);  // the start of the text
      break;
    }
    const std::uint32_t endState = prev->EndState();
    if (endState > kStatelessEnd && prev->HasStyle() && prev->Length() > 0) {
      // The states met there before, then those the language's restart values give.
      const int candidates[] = {-1, restart.Value, prev->StyleBytes()[prev->Length() - 1], 0};
      if (std::any_of(std::begin(candidates), std::end(candidates),
                      [&](int candidate) { return Reproduces(endState, candidate); }))
        break;
    }
    unknownValues = unknownValues || endState == TLineNode::kUnknownEndState;
    seg = prev;
    segStart -= prev->Length();
    --counter;
  }
  restart.Prepared = true;
  const int target = restart.SegmentStart + restart.Column;
  if (segStart == target) return;
  if (unknownValues) {
    restart = TRestart{seg, segStart, 0, counter, restart.Value, true};
    return;
  }
  // From there to the restart point silently: the run then begins where the language says, in the
  // state the text really has there.
  const TStateSet known = scanner_->CurrentStates();
  Stream().AttachSegment(seg, 0, segStart);
  if (ScanUpTo(target)) return;
  // No token ends at the restart point in the true scan: the run starts where the state is known.
  scanner_->ResetToStates(known);
  restart.Segment = seg;
  restart.SegmentStart = segStart;
  restart.Column = 0;
  restart.Counter = counter;
}

bool TCustomCodeMemo::THighlightRun::ScanUpTo(int target) {
  TEdStream& stream = Stream();
  bool containerMode = false;
  while (!stream.AtEnd()) {
    const int start = stream.CharPosition();
    if (!containerMode && !Inside()) {
      if (start == target) return true;
      if (start > target) return false;
    }
    int length = 0;
    (void)scanner_->GetToken(stream, length);
    if (length <= 0) stream.Advance();
    if (!containerMode && Inside()) {
      // As the run does: the container's text is scanned again from its start.
      stream.SetCharPosition(start);
      containerMode = true;
    } else if (containerMode && !Inside()) {
      containerMode = false;
    }
  }
  return stream.CharPosition() == target && !containerMode && !Inside();
}

}  // namespace quintor
