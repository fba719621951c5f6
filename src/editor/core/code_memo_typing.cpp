// Typing, Enter with auto-indent, Tab to column, blank filling, word selection and block indent.
#include <algorithm>

#include "editor/core/code_memo.h"
#include "editor/core/edit_guards.h"
#include "editor/core/selection_edit.h"
#include "platform/exceptions.h"

namespace quintor {

namespace {
bool IsBlank(char c) noexcept { return c == ' ' || c == kTAB; }
bool IsAsciiLetter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

bool TCustomCodeMemo::CharStartsWord(char c) const {
  if (fn_CharStartsWord) return fn_CharStartsWord(c);
  // Without a callback, a word starts only with an ASCII letter or an underscore; bytes above 127
  // never start one.
  return IsAsciiLetter(c) || c == '_';
}

bool TCustomCodeMemo::CharIsInWord(char c) const {
  if (fn_CharIsInWord) return fn_CharIsInWord(c);
  // The default also takes digits, apostrophes and hyphens, so don't and x-ray each count as one
  // word.
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '\'' || c == '-';
}

void TCustomCodeMemo::SetIndentStep(int value) noexcept {
  // Values outside 1 to 19 are ignored, and the step stays as it was.
  if (value >= 1 && value <= 19) Settings().IndentStep = value;
}

void TCustomCodeMemo::SetTabDefault(int value) {
  Settings().Tabs.SetTabDefault(value);
  TabStopsChanged();
}

void TCustomCodeMemo::SetTabColumns(const std::string& text) {
  Settings().Tabs.SetColumnsText(text);
  TabStopsChanged();
}

// Builds blanks covering display columns from to to. With smoUseTAB and smoSmartFill it adds a TAB
// for each tab stop up to to, then spaces for the rest: with stops every 8 columns, 3 to 19 gives
// two TABs (to 8, then 16) and three spaces. With insert set, the blanks replace the selection
// even when there are none.
std::string TCustomCodeMemo::FillColumns(int from, int to, bool insert) {
  std::string blanks;
  if (to > from) {
    int column = from;
    if (Settings().Has(smoUseTAB) && Settings().Has(smoSmartFill)) {
      for (int stop = Tabs().NextTabStop(column); stop <= to; stop = Tabs().NextTabStop(column)) {
        blanks += kTAB;
        column = stop;
      }
    }
    blanks.append(static_cast<std::size_t>(to - column), ' ');
  }
  if (insert) {
    NoteChange(cfKey);
    ReplaceSel(blanks);
  }
  return blanks;
}

void TCustomCodeMemo::TypeChar(char ch) {
  if (readOnly_) return;
  BeginGroup(gidTyping);
  NoteChange(cfKey | cfCaret | cfText);
  int indent = -1;
  // With auto-indent, Enter measures the blanks before the caret on its line; -1 means no indent
  // is added after the break.
  if (ch == kCR && Settings().Has(smoAutoIndent)) {
    const TLineLocation at = store_->LineFromOffset(*this, view_.SelCaret);
    const bool onSegment = at.Segment != nullptr && at.Line < store_->LineCount();
    if (!onSegment) {
      indent = 0;  // the empty line after a final line end
    } else {
      const int column = view_.SelCaret - at.Start;
      int i = 0;
      while (i < at.Segment->Length() && i < column && IsBlank(at.Segment->Text()[i])) ++i;
      // With no blanks before the caret, an empty line (its first character is its line end) gets
      // 0, which below means taking the indent of a line above; any other line gets none.
      if (i == 0 && at.Segment->Text()[0] != kCR) indent = -1;
      else indent = TTextStore::DisplayColumn(i, at.Segment, Tabs());
    }
  }
  // In overwrite mode with no selection, the character under the caret is selected so that the
  // typed one replaces it. This is skipped when that character is a line end or the caret is at
  // the text's end, and Enter never overwrites.
  if (!insertMode_ && SelStart() == SelEnd() && ch != kCR && view_.SelCaret < store_->TextLength()) {
    const TLineLocation at = store_->LocateOffset(view_.SelCaret);
    if (at.Segment->Text()[view_.SelCaret - at.Start] != kCR) SetSelection(view_.SelCaret, view_.SelCaret + 1, true);
  }
  ReplaceSel(std::string_view(&ch, 1));
  if (indent >= 0) {
    int target = indent;
    if (indent == 0) {
      // Take the indent of the nearest line above that holds more than blanks.
      const TLineLocation here = store_->LineFromOffset(*this, view_.SelCaret);
      // The search starts on the segment above the caret's new line, or at the last segment when
      // the caret is past the final line end.
      TLineNode* s = here.Line < store_->LineCount() ? here.Segment->Prev : store_->LastSegment();
      for (; s != nullptr; s = s->Prev) {
        int i = 0;
        while (i < s->Length() && IsBlank(s->Text()[i])) ++i;
        if (i < s->Length() && s->Text()[i] != kCR) {
          target = TTextStore::DisplayColumn(i, s, Tabs());
          break;
        }
      }
    }
    // A target of 0 means no line above held more than blanks, so nothing is inserted.
    if (target > 0) FillColumns(0, target, true);
  }
  EndGroup(gidTyping);
}

void TCustomCodeMemo::TabKey() {
  if (readOnly_) return;
  BeginGroup(gidTyping);
  const TLineLocation at = store_->LineFromOffset(*this, view_.SelCaret);
  const bool afterFinalBreak = at.Segment != nullptr && at.Line >= store_->LineCount();
  const int column = at.Segment == nullptr || afterFinalBreak
                         ? 0
                         : TTextStore::DisplayColumn(view_.SelCaret - at.Start, at.Segment, Tabs());
  int target = -1;
  // With tab-to-column, the first line above that reaches past the caret's column gives the
  // target: from the character at that column, skip the rest of its word and then the blanks after
  // it. Above int, two spaces, value; a caret at column 0 goes to column 5. Running off the line's
  // end takes its last character.
  if (Settings().Has(smoTabToColumn) && at.Segment != nullptr) {
    const TLineNode* above = afterFinalBreak ? at.Segment : at.Segment->Prev;
    for (; above != nullptr && target < 0; above = above->Prev) {
      const int end = above->EndsWithCR() ? above->Length() - 1 : above->Length();
      if (TTextStore::DisplayColumn(end, above, Tabs()) <= column) continue;
      int i = TTextStore::CharIndexAtColumn(column, above, Tabs());
      const char* text = above->Text();
      while (i < end && !IsBlank(text[i])) ++i;
      while (i < end && IsBlank(text[i])) ++i;
      if (i >= end) i = std::max(0, end - 1);
      target = TTextStore::DisplayColumn(i, above, Tabs());
    }
  }
  // Without such a line, or without the option, the caret goes to the next tab stop.
  if (target < 0) target = Tabs().NextTabStop(column);
  FillColumns(column, target, true);
  EndGroup(gidTyping);
}

// Selects the word under or near the caret and returns its start offset. When the line has no word
// characters, it returns -1 and moves the caret to the line start.
int TCustomCodeMemo::SelectWordAtCaret() {
  const TLineLocation at = store_->LineFromOffset(*this, view_.SelCaret);
  if (at.Segment == nullptr || at.Line >= store_->LineCount()) return -1;
  const char* text = at.Segment->Text();
  const int length = at.Segment->Length();
  auto isWord = [this](char c) { return c != kCR && (CharStartsWord(c) || CharIsInWord(c)); };
  const int c = std::min(view_.SelCaret - at.Start, length);
  int start = -1;
  // Takes the word only if the caret is right at its start. Otherwise it scans back to a word
  // character and then to the start of that word, and failing that takes the line's first word.
  if (c > 0 && c < length && isWord(text[c]) && !isWord(text[c - 1])) {
    start = c;
  } else {
    int k = std::min(c, length - 1);
    while (k > 0 && !isWord(text[k])) --k;
    if (k > 0 && isWord(text[k])) {
      while (k > 0 && isWord(text[k - 1])) --k;
      start = k;
    } else {
      for (k = 0; k < length && !isWord(text[k]); ++k) {
      }
      if (k < length) start = k;
    }
  }
  if (start < 0) {
    SetSelection(at.Start, at.Start, true);
    return -1;
  }
  int end = start;
  while (end < length && isWord(text[end])) ++end;
  SetSelection(at.Start + start, at.Start + end, true);
  // Marks the segment to be restyled by the next Rehighlight; the remembered column becomes the
  // word's end.
  at.Segment->LineState |= lsRestyle;
  virtualColumn_ = TTextStore::DisplayColumn(end, at.Segment, Tabs());
  virtualCaret_ = false;
  return at.Start + start;
}

void TCustomCodeMemo::BlockLines(int& firstLine, int& endLine) {
  const TLineLocation first = store_->LocateOffset(SelStart());
  const TLineLocation last = store_->LocateOffset(SelEnd());
  firstLine = first.Line;
  endLine = std::min(last.Line, store_->LineCount() - 1) + 1;
  if (SelEnd() == last.Start && endLine - 1 > firstLine) --endLine;  // the selection ends at that line's start
  // A selection reaching the text's end past a final line end covers everything up to the last
  // line.
  if (SelEnd() >= store_->TextLength() && last.Line >= store_->LineCount()) endLine = store_->LineCount();
  if (Settings().Has(smoWordWrap)) {
    while (firstLine > 0 && !store_->LineByIndex(firstLine - 1).Segment->EndsWithCR()) --firstLine;
  }
}

void TCustomCodeMemo::EditBlockLines(std::int32_t group, bool skipEmpty, const TBlockLineEdit& edit) {
  const bool caretFirst = view_.SelCaret < view_.SelAnchor;
  const int start = SelStart();
  int end = SelEnd();
  int firstLine = 0;
  int endLine = 0;
  BlockLines(firstLine, endLine);
  {
    TUpdateLock lock(*this);
    TUndoGroup undo(*this, group, TUndoGroup::TWhen::Later);
    // shift is the length the edits so far have added (negative where they removed), moving each
    // recorded start to where that line is now.
    int shift = 0;
    // Where the lines start before anything changes: an edit may reflow its line into more or fewer
    // segments.
    for (const int lineStart : BlockLineStarts(firstLine, endLine, skipEmpty)) {
      const int at = lineStart + shift;
      const int count = edit.Measure(at);
      if (count == 0) continue;
      // The undo group is opened only at the first line that changes, so a block with nothing to
      // do opens none.
      if (!undo.IsOpen()) {
        undo.Open();
        NoteChange(cfText | cfCaret);
      }
      const int changed = edit.Apply(at, count);
      end += changed;
      shift += changed;
    }
    end = std::max(end, start);
    // The selection keeps its direction: a caret that was before the anchor is put back at the
    // start.
    view_.SelAnchor = caretFirst ? end : start;
    view_.SelCaret = caretFirst ? start : end;
    Rehighlight();
    undo.Close();
  }
  CheckAfterEdit();
  ScrollCaretIntoView(view_.SelCaret);
  host_.InvalidateAll();
}

void TCustomCodeMemo::BlockIndent(int count, bool useTabs) {
  if (count == 0) count = Settings().IndentStep;
  if (count <= 0 || SelStart() == SelEnd() || store_->LineCount() == 0) return;
  IndentBuffer.assign(static_cast<std::size_t>(count), useTabs && Settings().Has(smoUseTAB) ? kTAB : ' ');
  EditBlockLines(gidIndent, false,
                 {[count](int) { return count; },
                  [this](int at, int n) {
                    // One insertion at the line start, logged as an inserted run so that undo takes it back.
                    {
                      TLoggingPause pause(*this);
                      view_.SelAnchor = view_.SelCaret = at;
                      store_->InsertText(*this, IndentBuffer.data(), n);
                    }
                    LogInsertedRun(at, n);
                    return n;
                  }});
}

void TCustomCodeMemo::BlockUnindent(int count) {
  if (SelStart() == SelEnd() || store_->LineCount() == 0) return;
  const int limit = count != 0 ? count : Settings().IndentStep;
  EditBlockLines(gidUnindent, true,
                 {[this, limit](int at) {
                    const TLineLocation line = store_->LocateOffset(at);
                    const char* text = line.Segment->Text();
                    int n = 0;
                    // Counts up to limit leading blanks, treating byte 160 as a blank too; a line
                    // with none is left as it is.
                    while (n < limit && n < line.Segment->Length() &&
                           (IsBlank(text[n]) || static_cast<unsigned char>(text[n]) == 160))
                      ++n;
                    return n;
                  },
                  [this](int at, int n) {
                    // Log the characters themselves (TABs and non-breaking spaces too), so undo restores
                    // them exactly.
                    const std::string removed(store_->LocateOffset(at).Segment->Text(), static_cast<std::size_t>(n));
                    {
                      TLoggingPause pause(*this);
                      view_.SelAnchor = at;
                      view_.SelCaret = at + n;
                      store_->DeleteRange(*this);
                    }
                    edit_.LogRemovedRun(at, removed);
                    // The negative change pulls the selection end and the later line starts back
                    // by the removed count.
                    return -n;
                  }});
}

void TCustomCodeMemo::KeyPress(char& key) {
  if (!Enabled || !TabStop) return;
  // keySwallowed_ drops exactly one key press, and that key is cleared to 0.
  if (keySwallowed_) {
    keySwallowed_ = false;
    key = 0;
    return;
  }
  if (OnKeyPress) OnKeyPress(*this, key);
  if (key == 0) return;
  const auto u = static_cast<unsigned char>(key);
  if (key == kCR) {
    if (!WantReturns) return;
    TypeChar(kCR);
    key = 0;
  } else if (key == kLF) {
    if (WantReturns) return;
    TypeChar(kCR);
  } else if (key == kTAB) {
    // With tab-to-column and no word wrap, TAB moves to a column. Otherwise it types a real TAB
    // when smoUseTAB is set, or else uses TabKey's blanks.
    if (Settings().Has(smoTabToColumn) && !Settings().Has(smoWordWrap)) TabKey();
    else if (Settings().Has(smoUseTAB)) TypeChar(kTAB);
    else TabKey();
  } else if ((u >= 32 && u <= 126) || u >= 128) {
    // Printable ASCII and every byte from 128 up are typed; other control characters return
    // without FinishEdit.
    TypeChar(key);
  } else {
    return;
  }
  FinishEdit();
}

}  // namespace quintor
