#include "app/batch_run.h"

#include <functional>
#include <iostream>
#include <optional>

#include "export/insulation_indices.h"
#include "records/record_summary.h"
#include "records/run_record.h"

namespace kelvatrix {
namespace {

void PrintLine(const std::string& line) { std::cout << line << std::endl; }

// A message box's text on one line.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

// The download step of a batch run: true when readings are in savedata to go on with
// (also when the meter stopped answering part way, which still fails the run).
bool BatchDownload(MainWindow& window, ScriptedDialogs& dialogs, int& status) {
  if (const std::optional<std::string> problem = window.MeterAccessProblem()) {
    std::cerr << "meter: " << *problem << std::endl;
    status = 1;
    return false;
  }
  // What the window's box would say, the batch says in its own lines below.
  dialogs.SetEcho(false);
  const DownloadResult result = window.RoundButton1Click();
  dialogs.SetEcho(true);
  const bool writeFailed = window.LastDownload().writeFailed;
  const std::string readings = std::to_string(result.readings) + (result.readings == 1 ? " reading" : " readings");
  switch (result.outcome) {
    case DownloadOutcome::EndMarker:
      if (result.readings == 0) {
        std::cerr << "download: the meter sent no readings" << std::endl;
        status = 1;
        return false;
      }
      PrintLine("download: " + readings + " stored in savedata");
      return true;
    case DownloadOutcome::NotAcknowledged:
      std::cerr << "download: the meter did not answer the handshake"
                << (writeFailed ? " (a command could not be written to it)" : "") << std::endl;
      status = 1;
      return false;
    case DownloadOutcome::NoReply:
      // As the window's box says it: a meter that left the bus was disconnected.
      if (!window.LastDownload().meterStillThere) {
        std::cerr << "download: the meter was disconnected after " << readings << " (kept in savedata)"
                  << std::endl;
      } else {
        std::cerr << "download: the meter stopped answering after " << readings << " (kept in savedata)"
                  << (writeFailed ? "; a command could not be written to it" : "") << std::endl;
      }
      status = 1;
      return result.readings > 0;
    case DownloadOutcome::ShortReply:
      std::cerr << "download: a reply of the meter was too short to hold a reading; stopped after " << readings
                << " (kept in savedata)" << std::endl;
      status = 1;
      return result.readings > 0;
    case DownloadOutcome::DatabaseLocked:
      std::cerr << "download: another program kept the database locked for more than "
                << Download::kLockPatienceMs / 1000 << " s; stopped after " << readings
                << " (kept in savedata)" << std::endl;
      status = 1;
      return result.readings > 0;
    case DownloadOutcome::DatabaseFailed:
      std::cerr << "download: the database refused a reading (" << OneLine(window.LastDownload().databaseError)
                << "); stopped after " << readings << " (kept in savedata)" << std::endl;
      status = 1;
      return result.readings > 0;
    case DownloadOutcome::RunWaiting:
      std::cerr << "download: the run in savedata is neither in the test records nor safe beside the database ("
                << OneLine(window.Keeping().Problem()) << "); nothing was downloaded" << std::endl;
      status = 1;
      return false;
    case DownloadOutcome::NoDatabase:
      std::cerr << "download: " << OneLine(window.Messages().MsgText) << std::endl;
      status = 1;
      return false;
    case DownloadOutcome::Stopped:
      std::cerr << "download: stopped after " << readings << " (kept in savedata)" << std::endl;
      status = 1;
      return false;
    case DownloadOutcome::NoMeter:
    case DownloadOutcome::AlreadyRunning:
    case DownloadOutcome::NoAccess:
      std::cerr << "download: no meter" << std::endl;
      status = 1;
      return false;
  }
  status = 1;
  return false;
}

// Save as... with its dialog answered by the file of --save-xls; an existing file is
// replaced (the batch answers Yes).
void BatchSave(MainWindow& window, ScriptedDialogs& dialogs, const std::string& file, int& status) {
  dialogs.QueueFileName(file);
  SaveResult saved;
  try {
    saved = window.savebClick();
  } catch (const std::exception& error) {
    std::cerr << "save: " << StandardErrorText(error.what()) << std::endl;
    status = 1;
    return;
  }
  switch (saved.outcome) {
    case SaveResult::Outcome::Saved:
      PrintLine("save: " + std::to_string(saved.records) + (saved.records == 1 ? " row" : " rows") +
                " written to " + saved.path);
      return;
    case SaveResult::Outcome::NothingToSave:
      std::cerr << "save: no readings to save" << std::endl;
      break;
    case SaveResult::Outcome::Failed:
      std::cerr << "save: " << saved.error << std::endl;
      break;
    case SaveResult::Outcome::Cancelled:
    case SaveResult::Outcome::Kept:
      std::cerr << "save: nothing written to " << file << std::endl;
      break;
  }
  status = 1;
}

std::string PagesText(int pages) { return std::to_string(pages) + (pages == 1 ? " page" : " pages"); }

// A print command of the batch: one line a job, or a clear error line.
void BatchPrint(const char* what, const std::function<PrintResult()>& command, int& status) {
  PrintResult printed;
  try {
    printed = command();
  } catch (const std::exception& error) {
    std::cerr << "print " << what << ": " << OneLine(StandardErrorText(error.what())) << std::endl;
    status = 1;
    return;
  }
  if (printed.nothingToPrint) {
    std::cerr << "print " << what << ": no readings to print" << std::endl;
    status = 1;
  }
  if (!printed.refused.empty()) {
    std::cerr << "print " << what << ": " << printed.refused << std::endl;
    status = 1;
  }
  for (const auto& [title, job] : printed.jobs) {
    PrintLine("print " + std::string(what) + ": " + title + ", " + PagesText(job.pages) + " to " +
              job.destination);
  }
}

}  // namespace

int StartupFailure(MainWindow::StartupOutcome outcome, const MainWindow& window) {
  switch (outcome) {
    case MainWindow::StartupOutcome::Started:
      return 0;
    case MainWindow::StartupOutcome::Refused:
      if (!window.StartupError().empty()) {
        std::cerr << "start-up: " << OneLine(window.StartupError()) << std::endl;
      } else {
        std::cerr << "start-up: refused, another instance is running" << std::endl;
      }
      return 1;
    case MainWindow::StartupOutcome::StoppedEarly:
      std::cerr << "start-up: the data source could not be registered" << std::endl;
      return 1;
    case MainWindow::StartupOutcome::Failed:
      std::cerr << "start-up: " << OneLine(window.StartupError()) << std::endl;
      return 1;
  }
  return 1;
}

namespace {

// Runs the message loop until the records worker has kept what it was given, or `patience`
// has passed (a server that takes the connection and never answers).
bool AwaitKeeping(MainWindow& window, MessageLoop& loop, std::chrono::seconds patience) {
  const auto deadline = MessageLoop::Clock::now() + patience;
  while (window.Keeping().Keeping() && MessageLoop::Clock::now() < deadline) {
    loop.WaitForMessages(std::min(deadline, MessageLoop::Clock::now() + std::chrono::milliseconds(50)));
    loop.ProcessMessages();
  }
  return !window.Keeping().Keeping();
}

constexpr std::chrono::seconds kKeepingPatience{120};

}  // namespace

int RunBatch(MainWindow::StartupOutcome outcome, MainWindow& window, MessageLoop& loop, ScriptedDialogs& dialogs,
             const CommandLine& options) {
  if (const int failed = StartupFailure(outcome, window)) return failed;
  PrintLine("start-up: ok, table savedata open and empty");
  // What no records database would take is refused before anything is downloaded.
  if (const ConditionsProblem problem = CheckConditions(window.Keeping().Next())) {
    std::cerr << "record: " << (problem.field == ConditionsProblem::Field::Asset ? "--asset: " : "--operator: ")
              << problem.text << "; nothing was downloaded" << std::endl;
    return 1;
  }
  // A profile the records do not have would leave the run waiting for ever.
  if (const std::string& profile = options.newAsset.profile; !profile.empty()) {
    try {
      RecordStore store(window.Records().Connection());
      if (const auto unknown = UnknownProfile(store, profile)) {
        std::cerr << "record: --asset-profile: " << *unknown << "; nothing was downloaded" << std::endl;
        return 1;
      }
    } catch (const std::exception& error) {
      std::cerr << "record: the profiles could not be read: " << error.what() << "; nothing was downloaded" << std::endl;
      return 1;
    }
  }
  // Runs an earlier start left on their way to the records are being kept meanwhile (each
  // said once kept): safe in the journal, they keep no download waiting.
  const auto deadline = MessageLoop::Clock::now() + std::chrono::seconds(10);
  while (window.Selection().DeviceChanges() == 0 && MessageLoop::Clock::now() < deadline) {
    loop.WaitForMessages(std::min(deadline, MessageLoop::Clock::now() + std::chrono::milliseconds(50)));
    loop.ProcessMessages();
  }
  if (!window.DevConnected()) {
    std::cerr << "meter: no meter found (USB vendor 1234, product 5678)" << std::endl;
    return 1;
  }
  PrintLine("meter: connected");

  int status = 0;
  if (!BatchDownload(window, dialogs, status)) return status;
  PrintLine("indices: " + DescribeIndices(ComputeIndices(RunRowsOf(window.Grid1().GridDataSet()))));
  // The run is kept, or the batch fails saying why: it waits beside the database.
  const RunKeeping& keeping = window.Keeping();
  if (!AwaitKeeping(window, loop, kKeepingPatience)) {
    std::cerr << "record: the test records did not answer within " << kKeepingPatience.count()
              << " s; the run waits beside the database and is kept at the next start" << std::endl;
    status = 1;
  } else if (keeping.State() != RunKeeping::OnScreen::Kept) {
    std::cerr << "record: not kept in the test records (" << OneLine(keeping.Problem())
              << "); the run waits beside the database and is kept at the next start" << std::endl;
    status = 1;
  }
  if (keeping.State() == RunKeeping::OnScreen::Kept) {
    for (const TestRun& run : keeping.Kept()) PrintLine("record: " + DescribeRun(run, keeping.KeptAsset()));
    // A run that passes can still be a Watch against its asset's runs before it.
    if (const RunWatch watch = keeping.KeptWatch(); watch.watched) PrintLine("watch: " + watch.reason);
  }
  if (!options.saveXls.empty()) BatchSave(window, dialogs, options.saveXls, status);
  if (options.printData) BatchPrint("data", [&] { return window.printdatabClick(); }, status);
  if (options.printGraph) BatchPrint("graph", [&] { return window.RoundButton3Click(); }, status);
  if (options.printRecord) BatchPrint("record", [&] { return window.PrintRecordClick(); }, status);
  return status;
}

}  // namespace kelvatrix
