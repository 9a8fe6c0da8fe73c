#pragma once
// Message boxes and the save-file dialog of Windows itself (MessageBox, GetSaveFileName).
// The program's box flags and results are Windows' own numbers, so they pass unchanged.

#include "gui/win32/windows_api.h"

#include "platform/dialogs.h"

namespace kelvatrix {

// Gives the keyboard focus back, when it goes, to the control that had it when it was
// made: a modal dialog leaves the focus nowhere on its owner, and Windows programs return
// it where it was.
class RestoredFocus {
 public:
  RestoredFocus() : had_(GetFocus()) {}
  ~RestoredFocus() {
    if (had_ && IsWindow(had_)) SetFocus(had_);
  }
  RestoredFocus(const RestoredFocus&) = delete;
  RestoredFocus& operator=(const RestoredFocus&) = delete;

 private:
  HWND had_;
};

class Win32Dialogs final : public Dialogs {
 public:
  // The window the boxes belong to (modal to it); none before the window exists.
  void SetOwner(HWND owner) { owner_ = owner; }

  int MessageBox(const std::string& text, const std::string& caption, int flags) override;
  std::optional<std::string> SaveFileName(const SaveFileRequest& request) override;

 private:
  HWND owner_ = nullptr;
};

}  // namespace kelvatrix
