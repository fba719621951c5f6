// The least a store needs from a view: a selection. Benchmarks use it so that timing includes no
// notification bookkeeping beyond the store's own.
#pragma once

#include "editor/core/store_view.h"

namespace quintor::bench {

class TBenchView : public TStoreView {
 public:
  TViewState State;
  TViewState& ViewState() noexcept override { return State; }
  void Select(int anchor, int caret) noexcept {
    State.SelAnchor = anchor;
    State.SelCaret = caret;
  }
};

}  // namespace quintor::bench
