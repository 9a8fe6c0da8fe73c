#pragma once
// A kept run in a window of its own on Qt: its two charts (zoom and pan as in the main
// window) and its record beside them, with Change..., Print Record, Export CSV... and
// Close. A skin over RunWindow; changes go through the records window's logic.

#include <QFormLayout>
#include <QWidget>
#include <memory>

#include "app/records_window.h"
#include "app/run_window.h"
#include "export/print_jobs.h"

class QPushButton;

namespace kelvatrix {

class ChartView;

class QtRunWindow : public QWidget {
  Q_OBJECT

 public:
  QtRunWindow(TestRun run, std::optional<Asset> asset, RunWindowPorts ports, QWidget* parent);
  ~QtRunWindow() override;

  RunWindow& Logic() { return logic_; }
  QPushButton* ChangeButton() const { return change_; }

 private:
  void ShowDetails();
  void Change();

  RunWindowPorts ports_;
  RunWindow logic_;
  ChartView* voltage_;
  ChartView* resistance_;
  QFormLayout* details_ = nullptr;
  QPushButton* change_ = nullptr;
};

}  // namespace kelvatrix
