#pragma once
// The records window on Qt: the assets on the left (searched as typed, each with its
// last test), the selected asset's runs on the right over its trend; a run opened in a
// window of its own, two compared, one changed, moved or deleted; an asset made or
// changed. A skin over RecordsWindow. Enter opens, Delete deletes (after a question), F5
// reads the records again, Escape closes.

#include <QWidget>
#include <functional>

#include "app/records_window.h"
#include "app/run_window.h"
#include "export/print_jobs.h"

class QLineEdit;
class QPushButton;
class QTableView;
class QTreeWidget;

namespace kelvatrix {

class CanvasView;

class QtRecordsWindow : public QWidget {
  Q_OBJECT

 public:
  // The records are read on a thread of their own, their answers coming through `loop`.
  QtRecordsWindow(std::string connection, MessageLoop& loop, Dialogs& dialogs, FormDialogs& forms, PrintJobs& jobs,
                  std::string programTitle, NumberFormat numbers, QWidget* parent);

  RecordsWindow& Logic() { return logic_; }
  // Reads the records again, the selection kept; they show when read.
  void Reload();

  QLineEdit* Search() const { return search_; }
  QTreeWidget* Assets() const { return assets_; }
  QTableView* Runs() const { return runs_; }
  CanvasView* Trend() const { return trend_; }
  // The runs selected in the table, by id.
  std::vector<std::int64_t> SelectedRuns() const;
  void OpenRun(std::int64_t id);
  void Compare();

 private:
  void ShowAssets();
  void ShowRuns();
  void AssetChosen();
  void ChangeRun();
  void DeleteRun();

  RecordsWindow logic_;
  Dialogs& dialogs_;
  FormDialogs& forms_;
  PrintJobs& jobs_;
  std::string programTitle_;
  NumberFormat numbers_;
  QLineEdit* search_ = nullptr;
  QTreeWidget* assets_ = nullptr;
  QTableView* runs_ = nullptr;
  class RunsModel* runsModel_ = nullptr;
  CanvasView* trend_ = nullptr;
};

}  // namespace kelvatrix
