#include "platform/headless_host.h"

namespace quintor {

int THeadlessHost::StartTimer(int /*intervalMs*/, std::function<void()> tick) {
  const int id = nextTimer_++;
  timers_[id] = std::move(tick);
  return id;
}

int THeadlessHost::FireTimers() {
  // A callback may stop its own timer (or start another): walk a snapshot of the ids.
  std::vector<int> ids;
  for (const auto& [id, tick] : timers_) ids.push_back(id);
  int ran = 0;
  for (int id : ids) {
    auto it = timers_.find(id);
    if (it == timers_.end()) continue;
    auto tick = it->second;
    tick();
    ++ran;
  }
  return ran;
}

}  // namespace quintor
