#pragma once
// The records' forms on Windows: a modal window of labelled fields built from the form's
// list, as the Qt dialog is. Enter is OK (a new line in the notes), Escape is Cancel, Tab
// walks the fields; the asset's list narrows to the assets whose tag or description holds
// what is typed. The focus goes back to the control that had it.

#include "gui/win32/windows_api.h"

#include "app/record_forms.h"

namespace kelvatrix {

class Win32FormDialogs final : public FormDialogs {
 public:
  void SetOwner(HWND owner) { owner_ = owner; }
  bool Edit(Form& form) override;

 private:
  HWND owner_ = nullptr;
};

}  // namespace kelvatrix
