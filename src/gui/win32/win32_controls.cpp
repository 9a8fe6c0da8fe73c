/*
 * Builds the controls of the Windows windows. Every control from AddControl gets the one cached
 * dialog font, and its texts cross between UTF-8 and wide strings. Report lists are virtual: they
 * ask their owner for each cell's text, and GiveListText answers from a table of rows.
 * RegisterOnce registers a window class only when the module has none of that name. GiveDialogKeys
 * marks a window with the property the message loop checks.
 */
#include "gui/win32/win32_controls.h"

#include <algorithm>
#include <vector>

#include "platform/wide_text.h"

namespace kelvatrix {

HFONT DialogFont() {
  // Built once, on the first call, and kept for the whole run; when the system's metrics can't be
  // read, the stock GUI font stands in.
  static const HFONT font = [] {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      return CreateFontIndirectW(&metrics.lfMessageFont);
    }
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }();
  return font;
}

HWND AddControl(HWND parent, const wchar_t* windowClass, const std::string& text, DWORD style, const RECT& bounds,
                int id, DWORD exStyle) {
  // The bounds' right and bottom go in as width and height, not as corners, so callers give {left,
  // top, width, height}.
  HWND control = CreateWindowExW(exStyle, windowClass, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, bounds.left,
                                 bounds.top, bounds.right, bounds.bottom, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
  return control;
}

HWND AddButton(HWND parent, const std::string& caption, int id, const RECT& bounds, bool isDefault) {
  return AddControl(parent, L"BUTTON", caption, WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), bounds,
                    id);
}

std::string TextOf(HWND control) {
  const int length = GetWindowTextLengthW(control);
  // One more element for the NUL GetWindowTextW writes; an empty control still gets a buffer of 1
  // and gives an empty string.
  std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1);
  GetWindowTextW(control, text.data(), length + 1);
  return Utf8(std::wstring(text.data()));
}

void SetText(HWND control, const std::string& text) { SetWindowTextW(control, Wide(text).c_str()); }

void Place(HWND control, int left, int top, int width, int height) {
  SetWindowPos(control, nullptr, left, top, std::max(0, width), std::max(0, height), SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND AddReportList(HWND parent, int id, const std::vector<std::pair<std::string, int>>& columns, DWORD selection) {
  // LVS_OWNERDATA makes the list virtual: it keeps only a row count and asks for each cell's text
  // through LVN_GETDISPINFOW.
  HWND list = AddControl(parent, WC_LISTVIEWW, "",
                         WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | selection, {0, 0, 10, 10}, id,
                         WS_EX_CLIENTEDGE);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::wstring title = Wide(columns[i].first);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = title.data();
    column.cx = columns[i].second;
    ListView_InsertColumn(list, static_cast<int>(i), &column);
  }
  return list;
}

void GiveListText(const NMHDR& notice, const std::vector<std::vector<std::wstring>>& texts) {
  auto& item = reinterpret_cast<NMLVDISPINFOW&>(const_cast<NMHDR&>(notice)).item;
  const auto row = static_cast<std::size_t>(item.iItem);
  const auto column = static_cast<std::size_t>(item.iSubItem);
  // Requests without LVIF_TEXT, and rows or columns past the table's end, are left untouched;
  // lstrcpynW cuts a longer text to cchTextMax, its NUL included.
  if ((item.mask & LVIF_TEXT) && row < texts.size() && column < texts[row].size()) {
    lstrcpynW(item.pszText, texts[row][column].c_str(), item.cchTextMax);
  }
}

const wchar_t* RegisterOnce(const wchar_t* name, WNDPROC procedure, HBRUSH background) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // A class already registered under this name is reused as it is, whatever procedure or
  // background it was registered with.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &existing)) return name;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = name;
  RegisterClassExW(&windowClass);
  return name;
}

// The property's value is only a non-null marker.
void GiveDialogKeys(HWND window) { SetPropW(window, kDialogKeysProperty, reinterpret_cast<HANDLE>(1)); }

}  // namespace kelvatrix
