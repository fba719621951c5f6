#include "platform/qt/qt_control_host.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <utility>

#include "platform/qt/qt_font_metrics.h"

namespace quintor {

namespace {

TColor RgbOf(const QColor& color) noexcept {
  return static_cast<TColor>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

Qt::CursorShape QtCursorOf(TCursorShape shape) noexcept {
  switch (shape) {
    case TCursorShape::csArrow: return Qt::ArrowCursor;
    case TCursorShape::csIBeam: return Qt::IBeamCursor;
    case TCursorShape::csHand: return Qt::PointingHandCursor;
    case TCursorShape::csDrag: return Qt::DragCopyCursor;
    case TCursorShape::csHSplit: return Qt::SplitHCursor;
  }
  return Qt::ArrowCursor;
}

}  // namespace

TQtScrollRange QtScrollRangeOf(const TScrollInfo& info) noexcept {
  TQtScrollRange range;
  range.Minimum = info.Min;
  range.PageStep = std::max(0, info.Page);
  // A page of n items shows Max at its bottom when it starts at Max - n + 1.
  const int last = info.Page > 0 ? info.Max - info.Page + 1 : info.Max;
  range.Maximum = std::max(info.Min, last);
  range.Value = std::clamp(info.Pos, range.Minimum, range.Maximum);
  return range;
}

TSystemPalette SystemPaletteOf(const QPalette& palette) {
  // Indexes as the system colour constants number them; those Qt has no role for keep the classic
  // desktop's values.
  TSystemPalette colors = DefaultSystemPalette();
  const auto set = [&](int index, QPalette::ColorGroup group, QPalette::ColorRole role) {
    colors[static_cast<std::size_t>(index)] = RgbOf(palette.color(group, role));
  };
  constexpr QPalette::ColorGroup kActive = QPalette::Active;
  set(0, kActive, QPalette::Window);            // scroll bar
  set(4, kActive, QPalette::Window);            // menu
  set(5, kActive, QPalette::Base);              // window
  set(6, kActive, QPalette::Shadow);            // window frame
  set(7, kActive, QPalette::WindowText);        // menu text
  set(8, kActive, QPalette::Text);              // window text
  set(12, kActive, QPalette::Mid);              // application workspace
  set(13, kActive, QPalette::Highlight);        // highlight
  set(14, kActive, QPalette::HighlightedText);  // highlight text
  set(15, kActive, QPalette::Button);           // button face
  set(16, kActive, QPalette::Dark);             // button shadow
  set(17, QPalette::Disabled, QPalette::Text);  // grey text
  set(18, kActive, QPalette::ButtonText);       // button text
  set(20, kActive, QPalette::Light);            // button highlight
  set(21, kActive, QPalette::Shadow);           // 3-D dark shadow
  set(22, kActive, QPalette::Midlight);         // 3-D light
  set(23, kActive, QPalette::ToolTipText);      // info text
  set(24, kActive, QPalette::ToolTipBase);      // info background
  set(26, kActive, QPalette::Link);             // hot light
  return colors;
}

TQtControlHost::TQtControlHost(QAbstractScrollArea& area)
    : area_(area), clipboard_(), palette_(SystemPaletteOf(area.palette())) {
  clock_.start();
}

TQtControlHost::~TQtControlHost() = default;

int TQtControlHost::ClientWidth() const { return area_.viewport()->width(); }

int TQtControlHost::ClientHeight() const { return area_.viewport()->height(); }

bool TQtControlHost::Focused() const { return area_.hasFocus(); }

void TQtControlHost::InvalidateAll() {
  if (painting_) {
    // The paint under way may already draw what was asked for; whether it did is known when it ends.
    invalidatedWhilePainting_ = true;
    return;
  }
  if (OnInvalidate) OnInvalidate();
  else area_.viewport()->update();
}

void TQtControlHost::CaretChanged(const TCaretState& before) {
  if (caret_ == before || painting_ || !OnCaretChanged) return;
  OnCaretChanged(before.Rect(), caret_.Rect());
}

void TQtControlHost::CreateCaret(int width, int height) {
  const TCaretState before = caret_;
  caret_.Shown = true;
  caret_.Width = std::max(1, width);
  caret_.Height = std::max(1, height);
  CaretChanged(before);
}

void TQtControlHost::SetCaretPos(TPoint point) {
  const TCaretState before = caret_;
  caret_.Pos = point;
  CaretChanged(before);
}

void TQtControlHost::DestroyCaret() {
  const TCaretState before = caret_;
  caret_.Shown = false;
  CaretChanged(before);
}

QScrollBar* TQtControlHost::Bar(TScrollBarKind bar) const {
  return bar == TScrollBarKind::sbVertical ? area_.verticalScrollBar() : area_.horizontalScrollBar();
}

void TQtControlHost::SetScrollInfo(TScrollBarKind bar, const TScrollInfo& info) {
  QScrollBar* scrollBar = Bar(bar);
  if (scrollBar == nullptr) return;
  const TQtScrollRange range = QtScrollRangeOf(info);
  const bool outer = std::exchange(syncing_, true);
  scrollBar->setRange(range.Minimum, range.Maximum);
  scrollBar->setPageStep(range.PageStep);
  scrollBar->setSingleStep(1);
  scrollBar->setValue(range.Value);
  // Not needed: the bar stays and greys out, so the view does not jump when it comes and goes.
  scrollBar->setEnabled(info.Enabled);
  syncing_ = outer;
}

bool TQtControlHost::LeftButtonDown() const {
  return leftButton_ || QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

int TQtControlHost::WheelScrollLines() const { return QGuiApplication::styleHints()->wheelScrollLines(); }

std::uint32_t TQtControlHost::TickCount() const { return static_cast<std::uint32_t>(clock_.elapsed()); }

std::uint32_t TQtControlHost::DoubleClickTime() const {
  return static_cast<std::uint32_t>(std::max(0, QGuiApplication::styleHints()->mouseDoubleClickInterval()));
}

int TQtControlHost::StartTimer(int intervalMs, std::function<void()> tick) {
  if (!tick) return 0;
  auto timer = std::make_unique<QTimer>(&area_);
  timer->setInterval(std::max(0, intervalMs));
  QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, tick = std::move(tick)] { Guarded(tick); });
  timer->start();
  const int id = nextTimer_++;
  timers_.emplace(id, std::move(timer));
  return id;
}

void TQtControlHost::StopTimer(int id) {
  const auto found = timers_.find(id);
  if (found == timers_.end()) return;
  std::unique_ptr<QTimer> timer = std::move(found->second);
  timers_.erase(found);
  timer->stop();
  // A tick may stop its own timer while it runs inside the timer's signal: the timer is deleted once
  // the event loop has it back (or with the scroll area, its parent, whichever comes first).
  timer.release()->deleteLater();
}

void TQtControlHost::Beep() { QApplication::beep(); }

void TQtControlHost::SetCursor(TCursorShape shape) {
  cursor_ = shape;
  area_.viewport()->setCursor(QCursor(QtCursorOf(shape)));
}

void TQtControlHost::StartTextDrag(const std::string& textPlain) {
  auto mime = std::make_unique<QMimeData>();
  mime->setText(QtStringOfBytes(textPlain));
  // Qt owns a drag object and deletes it when the drag is over.
  auto* drag = new QDrag(area_.viewport());
  drag->setMimeData(mime.release());
  // Copy only: the control has no way to hear that a target took the text away, and a move that
  // leaves the text here would still be a copy, while one announced but not done would lose it.
  drag->exec(Qt::CopyAction, Qt::CopyAction);
  // The drag swallowed the button's release.
  leftButton_ = false;
}

void TQtControlHost::RecreateWindow() {
  if (OnRecreateWindow) OnRecreateWindow();
}

void TQtControlHost::RefreshPalette() { palette_ = SystemPaletteOf(area_.palette()); }

void TQtControlHost::ReportError(const std::string& message) {
  QApplication::beep();
  if (OnError) OnError(message);
  else qWarning("%s", message.c_str());
}

}  // namespace quintor
