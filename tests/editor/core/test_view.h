// A headless store view for tests: records the notifications a store makes.
#pragma once

#include <utility>
#include <vector>

#include "editor/core/store_view.h"
#include "lang/tab_stops.h"

namespace quintor::test {

// Implements TStoreView with public fields that tests set directly for the view state, wrap
// settings and tab stops. Each store notification is appended to a vector or counted, so a test
// can check which calls arrived, in what order and with what arguments.
class TTestView : public TStoreView {
 public:
  TViewState State;
  TWrapSettings Wrap;
  TTabStops Tabs;
  std::vector<std::pair<int, int>> Changes;   // (start, extent) per OnTextChange
  // Inserting records (offset, count) and Deleting records (start, end), one pair per
  // notification.
  std::vector<std::pair<int, int>> Inserting;
  std::vector<std::pair<int, int>> Deleting;
  int Emptied = 0;

  TViewState& ViewState() noexcept override { return State; }
  void StoreInserting(int offset, int count) override { Inserting.emplace_back(offset, count); }
  void StoreDeleting(int start, int end) override { Deleting.emplace_back(start, end); }
  void StoreTextChanged(int start, int extent) override { Changes.emplace_back(start, extent); }
  void StoreEmptied() override { ++Emptied; }
  [[nodiscard]] TWrapSettings WrapSettings() const override { return Wrap; }
  [[nodiscard]] const TTabStops* TabStops() const override { return &Tabs; }

  // Sets the selection without telling the store; InsertText and DeleteRange take their position
  // from it.
  void Select(int anchor, int caret) {
    State.SelAnchor = anchor;
    State.SelCaret = caret;
  }
};

}  // namespace quintor::test
