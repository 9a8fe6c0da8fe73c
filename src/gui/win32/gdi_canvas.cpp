/*
 * Implements the Canvas on a GDI device context by mapping every coordinate, pen width and font
 * height through a transform held in doubles, so GDI only ever receives device units. Fonts are
 * made on demand and cached by description, device height and escapement for as long as the canvas
 * lives. The pen is made again whenever the pen or the scale changes. The constructor saves the
 * context's state, and the destructor restores it before deleting the pen and fonts it made.
 * GdiImageCanvas puts such a canvas on a 24-bit DIB section, and ScreenMeasure gives one shared
 * canvas for measuring text.
 */
#include "gui/win32/gdi_canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "platform/wide_text.h"

namespace kelvatrix {
namespace {

COLORREF Colour(Rgb rgb) { return RGB(rgb.red, rgb.green, rgb.blue); }

// Floors to the pixel a coordinate falls in; the 1e-9 keeps a value just a rounding error below an
// integer in that integer's pixel, so 2.9999999999 gives 3, not 2.
int Pixel(double value) { return static_cast<int>(std::floor(value + 1e-9)); }
// Rounds half away from zero; it is used for sizes and rectangle edges.
int Rounded(double value) { return static_cast<int>(std::lround(value)); }

// Any family reported means the name is installed, and returning 0 stops the enumeration after the
// first one.
int CALLBACK FamilyFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// Looks the family up on the screen's context with any character set; the name is cut to leave
// room for the terminating zero of the zeroed LOGFONTW.
bool Installed(const std::wstring& family) {
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(query.lfFaceName, family.c_str(), LF_FACESIZE - 1);
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &query, &FamilyFound, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

// Strips spaces only, not tabs; a piece made only of spaces gives an empty string.
std::wstring Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return Wide(text.substr(first, last - first + 1));
}

}  // namespace

// Empty pieces are skipped, and when nothing matches, the last piece read is returned even if it
// is not installed or is empty. For example, "Foo, Bar" with neither installed gives L"Bar", and
// "Foo, " gives an empty string.
std::wstring InstalledFamily(const std::string& families) {
  std::wstring last;
  std::string_view rest = families;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    last = Trimmed(rest.substr(0, comma));
    if (!last.empty() && Installed(last)) return last;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return last;
}

bool GdiCanvas::FontKey::operator<(const FontKey& other) const {
  // Every field takes part in the order, so the map holds one font for each family, size, unit,
  // weight, device height and escapement.
  return std::tie(font.family, font.size, font.points, font.bold, height, escapement) <
         std::tie(other.font.family, other.font.size, other.font.points, other.font.bold, other.height,
                  other.escapement);
}

// savedDc_ records the context as the caller had it; the destructor's RestoreDC brings back its
// pen, brush, font, clip and modes.
GdiCanvas::GdiCanvas(HDC dc, double dotsPerInch, bool pixels)
    : dc_(dc), dotsPerInch_(dotsPerInch), pixels_(pixels), savedDc_(SaveDC(dc)) {
  SetBkMode(dc_, TRANSPARENT);
  // The null brush makes Rectangle and Ellipse draw outlines only.
  SelectObject(dc_, GetStockObject(NULL_BRUSH));
}

GdiCanvas::~GdiCanvas() {
  // Restoring first takes the pen and fonts out of the context, so none of them is selected when
  // it is deleted.
  RestoreDC(dc_, savedDc_);
  if (gdiPen_) DeleteObject(gdiPen_);
  for (const auto& [key, font] : fonts_) DeleteObject(font);
}

POINT GdiCanvas::Map(PointF point) const {
  // A device point is the point times the scale plus the offset, floored on each axis; with sx 2
  // and dx 10, x 3.4 maps to floor(16.8) = 16.
  return {Pixel(point.x * transform_.sx + transform_.dx), Pixel(point.y * transform_.sy + transform_.dy)};
}

RECT GdiCanvas::MapRect(const RectF& rect) const {
  // Both corners are mapped and then ordered, so a negative scale still gives left <= right. Each
  // edge is then rounded: left 1.25 and width 2 at sx 2 give 2.5 and 6.5, which round to 3 and 7.
  const double left = rect.left * transform_.sx + transform_.dx;
  const double top = rect.top * transform_.sy + transform_.dy;
  const double right = rect.Right() * transform_.sx + transform_.dx;
  const double bottom = rect.Bottom() * transform_.sy + transform_.dy;
  return {Rounded(std::min(left, right)), Rounded(std::min(top, bottom)), Rounded(std::max(left, right)),
          Rounded(std::max(top, bottom))};
}

int GdiCanvas::DeviceHeight(const Font& font) const {
  // A size in points becomes units at dotsPerInch_ (12 points at 96 gives 16), which are then
  // scaled by |sy|; the result is at least 1, so no font gets height 0.
  const double units = font.points ? font.size * dotsPerInch_ / 72.0 : font.size;
  return std::max(1, Rounded(units * std::abs(transform_.sy)));
}

HFONT GdiCanvas::FontOf(const Font& font, int escapement) {
  // The key includes the device height, so the same font at another scale gets its own entry.
  const FontKey key{font, DeviceHeight(font), escapement};
  if (const auto found = fonts_.find(key); found != fonts_.end()) return found->second;
  LOGFONTW description{};
  description.lfHeight = -key.height;  // the character height, as the sizes mean
  description.lfEscapement = escapement;
  // Orientation follows escapement, so each glyph turns with the line.
  description.lfOrientation = escapement;
  description.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  description.lfCharSet = DEFAULT_CHARSET;
  description.lfQuality = DEFAULT_QUALITY;
  // The family list is resolved only for a new key, and each name it tries costs a font
  // enumeration; the cache keeps this from repeating.
  const std::wstring family = InstalledFamily(font.family);
  wcsncpy(description.lfFaceName, family.c_str(), LF_FACESIZE - 1);
  HFONT made = CreateFontIndirectW(&description);
  fonts_.emplace(key, made);
  return made;
}

void GdiCanvas::Select(const Font& font, int escapement) { SelectObject(dc_, FontOf(font, escapement)); }

FontMetrics GdiCanvas::Metrics(const Font& font) {
  // The metrics come in device units, and dividing by |sy| turns them back into canvas units; the
  // line spacing is the height plus the external leading.
  Select(font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc_, &metrics);
  const double scale = std::abs(transform_.sy);
  return {metrics.tmAscent / scale, metrics.tmDescent / scale, metrics.tmHeight / scale,
          (metrics.tmHeight + metrics.tmExternalLeading) / scale};
}

double GdiCanvas::Advance(const Font& font, std::string_view text) {
  Select(font);
  const std::wstring wide = Wide(text);
  SIZE size{};
  GetTextExtentPoint32W(dc_, wide.c_str(), static_cast<int>(wide.size()), &size);
  // Only the width is used, divided by |sx|; the height GetTextExtentPoint32W gives is dropped.
  return size.cx / std::abs(transform_.sx);
}

SizeF GdiCanvas::LaidOutSize(const Font& font, std::string_view text) {
  // The height is the font's cell height and not the text's, so every text in one font lays out
  // equally tall.
  return {Advance(font, text), Metrics(font).height};
}

std::string GdiCanvas::Elided(const Font& font, std::string_view text, double width) {
  // When the text fits it is returned unchanged; otherwise the result is as many leading UTF-16
  // units as fit in `width` less the ellipsis, followed by the ellipsis.
  if (Advance(font, text) <= width) return std::string(text);
  const std::wstring wide = Wide(text);
  const std::wstring ellipsis = L"\u2026";
  Select(font);
  const double scale = std::abs(transform_.sx);
  SIZE cut{};
  GetTextExtentPoint32W(dc_, ellipsis.c_str(), 1, &cut);
  // How many characters fit beside the ellipsis, measured in one call; a surrogate pair
  // is kept whole.
  const int room = std::max(0, static_cast<int>(width * scale) - static_cast<int>(cut.cx));
  // room is clamped at 0 when the ellipsis alone is wider than `width`. Otherwise, with width 50
  // at scale 1 and an ellipsis 8 wide, room is 42, and GetTextExtentExPointW counts the units that
  // fit in 42 pixels.
  int fit = 0;
  SIZE all{};
  GetTextExtentExPointW(dc_, wide.c_str(), static_cast<int>(wide.size()), room, &fit, nullptr, &all);
  if (fit > 0 && IS_HIGH_SURROGATE(wide[static_cast<std::size_t>(fit) - 1])) --fit;
  return Utf8(wide.substr(0, static_cast<std::size_t>(fit)) + ellipsis);
}

void GdiCanvas::SetPen(const Pen& pen) {
  // The first call always makes a pen; later calls make one only when the pen differs from the
  // current one.
  if (gdiPen_ && pen == pen_) return;
  pen_ = pen;
  MakePen();
}

void GdiCanvas::MakePen() {
  const Pen& pen = pen_;
  // The width is scaled by |sx| and rounded, with at least 1; width 0.5 at scale 4 gives 2.
  const int width = std::max(1, Rounded(pen.width * std::abs(transform_.sx)));
  LOGBRUSH brush{BS_SOLID, Colour(pen.color), 0};
  HPEN made;
  if (pen.style == LineStyle::Dot) {
    // One dot, two gaps, in pen widths.
    const DWORD dashes[] = {static_cast<DWORD>(width), static_cast<DWORD>(2 * width)};
    made = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, width, &brush, 2, dashes);
  } else if (width == 1) {
    // A width of 1 gets a cosmetic pen, which is exactly one pixel wide; wider solid pens are
    // geometric, with square ends and bevel joins.
    made = CreatePen(PS_SOLID, 1, Colour(pen.color));
  } else {
    made = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, width, &brush, 0, nullptr);
  }
  // The new pen is selected before the old one is deleted, so the context never holds a deleted
  // pen.
  SelectObject(dc_, made);
  if (gdiPen_) DeleteObject(gdiPen_);
  gdiPen_ = made;
}

