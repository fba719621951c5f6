/*
 * Reports drags of the bar through OnDrag. A left press records where in the bar the grab
 * happened, each move converts the mouse position to the parent's coordinates, and the release
 * ends the drag.
 */
#include "app/ui/splitter_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace quintor {

TSplitterBar::TSplitterBar(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::SizeVerCursor);
  setFocusPolicy(Qt::NoFocus);
}

void TSplitterBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  grabY_ = event->position().toPoint().y();
}

void TSplitterBar::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  // Subtracting grabY_ keeps the grabbed point under the mouse. For example, grabbed 1 pixel down
  // with the mouse at parent y 200 gives top 199.
  const int top = parentWidget()->mapFromGlobal(event->globalPosition().toPoint()).y() - grabY_;
  if (top != y() && OnDrag) OnDrag(top);
}

void TSplitterBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

void TSplitterBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().button());
}

}  // namespace quintor
