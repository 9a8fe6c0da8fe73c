#pragma once
// What the records' windows on Windows build their controls with: one dialog font, child
// controls made with it, their texts in UTF-8, a window class registered once, and the
// property that lets the program's message loop give a window the dialog keys (Tab,
// Enter, Escape) as a dialog box has them.

#include "gui/win32/windows_api.h"

#include <string>
#include <utility>
#include <vector>

namespace kelvatrix {

// The font the records' windows write with (the system's message font).
HFONT DialogFont();

// A child control of `parent` with the dialog font.
HWND AddControl(HWND parent, const wchar_t* windowClass, const std::string& text, DWORD style, const RECT& bounds,
                int id, DWORD exStyle = 0);
// A push button (the default one with `isDefault`), a tab stop.
HWND AddButton(HWND parent, const std::string& caption, int id, const RECT& bounds, bool isDefault = false);

// A report list of `columns` (title, width) whose rows the owner gives (GiveListText).
HWND AddReportList(HWND parent, int id, const std::vector<std::pair<std::string, int>>& columns, DWORD selection);
// Answers a report list's LVN_GETDISPINFOW from `texts`, a row each, by column.
void GiveListText(const NMHDR& notice, const std::vector<std::vector<std::wstring>>& texts);

std::string TextOf(HWND control);
void SetText(HWND control, const std::string& text);
void Place(HWND control, int left, int top, int width, int height);

// The object a window was made for (CreateWindowEx's last argument), kept with the window
// from WM_NCCREATE on; nothing before that.
template <typename Object>
Object* WindowObject(HWND window, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  return reinterpret_cast<Object*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Registers a window class of `procedure` once; returns its name.
const wchar_t* RegisterOnce(const wchar_t* name, WNDPROC procedure, HBRUSH background);

// The loop dispatches the keys of a top-level window marked so through IsDialogMessage.
inline constexpr wchar_t kDialogKeysProperty[] = L"KelvatrixDialogKeys";
void GiveDialogKeys(HWND window);

}  // namespace kelvatrix
