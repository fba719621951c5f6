// Scoped guards for the states an edit switches on and must switch off however it ends: the update
// lock, an open undo group, paused undo logging, a flag or counter held for the edit's duration.
#pragma once

#include <cstdint>
#include <utility>

#include "editor/core/code_memo.h"

namespace quintor {

// Holds screen updates (BeginUpdate) until the guard goes.
class TUpdateLock {
 public:
  explicit TUpdateLock(TCustomCodeMemo& memo) noexcept : memo_(memo) { memo_.BeginUpdate(); }
  ~TUpdateLock() { memo_.EndUpdate(); }
  TUpdateLock(const TUpdateLock&) = delete;
  TUpdateLock& operator=(const TUpdateLock&) = delete;

 private:
  TCustomCodeMemo& memo_;
};

// An undo group around a command, opened now or at the command's first change (Open). Close ends it
// on the way out of a command that succeeded, where recording the group end may raise; a command that
// fails closes it in the destructor, so that no later edit is taken into the failed command's group.
class TUndoGroup {
 public:
  enum class TWhen : std::uint8_t { Now, Later };
  TUndoGroup(TCustomCodeMemo& memo, std::int32_t id, TWhen when = TWhen::Now) : memo_(memo), id_(id) {
    if (when == TWhen::Now) Open();
  }
  ~TUndoGroup() {
    if (!open_) return;
    try {
      memo_.EndGroup(id_);
    } catch (...) {  // NOLINT(bugprone-empty-catch): the command's own failure is the one reported
    }
  }
  TUndoGroup(const TUndoGroup&) = delete;
  TUndoGroup& operator=(const TUndoGroup&) = delete;

  void Open() {
    if (open_) return;
    memo_.BeginGroup(id_);
    open_ = true;
  }
  [[nodiscard]] bool IsOpen() const noexcept { return open_; }
  void Close() {
    if (!std::exchange(open_, false)) return;
    memo_.EndGroup(id_);
  }

 private:
  TCustomCodeMemo& memo_;
  std::int32_t id_;
  bool open_ = false;
};

// Redraw off (WM_SETREDRAW) for a run of edits when it was on. Restore turns it on again at the end
// of a run that succeeded, where the change report it sends may raise; a run that fails turns it on in
// the destructor.
class TRedrawOff {
 public:
  explicit TRedrawOff(TCustomCodeMemo& memo) : memo_(memo), held_(memo.RedrawOn()) {
    if (held_) memo_.Perform(WM_SETREDRAW, 0);
  }
  ~TRedrawOff() {
    if (!held_) return;
    try {
      memo_.Perform(WM_SETREDRAW, 1);
    } catch (...) {  // NOLINT(bugprone-empty-catch): the run's own failure is the one reported
    }
  }
  TRedrawOff(const TRedrawOff&) = delete;
  TRedrawOff& operator=(const TRedrawOff&) = delete;
  void Restore() {
    if (std::exchange(held_, false)) memo_.Perform(WM_SETREDRAW, 1);
  }

 private:
  TCustomCodeMemo& memo_;
  bool held_;
};

// Undo logging off while an edit that logs itself in its own way changes the store.
class TLoggingPause {
 public:
  explicit TLoggingPause(TCustomCodeMemo& memo) noexcept : memo_(memo), was_(memo.LoggingEnabled()) {
    memo_.DisableLogging();
  }
  ~TLoggingPause() {
    if (was_) memo_.EnableLogging();
  }
  TLoggingPause(const TLoggingPause&) = delete;
  TLoggingPause& operator=(const TLoggingPause&) = delete;

 private:
  TCustomCodeMemo& memo_;
  bool was_;
};

// A value set for a scope and put back when it ends.
template <class T>
class TScopedValue {
 public:
  TScopedValue(T& place, T value) : place_(place), saved_(std::exchange(place, std::move(value))) {}
  ~TScopedValue() { place_ = std::move(saved_); }
  TScopedValue(const TScopedValue&) = delete;
  TScopedValue& operator=(const TScopedValue&) = delete;

 private:
  T& place_;
  T saved_;
};

}  // namespace quintor
