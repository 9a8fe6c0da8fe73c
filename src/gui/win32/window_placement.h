#pragma once
// A window of the records placed whole on the work area of the screen it opens on, and
// kept from being made smaller than it can be shown at.

#include "gui/win32/windows_api.h"

namespace kelvatrix {

// Sizes and centres `window` on its screen's work area: `width` x `height` where there is
// room, as much as there is otherwise, never below `leastWidth` x `leastHeight`.
void PlaceOnScreen(HWND window, int width, int height, int leastWidth, int leastHeight);

// Answers WM_GETMINMAXINFO with the least outer size of a window of that client size.
void LimitSmallest(HWND window, LPARAM minMaxInfo, int leastWidth, int leastHeight);

}  // namespace kelvatrix