// A pen is thin when it is solid and under 1.5 device units wide, which is when MakePen rounds it
// to 1: 1.4 gives 1, but 1.5 gives 2.
bool GdiCanvas::ThinPen() const { return pen_.style == LineStyle::Solid && pen_.width * std::abs(transform_.sx) < 1.5; }

void GdiCanvas::EndPoint(POINT at) {
  // Only thin pens get the pixel; wider solid pens have square end caps that already cover the
  // end.
  if (ThinPen()) SetPixelV(dc_, at.x, at.y, Colour(pen_.color));
}

void GdiCanvas::DrawLine(PointF from, PointF to) {
  const POINT a = Map(from);
  const POINT b = Map(to);
  // MoveToEx and then LineTo leave out b, which EndPoint sets afterwards.
  MoveToEx(dc_, a.x, a.y, nullptr);
  LineTo(dc_, b.x, b.y);
  EndPoint(b);
}

void GdiCanvas::DrawLines(const std::vector<LineF>& lines) {
  // Each line is drawn and capped on its own, so the lines do not join.
  for (const LineF& line : lines) DrawLine(line.from, line.to);
}

void GdiCanvas::DrawPolyline(const std::vector<PointF>& points) {
  // An empty list returns before mapped.back() would be read.
  if (points.empty()) return;
  std::vector<POINT> mapped;
  mapped.reserve(points.size());
  for (const PointF& point : points) mapped.push_back(Map(point));
  // Polyline leaves out only the last point, so EndPoint is needed just once, at the end.
  Polyline(dc_, mapped.data(), static_cast<int>(mapped.size()));
  EndPoint(mapped.back());
}

