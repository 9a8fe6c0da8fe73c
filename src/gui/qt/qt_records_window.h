#pragma once
// The records window on Qt: the plant's state on the left (every asset, most urgent
// first or sorted by a clicked column, searched as typed; the plant's figures changed),
// the selected asset's runs on the right over its trend; a run opened in a window of its
// own, two compared, one changed, moved or deleted; an asset made or changed. A skin over RecordsWindow. Enter opens, Delete deletes (after a question), F5
// reads the records again, Escape closes. Down in the search goes to the assets.

#include <QWidget>
#include <functional>

#include "app/records_window.h"
#include "app/run_window.h"
#include "export/print_jobs.h"
#include "gui/qt/qt_dialogs.h"
#include "gui/qt/qt_form_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTreeWidget;

namespace kelvatrix {

class CanvasView;

class QtRecordsWindow : public QWidget {
  Q_OBJECT

 public:
  // The records are read and changed through `worker`; its answers come through the
  // program's message loop. The window's questions and forms are its own, over it, unless
  // others are given (a test answers them).
  QtRecordsWindow(RecordsWorker& worker, PrintJobs& jobs, std::string programTitle, NumberFormat numbers,
                  QWidget* parent, Dialogs* dialogs = nullptr, FormDialogs* forms = nullptr);

  RecordsWindow& Logic() { return logic_; }
  // Reads the records again, the selection kept; they show when read.
  void Reload();

  QLineEdit* Search() const { return search_; }
  QTreeWidget* Assets() const { return assets_; }
  QTableView* Runs() const { return runs_; }
  CanvasView* Trend() const { return trend_; }
  QLabel* Unreachable() const { return unreachable_; }
  QLabel* PlantLine() const { return plant_; }
  // The runs selected in the table, by id.
  std::vector<std::int64_t> SelectedRuns() const;
  void OpenRun(std::int64_t id);
  void Compare();
  // The profiles window, made the first time.
  void OpenProfiles();
  class QtProfilesWindow* Profiles() const { return profiles_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Shown(bool assets);
  void ShowAssets();
  void ShowRuns();
  void AssetChosen();
  void ChangeRun();
  void DeleteRun();

  QtDialogs ownDialogs_;
  QtFormDialogs ownForms_;
  Dialogs& dialogs_;
  FormDialogs& forms_;
  RecordsWindow logic_;
  PrintJobs& jobs_;
  std::string programTitle_;
  NumberFormat numbers_;
  QLineEdit* search_ = nullptr;
  QTreeWidget* assets_ = nullptr;
  QTableView* runs_ = nullptr;
  class RunsModel* runsModel_ = nullptr;
  CanvasView* trend_ = nullptr;
  class QtProfilesWindow* profiles_ = nullptr;
  QLabel* unreachable_ = nullptr;
  QLabel* plant_ = nullptr;
  QLabel* outlook_ = nullptr;
  std::optional<std::int64_t> selectAfter_;  // the run to select when the runs are read again
  std::optional<int> rowAfterDeleting_;
};

}  // namespace kelvatrix
