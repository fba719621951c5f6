// Lines and columns counted from 1, read from and written to the control's selection.
#include "editor/core/caret_control.h"

#include <algorithm>

#include "editor/core/code_memo.h"

namespace quintor {

namespace {
// On the empty line after a final line end the location names the last segment: no character of it
// lies on the caret's line.
bool AfterFinalBreak(const TTextStore& store, const TLineLocation& at) noexcept {
  return at.Segment == nullptr || at.Line >= store.LineCount();
}
}  // namespace

int TSM_CaretControl::CaretLine() const {
  return memo_.Store().LineFromOffset(memo_, memo_.SelCaret()).Line + 1;
}

int TSM_CaretControl::CaretColumn() const {
  TTextStore& store = memo_.Store();
  const TLineLocation at = store.LineFromOffset(memo_, memo_.SelCaret());
  if (AfterFinalBreak(store, at)) return 1;
  return memo_.SelCaret() - at.Start + 1;
}

int TSM_CaretControl::CaretDisplayColumn() const {
  if (memo_.VirtualCaret()) return memo_.VirtualColumn() + 1;
  TTextStore& store = memo_.Store();
  const TLineLocation at = store.LineFromOffset(memo_, memo_.SelCaret());
  if (AfterFinalBreak(store, at)) return 1;
  return TTextStore::DisplayColumn(memo_.SelCaret() - at.Start, at.Segment, memo_.Tabs()) + 1;
}

TPoint TSM_CaretControl::CaretPos() const { return TPoint{CaretDisplayColumn(), CaretLine()}; }

void TSM_CaretControl::SetCaretColumn(int n) {
  TTextStore& store = memo_.Store();
  const TLineLocation at = store.LineFromOffset(memo_, memo_.SelCaret());
  int caret = at.Start;
  if (!AfterFinalBreak(store, at)) caret += std::max(0, std::min(n - 1, at.Segment->Length() - 1));
  else if (at.Segment != nullptr) caret = store.TextLength();
  memo_.SetVirtualCaret(false, 0);
  memo_.SetSelection(caret, caret);
}

void TSM_CaretControl::SetCaretLine(int n) {
  TTextStore& store = memo_.Store();
  const int line = std::max(n, 1) - 1;
  int caret = 0;
  if (store.LineCount() == 0) {
    caret = 0;
  } else if (line >= store.LineCount()) {
    const TLineLocation last = store.LineByIndex(store.LineCount() - 1);
    caret = last.Segment->EndsWithCR() ? store.TextLength() : last.Start;
  } else {
    // The present display column is taken as a character index of the target segment and that
    // character's display column as the index: what the caret's line moves always did.
    const int column = CaretDisplayColumn() - 1;
    const TLineLocation to = store.LineByIndex(line);
    const int c = TTextStore::DisplayColumn(column, to.Segment, memo_.Tabs());
    caret = to.Start + std::max(0, std::min(c, to.Segment->Length() - 1));
  }
  memo_.SetVirtualCaret(false, 0);
  memo_.SetSelection(caret, caret);
}

int TSM_CaretControl::FirstVisibleLine() const { return static_cast<int>(memo_.Perform(SMM_TOPLINE)) + 1; }

void TSM_CaretControl::SetFirstVisibleLine(int n) { memo_.Perform(SMM_TOPLINE, smmSet, n - 1); }

}  // namespace quintor