void GdiCanvas::FillRect(const RectF& rect, Rgb color) {
  // ::FillRect leaves out the right and bottom edge, unlike DrawRect below.
  const RECT area = MapRect(rect);
  HBRUSH brush = CreateSolidBrush(Colour(color));
  ::FillRect(dc_, &area, brush);
  DeleteObject(brush);
}

void GdiCanvas::DrawRect(const RectF& rect) {
  // GDI leaves a shape's right and bottom edge out; the program's outlines include them.
  const RECT area = MapRect(rect);
  Rectangle(dc_, area.left, area.top, area.right + 1, area.bottom + 1);
}

void GdiCanvas::DrawEllipse(const RectF& rect) {
  const RECT area = MapRect(rect);
  // As in DrawRect, the box is widened by one so the right and bottom edge are included.
  Ellipse(dc_, area.left, area.top, area.right + 1, area.bottom + 1);
}

void GdiCanvas::DrawArc(const RectF& rect, double startDegrees, double spanDegrees) {
  const RECT area = MapRect(rect);
  const double cx = (area.left + area.right + 1) / 2.0;
  const double cy = (area.top + area.bottom + 1) / 2.0;
  // The end points are put outside the ellipse, at the larger side plus 2, because Arc uses the
  // points where rays from the centre through them meet the ellipse.
  const double radius = std::max(area.right - area.left, area.bottom - area.top) + 2.0;
  const auto Radial = [&](double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    // Degrees count counterclockwise from the x axis, and y is subtracted because device y grows
    // downward.
    return POINT{Rounded(cx + radius * std::cos(radians)), Rounded(cy - radius * std::sin(radians))};
  };
  // The arc always runs counterclockwise from start to end, so a negative span is drawn from its
  // far end back; start 90 with span -30 draws from 60 to 90.
  const POINT start = Radial(spanDegrees >= 0 ? startDegrees : startDegrees + spanDegrees);
  const POINT end = Radial(spanDegrees >= 0 ? startDegrees + spanDegrees : startDegrees);
  // The direction is state of the context, so it is set on every call.
  SetArcDirection(dc_, AD_COUNTERCLOCKWISE);
  Arc(dc_, area.left, area.top, area.right + 1, area.bottom + 1, start.x, start.y, end.x, end.y);
}

