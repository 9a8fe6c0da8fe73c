/*
 * Shows a drawing function in a widget: each paint fills the widget white, which is why it is
 * marked opaque, then calls the function with a canvas and the widget's whole area.
 */
#include "gui/qt/canvas_view.h"

#include <QPainter>

#include "gui/qt/qt_canvas.h"

namespace kelvatrix {

CanvasView::CanvasView(Drawing drawing, QWidget* parent) : QWidget(parent), drawing_(std::move(drawing)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CanvasView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), Qt::white);
  QtCanvas canvas(painter);
  drawing_(canvas, RectF{0, 0, static_cast<double>(width()), static_cast<double>(height())});
}

}  // namespace kelvatrix
