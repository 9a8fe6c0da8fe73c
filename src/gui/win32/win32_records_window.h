#pragma once
// The records window on Windows: the plant's state on the left (every asset, most urgent
// first or sorted by a clicked column, searched as typed; the plant's figures changed),
// the selected asset's runs on the right over its trend; a run opened in a
// window of its own, runs compared, a run changed, moved or deleted; an asset made or
// changed. A skin over RecordsWindow, as the Qt one is, with the same keys: Tab, arrows
// in the lists, Enter opens, Delete deletes (after a question), F5 reads the records
// again, Escape closes.

#include "gui/win32/windows_api.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/records_window.h"
#include "app/run_window.h"
#include "gui/win32/canvas_window.h"
#include "gui/win32/win32_dialogs.h"
#include "gui/win32/win32_form_dialog.h"
#include "gui/win32/win32_profiles_window.h"
#include "gui/win32/win32_run_window.h"

namespace kelvatrix {

class Win32RecordsWindow {
 public:
  // The records are read and changed through `worker`, its answers coming through the
  // program's message loop. The window's questions and forms are its own, over it.
  Win32RecordsWindow(RecordsWorker& worker, PrintJobs& jobs, std::string programTitle, NumberFormat numbers, HWND owner);
  ~Win32RecordsWindow();
  Win32RecordsWindow(const Win32RecordsWindow&) = delete;
  Win32RecordsWindow& operator=(const Win32RecordsWindow&) = delete;

  HWND Handle() const { return window_; }
  RecordsWindow& Logic() { return logic_; }
  // Reads the records again (they show when read) and shows the window in front.
  void Open();

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK SearchKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Notify(const NMHDR& notice);
  void Command(int id, int code);
  void LayOut();
  void Reload();
  void Shown(bool assets);
  void ShowAssets();
  void ShowSortArrow();
  void ShowRuns();
  std::vector<std::int64_t> SelectedRuns() const;
  void OpenSelectedRuns();
  void Compare();
  void ChangeRun();
  void DeleteRun();
  Win32Dialogs dialogs_;
  Win32FormDialogs forms_;
  RecordsWindow logic_;
  PrintJobs& jobs_;
  std::string programTitle_;
  NumberFormat numbers_;
  HWND window_ = nullptr;
  HWND unreachable_ = nullptr;
  HWND plant_ = nullptr;
  HWND outlook_ = nullptr;
  HWND search_ = nullptr;
  HWND assets_ = nullptr;
  HWND runs_ = nullptr;
  std::vector<HWND> assetButtons_;
  std::vector<HWND> runButtons_;
  std::unique_ptr<CanvasWindow> trend_;
  // What the lists show, a row each: texts by column, and the ids behind them.
  std::vector<std::vector<std::wstring>> assetTexts_;
  std::vector<std::int64_t> assetIds_;
  std::vector<std::vector<std::wstring>> runTexts_;
  std::vector<std::int64_t> runIds_;
  std::vector<std::unique_ptr<Win32RunWindow>> runWindows_;
  std::vector<std::unique_ptr<CanvasWindow>> comparisons_;
  std::unique_ptr<Win32ProfilesWindow> profiles_;  // made when first opened
  bool showing_ = false;  // the lists are being filled: their notices are not the operator's
  std::optional<int> rowAfterDeleting_;  // the row to select once the runs are read again
};

}  // namespace kelvatrix
