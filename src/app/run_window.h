#pragma once
// A kept run in a window of its own, without a window system: its curves on the same two
// charts as the main window's (zoom and pan alike), its record beside them, printed on
// one page or exported as CSV. Opened from the records window, which reads it again after
// the operator changed it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/record_forms.h"
#include "app/records_window.h"
#include "export/print_jobs.h"
#include "platform/dialogs.h"
#include "platform/number_format.h"
#include "records/asset_history.h"
#include "store/test_record.h"
#include "views/line_chart.h"

namespace kelvatrix {

// What a run's window works with, from the records window that opened it.
struct RunWindowPorts {
  RecordsWindow& records;
  Dialogs& dialogs;
  FormDialogs& forms;
  PrintJobs& jobs;
  std::string programTitle;
  NumberFormat numbers;
};

class RunWindow {
 public:
  RunWindow(TestRun run, std::optional<Asset> asset, TextMeasure& screen, NumberFormat numbers = {});

  // Follows the records through `worker`: whenever they change the run is read again by
  // its identity, and `shown` runs once it is shown as it now is (or as deleted).
  void Follow(RecordsWorker& worker, std::function<void()> shown);
  // The run was deleted from the records since it was opened: the window says so and
  // offers nothing that would act on it.
  bool Deleted() const { return deleted_; }

  // "Run 12 of M-101, 2026-12-13 08:00:00".
  std::string Caption() const;
  const TestRun& Run() const { return run_; }
  const std::optional<Asset>& RunAsset() const { return asset_; }
  LineChart& VoltageChart() { return voltage_; }
  LineChart& ResistanceChart() { return resistance_; }

  // The record beside the charts, a label and its text a line.
  std::vector<std::pair<std::string, std::string>> Details() const;
  // The run as it now is in the records (after the operator changed it).
  void Show(TestRun run, std::optional<Asset> asset);

  // Prints the run's one-page record; raises what the print jobs raise.
  PrintedJob Print(PrintJobs& jobs, const std::string& printedAt, const std::string& programTitle) const;

  // The window's commands. Change...: the run's asset and conditions asked through the
  // forms and kept by the records worker (false when nothing changed); the window shows the
  // run anew once kept. Print Record: the operator told when it could not be printed.
  bool Change(const RunWindowPorts& ports);
  void PrintRecord(const RunWindowPorts& ports, const std::string& printedAt) const;
  // Asks where, and writes the run's readings as CSV; false, with the operator told why,
  // when it could not be written (or the operator cancelled).
  bool ExportCsv(Dialogs& dialogs) const;

 private:
  void Plot();
  void Reread(RecordsWorker& worker);
  void ReadHistory(RecordsWorker& worker);

  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::function<void()> shown_;
  bool deleted_ = false;
  TestRun run_;
  std::optional<Asset> asset_;
  std::optional<AssetHistory> history_;  // its asset's, for the printed record
  NumberFormat numbers_;
  LineChart voltage_;
  LineChart resistance_;
};

}  // namespace kelvatrix
