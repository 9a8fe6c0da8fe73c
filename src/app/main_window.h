#pragma once
// The program's one window, without a window system: everything the window owns and what
// its handlers do. A front end's main window (the skin) builds the widgets over it, lays
// them out and forwards the operator's events here; --batch drives it with no window.
//
// Start-up (FormCreate) runs in a fixed order: single-instance guard, data source
// registration, window size and position (and the resistance axis bound), chart series
// cleared, status text, device list, device-change handler, table reset. The first search
// for the meter follows from the controller's start-up notice, at the first message pump.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/download_report.h"
#include "app/download_targets.h"
#include "app/record_forms.h"
#include "app/records_flow.h"
#include "app/window_output.h"
#include "app/window_skin.h"
#include "export/export_feedback.h"
#include "export/print_jobs.h"
#include "export/report_data_connection.h"
#include "export/report_project.h"
#include "hid/hid_device_controller.h"
#include "platform/data_source_registration.h"
#include "platform/dialogs.h"
#include "platform/instance_guard.h"
#include "platform/number_format.h"
#include "protocol/download.h"
#include "protocol/meter_exchange.h"
#include "protocol/meter_selection.h"
#include "store/measurement_data_set.h"
#include "store/measurement_table.h"
#include "views/grid_model.h"
#include "views/line_chart.h"

namespace kelvatrix {

struct StartupSettings {
  StartupSettings() = default;
  StartupSettings(std::string title, DataSourceSettings source)
      : applicationTitle(std::move(title)), dataSource(std::move(source)) {}

  std::string applicationTitle;
  DataSourceSettings dataSource;
  // Where downloads are kept as test records: a connection string; empty, the program's
  // own data source.
  std::string records;
  // Whether an operator is at the window: asked before a run the records could not take
  // is emptied away, and remembered by name. False (--batch): such a run is never
  // emptied, and no setting is changed.
  bool operatorPresent = true;
  // The user's settings file, where the operator's name is remembered; empty: nowhere.
  std::string settingsFile;
};

// What the window works with that a front end provides.
struct WindowPorts {
  Dialogs& dialogs;
  WindowSkin& skin;
  ExportFeedback& exportFeedback;
  TextMeasure& screen;  // how the screen lays text out, for the charts
  MessageLoop& loop;
  HidBackend& backend;
  NumberFormat numbers;  // how the user writes numbers, for all the window shows and prints
};

class MainWindow {
 public:
  enum class StartupOutcome {
    Started,       // every step ran
    Refused,       // another instance runs; the window must not be shown
    StoppedEarly,  // registration failed; the later steps were skipped
    Failed,        // a step raised an error, shown in the standard error box
  };

  static constexpr const char* kTitle = "Kelvatrix V1.06";
  static constexpr const char* kRefusalText = "sorry, this program only run one instance at a time!";

  // The skin is not asked anything before FormCreate.
  MainWindow(StartupSettings settings, const WindowPorts& ports);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Runs FormCreate the way the window framework does: an error escaping it is shown in
  // the standard error box, and the window still opens.
  StartupOutcome RunFormCreate();
  // The error text of a Failed start-up, or why a Refused one could not take the guard.
  const std::string& StartupError() const { return startupError_; }

