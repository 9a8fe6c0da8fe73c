#pragma once
// A window's WM_PAINT composed off the screen and copied in one step, so that nothing
// flickers while it is drawn again and again (a chart during a download).

#include "gui/win32/windows_api.h"

#include <functional>

namespace kelvatrix {

// Paints `window`: `draw` gets a memory DC filled with `background`, the client size, and
// the screen's dots to the inch.
void PaintBuffered(HWND window, HBRUSH background, const std::function<void(HDC, int width, int height, int dpi)>& draw);

}  // namespace kelvatrix
