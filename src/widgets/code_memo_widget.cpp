#include "widgets/code_memo_widget.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>

#include "lang/code_memo_parser.h"
#include "platform/messages.h"
#include "platform/qt/key_map.h"
#include "platform/qt/qt_canvas.h"

namespace quintor {

namespace {

constexpr int kWheelNotch = 120;  // eighths of a degree in one notch of a common wheel

using TMouseButton = TCustomCodeMemo::TMouseButton;

std::optional<TMouseButton> MouseButtonOf(Qt::MouseButton button) noexcept {
  switch (button) {
    case Qt::LeftButton: return TMouseButton::mbLeft;
    case Qt::RightButton: return TMouseButton::mbRight;
    case Qt::MiddleButton: return TMouseButton::mbMiddle;
    default: return std::nullopt;
  }
}

TShiftState ShiftAndButtonsOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) noexcept {
  TShiftState shift = ShiftStateOf(modifiers);
  if (buttons.testFlag(Qt::LeftButton)) shift |= TShiftFlag::ssLeft;
  if (buttons.testFlag(Qt::RightButton)) shift |= TShiftFlag::ssRight;
  if (buttons.testFlag(Qt::MiddleButton)) shift |= TShiftFlag::ssMiddle;
  return shift;
}

TShiftState MouseShiftOf(const QMouseEvent& event) noexcept { return ShiftAndButtonsOf(event.modifiers(), event.buttons()); }

}  // namespace

TCodeMemoWidget::TCodeMemoWidget(QWidget* parent) : QAbstractScrollArea(parent), host_(*this) {
  // The back buffer covers every pixel of the viewport: nothing needs erasing first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  viewport()->setMouseTracking(true);
  viewport()->setCursor(Qt::IBeamCursor);
  setFocusPolicy(Qt::StrongFocus);

  host_.OnInvalidate = [this] { Invalidate(); };
  host_.OnCaretChanged = [this](const QRect& before, const QRect& after) { CaretChanged(before, after); };
  host_.OnRecreateWindow = [this] { ApplyFrame(); };
  memo_ = std::make_unique<TCodeMemo>(host_);
  painter_ = std::make_unique<TCodePainter>(*memo_, host_);

  connect(&blinkTimer_, &QTimer::timeout, this, [this] { BlinkTick(); });
  ConnectScrollBars();
  ApplyFrame();
  memo_->SetBounds(width(), height());
  memo_->MeasureFont();
}

TCodeMemoWidget::~TCodeMemoWidget() {
  blinkTimer_.stop();
  host_.OnInvalidate = nullptr;
  host_.OnCaretChanged = nullptr;
  host_.OnRecreateWindow = nullptr;
  painter_.reset();
  // The control leaves its language as it goes; the language goes after it.
  memo_.reset();
  parser_.reset();
}

// ---------------------------------------------------------------------------------------------
// Document

void TCodeMemoWidget::SetLanguage(TBuiltinLanguage language) {
  auto parser = std::make_unique<TCodeMemoParser>();
  LoadBuiltinLanguage(*parser, language);
  memo_->SetParser1(parser.get());
  // The old language goes only now that the control has left it.
  parser_ = std::move(parser);
  language_ = language;
  memo_->RehighlightAll();
  painter_->RequestRepaintAll();
  Invalidate();
}

QSize TCodeMemoWidget::sizeHint() const {
  const int frame = 2 * frameWidth();
  return {memo_->TextLeft() + 80 * memo_->CharWidth() + verticalScrollBar()->sizeHint().width() + frame,
          25 * memo_->LineHeight() + horizontalScrollBar()->sizeHint().height() + frame};
}

// ---------------------------------------------------------------------------------------------
// Frame and scroll bars

void TCodeMemoWidget::ApplyFrame() {
  if (!memo_) return;
  using TScrollStyle = TCustomCodeMemo::TScrollStyle;
  const TScrollStyle style = memo_->ScrollBars();
  const bool horizontal = style == TScrollStyle::ssHorizontal || style == TScrollStyle::ssBoth;
  const bool vertical = style == TScrollStyle::ssVertical || style == TScrollStyle::ssBoth;
  // A bar the control has stays on screen and greys out when the text fits.
  setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setFrameShape(memo_->BorderStyle() == TBorderStyle::bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
  Invalidate();
}

void TCodeMemoWidget::ConnectScrollBars() {
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int action) { ScrollBarAction(true, action); });
  connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int action) { ScrollBarAction(false, action); });
}

void TCodeMemoWidget::ScrollBarAction(bool vertical, int action) {
  if (host_.SyncingScrollBars()) return;
  QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
  int code = 0;
  int thumb = 0;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove:
      code = SB_THUMBTRACK;
      thumb = bar->sliderPosition();
      break;
    default: return;
  }
  // The control decides where the view goes; it sets the bar to its answer while it scrolls, and the
  // slider then takes that position rather than its own step.
  host_.Guarded([&] {
    if (vertical) memo_->VScroll(code, thumb);
    else memo_->HScroll(code, thumb);
  });
}

