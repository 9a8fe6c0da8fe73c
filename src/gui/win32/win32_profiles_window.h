#pragma once
// The profiles window on Windows: the profiles listed on top, the selected one's criteria
// below, and its commands (copy, change, delete, judge runs again). A skin over
// ProfilesWindow, as the Qt one is, with the same keys: Enter changes, Delete deletes
// (after a question), F5 reads again, Escape closes.

#include "gui/win32/windows_api.h"

#include <optional>
#include <string>
#include <vector>

#include "app/profiles_window.h"
#include "gui/win32/win32_dialogs.h"
#include "gui/win32/win32_form_dialog.h"

namespace kelvatrix {

class Win32ProfilesWindow {
 public:
  Win32ProfilesWindow(RecordsWorker& worker, NumberFormat numbers, HWND owner);
  ~Win32ProfilesWindow();
  Win32ProfilesWindow(const Win32ProfilesWindow&) = delete;
  Win32ProfilesWindow& operator=(const Win32ProfilesWindow&) = delete;

  HWND Handle() const { return window_; }
  ProfilesWindow& Logic() { return logic_; }
  // Reads the profiles again and shows the window in front.
  void Open();

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Notify(const NMHDR& notice);
  void Command(int id);
  void LayOut();
  void Shown();
  void ShowDetails();
  std::optional<std::size_t> SelectedRow() const;

  Win32Dialogs dialogs_;
  Win32FormDialogs forms_;
  ProfilesWindow logic_;
  HWND window_ = nullptr;
  HWND unreachable_ = nullptr;
  HWND list_ = nullptr;
  HWND details_ = nullptr;
  std::vector<HWND> buttons_;
  std::vector<std::vector<std::wstring>> texts_;  // a row each, by column
  bool showing_ = false;  // the list is being filled: its notices are not the operator's
};

}  // namespace kelvatrix
