#include "gui/win32/buffered_paint.h"

#include <algorithm>

namespace kelvatrix {

void PaintBuffered(HWND window, HBRUSH background, const std::function<void(HDC, int, int, int)>& draw) {
  PAINTSTRUCT paint;
  HDC screen = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  const int width = std::max(1, static_cast<int>(client.right));
  const int height = std::max(1, static_cast<int>(client.bottom));
  HDC buffer = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(buffer, bitmap);
  const RECT all{0, 0, width, height};
  FillRect(buffer, &all, background);
  draw(buffer, width, height, GetDeviceCaps(screen, LOGPIXELSY));
  BitBlt(screen, 0, 0, width, height, buffer, 0, 0, SRCCOPY);
  SelectObject(buffer, old);
  DeleteObject(bitmap);
  DeleteDC(buffer);
  EndPaint(window, &paint);
}

}  // namespace kelvatrix
