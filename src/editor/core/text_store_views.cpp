// The views of a store: attaching and detaching them, carrying one view's edits to the others that
// share the store, and exchanging the whole text with another store.
#include <algorithm>
#include <utility>

#include "editor/core/text_store.h"

namespace quintor {

void TTextStore::AttachView(TStoreView* view) {
  if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void TTextStore::DetachView(TStoreView* view) noexcept {
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

namespace {

// Where an offset of another view goes when characters are inserted or removed at start.
int Follow(int offset, int start, int extent) noexcept {
  if (extent > 0) return offset > start ? offset + extent : offset;
  const int end = start - extent;
  if (offset >= end) return offset + extent;
  return offset > start ? start : offset;
}

}  // namespace

void TTextStore::EditReachesViews(TStoreView& view, int start, int extent, TLineNode* changed) noexcept {
  TViewState& own = view.ViewState();
  if (own.FirstChangedLine == nullptr) own.FirstChangedLine = changed;
  for (TStoreView* v : views_) {
    if (v == &view) continue;
    TViewState& vs = v->ViewState();
    if (vs.FirstChangedLine == nullptr) vs.FirstChangedLine = changed;
    vs.SelAnchor = std::clamp(Follow(vs.SelAnchor, start, extent), 0, textLength_);
    vs.SelCaret = std::clamp(Follow(vs.SelCaret, start, extent), 0, textLength_);
    v->StoreEditedElsewhere(start, extent);
  }
}

void TTextStore::ResetViews(const TStoreView* except) noexcept {
  for (TStoreView* v : views_) {
    TViewState& vs = v->ViewState();
    vs.SelAnchor = 0;
    vs.SelCaret = 0;
    vs.TopLine = 0;
    vs.TopLineOffset = 0;
    vs.TopLineCache = nullptr;
    vs.FirstChangedLine = first_;
    if (v != except) v->StoreEditedElsewhere(0, 0);
  }
}

void TTextStore::SwapContents(TTextStore& other, const TStoreView* except) noexcept {
  if (&other == this) return;
  std::swap(first_, other.first_);
  std::swap(last_, other.last_);
  std::swap(index_, other.index_);
  std::swap(lineCount_, other.lineCount_);
  std::swap(textLength_, other.textLength_);
  std::swap(longestLine_, other.longestLine_);
  std::swap(side_, other.side_);
  std::swap(lengthCount_, other.lengthCount_);
  std::swap(longestBucket_, other.longestBucket_);
  std::swap(BookmarkColumns, other.BookmarkColumns);
  ++editCount_;
  ++other.editCount_;
  ResetViews(except);
  other.ResetViews(except);
}

}  // namespace quintor
