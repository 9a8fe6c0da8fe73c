#pragma once
// A window that draws itself on the canvas (double-buffered GDI): the trend of an asset
// as a child of the records window, runs compared as a window of their own. What is drawn
// is a function of the canvas and the client area, called at each paint.

#include "gui/win32/windows_api.h"

#include <functional>
#include <string>

#include "draw/canvas.h"

namespace kelvatrix {

class CanvasWindow {
 public:
  using Drawing = std::function<void(Canvas&, const RectF&)>;
  // A child of `parent`; or, with a caption, a window of its own owned by `parent`
  // (Escape closes it).
  CanvasWindow(HWND parent, Drawing drawing, const std::string* caption = nullptr);
  ~CanvasWindow();
  CanvasWindow(const CanvasWindow&) = delete;
  CanvasWindow& operator=(const CanvasWindow&) = delete;

  HWND Handle() const { return window_; }
  void Redraw() { InvalidateRect(window_, nullptr, FALSE); }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();

  Drawing drawing_;
  HWND window_ = nullptr;
  HWND returnFocus_ = nullptr;  // a window of its own gives the focus back here when it goes
};

}  // namespace kelvatrix
