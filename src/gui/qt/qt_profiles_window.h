#pragma once
// The profiles window on Qt: the profiles listed on top, the selected one's criteria
// below, and its commands (copy, change, delete, judge runs again). A skin over
// ProfilesWindow. Enter changes, Delete deletes (after a question), F5 reads again,
// Escape closes.

#include <QWidget>

#include "app/profiles_window.h"
#include "gui/qt/qt_dialogs.h"
#include "gui/qt/qt_form_dialog.h"

class QLabel;
class QPlainTextEdit;
class QTreeWidget;

namespace kelvatrix {

class QtProfilesWindow : public QWidget {
  Q_OBJECT

 public:
  // The questions and forms are the window's own unless others are given (a test
  // answers them).
  QtProfilesWindow(RecordsWorker& worker, NumberFormat numbers, QWidget* parent, Dialogs* dialogs = nullptr,
                   FormDialogs* forms = nullptr);

  ProfilesWindow& Logic() { return logic_; }
  QTreeWidget* List() const { return list_; }
  QPlainTextEdit* Details() const { return details_; }
  // The selected row; nothing where no profile is.
  std::optional<std::size_t> SelectedRow() const;

 private:
  void Shown();
  void ShowDetails();
  void OnSelected(bool (ProfilesWindow::*command)(std::size_t, FormDialogs&));

  QtDialogs ownDialogs_;
  QtFormDialogs ownForms_;
  Dialogs& dialogs_;
  FormDialogs& forms_;
  ProfilesWindow logic_;
  QLabel* unreachable_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QPlainTextEdit* details_ = nullptr;
};

}  // namespace kelvatrix
