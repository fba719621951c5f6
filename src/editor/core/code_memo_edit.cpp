// The ends every edit shares: the caret into view, the scroll bars, the change report and repaint;
// the cut that ends that way; ReplaceSel, which the selection edit (selection_edit.cpp) does.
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

void TCustomCodeMemo::ReplaceSel(std::string_view text) { edit_.ReplaceSel(text); }

}  // namespace quintor
