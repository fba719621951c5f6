#include "editor/core/code_memo.h"

#include <algorithm>

namespace quintor {

TCustomCodeMemo::TCustomCodeMemo(TControlHost& host) : host_(host), store_(std::make_unique<TTextStore>()) {
  store_->AttachView(this);
  logging_ = true;
  ClearLog();
  for (int key : {8, 33, 34, 35, 36, 37, 38, 39, 40}) shiftNeutral_.set(static_cast<std::size_t>(key));
}

TCustomCodeMemo::~TCustomCodeMemo() {
  KeyController().ReleaseCommandTarget(this);
  if (store_) store_->DetachView(this);
}

void TCustomCodeMemo::StoreTextChanged(int start, int extent) {
  NoteChange(cfText);
  if (OnTextChange) OnTextChange(*this, start, extent);
}

void TCustomCodeMemo::Changed() {
  if (changeFlags_ == 0) return;
  if (OnChange) OnChange(*this);
  changeFlags_ = 0;
}

void TCustomCodeMemo::EndUpdate() {
  if (updateLock_ > 0 && --updateLock_ == 0) host_.InvalidateAll();
}

void TCustomCodeMemo::CheckInvariants() const {
  store_->Check();
  if (const TUndoStack* stack = store_->UndoStack()) stack->Check();
  const int length = store_->TextLength();
  if (view_.SelAnchor < 0 || view_.SelAnchor > length || view_.SelCaret < 0 || view_.SelCaret > length)
    throw std::logic_error("selection outside the text");
}

}  // namespace quintor
