#include "platform/hand_over_queue.h"

namespace quintor {

void THandOverQueue::Push(std::string name) {
  names_.push_back(std::move(name));
  WakeIfReady();
}

std::size_t THandOverQueue::Drain(const TOpen& open) {
  std::size_t given = 0;
  while (!names_.empty() && !Busy()) {
    const std::string name = std::move(names_.front());
    names_.pop_front();
    ++given;
    // The wake at the end of this scope is not needed while this loop still runs; it only matters
    // when the opening throws and leaves names behind.
    const TBusyScope opening(*this);
    open(name);
  }
  return given;
}

void THandOverQueue::EndBusy() noexcept {
  --busy_;
  WakeIfReady();
}

void THandOverQueue::WakeIfReady() noexcept {
  if (wake_ && !names_.empty() && !Busy()) wake_();
}

}  // namespace quintor
