/*
 * Shows recorded metafile pages in a top-level window with its own message loop, until the
 * operator closes it, prints or saves. ShowPrintPreview keeps a PreviewWindow on its stack, and
 * Run registers the class once, sizes and centres the window on the work area, and disables the
 * owner. Run then loops until done_ is set by Close, Escape, WM_CLOSE or a finished action. The
 * window procedure finds the object through the user data stored at WM_NCCREATE. Build makes the
 * button strip and LayOut places it, while Paint draws the current page below the strip, scaled by
 * FitPage. An action's exception is held in failed_ and rethrown once the window is destroyed.
 */
#include "gui/win32/print_preview_window.h"

#include <algorithm>
#include <exception>

#include "gui/win32/win32_dialogs.h"
#include "platform/wide_text.h"

namespace kelvatrix {
namespace {

constexpr wchar_t kClassName[] = L"KelvatrixPrintPreview";
// The strip at the top holds the buttons, centred in it vertically: (40 - 26) / 2 = 7 pixels from
// its top; the page area starts below it.
constexpr int kStripHeight = 40;
constexpr int kButtonHeight = 26;
enum Control { kPrint = 101, kSave, kPrevious, kNext, kPageText, kClose };

class PreviewWindow {
 public:
  PreviewWindow(const RecordedPages& pages, const PreviewActions& actions) : pages_(pages), actions_(actions) {}

  PreviewOutcome Run(HWND owner, const std::string& title) {
    Register();
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Nine tenths of the work area's height, and a width of 0.85 times that capped by the work
    // area's width: a 1040-pixel-high work area gives 936 by 795.
    const int height = (work.bottom - work.top) * 9 / 10;
    const int width = std::min<int>(work.right - work.left, static_cast<int>(height * 0.85));
    window_ = CreateWindowExW(0, kClassName, Wide("Print preview - " + title).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                              work.left + (work.right - work.left - width) / 2, work.top + (work.bottom - work.top - height) / 2,
                              width, height, owner, nullptr, GetModuleHandleW(nullptr), this);
    // No window was made, so nothing was shown and the outcome is Closed.
    if (!window_) return PreviewOutcome::Closed;
    // The owner is re-enabled afterwards only if it was enabled here; disabling it makes the
    // preview modal.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    ShowWindow(window_, SW_SHOWNORMAL);
    // Focus starts on Save when there is no print action, since Print is then disabled.
    SetFocus(GetDlgItem(window_, actions_.print ? kPrint : kSave));
    MSG message{};
    while (!done_) {
      const BOOL got = GetMessageW(&message, nullptr, 0, 0);
      // WM_QUIT (0) is posted again so that the outer loop sees it too; an error (-1) only ends
      // the preview.
      if (got <= 0) {
        if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));  // the program's loop ends too
        break;
      }
      // Page keys and Escape are taken before IsDialogMessageW can use them, whether the focus is
      // on a child or on the window itself.
      if (message.message == WM_KEYDOWN && IsChild(window_, message.hwnd) && Key(message.wParam)) continue;
      if (message.message == WM_KEYDOWN && message.hwnd == window_ && Key(message.wParam)) continue;
      if (IsDialogMessageW(window_, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // The owner is enabled before this window goes, so that Windows activates it.
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    // GWLP_USERDATA still points at this object, which lives on until Run returns, so messages
    // sent during destruction reach a valid object.
    DestroyWindow(window_);
    // The exception caught in Act is raised here, outside every window procedure.
    if (failed_) std::rethrow_exception(failed_);
    return outcome_;
  }

 private:
  static void Register() {
    // The static initialiser registers the class once per process; a failed registration shows up
    // as CreateWindowExW failing in Run.
    static const bool registered = [] {
      WNDCLASSEXW windowClass{};
      windowClass.cbSize = sizeof windowClass;
      windowClass.lpfnWndProc = &Procedure;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      windowClass.hbrBackground = nullptr;  // the page area is painted whole
      windowClass.lpszClassName = kClassName;
      return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE carries the create parameter, so the object is stored here, and window_ is set
    // before WM_CREATE calls Build.
    if (message == WM_NCCREATE) {
      auto* self = static_cast<PreviewWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      self->window_ = window;
    }
    auto* self = reinterpret_cast<PreviewWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages arriving before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object and get
    // default handling.
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
  }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_CREATE:
        Build();
        return 0;
      case WM_SIZE:
        LayOut();
        // The whole client area is invalidated without erasing, since the page is recentred for
        // the new size.
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
      case WM_PAINT:
        Paint();
        return 0;
      case WM_ERASEBKGND:
        // The background counts as erased; Paint covers the whole client area itself.
        return 1;
      case WM_COMMAND:
        Command(LOWORD(wParam));
        return 0;
      case WM_CLOSE:
        // Only ends the loop; Run re-enables the owner and then destroys the window.
        done_ = true;
        return 0;
      default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
  }

  void Build() {
    font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const struct {
      Control id;
      const wchar_t* caption;
      DWORD style;
    } controls[] = {
        {kPrint, L"&Print...", BS_DEFPUSHBUTTON},
        {kSave, L"&Save as files...", BS_PUSHBUTTON},
        {kPrevious, L"< P&revious", BS_PUSHBUTTON},
        {kNext, L"&Next >", BS_PUSHBUTTON},
        {kClose, L"Close", BS_PUSHBUTTON},
    };
    for (const auto& control : controls) {
      HWND button = CreateWindowExW(0, L"BUTTON", control.caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | control.style,
                                    0, 0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
                                    GetModuleHandleW(nullptr), nullptr);
      SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    // Text between Previous and Next, showing the page number.
    HWND text = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, 0, 0, 0, 0,
                                window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPageText)),
                                GetModuleHandleW(nullptr), nullptr);
    SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    // Without a printer, Enter saves.
    EnableWindow(GetDlgItem(window_, kPrint), actions_.print ? TRUE : FALSE);
    // Sets the page text and the Previous and Next states for the first page before the window is
    // shown.
    ShowPage(0);
  }

