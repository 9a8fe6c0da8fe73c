/*
 * Hosts a drawing callback in a Win32 window, either a top-level window with a caption or a child
 * window placed by its parent. Each WM_PAINT runs the callback on a GdiCanvas over a white-filled
 * memory DC from PaintBuffered, which is then copied to the screen. The window procedure finds the
 * object through WindowObject. The destructor zeroes the window's user data before destroying it.
 */
#include "gui/win32/canvas_window.h"

#include "gui/win32/buffered_paint.h"
#include "gui/win32/gdi_canvas.h"
#include "gui/win32/handler_errors.h"
#include "gui/win32/win32_controls.h"
#include "platform/wide_text.h"

namespace kelvatrix {

CanvasWindow::CanvasWindow(HWND parent, Drawing drawing, const std::string* caption) : drawing_(std::move(drawing)) {
  const wchar_t* name = RegisterOnce(L"KelvatrixCanvas", &Procedure, nullptr);
  // With a caption, the window is top-level and remembers the focus so it can give it back on
  // close.
  if (caption) {
    returnFocus_ = GetFocus();
    window_ = CreateWindowExW(0, name, Wide(*caption).c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 760,
                              520, parent, nullptr, GetModuleHandleW(nullptr), this);
  } else {
    // A visible 10 by 10 child window; its parent gives it its real size.
    window_ = CreateWindowExW(0, name, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr,
                              GetModuleHandleW(nullptr), this);
  }
}

CanvasWindow::~CanvasWindow() {
  if (IsWindow(window_)) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

LRESULT CALLBACK CanvasWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = WindowObject<CanvasWindow>(window, message, lParam);
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  // Set on every message, because the first messages arrive during CreateWindowExW, before the
  // constructor has stored the handle.
  self->window_ = window;
  return Guarded<LRESULT>(0, [&]() -> LRESULT {
    switch (message) {
      case WM_ERASEBKGND:
        return 1;  // the paint covers every pixel
      case WM_PAINT:
        self->Paint();
        return 0;
      case WM_KEYDOWN:
        // Escape destroys only a top-level window; a child window ignores the key.
        if (wParam == VK_ESCAPE && !(GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) DestroyWindow(window);
        return 0;
      case WM_DESTROY:
        // Focus goes back only if the window that had it still exists.
        if (self->returnFocus_ && IsWindow(self->returnFocus_)) SetFocus(self->returnFocus_);
        return 0;
      default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
  });
}

void CanvasWindow::Paint() {
  PaintBuffered(window_, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), [&](HDC buffer, int width, int height, int dpi) {
    GdiCanvas canvas(buffer, dpi, true);
    drawing_(canvas, RectF{0, 0, static_cast<double>(width), static_cast<double>(height)});
  });
}

}  // namespace kelvatrix