void TCodeMemoWidget::scrollContentsBy(int /*dx*/, int /*dy*/) {
  // Scrolling is the control's: it marks the lines that change and the painter draws them. Moving the
  // viewport's pixels as well would show them twice.
}

// ---------------------------------------------------------------------------------------------
// Painting

void TCodeMemoWidget::RepaintAll() {
  painter_->RequestRepaintAll();
  Invalidate();
}

void TCodeMemoWidget::Invalidate() {
  bufferDirty_ = true;
  // The lines are drawn into the buffer once control returns to the event loop, however many changes
  // asked for it; only the band of rows that paint changed then goes to the screen.
  if (flushQueued_) return;
  flushQueued_ = true;
  QMetaObject::invokeMethod(this, [this] { FlushBuffer(); }, Qt::QueuedConnection);
}

void TCodeMemoWidget::FlushBuffer() {
  flushQueued_ = false;
  // A hidden editor draws nothing; the paint that shows it again brings its buffer up to date.
  if (!bufferDirty_ || !isVisible()) return;
  const QRect band = PaintDirtyBuffer();
  if (!band.isEmpty()) viewport()->update(band);
}

QRect TCodeMemoWidget::PaintDirtyBuffer() {
  EnsureBuffer();
  if (!bufferDirty_) return {};
  bufferDirty_ = false;
  const TCaretState before = host_.Caret();
  PaintBuffer();
  // A caret that moved with the paint shows at once rather than in the middle of a blink.
  if (!(host_.Caret() == before)) RestartBlink();
  const TPaintStats& drawn = painter_->LastPaint();
  if (drawn.DrawnTop >= drawn.DrawnBottom) return {};
  return QRect(0, drawn.DrawnTop, viewport()->width(), drawn.DrawnBottom - drawn.DrawnTop);
}

void TCodeMemoWidget::EnsureBuffer() {
  const qreal ratio = viewport()->devicePixelRatioF();
  const QSize logical = viewport()->size();
  const QSize pixels(qCeil(logical.width() * ratio), qCeil(logical.height() * ratio));
  if (!buffer_.isNull() && buffer_.size() == pixels && qFuzzyCompare(buffer_.devicePixelRatio(), ratio)) return;
  buffer_ = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  buffer_.setDevicePixelRatio(ratio);
  buffer_.fill(palette().color(QPalette::Base));
  painter_->RequestRepaintAll();
  bufferDirty_ = true;
}

void TCodeMemoWidget::PaintBuffer() {
  host_.SetPainting(true);
  {
    TQtCanvas canvas(buffer_, host_.SystemColors());
    host_.Guarded([&] { painter_->Paint(canvas); });
  }
  host_.SetPainting(false);
  // A handler that ran during the paint (a line-draw event that edited the text or scrolled) asked for
  // more than this paint drew: the lines it left marked are drawn on the next turn.
  if (host_.TakeInvalidatedWhilePainting()) Invalidate();
}

void TCodeMemoWidget::paintEvent(QPaintEvent* event) {
  // Lines still waiting for their paint are drawn first; rows that changed outside the area asked for
  // come in a paint of their own.
  const QRect band = PaintDirtyBuffer();
  if (!band.isEmpty() && !event->rect().contains(band)) viewport()->update(band);
  QPainter painter(viewport());
  // Only the asked-for area is copied from the buffer: a keystroke brings one row to the screen, not
  // the whole view.
  const QRect area = event->rect();
  const qreal ratio = buffer_.devicePixelRatio();
  painter.drawImage(QRectF(area), buffer_,
                    QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio));
  // Caret and guide line invert what lies under them, as a block caret over a character must.
  painter.setCompositionMode(QPainter::CompositionMode_Difference);
  const TCaretState& caret = host_.Caret();
  if (caret.Shown && hasFocus() && caretBlinkOn_) painter.fillRect(caret.Rect(), Qt::white);
  if (const int x = memo_->GuideDragX(); x >= 0) {
    painter.setPen(QPen(Qt::white, 1));
    painter.drawLine(x, 0, x, viewport()->height() - 1);
  }
}

void TCodeMemoWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  memo_->SetBounds(width(), height());
  host_.Guarded([&] { memo_->Perform(WM_SIZE); });
  Invalidate();
}

void TCodeMemoWidget::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) {
    host_.RefreshPalette();
    painter_->RequestRepaintAll();
    Invalidate();
  } else if (event->type() == QEvent::EnabledChange) {
    memo_->Enabled = isEnabled();
    host_.Guarded([&] { memo_->Perform(CM_ENABLEDCHANGED); });
    Invalidate();
  }
}

// ---------------------------------------------------------------------------------------------
// Caret

void TCodeMemoWidget::CaretChanged(const QRect& before, const QRect& after) {
  RestartBlink();
  viewport()->update(before);
  viewport()->update(after);
}

