#pragma once
// A kept run in a window of its own on Qt: its two charts (zoom and pan as in the main
// window) and its record beside them, with Change..., Print Record, Export CSV... and
// Close. A skin over RunWindow; changes go through the records window's logic, and the
// window shows the run as the records hold it after each change (or says it was deleted,
// its commands greyed).

#include <QFormLayout>
#include <QWidget>
#include <memory>

#include "app/records_window.h"
#include "app/run_window.h"
#include "export/print_jobs.h"
#include "gui/qt/qt_dialogs.h"
#include "gui/qt/qt_form_dialog.h"

class QPushButton;

namespace kelvatrix {

class ChartView;

class QtRunWindow : public QWidget {
  Q_OBJECT

 public:
  QtRunWindow(TestRun run, std::optional<Asset> asset, RecordsWindow& records, PrintJobs& jobs, std::string programTitle,
              NumberFormat numbers, QWidget* parent);
  ~QtRunWindow() override;

  RunWindow& Logic() { return logic_; }
  QPushButton* ChangeButton() const { return change_; }
  QPushButton* PrintButton() const { return print_; }
  QPushButton* ExportButton() const { return export_; }

 private:
  void ShowDetails();

  QtDialogs dialogs_;
  QtFormDialogs forms_;
  RunWindowPorts ports_;
  RunWindow logic_;
  ChartView* voltage_;
  ChartView* resistance_;
  QFormLayout* details_ = nullptr;
  QPushButton* change_ = nullptr;
  QPushButton* print_ = nullptr;
  QPushButton* export_ = nullptr;
};

}  // namespace kelvatrix
