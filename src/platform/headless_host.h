// A host for tests and tools: a client area of a chosen size, focus on demand, a manual timer, and a
// record of what the control asked for. Each host has a clipboard of its own, so that tests do not see
// each other's copies.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/control_host.h"

namespace quintor {

// Each override either stores what the control sent in a public field or counter, or answers from
// a field that a test can set. A test drives the control by assigning fields and checks the
// recorded values afterwards. DoubleClickTime and InvalidateRect keep their base behaviour.
class THeadlessHost : public TControlHost {
 public:
  explicit THeadlessHost(int width = 640, int height = 480) : width_(width), height_(height) {}

  [[nodiscard]] int ClientWidth() const override { return width_; }
  [[nodiscard]] int ClientHeight() const override { return height_; }
  [[nodiscard]] bool Focused() const override { return focused_; }
  // Returns whatever SetMetrics last installed, fixed-pitch metrics until then. The pointer is
  // dereferenced without a check, so SetMetrics must be given a non-null object.
  [[nodiscard]] const TFontMetrics& Metrics() const override { return *metrics_; }
  // The base InvalidateRect forwards here, so rectangle invalidations are counted too.
  void InvalidateAll() override { ++Invalidations; }
  void CreateCaret(int width, int height) override {
    CaretShown = true;
    CaretWidth = width;
    CaretHeight = height;
  }
  void SetCaretPos(TPoint point) override { CaretPos = point; }
  void DestroyCaret() override { CaretShown = false; }
  // Only the latest info for each bar is kept; earlier calls are overwritten.
  void SetScrollInfo(TScrollBarKind bar, const TScrollInfo& info) override { ScrollBars[bar] = info; }
  [[nodiscard]] bool LeftButtonDown() const override { return ButtonDown; }
  [[nodiscard]] int WheelScrollLines() const override { return WheelLines; }
  [[nodiscard]] std::uint32_t TickCount() const override { return Ticks; }
  int StartTimer(int intervalMs, std::function<void()> tick) override;
  void StopTimer(int id) override { timers_.erase(id); }
  void Beep() override { ++Beeps; }
  void SetCursor(TCursorShape shape) override { Cursor = shape; }
  void StartTextDrag(const std::string& textPlain) override { DraggedTexts.push_back(textPlain); }
  void RecreateWindow() override { ++Recreations; }
  void AcceptDroppedFiles(bool accept) override { AcceptsDroppedFiles = accept; }
  [[nodiscard]] bool FlatScrollBarsAvailable() const override { return FlatBars; }
  // The covariant return lets callers holding a THeadlessHost reach the in-memory type directly,
  // for example to read Clears.
  [[nodiscard]] THeadlessClipboard& Clipboard() override { return clipboard_; }

  // Changes only the reported size; nothing is invalidated or notified.
  void SetClientSize(int width, int height) noexcept {
    width_ = width;
    height_ = height;
  }
  void SetFocused(bool focused) noexcept { focused_ = focused; }
  void SetMetrics(std::unique_ptr<TFontMetrics> metrics) { metrics_ = std::move(metrics); }
  // Runs every timer callback once; returns how many ran.
  int FireTimers();
  [[nodiscard]] std::size_t ActiveTimers() const noexcept { return timers_.size(); }

  int Invalidations = 0;
  int Beeps = 0;
  bool CaretShown = false;
  int CaretWidth = 0;
  int CaretHeight = 0;
  TPoint CaretPos;
  std::map<TScrollBarKind, TScrollInfo> ScrollBars;
  bool ButtonDown = false;
  int WheelLines = 3;
  std::uint32_t Ticks = 0;
  int Recreations = 0;
  bool AcceptsDroppedFiles = false;
  // True by default, unlike the base host, which reports flat bars as unavailable.
  bool FlatBars = true;
  TCursorShape Cursor = TCursorShape::csArrow;
  std::vector<std::string> DraggedTexts;

 private:
  int width_;
  int height_;
  bool focused_ = false;
  std::unique_ptr<TFontMetrics> metrics_ = std::make_unique<THeadlessFixedMetrics>();
  std::map<int, std::function<void()>> timers_;
  // Ids start at 1 so that 0 stays free to mean no timer. Each start takes the next number, so an
  // id is never given out twice.
  int nextTimer_ = 1;
  THeadlessClipboard clipboard_;
};

}  // namespace quintor
