// ReplaceSel: the selection replacement that every ordinary edit goes through.
#include <cstring>

#include "editor/core/code_memo.h"

namespace quintor {

int TCustomCodeMemo::CaretLineEndColumn() {
  // In virtual space the caret stands at its line's end: its display column is where the gap starts.
  const TLineLocation at = store_->LineFromOffset(*this, view_.SelCaret);
  if (at.Segment == nullptr || at.Line >= store_->LineCount()) return 0;
  return TTextStore::DisplayColumn(view_.SelCaret - at.Start, at.Segment, Tabs());
}

void TCustomCodeMemo::FinishEdit() {
  ScrollCaretIntoView(view_.SelCaret);
  SyncScrollBars();
  Changed();
  host_.InvalidateAll();
}

void TCustomCodeMemo::CutAndFinish() {
  if (readOnly_) return;
  virtualCaret_ = false;
  NoteChange(cfText);
  ClipboardCut();
  FinishEdit();
}

void TCustomCodeMemo::ReplaceSel(std::string_view text) {
  std::string filled;
  if (virtualCaret_ && SelStart() == SelEnd()) {
    // Leaving virtual space: the gap between the line end and the caret's column is filled first.
    const int endColumn = CaretLineEndColumn();
    virtualCaret_ = false;
    filled = FillColumns(endColumn, virtualColumn_, false);
    filled.append(text);
    text = filled;
  }
  BeginGroup(gidReplaceSel);
  bool opened = false;
  try {
    const int start = SelStart();
    const int end = SelEnd();
    if (!transactionOpen_ && !replaying_) {
      BeginReplace(text.empty() ? std::nullopt : std::optional<std::string_view>(text));
      opened = transactionOpen_;
    }
    if (start < end) {
      const int linesBefore = store_->LineCount();
      store_->DeleteRange(*this);
      if (store_->LineCount() != linesBefore) host_.InvalidateAll();
    }
    view_.SelAnchor = view_.SelCaret = std::min(start, store_->TextLength());
    if (!text.empty()) store_->InsertText(*this, text.data(), static_cast<int>(text.size()));

    const TLineLocation at = store_->LineFromOffset(*this, view_.SelCaret);
    rememberedColumn_ = at.Segment == nullptr || at.Line >= store_->LineCount()
                            ? 0
                            : TTextStore::DisplayColumn(view_.SelCaret - at.Start, at.Segment, Tabs());
    if (opened) EndReplace();
    Rehighlight();
    EndGroup(gidReplaceSel);
    virtualColumn_ = rememberedColumn_;
    virtualCaret_ = false;
    NoteChange(cfText | cfCaret);
  } catch (...) {
    // A replacement that failed half way cannot be undone faithfully: drop the log rather than keep
    // one that no longer matches the text, and close what this call opened.
    if (opened) transactionOpen_ = false;
    ClearLog();
    throw;
  }
}

}  // namespace quintor
