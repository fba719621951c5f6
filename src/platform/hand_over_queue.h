// The file names later copies hand to the first copy, kept until the first copy can open them.
//
// Names arrive from the channel at any moment, also while a prompt, a dialog or a long operation
// runs its own event loop. Opening one there would run inside that operation, so names are only
// queued; they are given out in arrival order once nothing holds the queue busy. Giving one out
// holds the queue busy too: a prompt the opening shows leaves the later names waiting.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

namespace quintor {

class THandOverQueue {
 public:
  using TOpen = std::function<void(const std::string& name)>;
  using TWake = std::function<void()>;

  THandOverQueue() = default;
  THandOverQueue(const THandOverQueue&) = delete;
  THandOverQueue& operator=(const THandOverQueue&) = delete;

  // Called (it must not throw) whenever names wait and the queue is or becomes idle: after a Push
  // and when the last busy scope ends. The owner answers by calling Drain from its idle loop, not
  // from inside the wake, which can run within the channel's or a prompt's handler.
  void SetWake(TWake wake) { wake_ = std::move(wake); }

  // An empty name is a hand-over too: a later copy started without a file asks to be shown.
  void Push(std::string name);

  // Opens the waiting names through open, oldest first, until the queue is empty or busy. A name
  // is taken off before it is opened, so one whose opening throws is not tried again; the exception
  // reaches the caller and the names after it stay queued. Returns how many were given out.
  std::size_t Drain(const TOpen& open);

  [[nodiscard]] std::size_t Size() const noexcept { return names_.size(); }
  [[nodiscard]] bool Busy() const noexcept { return busy_ > 0; }

  // While one lives, the queue gives nothing out.
  class TBusyScope {
   public:
    explicit TBusyScope(THandOverQueue& queue) noexcept : queue_(queue) { ++queue_.busy_; }
    ~TBusyScope() { queue_.EndBusy(); }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

   private:
    THandOverQueue& queue_;
  };

 private:
  void EndBusy() noexcept;
  void WakeIfReady() noexcept;

  std::deque<std::string> names_;  // oldest first
  int busy_ = 0;                   // live busy scopes, Drain's own included
  TWake wake_;
};

}  // namespace quintor
