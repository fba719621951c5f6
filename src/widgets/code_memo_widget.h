// The editor control as a Qt widget: a scroll area whose viewport shows the control's lines, whose
// scroll bars are the control's, and whose key, mouse, wheel and focus events go to the control's
// handlers. The lines are painted into a back buffer that lives as long as the view's size, since the
// painter draws only the lines whose look changed; each paint of the viewport shows the buffer, then
// the caret and a dragged guide line on top. The widget only shows a control: files, their line ends
// and the language a name calls for are the application's (app/document_file.h).
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/core/code_memo_hosting.h"
#include "editor/view/code_painter.h"
#include "lang/builtin/builtin_languages.h"
#include "platform/qt/qt_control_host.h"

namespace quintor {

class TCodeMemoParser;

class TCodeMemoWidget : public QAbstractScrollArea {
 public:
  explicit TCodeMemoWidget(QWidget* parent = nullptr);
  ~TCodeMemoWidget() override;
  TCodeMemoWidget(const TCodeMemoWidget&) = delete;
  TCodeMemoWidget& operator=(const TCodeMemoWidget&) = delete;

  [[nodiscard]] TCodeMemo& Memo() noexcept { return *memo_; }
  [[nodiscard]] TCodePainter& Painter() noexcept { return *painter_; }
  [[nodiscard]] TQtControlHost& Host() noexcept { return host_; }

  // Gives the control a built-in language of its own (replacing the one it had).
  void SetLanguage(TBuiltinLanguage language);
  [[nodiscard]] std::optional<TBuiltinLanguage> Language() const noexcept { return language_; }
  // The language's parser, none before SetLanguage.
  [[nodiscard]] TCodeMemoParser* LanguageParser() noexcept { return parser_.get(); }

  // Draws every visible line again on the next turn of the event loop.
  void RepaintAll();

  [[nodiscard]] QSize sizeHint() const override;
  // The back buffer as the last paint left it, for tests.
  [[nodiscard]] const QImage& BackBuffer() const noexcept { return buffer_; }

 protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void ConnectScrollBars();
  void ScrollBarAction(bool vertical, int action);
  void ApplyFrame();
  // A back buffer of the viewport's size at the screen's pixel ratio; a new one is drawn whole.
  void EnsureBuffer();
  void PaintBuffer();
  // Draws the lines marked for repaint into the buffer when it is out of date; returns the band of
  // rows that changed (empty when none).
  QRect PaintDirtyBuffer();
  void FlushBuffer();
  void Invalidate();
  void CaretChanged(const QRect& before, const QRect& after);
  void RestartBlink();
  void BlinkTick();

  TQtControlHost host_;
  // The language outlives the control that uses it.
  std::unique_ptr<TCodeMemoParser> parser_;
  std::unique_ptr<TCodeMemo> memo_;
  std::unique_ptr<TCodePainter> painter_;
  std::optional<TBuiltinLanguage> language_;

  QImage buffer_;
  bool bufferDirty_ = true;
  bool flushQueued_ = false;
  QTimer blinkTimer_;
  bool caretBlinkOn_ = true;
  int wheelRemainder_ = 0;     // eighths of a degree not yet worth a notch
  int hWheelRemainder_ = 0;
};

}  // namespace quintor
