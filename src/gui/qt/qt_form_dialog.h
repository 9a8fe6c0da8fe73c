#pragma once
// The records' forms on Qt: a dialog of labelled fields built from the form's list. Enter
// is OK (a new line in the notes), Escape is Cancel, Tab walks the fields; the asset's
// field completes a tag or a description from any part of it. The dialog gives the focus
// back to the widget that had it when it closes.

#include <QWidget>

#include "app/record_forms.h"

namespace kelvatrix {

class QtFormDialogs final : public FormDialogs {
 public:
  explicit QtFormDialogs(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }
  bool Edit(Form& form) override;

 private:
  QWidget* owner_;
};

}  // namespace kelvatrix
