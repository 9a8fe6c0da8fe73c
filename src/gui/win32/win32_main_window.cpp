/*
 * Builds and runs the program's main window on Windows: a grid pane at the left, a one-pixel
 * splitter, a chart pane with two charts over a strip of record controls, and a command bar of
 * four round buttons along the bottom. The constructor creates the window with this as its
 * creation parameter, builds the panes and controls, and starts a timer that ticks each second.
 * WindowProcedure routes each message to OnMessage, which lays the panes out on resizing and
 * passes timer ticks, clicks and grid notices to the logic. ShowRecordLine refreshes the strip
 * when the records change and after a download or a record run.
 */
#include "gui/win32/win32_main_window.h"

#include "app/window_placement.h"
#include "app/splitter_rule.h"
#include "gui/win32/gdi_canvas.h"
#include "gui/win32/handler_errors.h"
#include "gui/win32/panel_window.h"
#include "gui/win32/user_formats.h"
#include "platform/wide_text.h"
#include "gui/win32/win32_print_jobs.h"

namespace kelvatrix {
namespace {

constexpr wchar_t kClassName[] = L"KelvatrixForm1";
constexpr int kIconResource = 1;

// The window's design: client area 822 x 546 at 232, 347; the command bar 41 high.
constexpr int kDesignClientWidth = 822;
constexpr int kDesignClientHeight = 546;
constexpr int kDesignLeft = 232;
constexpr int kDesignTop = 347;
constexpr int kCommandBarHeight = 41;
constexpr int kGridPaneWidth = 209;
constexpr int kVoltageChartHeight = 247;
constexpr int kResistanceChartHeight = 224;
constexpr int kStripUnderCharts = 30;
// The timer id of the logic's tick, every 1000 ms.
constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kTimer1Interval = 1000;

// Ids start at 101 and follow in order: kSave is 102 and so on up to kRecords at 107.
enum ControlId { kDownload = 101, kSave, kPrintData, kPrintGraph, kRunRecord, kPrintRecord, kRecords };
constexpr int kStripButtonWidth = 90;

// The window is resizable by its frame but has no maximize box; WS_CLIPCHILDREN keeps its own
// painting off the panes.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// WS_EX_CONTROLPARENT lets the dialog keys reach controls inside the child panels.
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

// The static makes registration run once per process, whatever procedure later calls pass; a
// failure is not tried again.
void RegisterWindowClass(WNDPROC procedure) {
  static const bool registered = [&] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass) != 0;
  }();
  (void)registered;
}