void GdiCanvas::DrawText(PointF at, std::string_view text) {
  // Text takes the pen's colour, and the TA_TOP alignment makes `at` the top left of the text.
  Select(font_);
  SetTextColor(dc_, Colour(pen_.color));
  SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  const POINT where = Map(at);
  const std::wstring wide = Wide(text);
  TextOutW(dc_, where.x, where.y, wide.c_str(), static_cast<int>(wide.size()));
}

void GdiCanvas::DrawText(const RectF& box, int alignment, std::string_view text) {
  Select(font_);
  SetTextColor(dc_, Colour(pen_.color));
  SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  RECT area = MapRect(box);
  UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;
  // Right wins over horizontal centre, and with neither the text is left-aligned; vertically it is
  // either centred or at the top, and DT_NOCLIP lets it run past the box.
  if (alignment & align::kRight) format |= DT_RIGHT;
  else if (alignment & align::kHCenter) format |= DT_CENTER;
  format |= (alignment & align::kVCenter) ? DT_VCENTER : DT_TOP;
  std::wstring wide = Wide(text);
  ::DrawTextW(dc_, wide.data(), static_cast<int>(wide.size()), &area, format);
}

void GdiCanvas::DrawTextUpwards(PointF center, std::string_view text) {
  // The size is measured unturned first, so the width runs along the text and the height across
  // it.
  const SizeF size = LaidOutSize(font_, text);
  // 900 tenths of a degree is a quarter turn counterclockwise.
  Select(font_, 900);
  SetTextColor(dc_, Colour(pen_.color));
  SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  // Turned a quarter to the left, the text's top left lies at the left of its box's
  // bottom.
  const POINT where = Map({center.x - size.height / 2, center.y + size.width / 2});
  // A text 40 wide and 10 high centred at (100, 100) starts at (95, 120) and runs upward to y 80.
  const std::wstring wide = Wide(text);
  TextOutW(dc_, where.x, where.y, wide.c_str(), static_cast<int>(wide.size()));
}

void GdiCanvas::SetClip(const RectF& rect) {
  // Any earlier clip is replaced rather than narrowed: the region is reset and then intersected
  // with the mapped rectangle, which leaves out its right and bottom edge.
  const RECT area = MapRect(rect);
  SelectClipRgn(dc_, nullptr);
  IntersectClipRect(dc_, area.left, area.top, area.right, area.bottom);
}

void GdiCanvas::ClearClip() { SelectClipRgn(dc_, nullptr); }

void GdiCanvas::Restore() {
  // Restore with nothing saved leaves the transform as it is; only the transform is saved, not the
  // font or the clip.
  if (saved_.empty()) return;
  transform_ = saved_.back();
  saved_.pop_back();
}

void GdiCanvas::Translate(double dx, double dy) {
  // Offsets are in the current units, so they are scaled first; after Scale(2, 2), Translate(5, 0)
  // moves the origin 10 device units.
  transform_.dx += dx * transform_.sx;
  transform_.dy += dy * transform_.sy;
}

void GdiCanvas::Scale(double sx, double sy) {
  transform_.sx *= sx;
  transform_.sy *= sy;
  // A pen's width is in the units it is drawn in: made again at the new scale.
  if (gdiPen_) MakePen();
}

GdiImageCanvas::GdiImageCanvas(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)), stride_((width_ * 3 + 3) & ~3) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = -height_;  // rows top to bottom
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The DIB section is selected into a memory context compatible with the screen, so the canvas
  // draws straight into bits_.
  dc_ = CreateCompatibleDC(nullptr);
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = static_cast<std::uint8_t*>(bits);
  oldBitmap_ = SelectObject(dc_, bitmap_);
  // The image's canvas uses 96 dots per inch and pixel units.
  canvas_ = std::make_unique<GdiCanvas>(dc_, 96.0, true);
}

GdiImageCanvas::~GdiImageCanvas() {
  // The canvas goes first and restores the context while the DIB section is still selected; then
  // the original bitmap is put back so the section can be deleted.
  canvas_.reset();
  SelectObject(dc_, oldBitmap_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

std::uint8_t* GdiImageCanvas::Row(int y) {
  GdiFlush();  // what GDI drew is in the bits before they are read
  // Rows run top to bottom because the height is negative; y is not checked against the height.
  return bits_ + static_cast<std::ptrdiff_t>(y) * stride_;
}

void GdiImageCanvas::CopyTo(HDC dc, int x, int y) const {
  GdiFlush();
  BitBlt(dc, x, y, width_, height_, dc_, 0, 0, SRCCOPY);
}

TextMeasure& ScreenMeasure() {
  // A memory context compatible with the screen measures as the screen draws.
  static HDC dc = CreateCompatibleDC(nullptr);
  // The context and canvas are made on the first call and shared by every caller after it.
  static GdiCanvas measure(dc, 96.0, true);
  return measure;
}

}  // namespace kelvatrix
