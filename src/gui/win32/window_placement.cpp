/*
 * Places a window on the work area of the monitor nearest it and limits how small it can be
 * dragged. PlaceOnScreen falls back to a rectangle of the asked size at the origin when
 * GetMonitorInfoW fails. It lets PlaceWithin choose the place, then moves the window without
 * changing its z-order or activating it. LimitSmallest turns the least client size into an outer
 * size with AdjustWindowRectEx and the window's current styles, counting no menu.
 */
#include "gui/win32/window_placement.h"

#include "app/window_placement.h"

namespace kelvatrix {

void PlaceOnScreen(HWND window, int width, int height, int leastWidth, int leastHeight) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  RECT area{0, 0, width, height};
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) area = monitor.rcWork;
  const WindowPlace place = PlaceWithin({area.left, area.top, area.right - area.left, area.bottom - area.top}, width,
                                        height, leastWidth, leastHeight);
  SetWindowPos(window, nullptr, place.left, place.top, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void LimitSmallest(HWND window, LPARAM minMaxInfo, int leastWidth, int leastHeight) {
  RECT smallest{0, 0, leastWidth, leastHeight};
  AdjustWindowRectEx(&smallest, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
  auto& limits = *reinterpret_cast<MINMAXINFO*>(minMaxInfo);
  limits.ptMinTrackSize = {smallest.right - smallest.left, smallest.bottom - smallest.top};
}

}  // namespace kelvatrix