  void LayOut() {
    RECT client{};
    GetClientRect(window_, &client);
    int x = 8;
    const int y = (kStripHeight - kButtonHeight) / 2;
    const auto place = [&](int id, int width) {
      MoveWindow(GetDlgItem(window_, id), x, y, width, kButtonHeight, TRUE);
      x += width + 6;
    };
    place(kPrint, 80);
    place(kSave, 110);
    // An extra 10 pixels part the output buttons from the page buttons: x runs 8, 94, 210, then
    // 220, 306, 412, and ends at 498.
    x += 10;
    place(kPrevious, 80);
    place(kPageText, 100);
    place(kNext, 80);
    // Close keeps 8 pixels from the right edge but stays at least 10 pixels past Next: in a
    // 400-wide client it sits at max(508, 312) = 508.
    MoveWindow(GetDlgItem(window_, kClose), std::max(x + 10, static_cast<int>(client.right) - 88), y, 80, kButtonHeight,
               TRUE);
  }

  void Paint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window_, &paint);
    RECT client{};
    GetClientRect(window_, &client);
    RECT strip = client;
    strip.bottom = kStripHeight;
    FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
    RECT area = client;
    area.top = kStripHeight;
    // Nothing is drawn below the strip when the client area is no taller than it.
    if (area.bottom > area.top) {
      // Drawn off screen first: the page appears whole, without flicker.
      const int width = area.right - area.left;
      const int height = area.bottom - area.top;
      HDC memory = CreateCompatibleDC(dc);
      HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
      HGDIOBJ old = SelectObject(memory, bitmap);
      RECT local{0, 0, width, height};
      FillRect(memory, &local, GetSysColorBrush(COLOR_APPWORKSPACE));
      // With no pages only the background shows; Page would throw on an empty list.
      if (pages_.Count() > 0) {
        const RECT sheet = FitPage(local, pages_.WidthMm(), pages_.HeightMm(), 16);
        RECT shadow = sheet;
        OffsetRect(&shadow, 4, 4);
        FillRect(memory, &shadow, GetSysColorBrush(COLOR_3DDKSHADOW));
        FillRect(memory, &sheet, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        PlayEnhMetaFile(memory, pages_.Page(page_), &sheet);
        // The frame is drawn after the metafile so that it stays on top.
        FrameRect(memory, &sheet, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
      }
      BitBlt(dc, area.left, area.top, width, height, memory, 0, 0, SRCCOPY);
      // The old bitmap goes back before the new one is deleted, since a bitmap still selected into
      // a DC cannot be deleted.
      SelectObject(memory, old);
      DeleteObject(bitmap);
      DeleteDC(memory);
    }
    EndPaint(window_, &paint);
  }

  void ShowPage(int page) {
    // Keys and buttons may ask past either end: End on 5 pages asks for 4, Next on the last page
    // stays, and no pages gives 0.
    page_ = std::clamp(page, 0, std::max(0, pages_.Count() - 1));
    const std::wstring text = L"Page " + std::to_wstring(page_ + 1) + L" of " + std::to_wstring(pages_.Count());
    SetDlgItemTextW(window_, kPageText, text.c_str());
    EnableWindow(GetDlgItem(window_, kPrevious), page_ > 0);
    EnableWindow(GetDlgItem(window_, kNext), page_ + 1 < pages_.Count());
    RECT area{};
    GetClientRect(window_, &area);
    area.top = kStripHeight;
    // Only the page area is repainted, leaving the strip as it is.
    InvalidateRect(window_, &area, FALSE);
  }

  // The keys that turn pages wherever the focus is in the preview, and Escape.
  bool Key(WPARAM key) {
    switch (key) {
      case VK_NEXT: ShowPage(page_ + 1); return true;
      case VK_PRIOR: ShowPage(page_ - 1); return true;
      case VK_HOME: ShowPage(0); return true;
      // With no pages this asks for -1, which ShowPage clamps to 0.
      case VK_END: ShowPage(pages_.Count() - 1); return true;
      case VK_ESCAPE: done_ = true; return true;
      default: return false;
    }
  }

  void Command(int id) {
    switch (id) {
      case kPrevious: ShowPage(page_ - 1); break;
      case kNext: ShowPage(page_ + 1); break;
      case kClose:
      case IDCANCEL: done_ = true; break;
      case kPrint:
      // IDOK acts as the Print button, and saves when there is no print action.
      case IDOK:
        if (actions_.print) Act(actions_.print, PreviewOutcome::Printed);
        else Act(actions_.save, PreviewOutcome::Saved);
        break;
      case kSave: Act(actions_.save, PreviewOutcome::Saved); break;
      default: break;
    }
  }

  // Runs an action; an error must not unwind through Windows' own frames: it ends the
  // preview and is raised once the window is gone.
  void Act(const std::function<bool(HWND)>& action, PreviewOutcome outcome) {
    // An empty action does nothing and leaves the preview open.
    if (!action) return;
    try {
      const RestoredFocus focus;
      // A declined action returns before done_ is set, so the preview stays open.
      if (!action(window_)) return;
      outcome_ = outcome;
    } catch (...) {
      // outcome_ keeps its earlier value, and the loop still ends below.
      failed_ = std::current_exception();
    }
    done_ = true;
  }

  const RecordedPages& pages_;
  const PreviewActions& actions_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  int page_ = 0;
  // Set by Close, Escape, WM_CLOSE or a finished or failed action; Run's loop checks it after each
  // message.
  bool done_ = false;
  PreviewOutcome outcome_ = PreviewOutcome::Closed;
  std::exception_ptr failed_;
};

}  // namespace

