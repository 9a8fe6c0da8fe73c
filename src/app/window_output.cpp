#include "app/window_output.h"

#include <filesystem>

#include "export/grid_xls_writer.h"
#include "export/report_renderer.h"
#include "platform/application_title.h"
#include "platform/database_error.h"
#include "platform/replacing_file.h"
#include "records/record_page.h"

namespace kelvatrix {
namespace {

const char* const kNothingToSaveText = "There are no readings to save: download a run first.";
const char* const kSaveCaption = "Save as...";
const char* const kSaveErrorCaption = "Save Error";
const char* const kPrintDataCaption = "Print Data";
const char* const kRecordsCaption = "Test records";

}  // namespace

WindowOutput::WindowOutput(const OutputPorts& ports) : w_(ports) {}

void WindowOutput::Tell(const std::string& text, const char* caption, int flags) {
  w_.messages.MsgText = text;
  w_.messages.MsgCaption = caption;
  w_.dialogs.MessageBox(w_.messages.MsgText, w_.messages.MsgCaption, flags);
}

PrintJobs& WindowOutput::Jobs() {
  if (!printJobs_) throw PrintError("There is no printer to print on");
  return *printJobs_;
}

SaveResult WindowOutput::SaveAs() {
  using Outcome = SaveResult::Outcome;
  SaveResult result;
  if (w_.downloadRunning()) {
    Tell("A download is writing the table: save the readings when it has ended.", kSaveCaption, box::kInformation);
    w_.skin.RedrawButton(CommandButton::Save);
    result.outcome = Outcome::Failed;
    result.error = "a download is writing the table";
    return result;
  }
  // The worksheet holds what the table holds, other programs' changes included.
  if (!TableAsStored(kSaveErrorCaption)) {
    w_.skin.RedrawButton(CommandButton::Save);
    result.outcome = Outcome::Failed;
    result.error = "the table could not be read";
    return result;
  }
  // With no readings there is nothing to choose a file for; a file of that name stays.
  if (!w_.table.Active() || w_.table.IsEmpty()) {
    Tell(kNothingToSaveText, kSaveCaption, box::kInformation);
    w_.skin.RedrawButton(CommandButton::Save);
    result.outcome = Outcome::NothingToSave;
    return result;
  }
  const Dialogs::SaveFileRequest request{{{"*.XLS", "*.XLS"}, {"*.xls", "*.xls"}}, "XLS", ""};
  const std::optional<std::string> path = w_.dialogs.SaveFileName(request);
  if (!path) {
    w_.skin.RedrawButton(CommandButton::Save);
    return result;
  }
  result.path = *path;
  // A read-only file is one its owner wants kept: refused before any question.
  if (ReplacingFile::IsReadOnly(*path)) {
    result.outcome = Outcome::Failed;
    result.error = "'" + *path + "' is read-only";
    Tell(*path + " is read-only: it was kept as it is.\rChoose another name, or make the file writable first.",
         kSaveErrorCaption, box::kError);
    w_.skin.RedrawButton(CommandButton::Save);
    return result;
  }
  bool replace = false;
  if (ReplacingFile::Exists(*path)) {
    w_.messages.MsgText = *path + "  already exists!\rDo you want to replace it?";
    w_.messages.MsgCaption = "Query  Information";
    if (w_.dialogs.MessageBox(w_.messages.MsgText, w_.messages.MsgCaption, box::kQuestion) != box::kResultYes) {
      w_.skin.RedrawButton(CommandButton::Save);
      result.outcome = Outcome::Kept;
      return result;
    }
    // Replaced when the new sheet is complete, not deleted now: a failed write keeps it.
    replace = true;
    w_.skin.RedrawButton(CommandButton::Save);
  }

  GridXlsWriter writer(w_.dialogs, w_.exportFeedback);
  writer.SetDataGrid(&w_.grid);
  writer.SetShowProgress(false);
  writer.SetFileName(*path);
  writer.SetReplaceConfirmed(replace);
  const XlsExportResult exported = writer.ExportFile();
  result.records = exported.records;
  switch (exported.outcome) {
    case XlsExportResult::Outcome::Written:
      result.outcome = Outcome::Saved;
      break;
    case XlsExportResult::Outcome::Declined:
      result.outcome = Outcome::Kept;
      break;
    case XlsExportResult::Outcome::NothingToWrite:
      result.outcome = Outcome::NothingToSave;
      break;
    case XlsExportResult::Outcome::TooManyRows:
    case XlsExportResult::Outcome::Failed:
      result.outcome = Outcome::Failed;
      result.error = exported.error;
      Tell("The readings were not saved: " + EndOfSentence(exported.error) +
               (replace ? "\rThe file that was there is kept as it was." : ""),
           kSaveErrorCaption, box::kError);
      break;
  }
  w_.skin.RedrawButton(CommandButton::Save);
  return result;
}

std::string WindowOutput::ProgramFolder() const {
  if (!programFolder_.empty()) return programFolder_ + "/";
  const std::string executable = ExecutablePath();
  const auto separator = executable.find_last_of("/\\");
  return separator == std::string::npos ? std::string() : executable.substr(0, separator + 1);
}

std::string WindowOutput::ReportProjectFile() const {
  const std::string beside = ProgramFolder() + ReportProject::kFileName;
  if (!programFolder_.empty()) return beside;
  // An installed program keeps its data apart from its executable: <prefix>/share/kelvatrix
  // (the Debian package). Beside the executable comes first (a build, Windows); a file in
  // neither place is named as beside it.
  const std::filesystem::path shared =
      std::filesystem::path(ProgramFolder() + "../share/kelvatrix/" + ReportProject::kFileName).lexically_normal();
  std::error_code error;
  if (!std::filesystem::exists(beside, error) && std::filesystem::exists(shared, error)) return shared.string();
  return beside;
}

bool WindowOutput::TableAsStored(const char* caption) {
  if (!w_.table.Active()) return true;
  // An edit left open is finished as leaving the grid would; one that cannot be posted
  // has been reported, and stays open.
  w_.grid.FinishChange();
  if (w_.grid.Changing()) return false;
  try {
    w_.table.Reread();
    return true;
  } catch (const DatabaseError& error) {
    Tell("The table could not be read: " + EndOfSentence(error.what()), caption, box::kError);
    return false;
  }
}

PrintResult WindowOutput::PrintData() {
  PrintResult result;
  if (w_.downloadRunning()) {
    result.refused = "a download is writing the table";
    Tell("A download is writing the table: print the readings when it has ended.", kPrintDataCaption,
         box::kInformation);
    w_.skin.RedrawButton(CommandButton::PrintData);
    return result;
  }
  if (!TableAsStored(kPrintDataCaption)) {
    result.refused = "the table could not be read";
    w_.skin.RedrawButton(CommandButton::PrintData);
    return result;
  }
  w_.messages.MsgText = "Have No Data in Database,Can not to Print!";
  w_.messages.MsgCaption = "Print Error";
  w_.reportProject.SetProjectFile(ReportProjectFile());
  w_.reportProject.Open();
  // Closed also when the run fails, so the next Print Data reads the file again: a
  // corrected project takes effect without a restart.
  struct CloseProject {
    ReportProject& project;
    ~CloseProject() { project.Close(); }
  } closeProject{w_.reportProject};
  if (w_.table.IsEmpty()) {
    w_.dialogs.MessageBox(w_.messages.MsgText, w_.messages.MsgCaption, box::kError);
    result.nothingToPrint = true;
  } else {
    const ReportDefinition& report = w_.reportProject.Definition();
    DataSet& rows = *&w_.reportRows;
    // A report that cannot run is refused before any print dialog opens.
    CheckReportFields(report, rows);
    // The preview's own dialogs (a file dialog among them) may read the files of
    // the database's folder, which would drop the locks the open database holds: it is let
    // go meanwhile (the report reads the rows as they are cached) and taken again after.
    w_.table.Release();
    const std::string printedAt = w_.skin.NowText();
    const PrintedJob job = Jobs().PrintReport(report.title, ReportPageSetup(report), [&](PageCanvas& pages) {
      return RenderReport(pages, report, rows, printedAt, w_.numbers);
    });
    result.jobs.emplace_back(report.title, job);
  }
  w_.skin.RedrawButton(CommandButton::PrintData);
  return result;
}

PrintResult WindowOutput::PrintGraph() {
  PrintResult result;
  const std::pair<const char*, const LineChart*> charts[] = {{"Chart1", &w_.chart1}, {"Chart2", &w_.chart2}};
  for (const auto& [title, chart] : charts) {
    const LineChart& drawn = *chart;
    const PrintedJob job = Jobs().PrintPage(title, true, [&drawn](PageCanvas& page) {
      // The chart fills its margins (5, 4, 4 and 5 percent of the page), whatever its
      // proportions on the screen.
      const SizeF sheet = page.PageSize();
      const RectF target{sheet.width * 0.05, sheet.height * 0.04, sheet.width * 0.91, sheet.height * 0.91};
      drawn.PrintInto(page.Drawing(), target, page.Resolution());
      return 1;
    });
    result.jobs.emplace_back(title, job);
  }
  w_.skin.RedrawButton(CommandButton::PrintGraph);
  return result;
}

PrintResult WindowOutput::PrintRecord() {
  PrintResult result;
  const RunKeeping& keeping = w_.records.Keeping();
  if (keeping.State() != RunKeeping::OnScreen::Kept || keeping.Kept().empty()) {
    result.refused = keeping.State() == RunKeeping::OnScreen::Deleted
                         ? "the run was deleted from the test records"
                         : "no download has been kept in the test records yet";
    Tell(keeping.State() == RunKeeping::OnScreen::Deleted
             ? w_.records.Line().text + ": there is no record to print."
             : "There is no record to print: a download is kept in the test records when it ends.",
         kRecordsCaption, box::kInformation);
    return result;
  }
  // The run as the records hold it now: renamed, judged again or moved since its download.
  const TestRun& run = keeping.Kept().back();
  const std::string title = RecordJobTitle(run, keeping.KeptAsset());
  const std::string printedAt = w_.skin.NowText();
  const PrintedJob job = Jobs().PrintReport(title, RecordPageSetup(), [&](PageCanvas& pages) {
    const std::optional<AssetHistory>& history = keeping.KeptHistory();
    return RenderRecordPage(pages, run, keeping.KeptAsset(), printedAt, w_.applicationTitle, w_.numbers,
                            history ? &history->profile : nullptr, history ? &*history : nullptr);
  });
  result.jobs.emplace_back(title, job);
  return result;
}

}  // namespace kelvatrix