void TCodeMemoWidget::RestartBlink() {
  caretBlinkOn_ = true;
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  if (flash > 0 && host_.Caret().Shown && hasFocus()) blinkTimer_.start(flash / 2);
  else blinkTimer_.stop();
}

void TCodeMemoWidget::BlinkTick() {
  caretBlinkOn_ = !caretBlinkOn_;
  viewport()->update(host_.Caret().Rect());
}

void TCodeMemoWidget::hideEvent(QHideEvent* event) {
  // A hidden editor (a document behind the current tab) gives its back buffer back: with many
  // documents open the buffers would outweigh the texts. The first paint after it shows again draws
  // every line anew.
  buffer_ = QImage();
  QAbstractScrollArea::hideEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Keyboard and focus

bool TCodeMemoWidget::event(QEvent* event) {
  // Tab and Shift+Tab are the editor's keys, not a move to the next control, while it wants tabs.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (tab && memo_->WantTab && (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
      keyPressEvent(key);
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void TCodeMemoWidget::keyPressEvent(QKeyEvent* event) {
  const TKeyDown down = MapKeyDown(*event);
  const std::string bytes = KeyPressBytes(*event);
  host_.Guarded([&] {
    // Every key event passes KeyDown, also one without a virtual key (a character from an input
    // method), so that what the previous key left behind does not decide about this one.
    auto key = static_cast<std::uint16_t>(down.Key);
    memo_->KeyDown(key, down.Shift);
    if (down.Key != 0 && key == 0) return;  // a command: the key types nothing
    for (char byte : bytes) {
      char typed = byte;
      memo_->KeyPress(typed);
    }
  });
  event->accept();
}

void TCodeMemoWidget::keyReleaseEvent(QKeyEvent* event) {
  // Auto-repeat sends a release before each repeated press: only the real release goes up.
  if (event->isAutoRepeat()) {
    QAbstractScrollArea::keyReleaseEvent(event);
    return;
  }
  const TKeyDown up = MapKeyDown(*event);
  host_.Guarded([&] {
    auto key = static_cast<std::uint16_t>(up.Key);
    memo_->KeyUp(key, up.Shift);
  });
  event->accept();
}

void TCodeMemoWidget::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  host_.Guarded([&] {
    memo_->Perform(WM_SETFOCUS);
    memo_->DoEnter();
  });
  Invalidate();
  RestartBlink();
}

void TCodeMemoWidget::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  host_.SetLeftButtonDown(false);
  host_.Guarded([&] {
    memo_->Perform(WM_KILLFOCUS);
    memo_->DoExit();
  });
  blinkTimer_.stop();
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TCodeMemoWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) host_.SetLeftButtonDown(true);
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  const std::optional<TMouseButton> button = MouseButtonOf(event->button());
  if (!button) return;
  const QPoint at = event->position().toPoint();
  host_.Guarded([&] { memo_->MouseDown(*button, MouseShiftOf(*event), at.x(), at.y()); });
  event->accept();
}

void TCodeMemoWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt reports the second press of a double click only as this event: it is a press all the same
  // (the control counts it), and then the double click.
  mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  TPoint at{event->position().toPoint().x(), event->position().toPoint().y()};
  host_.Guarded([&] { memo_->Perform(WM_LBUTTONDBLCLK, 0, reinterpret_cast<LPARAM>(&at)); });
}

void TCodeMemoWidget::mouseMoveEvent(QMouseEvent* event) {
  host_.SetLeftButtonDown(event->buttons().testFlag(Qt::LeftButton));
  const QPoint at = event->position().toPoint();
  host_.Guarded([&] { memo_->MouseMove(MouseShiftOf(*event), at.x(), at.y()); });
  event->accept();
}

void TCodeMemoWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) host_.SetLeftButtonDown(false);
  const std::optional<TMouseButton> button = MouseButtonOf(event->button());
  if (!button) return;
  const QPoint at = event->position().toPoint();
  host_.Guarded([&] { memo_->MouseUp(*button, MouseShiftOf(*event), at.x(), at.y()); });
  event->accept();
}

void TCodeMemoWidget::wheelEvent(QWheelEvent* event) {
  // Fine-grained wheels and touchpads send parts of a notch; they add up to whole notches.
  const QPoint delta = event->angleDelta();
  wheelRemainder_ += delta.y();
  hWheelRemainder_ += delta.x();
  const int notches = wheelRemainder_ / kWheelNotch;
  const int hNotches = hWheelRemainder_ / kWheelNotch;
  wheelRemainder_ -= notches * kWheelNotch;
  hWheelRemainder_ -= hNotches * kWheelNotch;
  const TShiftState shift = ShiftAndButtonsOf(event->modifiers(), event->buttons());
  const QPoint at = event->position().toPoint();
  host_.Guarded([&] {
    if (notches != 0) memo_->DoMouseWheel(shift, notches, TPoint{at.x(), at.y()});
    if (hNotches != 0) memo_->LineScroll(-hNotches * host_.WheelScrollLines(), 0);
  });
  event->accept();
}

}  // namespace quintor
