#include "app/main_window.h"

#include "app/chart_styles.h"
#include "platform/replacing_file.h"
#include "platform/system_error_text.h"
#include "platform/database_error.h"

namespace kelvatrix {
MainWindow::MainWindow(StartupSettings settings, const WindowPorts& ports)
    : settings_(std::move(settings)),
      numbers_(ports.numbers),
      dialogs_(ports.dialogs),
      skin_(ports.skin),
      exportFeedback_(ports.exportFeedback),
      chart1_(VoltageChartStyle(), ports.screen),
      chart2_(ResistanceChartStyle(), ports.screen),
      table1_(std::make_unique<MeasurementTable>(kDataSourceName)),
      grid1_(std::make_unique<GridModel>(*table1_, MeasurementGridColumns(), dialogs_, settings_.applicationTitle)),
      table1Rows_(*table1_),
      exchange_(ports.loop, messages_),
      hidCtl_(std::make_unique<HidDeviceController>(ports.loop, ports.backend)),
      selection_(*hidCtl_),
      records_(std::make_unique<RecordsFlow>(
          settings_.records.empty() ? RecordsConnection(kDataSourceName) : settings_.records,
          DatabaseFilePath(settings_.dataSource), ports.loop,
          RecordsFlow::Ports{dialogs_, numbers_, settings_.operatorPresent ? settings_.settingsFile : std::string()})),
      tableRows_(std::make_unique<TableRows>(*table1_)),
      journalledRows_(std::make_unique<JournalledRows>(*tableRows_, records_->Keeping())),
      series1_(std::make_unique<ChartSeries>(chart1_)),
      series2_(std::make_unique<ChartSeries>(chart2_)),
      download_(selection_, exchange_, *journalledRows_, *series1_, *series2_),
      output_(std::make_unique<WindowOutput>(OutputPorts{dialogs_, skin_, exportFeedback_, messages_, *table1_, *grid1_,
                                                          table1Rows_, chart1_, chart2_, reportProject1_, *records_,
                                                          settings_.applicationTitle, numbers_,
                                                          [this] { return download_.Running(); }})) {
  // As the window's description assigns them: while loading, no scan is made.
  hidCtl_->SetLoading(true);
  hidCtl_->SetOnEnumerate(HidEnumerateEvent::Bind<&MainWindow::HidCtlEnumerate>(this));
  hidCtl_->SetOnDeviceChange(HidNotifyEvent::Bind<&MainWindow::HidCtlDeviceChange>(this));
  hidCtl_->SetLoading(false);
  reportConnection1_.SetDataSet(&table1Rows_);
  chart1_.SetNumberFormat(numbers_.group, numbers_.decimal);
  chart2_.SetNumberFormat(numbers_.group, numbers_.decimal);
  grid1_->SetNumberFormat(numbers_);
}

MainWindow::~MainWindow() = default;

void MainWindow::Tell(const std::string& text, const char* caption, int flags) {
  messages_.MsgText = text;
  messages_.MsgCaption = caption;
  dialogs_.MessageBox(messages_.MsgText, messages_.MsgCaption, flags);
}

void MainWindow::FormClose() {
  // The program exits when the close handler returns, rather than going on unseen.
  download_.Stop();
  grid1_->FinishChange();
}

MainWindow::StartupOutcome MainWindow::RunFormCreate() {
  outcome_ = StartupOutcome::Started;
  try {
    FormCreate();
  } catch (const std::exception& error) {
    outcome_ = StartupOutcome::Failed;
    startupError_ = error.what();
    ShowStandardError(dialogs_, settings_.applicationTitle, startupError_);
  }
  return outcome_;
}

void MainWindow::FormCreate() {
  if (!instanceGuard_.Acquire(settings_.applicationTitle)) {
    outcome_ = StartupOutcome::Refused;
    // The refused instance stops here: the table belongs to the running one. A guard that
    // cannot be made is not another instance: the operator hears the real cause.
    if (!instanceGuard_.Problem().empty()) {
      startupError_ = "It cannot be made sure that only one instance runs: " + instanceGuard_.Problem();
      ShowStandardError(dialogs_, settings_.applicationTitle, startupError_);
      return;
    }
    dialogs_.MessageBox(kRefusalText, settings_.applicationTitle, box::kOk);
    return;
  }
  if (!RegisterDataSource(settings_.dataSource, dialogs_, &databaseCreation_)) {
    outcome_ = StartupOutcome::StoppedEarly;
    return;
  }
  skin_.PlaceWindow();
  download_.ResAxisMax = Download::kInitialResistanceAxis;
  chart1_.Clear();
  chart2_.Clear();
  skin_.SetStatusText("disconnect!");
  selection_.CreateDevList();
  // The same handler again: the controller ignores it, so no search starts here.
  hidCtl_->SetOnDeviceChange(HidNotifyEvent::Bind<&MainWindow::HidCtlDeviceChange>(this));
  try {
    // Runs an earlier start did not see into the records (a kill, a server that was down)
    // go there before the table is emptied: one cut short takes the readings it holds.
    records_->Keeping().Recover([&] {
      table1_->Open();
      return RunRowsOf(table1Rows_);
    });
    table1_->Reset();
  } catch (const DatabaseError& error) {
    throw DatabaseError(DatabaseProblem(error.what()));
  }
  records_->ReadAssets();
}

bool MainWindow::MayEmptyTable(const char* caption) {
  const RunKeeping& keeping = records_->Keeping();
  if (!keeping.OnlyInSavedata()) return true;
  // Neither in the records nor in the journal (a full disk): the table is its last copy.
  const std::string what = "The run downloaded on " + keeping.Entry().taken.text +
                           " is neither in the test records nor safe beside the database: " + keeping.Problem() + ".";
  if (!settings_.operatorPresent) return false;
  messages_.MsgText = what + "\rEmpty the table all the same? The run is then lost.";
  messages_.MsgCaption = caption;
  return dialogs_.MessageBox(messages_.MsgText, messages_.MsgCaption, box::kQuestionDefaultNo) == box::kResultYes;
}

std::string MainWindow::DatabaseProblem(const std::string& driverText) const {
  const std::string file = DatabaseFilePath(settings_.dataSource);
  std::string reason = ReplacingFile::WhyNotWritable(file);
  if (reason.empty()) reason = databaseCreation_;
  if (reason.empty()) reason = driverText;
  return "The database " + file + " cannot be opened: " + reason +
         ".\rReadings cannot be stored until this is mended.";
}

bool MainWindow::HidCtlEnumerate(HidDevice& device, std::int32_t index) {
  return selection_.HidCtlEnumerate(device, index);
}

void MainWindow::HidCtlDeviceChange(HidDeviceController& sender) { selection_.HidCtlDeviceChange(sender); }

std::optional<std::string> MainWindow::MeterAccessProblem() const {
  const HidDevice* meter = selection_.CurrentDev();
  if (!selection_.DevConnected() || !meter || meter->ReadWriteAccess()) return std::nullopt;
  std::string text = "The meter was found at " + meter->PnPInfo().DevicePath +
                     ", but it cannot be opened for reading and writing (" + SystemErrorText(meter->AccessError()) + ").";
#ifdef __linux__
  text += " Install the udev rule 70-kelvatrix-meter.rules (see the README, \"The meter on Linux\") and plug the meter "
          "in again.";
#else
  text += " Close any other program that uses it and plug the meter in again.";
#endif
  return text;
}

DownloadResult MainWindow::RoundButton1Click() {
  if (!DevConnected() || download_.Running()) return download_.Run();
  // A meter that may not be opened would only not answer: the operator is told why.
  if (const std::optional<std::string> problem = MeterAccessProblem()) {
    dialogs_.MessageBox(*problem, "Download Error", box::kError);
    return {DownloadOutcome::NoAccess, 0};
  }
  // Readings with nowhere to go are not asked of the meter; a database mended since
  // start-up is opened now.
  if (!table1_->Active()) {
    try {
      table1_->Open();
    } catch (const DatabaseError& error) {
      Tell(DatabaseProblem(error.what()), kDownloadCaption, box::kError);
      return {DownloadOutcome::NoDatabase, 0};
    }
  }
  // The table is emptied only where the run it holds is kept elsewhere.
  if (!MayEmptyTable(kDownloadCaption)) return {DownloadOutcome::RunWaiting, 0};
  const int writeFailures = exchange_.WriteFailures();
  DownloadResult result;
  std::string databaseError;
  // The table is the download's while it runs: the operator edits it after.
  grid1_->SetLocked(true);
  struct Unlock {
    GridModel& grid;
    ~Unlock() { grid.SetLocked(false); }
  } unlock{*grid1_};
  records_->Keeping().DownloadStarts();
  try {
    result = download_.Run();
  } catch (const DatabaseError& error) {
    // A reading the database refused (a full disk, a file taken away) ends the download
    // like any other early end: the readings stored stay, and the operator hears why.
    result = {DownloadOutcome::DatabaseFailed, download_.Stored()};
    databaseError = error.what();
  }
  // A run cut short is not passed off as the whole run: the operator hears how many
  // readings were stored and why it stopped.
  const DownloadEnd end{result, DevConnected(), exchange_.WriteFailures() != writeFailures, databaseError};
  lastDownload_ = end;
  if (const std::optional<std::string> report = DownloadReport(end)) Tell(*report, kDownloadCaption, box::kError);
  records_->Keeping().DownloadEnded(WhyEndedEarly(end));
  return result;
}

void MainWindow::Timer1Timer() {
  skin_.SetStatusText(DevConnected() ? "Connect ok!" : "Disconnect!");
  FollowOtherWriters();
  // A run the records could not take is tried again now and then.
  if (!download_.Running()) records_->Keeping().Tick();
}

void MainWindow::FollowOtherWriters() {
  // Rows other ODBC clients add, change or delete show within a tick. Not while the
  // operator changes a row (its place must hold) or a download writes.
  if (!table1_->Active() || grid1_->Changing() || download_.Running()) return;
  try {
    table1_->Refresh();
  } catch (const DatabaseError&) {
    // Locked or gone for now: the next tick tries again, and a command that needs the
    // table says what is wrong.
  }
}

}  // namespace kelvatrix
