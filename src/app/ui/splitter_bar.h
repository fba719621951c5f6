// The bar between the browser area and the editor area: three pixels high, a vertical-resize cursor,
// and a drag that reports how far the mouse moved. The window decides what the move does to the areas
// (it never lets one collapse), so the bar holds no sizes of its own.
#pragma once

#include <QWidget>
#include <functional>

namespace quintor {

class TSplitterBar final : public QWidget {
 public:
  explicit TSplitterBar(QWidget* parent);
  // Where the bar's top would be (in its parent) if it followed the mouse, during a drag with the left
  // button; the window clamps it.
  std::function<void(int top)> OnDrag;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool dragging_ = false;
  int grabY_ = 0;  // where in the bar the drag took hold
};

}  // namespace quintor