// lfHeight -11 asks for a character height of 11 units, without internal leading; the face name
// comes from InstalledFamily for the window font's family.
HFONT MakeWindowFont() {
  LOGFONTW description{};
  description.lfHeight = -11;
  description.lfWeight = FW_NORMAL;
  description.lfCharSet = DEFAULT_CHARSET;
  const std::wstring family = InstalledFamily(WindowFontDescription().family);
  // At most LF_FACESIZE - 1 characters are copied and the zeroed LOGFONTW supplies the ending NUL,
  // so a longer name is cut, never left without its NUL.
  wcsncpy(description.lfFaceName, family.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectW(&description);
}

void Place(HWND window, int left, int top, int width, int height) {
  SetWindowPos(window, nullptr, left, top, std::max(0, width), std::max(0, height), SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

Win32MainWindow::Win32MainWindow(StartupSettings settings, Dialogs& dialogs, MessageLoop& loop, HidBackend& backend)
    : dialogs_(dialogs),
      loop_(loop),
      logic_(std::move(settings), {dialogs, *this, exportFeedback_, ScreenMeasure(), loop, backend, UserNumberFormat()}),
      gridPaneWidth_(kGridPaneWidth) {
  RegisterWindowClass(&WindowProcedure);
  font_ = MakeWindowFont();
  // The design client size becomes the outer size for the same styles, so the client area comes
  // out exactly 822 by 546.
  RECT outer{0, 0, kDesignClientWidth, kDesignClientHeight};
  AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
  // this is the creation parameter for WindowProcedure; until window_ is assigned on return, every
  // message goes to DefWindowProcW.
  window_ = CreateWindowExW(kExStyle, kClassName, Wide(MainWindow::kTitle).c_str(), kStyle, kDesignLeft, kDesignTop,
                            outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
  // The owners are set once the window exists, so boxes and forms opened later are modal to it.
  exportFeedback_.SetOwner(window_);
  forms_.SetOwner(window_);
  Build();
  // The print jobs need the window handle, so they reach the logic only after creation.
  logic_.SetPrintJobs(MakePrinterJobs(window_, true));
  SetTimer(window_, kTimer1, kTimer1Interval, nullptr);
  // The strip follows the records: a run kept, changed, renamed or deleted.
  logic_.Records().changed = [this] { ShowRecordLine(); };
}

Win32MainWindow::~Win32MainWindow() {
  recordsWindow_.reset();
  // The views go before the logic whose grid and charts they show.
  roundButton1_.reset();
  saveb_.reset();
  printdatab_.reset();
  roundButton3_.reset();
  dataGrid1_.reset();
  chart1_.reset();
  chart2_.reset();
  if (window_) {
    // With the user data cleared first, WindowProcedure passes the destroy messages to
    // DefWindowProcW instead of to this object.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  // The fonts go after the window and the controls that used them are destroyed.
  DeleteObject(font_);
  if (boldFont_) DeleteObject(boldFont_);
}

void Win32MainWindow::Build() {
  gridPane_ = CreatePanel(window_, Bevel::Raised, Bevel::None);
  // On a drag the pane width is worked out from the drop's x and the client's last column, then
  // everything is laid out again.
  splitter_ = CreateSplitter(window_, [this](int x) {
    RECT client;
    GetClientRect(window_, &client);
    gridPaneWidth_ = GridPaneWidthAfterDrag(x, client.right - 1);
    LayOut();
  });
  chartPane_ = CreatePanel(window_, Bevel::Raised, Bevel::Lowered);
  commandBar_ = CreatePanel(window_, Bevel::Raised, Bevel::Lowered);
  strip_ = CreatePanel(chartPane_, Bevel::Raised, Bevel::None);

  // The grid and the charts show objects owned by logic_.
  dataGrid1_ = std::make_unique<GridWindow>(logic_.Grid1(), gridPane_, font_);
  chart1_ = std::make_unique<ChartWindow>(logic_.Chart1(), chartPane_, 0);
  chart2_ = std::make_unique<ChartWindow>(logic_.Chart2(), chartPane_, 0);

  // Label1 starts at 8, 16 in the command bar; SetStatusText then sizes it to its text.
  label1_ = CreateWindowExW(0, L"STATIC", L"Label1", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 8, 16, 40, 13,
                            commandBar_, nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(label1_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  SetStatusText("Label1");

  // Created in the tab order: Download, Save as..., Print Graph, Print Data.
  const Rgb teal{0, 128, 128};
  roundButton1_ = std::make_unique<RoundButtonWindow>(commandBar_, kDownload, "Download", RECT{168, 4, 97, 34}, teal);
  saveb_ = std::make_unique<RoundButtonWindow>(commandBar_, kSave, "Save as...", RECT{303, 4, 98, 34}, teal);
  roundButton3_ =
      std::make_unique<RoundButtonWindow>(commandBar_, kPrintGraph, "Print Graph ", RECT{608, 4, 97, 34}, teal);
  printdatab_ = std::make_unique<RoundButtonWindow>(commandBar_, kPrintData, "Print Data", RECT{464, 4, 97, 34}, teal);

  // The strip under the charts: the record line, then Run record..., Print Record, Records.
  LOGFONTW bold{};
  // The bold font copies the window font's description with only its weight changed, and is used
  // for the verdict alone.
  GetObjectW(font_, sizeof bold, &bold);
  bold.lfWeight = FW_BOLD;
  boldFont_ = CreateFontIndirectW(&bold);
  // Each strip control is made at a placeholder 10 by 10 with the window font; LayOut gives the
  // real places.
  const auto control = [&](const wchar_t* kind, const char* text, DWORD style, int id) {
    HWND made = CreateWindowExW(0, kind, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, strip_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return made;
  };
  recordVerdict_ = control(L"STATIC", "", SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE, 0);
  SendMessageW(recordVerdict_, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_), FALSE);
  recordLine_ = control(L"STATIC", "", SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE | SS_ENDELLIPSIS, 0);
  nextRun_ = control(L"STATIC", "", SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE | SS_ENDELLIPSIS, 0);
  runRecord_ = control(L"BUTTON", "Run record...", WS_TABSTOP | BS_PUSHBUTTON, kRunRecord);
  printRecord_ = control(L"BUTTON", "Print Record", WS_TABSTOP | BS_PUSHBUTTON, kPrintRecord);
  records_ = control(L"BUTTON", "Records", WS_TABSTOP | BS_PUSHBUTTON, kRecords);
  // The first layout, now that every pane and control exists.
  LayOut();
}

void Win32MainWindow::LayOut() {
  RECT client;
  GetClientRect(window_, &client);
  const int width = client.right;
  const int height = client.bottom;
  // The panes get all the height above the command bar, never less than zero.
  const int panes = std::max(0, height - kCommandBarHeight);
  // The grid keeps its chosen width but leaves at least one column for the splitter: with
  // gridPaneWidth_ 209, a width of 600 gives 209 and a width of 150 gives 149.
  const int gridWidth = std::min(gridPaneWidth_, std::max(0, width - 1));
  Place(commandBar_, 0, panes, width, kCommandBarHeight);
  Place(gridPane_, 0, 0, gridWidth, panes);
  Place(splitter_, gridWidth, 0, 1, panes);
  // The chart pane takes what is left to the right of the splitter.
  Place(chartPane_, gridWidth + 1, 0, width - gridWidth - 1, panes);

  const int gridBevel = PanelBevelWidth(Bevel::Raised, Bevel::None);
  Place(dataGrid1_->Handle(), gridBevel, gridBevel, gridWidth - 2 * gridBevel, panes - 2 * gridBevel);

  // Both charts keep their heights; a taller window opens an empty band between them.
  const int bevel = PanelBevelWidth(Bevel::Raised, Bevel::Lowered);
  const int inner = width - gridWidth - 1 - 2 * bevel;
  Place(chart1_->Handle(), bevel, bevel, inner, kVoltageChartHeight);
  // The strip and chart2 are measured up from the pane's bottom while chart1 hangs from its top.
  Place(strip_, bevel, panes - bevel - kStripUnderCharts, inner, kStripUnderCharts);
  Place(chart2_->Handle(), bevel, panes - bevel - kStripUnderCharts - kResistanceChartHeight, inner,
        kResistanceChartHeight);

  // In the strip: the buttons at its right end, the verdict and the line before them.
  const int stripBevel = PanelBevelWidth(Bevel::Raised, Bevel::None);
  // Buttons are placed from right to left, Records first, each 90 wide with 4 pixels between, so
  // they read Run record..., Print Record, Records.
  int right = inner - stripBevel - 3;
  for (HWND button : {records_, printRecord_, runRecord_}) {
    right -= kStripButtonWidth;
    Place(button, right, 3, kStripButtonWidth, kStripUnderCharts - 6);
    right -= 4;
  }
  // The verdict is measured in the bold font it is drawn with; an empty verdict takes no width,
  // and any other gets 6 pixels more than its text.
  HDC dc = GetDC(recordVerdict_);
  HGDIOBJ old = SelectObject(dc, boldFont_);
  const std::wstring verdict = Wide(logic_.LastRecordLine().verdict);
  SIZE size{};
  GetTextExtentPoint32W(dc, verdict.c_str(), static_cast<int>(verdict.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(recordVerdict_, dc);
  const int verdictWidth = verdict.empty() ? 0 : static_cast<int>(size.cx) + 6;
  // Two lines: the run on screen, its verdict first; what the next download will be.
  const int line = (kStripUnderCharts - 2) / 2;
  Place(recordVerdict_, stripBevel + 5, 1, verdictWidth, line);
  // The detail runs from the verdict's right edge to the first button, the next-run line across
  // the same space without the verdict.
  Place(recordLine_, stripBevel + 5 + verdictWidth, 1, right - stripBevel - 5 - verdictWidth, line);
  Place(nextRun_, stripBevel + 5, 1 + line, right - stripBevel - 5, line);
}

void Win32MainWindow::ShowRecordLine() {
  const RecordLine line = logic_.LastRecordLine();
  const Rgb colour = VerdictColour(line.Verdict());
  // Kept for WM_CTLCOLORSTATIC, which paints the verdict with it on the next redraw.
  verdictColour_ = RGB(colour.red, colour.green, colour.blue);
  SetWindowTextW(recordVerdict_, Wide(line.verdict).c_str());
  const std::string detail = line.Detail();
  SetWindowTextW(recordLine_, Wide(detail).c_str());
  SetWindowTextW(nextRun_, Wide(logic_.Records().NextRunText()).c_str());
  // Laid out again because the verdict's width follows its new text.
  LayOut();
  // The whole strip is repainted so the statics take the new colour.
  InvalidateRect(strip_, nullptr, TRUE);
}

void Win32MainWindow::OpenRecordsWindow() {
  // Made on first use and then kept, so later clicks open the same window again.
  if (!recordsWindow_) {
    recordsWindow_ = std::make_unique<Win32RecordsWindow>(logic_.Records().Worker(), logic_.PrintJobsInUse(),
                                                          logic_.Settings().applicationTitle, UserNumberFormat(),
                                                          window_);
  }
  recordsWindow_->Open();
}

void Win32MainWindow::Show(int how) {
  // The strip is filled before the window first shows.
  ShowRecordLine();
  ShowWindow(window_, how);
  UpdateWindow(window_);
  SetFocus(dataGrid1_->Handle());
}

LRESULT CALLBACK Win32MainWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages during CreateWindowExW, before window_ is set, and after the destructor clears the
  // user data go to the default procedure.
  if (!self || !self->window_) return DefWindowProcW(window, message, wParam, lParam);
  return Guarded<LRESULT>(0, [&] { return self->OnMessage(message, wParam, lParam); });
}

LRESULT Win32MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // A minimised window's client size is zero, so no layout is done for it; restoring sends
      // WM_SIZE again.
      if (wParam != SIZE_MINIMIZED) LayOut();
      return 0;
    case WM_GETMINMAXINFO: {
      // The charts and the four buttons stay whole: the same minimum as on Linux.
      RECT smallest{0, 0, kMinimumClientWidth, kMinimumClientHeight};
      AdjustWindowRectEx(&smallest, kStyle, FALSE, kExStyle);
      auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
      limits.ptMinTrackSize = {smallest.right - smallest.left, smallest.bottom - smallest.top};
      return 0;
    }
    case WM_TIMER:
      // Other timer ids are ignored.
      if (wParam == kTimer1) logic_.Timer1Timer();
      return 0;
    case WM_COMMAND:
      // Only button clicks reach Command, with the control's id.
      if (HIWORD(wParam) == BN_CLICKED) Command(LOWORD(wParam));
      return 0;
    case WM_DRAWITEM: {
      const auto& request = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // Only the four round buttons are drawn here; TRUE tells Windows the item was drawn.
      if (RoundButtonWindow* button = ButtonOf(static_cast<int>(request.CtlID))) {
        button->DrawItem(request);
        return TRUE;
      }
      return FALSE;
    }
    case WM_NOTIFY: {
      const auto& notice = *reinterpret_cast<const NMHDR*>(lParam);
      // Only the grid's notices are answered; any other gets 0.
      if (dataGrid1_ && notice.hwndFrom == dataGrid1_->Handle()) return dataGrid1_->Notify(notice);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      // The indicator stands on the command bar's colour; the verdict is in its own.
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      // The verdict in its stored colour, the next-run line in grey, every other static in the
      // window text colour, all on the button-face brush.
      SetTextColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam) == recordVerdict_ ? verdictColour_
                                                  : reinterpret_cast<HWND>(lParam) == nextRun_     ? RGB(80, 80, 80)
                                                                                                   : GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_CLOSE:
      // Text typed into a cell is kept as leaving the row would keep it; text the cell
      // cannot take keeps the window open, to be corrected.
      if (dataGrid1_ && !dataGrid1_->CommitEditor()) return 0;
      logic_.FormClose();
      KillTimer(window_, kTimer1);
      ShowWindow(window_, SW_HIDE);
      // The window is hidden and the message loop told to end; DestroyWindow comes only in the
      // destructor.
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

// Gives the round button of an owner-drawn id; the strip's push buttons and unknown ids give
// nullptr.
RoundButtonWindow* Win32MainWindow::ButtonOf(int id) {
  switch (id) {
    case kDownload: return roundButton1_.get();
    case kSave: return saveb_.get();
    case kPrintData: return printdatab_.get();
    case kPrintGraph: return roundButton3_.get();
    default: return nullptr;
  }
}

void Win32MainWindow::Command(int id) {
  switch (id) {
    case kDownload:
      logic_.RoundButton1Click();
      // A download or a record run can change the last record, so the strip is refreshed after
      // each.
      ShowRecordLine();
      break;
    case kRunRecord:
      logic_.RunRecordClick(forms_);
      ShowRecordLine();
      break;
    case kPrintRecord: logic_.PrintRecordClick(); break;
    case kRecords: OpenRecordsWindow(); break;
    case kSave: logic_.savebClick(); break;
    case kPrintData: logic_.printdatabClick(); break;
    case kPrintGraph: logic_.RoundButton3Click(); break;
    default: break;
  }
}

void Win32MainWindow::SetStatusText(const std::string& text) {
  const std::wstring wide = Wide(text);
  SetWindowTextW(label1_, wide.c_str());
  // The label's width follows its text.
  HDC dc = GetDC(label1_);
  HGDIOBJ old = SelectObject(dc, font_);
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(label1_, dc);
  // Only the size changes; the position set at creation stays.
  SetWindowPos(label1_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(label1_, nullptr, TRUE);
}

void Win32MainWindow::PlaceWindow() {
  // The whole screen is used when the work area can't be read.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  SetWindowPos(window_, nullptr, work.left + CentredEdge(work.right - work.left, kWindowWidth),
               work.top + CentredEdge(work.bottom - work.top, kWindowHeight), kWindowWidth, kWindowHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32MainWindow::RedrawButton(CommandButton button) {
  switch (button) {
    case CommandButton::Download: roundButton1_->RedrawNow(); break;
    case CommandButton::Save: saveb_->RedrawNow(); break;
    case CommandButton::PrintData: printdatab_->RedrawNow(); break;
    case CommandButton::PrintGraph: roundButton3_->RedrawNow(); break;
  }
}

// The current time as the user's locale writes it: the short date, then the time without seconds.
std::string Win32MainWindow::NowText() { return UserNowText(); }

}  // namespace kelvatrix