  void FormCreate();
  // The one-second tick: the connection indicator, and the rows other programs wrote.
  void Timer1Timer();
  // The Download command. Reports nothing to the operator (but a meter it may not open);
  // the result is for --batch.
  DownloadResult RoundButton1Click();
  // How the last download that ran ended.
  const DownloadEnd& LastDownload() const { return lastDownload_; }
  // The test records: their worker, the download's runs on their way, the strip's lines.
  RecordsFlow& Records() { return *records_; }
  RunKeeping& Keeping() { return records_->Keeping(); }
  // The run on screen's record on one line: its figures, corrected R(60 s) and verdict.
  RecordLine LastRecordLine() const { return records_->Line(); }
  // What keeps the selected meter from being used (found, but not to be opened for reading
  // and writing), or nothing.
  std::optional<std::string> MeterAccessProblem() const;
  // Save as..., Print Data, Print Graph and Print Record (WindowOutput).
  SaveResult savebClick() { return output_->SaveAs(); }
  PrintResult printdatabClick() { return output_->PrintData(); }
  PrintResult RoundButton3Click() { return output_->PrintGraph(); }
  PrintResult PrintRecordClick() { return output_->PrintRecord(); }
  // Run record...: the asset and conditions of the run on screen, or of the next download,
  // asked through the forms (RecordsFlow::RunRecordClick).
  bool RunRecordClick(FormDialogs& forms) { return records_->RunRecordClick(forms); }
  // The window is closing: a download ends at once (its stored rows stay), and an edit
  // the operator made in the grid is kept, as if the grid had been left.
  void FormClose();

  // Where print jobs go; the front end sets the current printer with its dialogs.
  void SetPrintJobs(std::unique_ptr<PrintJobs> jobs) { output_->SetPrintJobs(std::move(jobs)); }
  // Where the window's print jobs go, for the windows it opens; raises without any.
  PrintJobs& PrintJobsInUse() { return output_->Jobs(); }
  ReportProject& ReportProject1() { return reportProject1_; }
  // Where Print Data looks for the report-project file instead of the executable's folder.
  void SetProgramFolder(std::string folder) { output_->SetProgramFolder(std::move(folder)); }
  bool HidCtlEnumerate(HidDevice& device, std::int32_t index);
  void HidCtlDeviceChange(HidDeviceController& sender);

  const StartupSettings& Settings() const { return settings_; }
  MeasurementTable& Table1() { return *table1_; }
  GridModel& Grid1() { return *grid1_; }
  LineChart& Chart1() { return chart1_; }
  LineChart& Chart2() { return chart2_; }
  HidDeviceController& HidCtl() { return *hidCtl_; }
  const MeterSelection& Selection() const { return selection_; }
  const FormMessages& Messages() const { return messages_; }
  bool DevConnected() const { return selection_.DevConnected(); }
  double ResAxisMax() const { return download_.ResAxisMax; }

 private:
  // What the operator is told of a database that cannot be opened: the file, the reason.
  std::string DatabaseProblem(const std::string& driverText) const;
  void Tell(const std::string& text, const char* caption, int flags);
  void FollowOtherWriters();
  // False when savedata holds a run kept nowhere else and the operator would not let it go.
  bool MayEmptyTable(const char* caption);

  StartupSettings settings_;
  NumberFormat numbers_;
  Dialogs& dialogs_;
  WindowSkin& skin_;
  ExportFeedback& exportFeedback_;
  InstanceGuard instanceGuard_;
  StartupOutcome outcome_ = StartupOutcome::Started;
  std::string startupError_;
  std::string databaseCreation_;  // why the database file could not be made, or nothing

  LineChart chart1_;
  LineChart chart2_;
  std::unique_ptr<MeasurementTable> table1_;
  std::unique_ptr<GridModel> grid1_;
  MeasurementDataSet table1Rows_;  // the table as the report reads it
  ReportProject reportProject1_;
  ReportDataConnection reportConnection1_;
  // Declared before the controller and the devices: a device's reader may still hand a
  // report to ReplyData while the devices are given back at exit.
  FormMessages messages_;
  MeterExchange exchange_;
  std::unique_ptr<HidDeviceController> hidCtl_;
  MeterSelection selection_;
  std::unique_ptr<RecordsFlow> records_;
  std::unique_ptr<TableRows> tableRows_;
  std::unique_ptr<JournalledRows> journalledRows_;
  std::unique_ptr<ChartSeries> series1_;
  std::unique_ptr<ChartSeries> series2_;
  Download download_;
  DownloadEnd lastDownload_;
  std::unique_ptr<WindowOutput> output_;
};

}  // namespace kelvatrix
