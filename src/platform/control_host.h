// The window services an editor control asks of whatever shows it: client size, focus, repainting,
// the caret, scroll bars, the mouse button state, timers, and the beep. The Qt widget implements it;
// THeadlessHost serves tests and tools and records what the control asked for. The clipboard and the
// desktop's named colours come from the host as well.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/canvas.h"
#include "platform/clipboard.h"
#include "platform/system_colors.h"
#include "platform/types.h"

namespace quintor {

// The mouse pointer shapes a control asks for: the hand is shown over hyperlinks, the horizontal
// splitter over a guide line that can be dragged.
enum class TCursorShape : std::uint8_t { csArrow, csIBeam, csHand, csDrag, csHSplit };

enum class TScrollBarKind : std::uint8_t { sbHorizontal = 0, sbVertical = 1 };

struct TScrollInfo {
  int Min = 0;
  int Max = 0;
  int Page = 0;
  int Pos = 0;
  bool Enabled = false;
  friend bool operator==(const TScrollInfo&, const TScrollInfo&) = default;
};

class TControlHost {
 public:
  virtual ~TControlHost() = default;

  [[nodiscard]] virtual int ClientWidth() const { return 0; }
  [[nodiscard]] virtual int ClientHeight() const { return 0; }
  [[nodiscard]] virtual bool Focused() const { return false; }
  [[nodiscard]] virtual const TFontMetrics& Metrics() const;

  virtual void InvalidateAll() {}
  virtual void InvalidateRect(const TRect& /*rect*/) { InvalidateAll(); }

  // The caret: a bar or block of the given size, moved in client pixels.
  virtual void CreateCaret(int /*width*/, int /*height*/) {}
  virtual void SetCaretPos(TPoint /*point*/) {}
  virtual void DestroyCaret() {}

  virtual void SetScrollInfo(TScrollBarKind /*bar*/, const TScrollInfo& /*info*/) {}

  [[nodiscard]] virtual bool LeftButtonDown() const { return false; }
  [[nodiscard]] virtual int WheelScrollLines() const { return 3; }
  [[nodiscard]] virtual std::uint32_t TickCount() const { return 0; }
  [[nodiscard]] virtual std::uint32_t DoubleClickTime() const { return 500; }

  // A repeating timer; the callback runs on the UI thread until StopTimer. Id 0 means none.
  virtual int StartTimer(int /*intervalMs*/, std::function<void()> /*tick*/) { return 0; }
  virtual void StopTimer(int /*id*/) {}

  virtual void Beep() {}

  // The mouse pointer over the control.
  virtual void SetCursor(TCursorShape /*shape*/) {}
  // Starts dragging text out of the control, offered as text/plain bytes.
  virtual void StartTextDrag(const std::string& /*textPlain*/) {}

  // The control's frame changed (scroll bars, border, flat bars): the window is made again. The
  // control keeps its text, selection and undo log; the host rebuilds only what it shows.
  virtual void RecreateWindow() {}
  // Whether the window takes files dropped from the desktop.
  virtual void AcceptDroppedFiles(bool /*accept*/) {}
  [[nodiscard]] virtual bool FlatScrollBarsAvailable() const { return false; }

  // The clipboard copy and paste use; by default the process-wide in-memory one.
  [[nodiscard]] virtual TClipboard& Clipboard() { return ProcessClipboard(); }
  // The RGB values of the system colours (ColorToRGB); by default a classic light desktop.
  [[nodiscard]] virtual const TSystemPalette& SystemColors() const { return DefaultSystemPalette(); }
};

// The host of a control that is not shown anywhere: no client area, fixed-pitch metrics.
TControlHost& HeadlessHost() noexcept;

}  // namespace quintor