// Each metafile handle added is owned here and deleted with the object.
RecordedPages::~RecordedPages() {
  for (HENHMETAFILE page : pages_) DeleteEnhMetaFile(page);
}

RECT FitPage(const RECT& area, double widthMm, double heightMm, int gap) {
  // The room is the area less the gap on each side, at least 1 pixel, so the scale stays positive.
  const double roomWidth = std::max(1, static_cast<int>(area.right - area.left) - 2 * gap);
  const double roomHeight = std::max(1, static_cast<int>(area.bottom - area.top) - 2 * gap);
  // The smaller scale fits the sheet both ways: a 200 by 300 mm sheet in 500 by 600 room gives
  // min(2.5, 2) = 2, so 400 by 600 pixels.
  const double scale = std::min(roomWidth / widthMm, roomHeight / heightMm);
  const int width = std::max(1, static_cast<int>(widthMm * scale));
  const int height = std::max(1, static_cast<int>(heightMm * scale));
  // The page is centred in the whole area: with that room the area is 532 wide, and left is
  // area.left + 66.
  const int left = static_cast<int>(area.left + (area.right - area.left - width) / 2);
  const int top = static_cast<int>(area.top + (area.bottom - area.top - height) / 2);
  return {left, top, left + width, top + height};
}

PreviewOutcome ShowPrintPreview(HWND owner, const std::string& title, const RecordedPages& pages,
                                const PreviewActions& actions) {
  // Held across the whole preview, including the window's destruction in Run.
  const RestoredFocus focus;
  PreviewWindow preview(pages, actions);
  return preview.Run(owner, title);
}

}  // namespace kelvatrix
