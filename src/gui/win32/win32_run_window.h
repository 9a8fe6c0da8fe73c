#pragma once
// A kept run in a window of its own on Windows: its two charts (zoom and pan as in the
// main window) and its record beside them, with Change..., Print Record, Export CSV... and
// Close; Escape closes it. A skin over RunWindow, as the Qt one is: it shows the run as the
// records hold it after each change, or says it was deleted, its commands greyed. Its
// questions and forms are its own, over it.

#include "gui/win32/windows_api.h"

#include <memory>
#include <vector>

#include "app/run_window.h"
#include "gui/win32/chart_window.h"
#include "gui/win32/win32_dialogs.h"
#include "gui/win32/win32_form_dialog.h"

namespace kelvatrix {

class Win32RunWindow {
 public:
  Win32RunWindow(TestRun run, std::optional<Asset> asset, RecordsWindow& records, PrintJobs& jobs,
                 std::string programTitle, NumberFormat numbers, HWND owner);
  ~Win32RunWindow();
  Win32RunWindow(const Win32RunWindow&) = delete;
  Win32RunWindow& operator=(const Win32RunWindow&) = delete;

  HWND Handle() const { return window_; }
  RunWindow& Logic() { return logic_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void ShowDetails();
  void LayOut();

  Win32Dialogs dialogs_;
  Win32FormDialogs forms_;
  RunWindowPorts ports_;
  RunWindow logic_;
  HWND window_ = nullptr;
  HWND returnFocus_ = nullptr;  // where the focus goes back when the window is closed
  void Close();
  std::unique_ptr<ChartWindow> voltage_;
  std::unique_ptr<ChartWindow> resistance_;
  std::vector<HWND> labels_;
  std::vector<HWND> values_;
  std::vector<HWND> buttons_;
};

}  // namespace kelvatrix
