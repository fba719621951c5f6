// Sharing a store between controls (SMM_TEXTSTORE) and replacing its undo log (SMM_UNDOSTACK).
#include <memory>

#include "editor/core/code_memo.h"

namespace quintor {

void TCustomCodeMemo::StoreEditedElsewhere(int /*start*/, int /*extent*/) noexcept {
  // The store already moved this view's selection; only the picture is stale. Nothing here may call
  // back into the store: the other view's edit is still running.
  virtualCaret_ = false;
  NoteChange(cfText | cfCaret);
  host_.InvalidateAll();
}

LRESULT TCustomCodeMemo::TextStoreMessage(WPARAM wParam, LPARAM lParam) {
  auto* place = reinterpret_cast<std::shared_ptr<TTextStore>*>(lParam);
  if (place == nullptr) return 0;
  if ((wParam & 1) == 0) {
    *place = store_;
    return 1;
  }
  std::shared_ptr<TTextStore> next = *place;
  if (!next) return 0;
  if (next == store_) return 1;
  store_->DetachView(this);
  next->AttachView(this);
  store_ = std::move(next);  // the old store is freed here unless another control still shows it
  view_.FirstChangedLine = nullptr;
  view_.SelAnchor = 0;
  view_.SelCaret = 0;
  view_.TopLine = 0;
  view_.TopLineCache = nullptr;
  virtualCaret_ = false;
  virtualColumn_ = 0;
  rememberedColumn_ = 0;
  StoreEmptied();
  ScrollTo(0, 0, false);
  FullRepaint();
  NoteChange(cfText | cfCaret | cfView);
  Changed();
  SyncScrollBars();
  return 1;
}

LRESULT TCustomCodeMemo::UndoStackMessage(WPARAM wParam, LPARAM lParam) {
  auto* place = reinterpret_cast<std::shared_ptr<TUndoStack>*>(lParam);
  if ((wParam & 1) == 0) {
    if (place != nullptr) *place = store_->SharedUndoStack();
    return reinterpret_cast<LRESULT>(store_->UndoStack());
  }
  store_->SetUndoStack(place != nullptr ? *place : nullptr);
  if ((wParam & 2) == 0) Changed();
  return 1;
}

}  // namespace quintor
