#pragma once
// What the window gives out: Save as... (the worksheet, with its questions), Print Data
// (the report project over the table), Print Graph (each chart on a page) and Print Record
// (the run on screen's one-page record, as the records hold it now), on the print jobs the
// front end sets. The window's handlers forward here.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/records_flow.h"
#include "app/window_skin.h"
#include "export/export_feedback.h"
#include "export/print_jobs.h"
#include "export/report_project.h"
#include "platform/dialogs.h"
#include "platform/number_format.h"
#include "protocol/meter_exchange.h"
#include "store/data_set.h"
#include "store/measurement_table.h"
#include "views/grid_model.h"
#include "views/line_chart.h"

namespace kelvatrix {

// What Save as... did, for --batch.
struct SaveResult {
  enum class Outcome { Saved, Cancelled, Kept, NothingToSave, Failed };
  Outcome outcome = Outcome::Cancelled;
  std::string path;
  int records = 0;
  std::string error;
};

// What a print command did, for --batch: one entry a job.
struct PrintResult {
  bool nothingToPrint = false;
  std::string refused;  // why nothing was printed: a download runs, the table could not be read
  std::vector<std::pair<std::string, PrintedJob>> jobs;  // title, job
};

// The window's parts the output works with.
struct OutputPorts {
  Dialogs& dialogs;
  WindowSkin& skin;
  ExportFeedback& exportFeedback;
  FormMessages& messages;
  MeasurementTable& table;
  GridModel& grid;
  DataSet& reportRows;  // the table as the report reads it
  LineChart& chart1;
  LineChart& chart2;
  ReportProject& reportProject;
  RecordsFlow& records;
  std::string applicationTitle;
  NumberFormat numbers;
  std::function<bool()> downloadRunning;
};

class WindowOutput {
 public:
  explicit WindowOutput(const OutputPorts& ports);

  // Save as...: the save dialog, the question before replacing a file, the worksheet.
  SaveResult SaveAs();
  // Print Data: the report project over the table. Raises what the report engine raises
  // (a missing or malformed project file, a printer that cannot be used).
  PrintResult PrintData();
  // Print Graph: each chart on a landscape page of its own, on the current printer.
  PrintResult PrintGraph();
  // Print Record: the one-page record of the run on screen, as the records hold it now.
  PrintResult PrintRecord();

  // Where print jobs go; the front end sets the current printer with its dialogs.
  void SetPrintJobs(std::unique_ptr<PrintJobs> jobs) { printJobs_ = std::move(jobs); }
  // Raises where there are none.
  PrintJobs& Jobs();
  // Where Print Data looks for the report-project file instead of the executable's folder.
  void SetProgramFolder(std::string folder) { programFolder_ = std::move(folder); }

 private:
  void Tell(const std::string& text, const char* caption, int flags);
  // The folder of the report-project file, with its separator.
  std::string ProgramFolder() const;
  // The report-project file Print Data reads.
  std::string ReportProjectFile() const;
  // Finishes the grid's open change and reads what other programs wrote; false, with the
  // operator told why, when the table cannot be had as it is stored.
  bool TableAsStored(const char* caption);

  OutputPorts w_;
  std::unique_ptr<PrintJobs> printJobs_;
  std::string programFolder_;
};

}  // namespace kelvatrix
