/*
 * Shows one test run in a top-level window: two ChartWindows stacked on the left, a column of
 * label and value statics filled from the RunWindow logic's Details, and four buttons at the
 * bottom right, all positioned by LayOut from the client size. The constructor points the dialog
 * and form helpers at the window, then has logic_ call back on each records change; the callback
 * rewrites the caption, values and button states and refreshes both charts. Messages reach
 * OnMessage through the static Procedure. Closing only hides the window, and the destructor
 * destroys it.
 */
#include "gui/win32/win32_run_window.h"

#include "gui/win32/gdi_canvas.h"
#include "gui/win32/handler_errors.h"
#include "gui/win32/user_formats.h"
#include "gui/win32/win32_controls.h"
#include "gui/win32/window_placement.h"
#include "platform/wide_text.h"

namespace kelvatrix {
namespace {

// Command IDs 301, 302 and 303 go to the first three buttons; Close answers to IDCANCEL instead.
enum Control { kChange = 301, kPrint, kExport };
constexpr int kSideWidth = 330;
constexpr int kLabelWidth = 90;
constexpr int kLine = 18;
constexpr int kLeastWidth = 640;
constexpr int kLeastHeight = 420;

}  // namespace

Win32RunWindow::Win32RunWindow(TestRun run, std::optional<Asset> asset, RecordsWindow& records, PrintJobs& jobs,
                               std::string programTitle, NumberFormat numbers, HWND owner)
    : ports_{records, dialogs_, forms_, jobs, std::move(programTitle), std::move(numbers)},
      logic_(std::move(run), std::move(asset), ScreenMeasure(), ports_.numbers),
      returnFocus_(GetFocus()) {
  const wchar_t* name = RegisterOnce(L"KelvatrixRunWindow", &Procedure, GetSysColorBrush(COLOR_BTNFACE));
  // `this` is passed as the creation parameter; Procedure hands each message's lParam to
  // WindowObject to find the object.
  window_ = CreateWindowExW(WS_EX_CONTROLPARENT, name, Wide(logic_.Caption()).c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 960, 600, owner,
                            nullptr, GetModuleHandleW(nullptr), this);
  GiveDialogKeys(window_);
  dialogs_.SetOwner(window_);
  forms_.SetOwner(window_);
  // Resizing here can send WM_SIZE before the charts exist, which is why OnMessage lays out only
  // once voltage_ is set.
  PlaceOnScreen(window_, 960, 600, kLeastWidth, kLeastHeight);
  voltage_ = std::make_unique<ChartWindow>(logic_.VoltageChart(), window_, 0);
  resistance_ = std::make_unique<ChartWindow>(logic_.ResistanceChart(), window_, 0);
  for (const auto& [label, text] : logic_.Details()) {
    // Every control starts as a 10 by 10 placeholder, and LayOut gives it its real place.
    labels_.push_back(AddControl(window_, L"STATIC", label + ":", SS_LEFT | SS_NOPREFIX, {0, 0, 10, 10}, 0));
    values_.push_back(AddControl(window_, L"STATIC", text, SS_LEFT | SS_NOPREFIX, {0, 0, 10, 10}, 0));
  }
  // The order matters: ShowDetails greys the first three buttons by index, so Close must stay
  // last.
  buttons_ = {AddButton(window_, "&Change...", kChange, {0, 0, 10, 10}),
              AddButton(window_, "&Print Record", kPrint, {0, 0, 10, 10}),
              AddButton(window_, "&Export CSV...", kExport, {0, 0, 10, 10}),
              AddButton(window_, "Close", IDCANCEL, {0, 0, 10, 10})};
  LayOut();
  // Shown anew whenever the records change: renamed, judged again, deleted.
  logic_.Follow(records.Worker(), [this] {
    ShowDetails();
    voltage_->Chart().Refresh();
    resistance_->Chart().Refresh();
    InvalidateRect(window_, nullptr, TRUE);
  });
  ShowWindow(window_, SW_SHOWNORMAL);
  SetFocus(buttons_.front());
}

// The charts are released first, then the window is destroyed, with its user data zeroed before
// DestroyWindow.
Win32RunWindow::~Win32RunWindow() {
  voltage_.reset();
  resistance_.reset();
  if (IsWindow(window_)) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void Win32RunWindow::ShowDetails() {
  SetWindowTextW(window_, Wide(logic_.Caption()).c_str());
  // A deleted run is shown, but nothing acts on it any more.
  for (std::size_t i = 0; i < 3 && i < buttons_.size(); ++i) EnableWindow(buttons_[i], !logic_.Deleted());
  const auto details = logic_.Details();
  // Values are matched to the statics by position, so Details must keep the order it had at
  // construction; entries beyond the statics are skipped.
  for (std::size_t i = 0; i < details.size() && i < values_.size(); ++i) SetText(values_[i], details[i].second);
  LayOut();
}

void Win32RunWindow::LayOut() {
  RECT client;
  GetClientRect(window_, &client);
  // With a 960-pixel client, the charts take 960 - 330 - 16 = 614 pixels and the side column
  // starts at 630; the chart width never drops below 100.
  const int chartsWidth = std::max(100, static_cast<int>(client.right) - kSideWidth - 16);
  // A 600-pixel client gives each chart (600 - 16) / 2 = 292 pixels, and the second chart starts
  // at 300.
  const int half = (client.bottom - 16) / 2;
  Place(voltage_->Handle(), 8, 8, chartsWidth, half);
  Place(resistance_->Handle(), 8, 8 + half, chartsWidth, half);
  const int left = chartsWidth + 16;
  int top = 10;
  HDC dc = GetDC(window_);
  HGDIOBJ old = SelectObject(dc, DialogFont());
  for (std::size_t i = 0; i < values_.size(); ++i) {
    // A long verdict or note takes the lines it needs.
    const std::wstring text = Wide(TextOf(values_[i]));
    // DT_CALCRECT wraps the text to the value width, 330 - 90 - 12 = 228, and sets bottom to the
    // height it needs; each row still keeps at least one 18-pixel line.
    RECT measure{0, 0, kSideWidth - kLabelWidth - 12, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    const int height = std::max(kLine, static_cast<int>(measure.bottom) + 2);
    Place(labels_[i], left, top, kLabelWidth, kLine);
    Place(values_[i], left + kLabelWidth, top, kSideWidth - kLabelWidth - 12, height);
    top += height + 2;
  }
  SelectObject(dc, old);
  ReleaseDC(window_, dc);
  // Buttons stack upward from the bottom, 30 pixels apart: four buttons in a 600-pixel client
  // start at 600 - 8 - 120 = 472.
  int buttonTop = client.bottom - 8 - static_cast<int>(buttons_.size()) * 30;
  for (HWND button : buttons_) Place(button, left, buttonTop, kSideWidth - 12, 26), buttonTop += 30;
}

// Hides rather than destroys, so the object and its records subscription live on; focus returns to
// the control that was focused when the window was made, if it still exists.
void Win32RunWindow::Close() {
  ShowWindow(window_, SW_HIDE);
  if (returnFocus_ && IsWindow(returnFocus_)) SetFocus(returnFocus_);
}

LRESULT CALLBACK Win32RunWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = WindowObject<Win32RunWindow>(window, message, lParam);
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  // window_ is taken from every message, because messages arrive during CreateWindowExW before it
  // has returned the handle.
  self->window_ = window;
  return Guarded<LRESULT>(0, [&] { return self->OnMessage(message, wParam, lParam); });
}

LRESULT Win32RunWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (voltage_) LayOut();
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kChange:
          logic_.Change(ports_);
          return 0;
        case kPrint: logic_.PrintRecord(ports_, UserNowText()); return 0;
        case kExport: logic_.ExportCsv(ports_.dialogs); return 0;
        case IDCANCEL: Close(); return 0;
        default: return 0;
      }
    // WM_CLOSE hides the window like the Close button, instead of letting DefWindowProcW destroy
    // it.
    case WM_CLOSE:
      Close();
      return 0;
    case WM_GETMINMAXINFO:
      LimitSmallest(window_, lParam, kLeastWidth, kLeastHeight);
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

}  // namespace kelvatrix
