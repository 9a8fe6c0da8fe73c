/*
 * Shows one kept run in a window: the constructor plots its voltage and resistance against time,
 * Details lists its figures as label and text pairs, and Caption names it. Follow registers with
 * the records worker so that each records change calls Reread. Reread fetches the run again by
 * identity, or by id when it has none, and then replaces the run, asset and history or marks it
 * deleted. Printing, exporting and changing the run each do nothing when it is deleted, and
 * printing uses the asset history that ReadHistory or Reread loaded.
 */
#include "app/run_window.h"

#include <algorithm>
#include <cmath>

#include "app/chart_styles.h"
#include "platform/replacing_file.h"
#include "records/record_csv.h"
#include "records/record_page.h"
#include "records/record_summary.h"

namespace kelvatrix {
namespace {

// The resistance axis's top: the run's highest reading brought up to 1, 2 or 5 times a
// power of ten, so that a run of a few M ohm fills the chart as one of 40,000 does.
double AxisTop(double highest) {
  // With no positive reading, the axis tops out at 1.
  if (highest <= 0) return 1;
  const double power = std::pow(10, std::floor(std::log10(highest)));
  // For 3.7 the power is 1, so 1 and 2 are too small and 5 is chosen; for 40,000 the power is
  // 10,000 and the top becomes 50,000; for 7 the three steps fall short and the loop falls through
  // to 10.
  for (const double m : {1.0, 2.0, 5.0}) {
    if (m * power >= highest) return m * power;
  }
  return 10 * power;
}

}  // namespace

RunWindow::RunWindow(TestRun run, std::optional<Asset> asset, TextMeasure& screen, NumberFormat numbers)
    : run_(std::move(run)),
      asset_(std::move(asset)),
      numbers_(std::move(numbers)),
      voltage_(VoltageChartStyle(), screen),
      resistance_(ResistanceChartStyle(), screen) {
  // Both charts group and mark decimals in the same way as the window's own text.
  voltage_.SetNumberFormat(numbers_.group, numbers_.decimal);
  resistance_.SetNumberFormat(numbers_.group, numbers_.decimal);
  Plot();
}

std::string RunWindow::Caption() const {
  // Gives, for example, "Run 12 of M7, " followed by when it was taken.
  std::string caption = "Run " + std::to_string(run_.id);
  if (asset_) caption += " of " + asset_->tag;
  return caption + ", " + run_.takenAt + (deleted_ ? " (deleted from the test records)" : "");
}

void RunWindow::Show(TestRun run, std::optional<Asset> asset) {
  run_ = std::move(run);
  asset_ = std::move(asset);
  Plot();
}

void RunWindow::Plot() {
  voltage_.Clear();
  resistance_.Clear();
  // Readings over the meter's range have no value; the curve goes on from the next one.
  double top = 0;
  for (const RecordedReading& r : run_.readings) {
    // Only resistance readings raise the axis top, so a volts-only reading leaves it unchanged.
    if (r.volts) voltage_.AddPoint(r.seconds, *r.volts);
    if (r.megaOhm) resistance_.AddPoint(r.seconds, *r.megaOhm), top = std::max(top, *r.megaOhm);
  }
  resistance_.SetLeftAxisRange(0, AxisTop(top));
  voltage_.Refresh();
  resistance_.Refresh();
}

std::vector<std::pair<std::string, std::string>> RunWindow::Details() const {
  std::vector<std::pair<std::string, std::string>> lines{
      {"Status", deleted_ ? "deleted from the test records since it was opened" : "in the test records"},
      {"Asset", asset_ ? asset_->tag + (asset_->description.empty() ? "" : ", " + asset_->description) : "none"},
      {"Taken", run_.takenAt + (run_.host.empty() ? "" : " on " + run_.host)},
      {"Operator", run_.operatorName.empty() ? "not given" : run_.operatorName},
      {"Winding", CelsiusText(run_.windingC, numbers_)},
      {"Humidity", run_.humidityPercent ? FormatGrouped(*run_.humidityPercent, 0, numbers_) + " %" : "not given"},
      {"Test voltage", run_.testVolts ? FormatGrouped(*run_.testVolts, 0, numbers_) + " V" : "not available"},
      {"R(60 s)", OverRangeAt(run_, 60) ? "over range" : MegaOhmText(run_.r60, numbers_)},
      {"At " + CelsiusText(run_.baseC, numbers_), RunFigureText(run_, LimitFigure::Resistance, numbers_)},
      {"DAR", RunFigureText(run_, LimitFigure::AbsorptionRatio, numbers_)},
      {"PI", RunFigureText(run_, LimitFigure::PolarisationIndex, numbers_)},
      {"Verdict", run_.verdictText.empty() ? VerdictName(run_.verdict) : run_.verdictText},
      {"Notes", run_.notes},
  };
  return lines;
}

PrintedJob RunWindow::Print(PrintJobs& jobs, const std::string& printedAt, const std::string& programTitle) const {
  // Until a history answer arrives, history_ is empty, and the page is printed without the asset's
  // profile or history.
  return jobs.PrintReport(RecordJobTitle(run_, asset_), RecordPageSetup(), [&](PageCanvas& pages) {
    // The asset's own profile judges the run "as it is now"; its history is the second page.
    return RenderRecordPage(pages, run_, asset_, printedAt, programTitle, numbers_,
                            history_ ? &history_->profile : nullptr, history_ ? &*history_ : nullptr);
  });
}

void RunWindow::Follow(RecordsWorker& worker, std::function<void()> shown) {
  shown_ = std::move(shown);
  // Reread runs on each change the worker reports while alive_ lives; ReadHistory fills the
  // history the first time.
  worker.Follow(alive_, [this, &worker] { Reread(worker); });
  ReadHistory(worker);
}

void RunWindow::ReadHistory(RecordsWorker& worker) {
  const std::optional<std::int64_t> assetId = asset_ ? std::optional(asset_->id) : std::nullopt;
  // A run with no asset has no history to read.
  if (!assetId) return;
  worker.Ask(
      alive_, RecordsWorker::Kind::Read,
      [this, assetId](RecordStore& store) -> RecordsWorker::Answer {
        std::optional<AssetHistory> history = ReadAssetHistory(store, *assetId);
        return [this, history = std::move(history)]() mutable { history_ = std::move(history); };
      },
      nullptr, "run window's asset history");
}

void RunWindow::Reread(RecordsWorker& worker) {
  const std::string identity = run_.uuid;
  const std::int64_t id = run_.id;
  worker.Ask(
      alive_, RecordsWorker::Kind::Read,
      [this, identity, id](RecordStore& store) -> RecordsWorker::Answer {
        // A run that has no identity is found by its record id.
        std::optional<TestRun> run = identity.empty() ? store.Run(id) : store.RunByIdentity(identity);
        std::optional<Asset> asset = run && run->assetId ? store.AssetById(*run->assetId) : std::nullopt;
        std::optional<AssetHistory> history = asset ? ReadAssetHistory(store, asset->id) : std::nullopt;
        return [this, run = std::move(run), asset = std::move(asset), history = std::move(history)]() mutable {
          // When the run is no longer found, the last version stays on screen, with deleted_ set.
          deleted_ = !run;
          if (run) Show(std::move(*run), std::move(asset));
          history_ = std::move(history);
          if (shown_) shown_();
        };
      },
      nullptr, "run window " + std::to_string(id));
}

bool RunWindow::Change(const RunWindowPorts& ports) {
  // The run as it now is in the records is read again when the change has been kept.
  return !deleted_ && ports.records.EditRun(run_.id, ports.forms);
}

void RunWindow::PrintRecord(const RunWindowPorts& ports, const std::string& printedAt) const {
  if (deleted_) return;
  // Any exception from printing ends in an error box instead of reaching the caller.
  try {
    Print(ports.jobs, printedAt, ports.programTitle);
  } catch (const std::exception& error) {
    ports.dialogs.MessageBox("The record could not be printed: " + EndOfSentence(error.what()), "Print Record",
                             box::kError);
  }
}

bool RunWindow::ExportCsv(Dialogs& dialogs) const {
  if (deleted_) return false;
  const std::optional<std::string> path =
      dialogs.SaveFileName({{{"CSV (*.csv)", "*.csv"}}, "csv", RunCsvFileName(run_, asset_)});
  if (!path) return false;
  const std::string text = RunCsv(run_, asset_);
  ReplacingFile file(*path);
  // The file is opened, written and committed in order, and the first step that fails stops the
  // rest; Error then gives the reason shown to the user.
  if (file.Open() && file.Write(text.data(), text.size()) && file.Commit()) return true;
  dialogs.MessageBox("The run could not be exported: " + file.Error() + ".", "Export", box::kError);
  return false;
}

}  // namespace kelvatrix
