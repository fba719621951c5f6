// A scoped BeginUpdate/EndUpdate pair on a registry store: the changes made while it lives are one change,
// made on the store's latest version (the persistent store re-reads its file under the lock when the
// batch begins) and written once when it ends, on every path out of the scope.
#pragma once

#include "platform/registry.h"

namespace quintor {

class TRegistryBatch {
 public:
  explicit TRegistryBatch(TRegistryStore& store) : store_(store) { store_.BeginUpdate(); }
  ~TRegistryBatch() { store_.EndUpdate(); }
  TRegistryBatch(const TRegistryBatch&) = delete;
  TRegistryBatch& operator=(const TRegistryBatch&) = delete;
  TRegistryBatch(TRegistryBatch&&) = delete;
  TRegistryBatch& operator=(TRegistryBatch&&) = delete;

 private:
  TRegistryStore& store_;
};

}  // namespace quintor
