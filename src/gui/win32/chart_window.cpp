/*
 * Hosts a LineChart in a child window and passes the window's messages on to it. The constructor
 * registers the class once, gives the chart the user's thousands and decimal separators, creates
 * the window with this object as its creation parameter and then makes itself the chart's host.
 * The window procedure finds the object through GWLP_USERDATA, which is set at WM_NCCREATE, and
 * hands paint, size and mouse messages to the chart. Painting is buffered: the chart draws on a
 * GdiCanvas, and any zoom band is outlined over it. RefreshWanted, Repaint and ShowZoomBand are
 * the calls back into the window, and the destructor undoes the host link and the pacer request
 * before the window goes.
 */
#include "gui/win32/chart_window.h"

#include <windowsx.h>

#include <algorithm>

#include "gui/win32/buffered_paint.h"
#include "gui/win32/frame_pacer.h"
#include "gui/win32/gdi_canvas.h"
#include "gui/win32/handler_errors.h"
#include "platform/wide_text.h"

namespace kelvatrix {
namespace {

constexpr wchar_t kClassName[] = L"KelvatrixChart";

// Registers the class on the first call only, because the function-local static runs the lambda
// once; a failed registration is not tried again, and later calls ignore `procedure`.
void RegisterChartClass(WNDPROC procedure) {
  static const bool registered = [&] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass) != 0;
  }();
  (void)registered;
}

// Reads a locale string into a 16-character buffer; if GetLocaleInfoW fails, for instance when the
// value does not fit, the fallback is returned instead.
std::string LocaleText(LCTYPE what, const char* fallback) {
  wchar_t text[16] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, what, text, 16) <= 0) return fallback;
  return Utf8(text);
}

}  // namespace

ChartWindow::ChartWindow(LineChart& chart, HWND parent, int id) : chart_(chart) {
  RegisterChartClass(&WindowProcedure);
  // The separators are set before the window is created, so any message the chart handles during
  // creation already has them.
  chart_.SetNumberFormat(LocaleText(LOCALE_STHOUSAND, ","), LocaleText(LOCALE_SDECIMAL, "."));
  window_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), this);
  chart_.SetHost(this);
}

ChartWindow::~ChartWindow() {
  chart_.SetHost(nullptr);
  FramePacer::Shared().Forget(this);
  // Clearing GWLP_USERDATA first sends the messages that DestroyWindow causes to DefWindowProcW
  // rather than to this object as it goes.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

LRESULT CALLBACK ChartWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The `this` passed to CreateWindowExW is stored here, so later messages find the object;
  // messages before WM_NCCREATE, and those after the destructor clears the slot, go to
  // DefWindowProcW.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<ChartWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  // window_ is kept current from the procedure's handle, since messages arrive before
  // CreateWindowExW has returned its value.
  self->window_ = window;
  return Guarded<LRESULT>(0, [&] { return self->OnMessage(message, wParam, lParam); });
}

LRESULT ChartWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SIZE:
      // The new client width and height are the low and high words of lParam.
      chart_.Resize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      Mouse(message, lParam);
      return 0;
    // A capture lost to another window is swallowed and the chart is told nothing of it.
    case WM_CAPTURECHANGED:
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void ChartWindow::Paint() {
  // The canvas lives in its own block, so its destructor restores the buffer's context before the
  // zoom band is drawn with plain GDI.
  PaintBuffered(window_, GetSysColorBrush(COLOR_BTNFACE), [&](HDC buffer, int, int, int dpi) {
    {
      GdiCanvas canvas(buffer, dpi, true);
      chart_.Draw(canvas);
    }
    // While dragging, the band's corners may lie in any order, and min and max make a proper
    // rectangle: from (50, 80) to (10, 20) gives left 10, top 20, right 50, bottom 80.
    if (band_) {
      RECT area{static_cast<LONG>(std::min(band_->from.x, band_->to.x)),
                static_cast<LONG>(std::min(band_->from.y, band_->to.y)),
                static_cast<LONG>(std::max(band_->from.x, band_->to.x)),
                static_cast<LONG>(std::max(band_->from.y, band_->to.y))};
      DrawFocusRect(buffer, &area);
    }
  });
}

void ChartWindow::Mouse(UINT message, LPARAM lParam) {
  // GET_X_LPARAM and GET_Y_LPARAM keep the sign, so a captured mouse left of or above the window
  // gives negative coordinates.
  const PointF at{static_cast<double>(GET_X_LPARAM(lParam)), static_cast<double>(GET_Y_LPARAM(lParam))};
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // The capture keeps moves and the release coming to this window when a drag leaves it.
      SetCapture(window_);
      chart_.MousePress(message == WM_LBUTTONDOWN ? LineChart::Button::Left : LineChart::Button::Right, at);
      break;
    case WM_MOUSEMOVE:
      chart_.MouseMove(at);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      // The capture is released only if it is still held, since it may have gone elsewhere in the
      // meantime.
      if (GetCapture() == window_) ReleaseCapture();
      chart_.MouseRelease(message == WM_LBUTTONUP ? LineChart::Button::Left : LineChart::Button::Right, at);
      break;
  }
}

// The chart's refresh is not run here; it is handed to the shared FramePacer with this window as
// the key, and the destructor calls Forget with the same key.
void ChartWindow::RefreshWanted() {
  FramePacer::Shared().Request(this, [this] { chart_.Refresh(); });
}

void ChartWindow::Repaint() { InvalidateRect(window_, nullptr, FALSE); }

// Only the band is stored here; the next Paint draws it, and an empty optional removes it.
void ChartWindow::ShowZoomBand(const std::optional<ZoomBand>& band) {
  band_ = band;
  InvalidateRect(window_, nullptr, FALSE);
}

}  // namespace kelvatrix
