// The window services of an editor control shown in a Qt scroll area: the viewport is the client
// area, the area's scroll bars are the control's, QTimers run its timers, and the desktop's clipboard,
// palette, font metrics and pointer shapes serve it. The widget that shows the control draws the caret
// this host keeps and forwards the user's input; the host only answers what the control asks.
#pragma once

#include <QElapsedTimer>
#include <QRect>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/control_host.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_font_metrics.h"
#include "platform/system_colors.h"

class QAbstractScrollArea;
class QPalette;
class QScrollBar;
class QTimer;

namespace quintor {

// The caret as the control last asked for it, in viewport pixels.
struct TCaretState {
  bool Shown = false;
  int Width = 0;
  int Height = 0;
  TPoint Pos;
  [[nodiscard]] QRect Rect() const { return Shown ? QRect(Pos.x, Pos.y, Width, Height) : QRect(); }
  friend bool operator==(const TCaretState&, const TCaretState&) = default;
};

// The range a Qt scroll bar takes for a scroll information: the control gives the last item (Max) and
// the page as a list box does, so the last position that still fills a page is Max - Page + 1.
struct TQtScrollRange {
  int Minimum = 0;
  int Maximum = 0;
  int PageStep = 0;
  int Value = 0;
  friend bool operator==(const TQtScrollRange&, const TQtScrollRange&) = default;
};
[[nodiscard]] TQtScrollRange QtScrollRangeOf(const TScrollInfo& info) noexcept;

// The editor's named system colours (window, highlight, button face, ...) from a Qt palette.
[[nodiscard]] TSystemPalette SystemPaletteOf(const QPalette& palette);

class TQtControlHost : public TControlHost {
 public:
  explicit TQtControlHost(QAbstractScrollArea& area);
  ~TQtControlHost() override;
  TQtControlHost(const TQtControlHost&) = delete;
  TQtControlHost& operator=(const TQtControlHost&) = delete;

  // TControlHost
  [[nodiscard]] int ClientWidth() const override;
  [[nodiscard]] int ClientHeight() const override;
  [[nodiscard]] bool Focused() const override;
  [[nodiscard]] const TFontMetrics& Metrics() const override { return metrics_; }
  void InvalidateAll() override;
  void CreateCaret(int width, int height) override;
  void SetCaretPos(TPoint point) override;
  void DestroyCaret() override;
  void SetScrollInfo(TScrollBarKind bar, const TScrollInfo& info) override;
  [[nodiscard]] bool LeftButtonDown() const override;
  [[nodiscard]] int WheelScrollLines() const override;
  [[nodiscard]] std::uint32_t TickCount() const override;
  [[nodiscard]] std::uint32_t DoubleClickTime() const override;
  int StartTimer(int intervalMs, std::function<void()> tick) override;
  void StopTimer(int id) override;
  void Beep() override;
  void SetCursor(TCursorShape shape) override;
  void StartTextDrag(const std::string& textPlain) override;
  void RecreateWindow() override;
  void AcceptDroppedFiles(bool accept) override { acceptsDroppedFiles_ = accept; }
  [[nodiscard]] TClipboard& Clipboard() override { return clipboard_; }
  [[nodiscard]] const TSystemPalette& SystemColors() const override { return palette_; }

  // --- for the widget that shows the control ---
  [[nodiscard]] const TCaretState& Caret() const noexcept { return caret_; }
  [[nodiscard]] TCursorShape Cursor() const noexcept { return cursor_; }
  [[nodiscard]] bool AcceptsDroppedFiles() const noexcept { return acceptsDroppedFiles_; }
  [[nodiscard]] std::size_t ActiveTimers() const noexcept { return timers_.size(); }
  // The widget tracks the left button from the mouse events it receives: a press grabs the mouse, so
  // the release comes back even when it happens outside the window.
  void SetLeftButtonDown(bool down) noexcept { leftButton_ = down; }
  // While the widget paints, the control's requests to repaint and its caret changes need no further
  // paint: what they ask for is being drawn already.
  void SetPainting(bool painting) noexcept { painting_ = painting; }
  // Whether the control asked for a repaint during the last paint; taking it clears it.
  [[nodiscard]] bool TakeInvalidatedWhilePainting() noexcept { return std::exchange(invalidatedWhilePainting_, false); }
  [[nodiscard]] bool Painting() const noexcept { return painting_; }
  // True while the host itself moves the scroll bars, so that the widget does not take that for the
  // user scrolling.
  [[nodiscard]] bool SyncingScrollBars() const noexcept { return syncing_; }
  void RefreshPalette();

  // Raised outside a paint: everything must be drawn again (and the back buffer brought up to date).
  std::function<void()> OnInvalidate;
  // The caret moved, appeared or went: the old and the new rectangle need drawing.
  std::function<void(const QRect& before, const QRect& after)> OnCaretChanged;
  // The window's frame must be made again (scroll bars, border).
  std::function<void()> OnRecreateWindow;
  // A failure inside an event the control handled (a timer tick, a key, a paste): Qt events cannot
  // carry exceptions, so they end here. Unset: a warning on the terminal. Either way the host beeps.
  std::function<void(const std::string& message)> OnError;
  void ReportError(const std::string& message);
  // Runs action and reports what it throws.
  template <typename F>
  void Guarded(F&& action) {
    try {
      action();
    } catch (const std::exception& e) {
      ReportError(e.what());
    } catch (...) {
      ReportError("unknown failure");
    }
  }

 private:
  void CaretChanged(const TCaretState& before);
  [[nodiscard]] QScrollBar* Bar(TScrollBarKind bar) const;

  QAbstractScrollArea& area_;
  TQtFontMetrics metrics_;
  TQtClipboard clipboard_;
  TSystemPalette palette_;
  TCaretState caret_;
  TCursorShape cursor_ = TCursorShape::csIBeam;
  QElapsedTimer clock_;
  std::map<int, std::unique_ptr<QTimer>> timers_;
  int nextTimer_ = 1;
  bool leftButton_ = false;
  bool painting_ = false;
  bool invalidatedWhilePainting_ = false;
  bool syncing_ = false;
  bool acceptsDroppedFiles_ = false;
};

}  // namespace quintor
