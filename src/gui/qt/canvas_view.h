#pragma once
// A widget that draws itself on the canvas: the trend of an asset, runs compared. What is
// drawn is given as a function of the canvas and the widget's area, called at each paint.

#include <QWidget>
#include <functional>

#include "draw/canvas.h"

namespace kelvatrix {

class CanvasView : public QWidget {
  Q_OBJECT

 public:
  using Drawing = std::function<void(Canvas&, const RectF&)>;
  explicit CanvasView(Drawing drawing, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Drawing drawing_;
};

}  // namespace kelvatrix
