// The editor commands behind the action codes: caret moves, deletions, block and mode commands.
#include <algorithm>

#include "lang/action_codes.h"
#include "editor/core/code_memo.h"
#include "editor/core/ed_stream.h"
#include "editor/core/edit_guards.h"

namespace quintor {

namespace {
// Upper bound for virtualColumn_ when caRIGHT walks the caret past a line's end into virtual
// space.
constexpr int kMaxVirtualColumn = 2047;
// Used by caLINEEND to step back over trailing spaces and tabs.
bool IsBlank(char c) noexcept { return c == ' ' || c == kTAB; }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Word boundaries, read through an edit stream at the caret.

int TCustomCodeMemo::WordBefore(int offset) {
  // At or before the text's start the offset comes back unchanged, so 0 stays 0.
  if (offset <= 0) return offset;
  // A character belongs to a word run if it can either start a word or continue one.
  auto isWord = [this](char c) { return CharIsInWord(c) || CharStartsWord(c); };
  TEdStream stream(this);
  stream.AttachAt(offset);
  // atWord tests the character at the offset and afterWord the one before it. When both hold, the
  // caret is inside a word, the gap loop is skipped, and the result is that word's start.
  const bool atWord = !stream.AtEnd() && isWord(stream.PeekChar());
  stream.Retreat();
  const bool afterWord = isWord(stream.PeekChar());
  if (!atWord || !afterWord) {
    // Back over what is not a word, to the end of the previous word.
    while (!isWord(stream.PeekChar())) {
      // Only non-word characters lie before the caret. -1 tells callers there is no previous word,
      // and caWORDLEFT and DeleteWord turn it into 0.
      if (stream.CharPosition() == 0) return -1;
      stream.Retreat();
    }
  }
  // Back to the start of the word run.
  while (stream.CharPosition() > 0) {
    // Step back until a non-word character, then forward one to land on the run's first character.
    // A run reaching position 0 stops there.
    stream.Retreat();
    if (!isWord(stream.PeekChar())) {
      stream.Advance();
      break;
    }
  }
  // A run that begins with a character that cannot start a word starts one character later.
  if (!CharStartsWord(stream.PeekChar()) && stream.CharPosition() < offset) stream.Advance();
  return stream.CharPosition();
}

// Skips the current word and the gap after it, landing on the next word's start or the text's end.
// At or past the end it returns -1, which caWORDRIGHT treats as no move.
int TCustomCodeMemo::WordAfter(int offset) {
  const int length = store_->TextLength();
  if (offset >= length) return -1;
  auto isWord = [this](char c) { return CharIsInWord(c) || CharStartsWord(c); };
  TEdStream stream(this);
  stream.AttachAt(offset);
  if (CharStartsWord(stream.PeekChar())) stream.Advance();
  while (!stream.AtEnd() && CharIsInWord(stream.PeekChar())) stream.Advance();
  while (!stream.AtEnd() && !isWord(stream.PeekChar())) stream.Advance();
  return stream.CharPosition();
}

// ---------------------------------------------------------------------------------------------

void TCustomCodeMemo::MoveTo(int caret, bool extend) {
  // Without extend the anchor is the new caret, so the selection collapses.
  const int anchor = extend ? view_.SelAnchor : caret;
  NoteChange(cfCaret);
  ScrollCaretIntoView(caret);
  SetSelection(anchor, caret);
}

void TCustomCodeMemo::MoveVertically(int lines, bool extend, bool page) {
  const int caret = view_.SelCaret;
  const int lineCount = store_->LineCount();
  if (lineCount == 0) return;
  const TLineLocation at = store_->LineFromOffset(*this, caret);
  // LineFromOffset reports a line index equal to LineCount for the empty line after a final line
  // end.
  const bool afterFinalBreak = at.Line >= lineCount;
  const bool caeol = CaretAfterEOLActive();
  // The column the move aims for: the virtual column in virtual space, 0 after the final break,
  // else the caret's display column with tabs expanded.
  const int caretColumn = virtualCaret_ ? virtualColumn_
                          : afterFinalBreak ? 0
                                            : TTextStore::DisplayColumn(caret - at.Start, at.Segment, Tabs());
  // Pixel x of the caret. Plain up/down moves use it to find the column under the same x on the
  // target line.
  const int x = virtualCaret_ ? TextLeft() + (virtualColumn_ - LeftColumn()) * CharWidth() : PointFromOffset(caret).x;

  int target = at.Line + lines;
  if (lines < 0) {
    if (afterFinalBreak && !page) {
      // From the empty line after a final line end: the start of the last segment.
      rememberedColumn_ = 0;
      MoveTo(store_->LineByIndex(lineCount - 1).Start, extend);
      return;
    }
    if (at.Line == 0) {
      if (page) return;
      // On the first line an up move changes nothing but the pending column-track flag and a
      // collapsed selection.
      if (Settings().Has(smoColumnTrack) && !extend && !caeol) {
        verticalMovePending_ = true;
        SetSelection(caret, caret);
      }
      return;
    }
    target = std::max(0, target);
  } else {
    if (afterFinalBreak) return;
    if (at.Line >= lineCount - 1) {
      if (page) return;
      // On the last segment: after a final line end when there is one.
      if (at.Segment->EndsWithCR()) MoveTo(store_->TextLength(), extend);
      return;
    }
    target = std::min(lineCount - 1, target);
  }
  if (page) {
    // Paging scrolls the top line by the same count, clamped: TopLine 5 and lines -20 give top 0.
    const int top = std::clamp(view_.TopLine + lines, 0, std::max(0, lineCount - 1));
    ScrollTo(LeftColumn(), top, false);
  }
  const TLineLocation dest = store_->LineByIndex(target);
  int newCaret;
  if (caeol) {
    // The end index leaves out the last character when the segment ends with a CR or another
    // segment follows it.
    const int endIndex = dest.Segment->EndsWithCR() || dest.Segment->Next != nullptr ? dest.Segment->Length() - 1
                                                                                      : dest.Segment->Length();
    const int endColumn = TTextStore::DisplayColumn(endIndex, dest.Segment, Tabs());
    // Aiming past the line's end puts the caret at the end and keeps the column virtually. For
    // example, caretColumn 12 on a line ending at column 5 gives virtualColumn_ 12.
    if (caretColumn > endColumn) {
      newCaret = dest.Start + endIndex;
      virtualCaret_ = true;
      virtualColumn_ = caretColumn;
    } else {
      newCaret = dest.Start + TTextStore::CharIndexAtColumn(caretColumn, dest.Segment, Tabs());
      virtualCaret_ = false;
    }
  } else if (page) {
    // A page move without caret-after-EOL lands on the target line's start.
    newCaret = dest.Start;
  } else {
    newCaret = dest.Start + TTextStore::CharIndexAtColumn(ColumnAtPixel(x, dest.Segment), dest.Segment, Tabs());
  }
  if (!caeol && !extend && Settings().Has(smoColumnTrack)) verticalMovePending_ = true;
  const int anchor = extend ? view_.SelAnchor : newCaret;
  NoteChange(cfCaret);
  ScrollCaretIntoView(newCaret);
  // In virtual space the anchor and caret are written directly and reported with Changed, instead
  // of through SetSelection.
  if (virtualCaret_) {
    view_.SelAnchor = extend ? view_.SelAnchor : newCaret;
    view_.SelCaret = newCaret;
    Changed();
    return;
  }
  SetSelection(anchor, newCaret);
}

void TCustomCodeMemo::DeleteForward() {
  if (readOnly_) return;
  BeginGroup(gidDelete);
  // With a collapsed virtual caret, FillColumns first fills from the line's end column to the
  // virtual column, and virtual space is left. Only then does the forward delete act.
  if (virtualCaret_ && SelStart() == SelEnd()) {
    const int endColumn = CaretLineEndColumn();
    virtualCaret_ = false;
    FillColumns(endColumn, virtualColumn_, true);
  }
  // At the text's end with no selection nothing is deleted, but the delete group is still opened
  // and closed.
  if (SelStart() != SelEnd() || view_.SelCaret < store_->TextLength()) {
    if (SelStart() == SelEnd()) SetSelection(view_.SelCaret, view_.SelCaret + 1, true);
    ReplaceSel({});
  }
  EndGroup(gidDelete);
}

void TCustomCodeMemo::DeleteBackward() {
  if (readOnly_) return;
  // In virtual space, backspace only moves the caret one virtual column left and deletes nothing.
  if (CaretAfterEOLActive() && virtualCaret_) {
    ExecuteCommand(caLEFT, 0, false);
    return;
  }
  BeginGroup(gidDelete);
  if (SelStart() != SelEnd() || view_.SelCaret > 0) {
    if (SelStart() == SelEnd()) SetSelection(view_.SelCaret, view_.SelCaret - 1, true);
    ReplaceSel({});
  }
  EndGroup(gidDelete);
}

void TCustomCodeMemo::DeleteWord(bool previous) {
  const int target = previous ? WordBefore(view_.SelCaret) : WordAfter(view_.SelCaret);
  // A -1 from WordBefore means the text's start, and a -1 from WordAfter means no move. When
  // nothing would be removed, the function returns before any undo group opens.
  const int reached = target < 0 ? (previous ? 0 : view_.SelCaret) : target;
  if (reached == view_.SelCaret) return;
  const int group = previous ? gidDelPrevWord : gidDelNextWord;
  TUndoGroup undo(*this, group);
  {
    // The extending word move and the delete run under one update lock inside one undo group, so
    // one undo restores the word.
    const TUpdateLock lock(*this);
    ExecuteCommand(previous ? caWORDLEFT : caWORDRIGHT, 0, true);
    ExecuteCommand(caDELETE, 0, false);
  }
  undo.Close();
}

void TCustomCodeMemo::ScrollLines(int delta) { ScrollTo(LeftColumn(), view_.TopLine + delta, true); }

// Moves and other non-editing commands return directly. caDELETE, caBACKSPACE, the block commands,
// caDELETELINE and the word deletes break out to FinishEdit.
void TCustomCodeMemo::ExecuteCommand(int action, int /*reserved*/, bool extend) {
  const int caret = view_.SelCaret;
  const int length = store_->TextLength();
  const bool caeol = CaretAfterEOLActive();
  switch (action) {
    case caLEFT: {
      // The caret offset sits at its line's end here, so endColumn is where the gap begins. For
      // example, with endColumn 5 and virtualColumn_ 6, one left sets 5, leaves virtual space and
      // moves to the real caret.
      if (caeol && virtualCaret_) {
        const TLineLocation at = store_->LineFromOffset(*this, caret);
        const int endColumn = at.Segment == nullptr || at.Line >= store_->LineCount()
                                  ? 0
                                  : TTextStore::DisplayColumn(caret - at.Start, at.Segment, Tabs());
        --virtualColumn_;
        if (virtualColumn_ <= endColumn) virtualCaret_ = false;
        NoteChange(cfCaret);
        if (!virtualCaret_) MoveTo(caret, extend);
        else Changed();
        return;
      }
      if (caeol) {
        const TLineLocation at = store_->LineFromOffset(*this, caret);
        // With caret-after-EOL, left at a line's start does not wrap to the line before.
        if (caret == at.Start || at.Line >= store_->LineCount()) return;
      }
      MoveTo(std::max(0, caret - 1), extend);
      virtualColumn_ = rememberedColumn_;
      return;
    }
    case caRIGHT: {
      if (caeol) {
        if (virtualCaret_) {
          // Each right in virtual space adds one column, up to kMaxVirtualColumn, without moving
          // the caret offset.
          virtualColumn_ = std::min(kMaxVirtualColumn, virtualColumn_ + 1);
          NoteChange(cfCaret);
          Changed();
          return;
        }
        const TLineLocation at = store_->LineFromOffset(*this, caret);
        if (at.Segment != nullptr && at.Line < store_->LineCount()) {
          // Unlike the end index at caLINEEND, only a CR is left out here.
          const int endIndex = at.Segment->EndsWithCR() ? at.Segment->Length() - 1 : at.Segment->Length();
          // At the line's end, right enters virtual space one column past the end instead of going
          // to the next line.
          if (caret - at.Start == endIndex) {
            virtualCaret_ = true;
            virtualColumn_ = TTextStore::DisplayColumn(endIndex, at.Segment, Tabs()) + 1;
            NoteChange(cfCaret);
            Changed();
            return;
          }
        }
      }
      MoveTo(std::min(length, caret + 1), extend);
      return;
    }
    case caLINEHOME:
    case caLINEEND: {
      virtualCaret_ = false;
      const TLineLocation at = store_->LineFromOffset(*this, caret);
      // With no segment, or after the final break, the caret stays where it is and the selection
      // only collapses or extends.
      if (at.Segment == nullptr || at.Line >= store_->LineCount()) {
        MoveTo(caret, extend);
        return;
      }
      int target = at.Start;
      if (action == caLINEEND) {
        const TLineNode* s = at.Segment;
        int end = s->EndsWithCR() || s->Next != nullptr ? s->Length() - 1 : s->Length();
        while (end > 0 && IsBlank(s->Text()[end - 1])) --end;
        target = at.Start + end;
      }
      MoveTo(target, extend);
      return;
    }
    case caUP:
      MoveVertically(-1, extend, false);
      return;
    case caDOWN:
      MoveVertically(1, extend, false);
      return;
    case caPAGEUP:
      // A page is at least one row even when no row is visible.
      MoveVertically(-std::max(1, view_.VisibleRows), extend, true);
      return;
    case caPAGEDOWN:
      MoveVertically(std::max(1, view_.VisibleRows), extend, true);
      return;
    case caWORDLEFT: {
      virtualCaret_ = false;
      const int target = WordBefore(caret);
      MoveTo(target < 0 ? 0 : target, extend);
      return;
    }
    case caWORDRIGHT: {
      virtualCaret_ = false;
      const int target = WordAfter(caret);
      if (target < 0) return;
      MoveTo(target, extend);
      return;
    }
    case caDOCSTART:
      virtualCaret_ = false;
      virtualColumn_ = 0;
      MoveTo(0, extend);
      return;
    case caDOCEND:
      virtualCaret_ = false;
      // Already at the end, the selection is left untouched.
      if (caret == length) return;
      MoveTo(length, extend);
      return;
    case caCUT:
      CutAndFinish();
      return;
    case caCOPY:
      ClipboardCopy();
      return;
    case caPASTE:
      if (readOnly_) return;
      ClipboardPaste();
      virtualColumn_ = rememberedColumn_;
      return;
    case caDELETE:
      DeleteForward();
      break;
    case caBACKSPACE:
      DeleteBackward();
      break;
    case caBLOCKIND:
    case caBLOCKUND:
      if (readOnly_) return;
      if (action == caBLOCKIND) BlockIndent(0, false);
      else BlockUnindent(0);
      {
        const TLineLocation at = store_->LineFromOffset(*this, view_.SelAnchor);
        // After indenting or unindenting, virtualColumn_ follows the anchor's display column.
        virtualColumn_ = at.Segment == nullptr || at.Line >= store_->LineCount()
                             ? 0
                             : TTextStore::DisplayColumn(view_.SelAnchor - at.Start, at.Segment, Tabs());
      }
      break;
    case caINSTOGGLE:
      SetInsertMode(!insertMode_);
      Changed();
      host_.InvalidateAll();
      return;
    case caDELETELINE: {
      // Deletes only with a collapsed selection. The segment's length includes its line-end
      // character, so the whole line goes.
      if (readOnly_ || SelStart() != SelEnd()) return;
      const TLineLocation at = store_->LineFromOffset(*this, caret);
      if (at.Segment == nullptr || at.Line >= store_->LineCount()) return;
      SetSelection(at.Start, at.Start + at.Segment->Length(), true);
      ReplaceSel({});
      break;
    }
    case caUNDO:
      if (readOnly_) return;
      Undo();
      return;
    case caREDO:
      if (readOnly_) return;
      Redo();
      return;
    case caDELPREVWORD:
      DeleteWord(true);
      break;
    case caPRINTSEL:
      PrintSelection();
      return;
    case caDELNEXTWORD:
      DeleteWord(false);
      break;
    case caSCROLLUP:
      if (view_.TopLine > 0) {
        ScrollLines(-1);
        const TPoint p = PointFromOffset(view_.SelCaret);
        // If scrolling up leaves the caret outside the client area, the caret moves up one line
        // with it.
        if (p.y < 0 || p.y + LineHeight() >= host_.ClientHeight()) ExecuteCommand(caUP, 0, false);
      }
      return;
    case caSCROLLDOWN:
      if (view_.TopLine < store_->LineCount() - 1) {
        // A caret on the top line moves down first, so it stays in view after the scroll.
        if (LineOfOffset(view_.SelCaret) == view_.TopLine) ExecuteCommand(caDOWN, 0, false);
        ScrollLines(1);
      }
      return;
    default:
      // There are ten bookmark slots for each range, indexed from 0.
      if (action >= caSETBOOKMARK0 && action < caSETBOOKMARK0 + 10) ToggleBookmark(action - caSETBOOKMARK0);
      else if (action >= caGOTOBOOKMARK0 && action < caGOTOBOOKMARK0 + 10) GotoBookmark(action - caGOTOBOOKMARK0);
      return;
  }
  // Editing commands: the caret is kept visible and the change reported.
  FinishEdit();
}

}  // namespace quintor
