#include "gui/win32/buffered_paint.h"

#include <algorithm>

namespace kelvatrix {
namespace {

// The paint and its buffer, given back whatever the drawing does: a drawing that throws
// (a failed allocation, a font that cannot be made) must not leak the buffer's bitmap nor
// leave the window's update region to be painted for ever.
class PaintBuffer {
 public:
  explicit PaintBuffer(HWND window) : window_(window), screen_(BeginPaint(window, &paint_)) {
    RECT client;
    GetClientRect(window, &client);
    width_ = std::max(1, static_cast<int>(client.right));
    height_ = std::max(1, static_cast<int>(client.bottom));
    buffer_ = CreateCompatibleDC(screen_);
    bitmap_ = CreateCompatibleBitmap(screen_, width_, height_);
    old_ = SelectObject(buffer_, bitmap_);
  }
  ~PaintBuffer() {
    SelectObject(buffer_, old_);
    DeleteObject(bitmap_);
    DeleteDC(buffer_);
    EndPaint(window_, &paint_);
  }
  PaintBuffer(const PaintBuffer&) = delete;
  PaintBuffer& operator=(const PaintBuffer&) = delete;

  HDC Buffer() const { return buffer_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int DotsPerInch() const { return GetDeviceCaps(screen_, LOGPIXELSY); }
  void Show() const { BitBlt(screen_, 0, 0, width_, height_, buffer_, 0, 0, SRCCOPY); }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC screen_;
  int width_ = 1;
  int height_ = 1;
  HDC buffer_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace

void PaintBuffered(HWND window, HBRUSH background, const std::function<void(HDC, int, int, int)>& draw) {
  const PaintBuffer paint(window);
  const RECT all{0, 0, paint.Width(), paint.Height()};
  FillRect(paint.Buffer(), &all, background);
  draw(paint.Buffer(), paint.Width(), paint.Height(), paint.DotsPerInch());
  paint.Show();
}

}  // namespace kelvatrix
