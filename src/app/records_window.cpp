#include "app/records_window.h"

#include <cmath>
#include <functional>

#include "app/record_editing.h"
#include "platform/database_error.h"
#include "records/insulation_assessment.h"
#include "records/record_summary.h"
#include "records/run_record.h"

namespace kelvatrix {
namespace {

std::string Resistance(const std::optional<double>& value, const NumberFormat& numbers) {
  return value ? MegaOhmText(value, numbers) : std::string("-");
}

}  // namespace

Rgb VerdictColour(VerdictKind verdict) {
  switch (verdict) {
    case VerdictKind::Pass: return {0, 128, 0};
    case VerdictKind::Fail: return {200, 0, 0};
    case VerdictKind::NotAssessed: break;
  }
  return {150, 90, 0};
}

Rgb VerdictColour(std::string_view verdict) {
  const std::optional<VerdictKind> kind = VerdictNamed(std::string(verdict));
  return VerdictColour(kind.value_or(VerdictKind::NotAssessed));
}

RecordsWindow::RecordsWindow(std::string connection, Dialogs& dialogs, NumberFormat numbers)
    : connection_(std::move(connection)), dialogs_(dialogs), numbers_(std::move(numbers)) {}

RecordsWindow::~RecordsWindow() = default;

RecordStore& RecordsWindow::Store() {
  if (!store_) store_ = std::make_unique<RecordStore>(connection_);
  return *store_;
}

bool RecordsWindow::Guarded(const std::string& what, const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const std::exception& error) {
    // A connection that failed is made again at the next command (a server restarted).
    store_.reset();
    dialogs_.MessageBox(what + ": " + error.what() + ".", kCaption, box::kError);
    return false;
  }
}

void RecordsWindow::ReadInBackground(MessageLoop& loop, std::function<void(bool assets)> shown) {
  onShown_ = std::move(shown);
  reader_ = std::make_unique<RecordsReader>(connection_, loop, [this](RecordsRead read) { Take(std::move(read)); });
}

void RecordsWindow::Shown(bool assets) {
  if (onShown_) onShown_(assets);
}

void RecordsWindow::RefreshLater() {
  if (!reader_) {
    Refresh();
    return Shown(true);
  }
  awaited_ = reader_->Read(true, selected_ ? std::optional<std::int64_t>(selected_->id) : std::nullopt);
  assetsAwaited_ = true;
}

void RecordsWindow::SelectAssetLater(std::optional<std::int64_t> assetId) {
  if (!reader_ || (!assetId && !assetsAwaited_)) {
    SelectAsset(assetId);
    return Shown(false);
  }
  // The assets still awaited are asked for again with the runs: only the newest answer is taken.
  awaited_ = reader_->Read(assetsAwaited_, assetId);
}

void RecordsWindow::Take(RecordsRead read) {
  if (read.request != awaited_) return;  // a newer request is on its way, or the window read since
  awaited_ = 0;
  assetsAwaited_ = false;
  if (!read.error.empty()) {
    dialogs_.MessageBox(read.error + ".", kCaption, box::kError);
    // Shown again as it was: no longer "Reading", the asset still shown selected.
    return Shown(true);
  }
  if (read.assetsRead) {
    assets_ = std::move(read.assets);
    Filter();
  }
  selected_ = std::move(read.selected);
  runs_ = std::move(read.runs);
  Shown(read.assetsRead);
}

bool RecordsWindow::Refresh() {
  // What the window reads now is newer than any answer still on its way.
  awaited_ = 0;
  assetsAwaited_ = false;
  const bool read = Guarded("The test records could not be read", [&] { assets_ = Store().AssetSummaries(); });
  Filter();
  if (!read) return false;
  if (!selected_) return true;
  for (const AssetSummary& summary : assets_) {
    if (summary.asset.id == selected_->id) return SelectAsset(selected_->id);
  }
  return SelectAsset(std::nullopt);
}

void RecordsWindow::SetSearch(const std::string& text) {
  search_ = text;
  Filter();
}

void RecordsWindow::Filter() {
  shown_.clear();
  for (const AssetSummary& summary : assets_) {
    if (AssetMatches(summary.asset, search_)) shown_.push_back(summary);
  }
}

bool RecordsWindow::SelectAsset(std::optional<std::int64_t> assetId) {
  awaited_ = 0;
  assetsAwaited_ = false;
  selected_.reset();
  runs_.clear();
  if (!assetId) return true;
  return Guarded("The asset's runs could not be read", [&] {
    // The asset as the list read it; asked for only when the list does not hold it.
    for (const AssetSummary& summary : assets_) {
      if (summary.asset.id == *assetId) selected_ = summary.asset;
    }
    if (!selected_) selected_ = Store().AssetById(*assetId);
    if (selected_) runs_ = Store().RunsOf(*assetId);
  });
}

std::vector<TrendPoint> RecordsWindow::Trend() const {
  std::vector<TrendPoint> points;
  for (const TestRun& run : runs_) {
    const std::optional<double> day = TrendDay(run.takenAt);
    if (!day) continue;
    TrendPoint point{*day, run.r60Corrected, false, run.pi, run.dar};
    // Each series red where its own limit failed; a run kept before the limits were kept
    // is held against the asset's limits as they are now.
    const auto failed = [&](LimitFigure figure, std::optional<double> value, std::optional<double> now) {
      for (const JudgedLimit& limit : run.limits) {
        if (limit.figure == figure && limit.outcome == LimitOutcome::Failed) return true;
      }
      return run.limits.empty() && run.verdict == VerdictKind::Fail && value && now && *value < *now;
    };
    const TrendLimits limits = Limits();
    point.failedResistance = failed(LimitFigure::Resistance, run.r60Corrected, limits.resistance);
    point.failedPi = failed(LimitFigure::PolarisationIndex, run.pi, limits.pi);
    point.failedDar = failed(LimitFigure::AbsorptionRatio, run.dar, limits.dar);
    points.push_back(point);
  }
  return points;
}

TrendLimits RecordsWindow::Limits() const {
  TrendLimits limits;
  if (!selected_) return limits;
  const double base = selected_->rating.baseTemperatureC;
  for (const Limit& limit : LimitsFor(selected_->rating).limits) {
    switch (limit.of) {
      case Limit::Of::Resistance:
        // At the base temperature the trend shows: R(base) = R(at) x 0.5^((base - at) / 10).
        limits.resistance = limit.minimum * std::pow(0.5, (base - limit.atC) / 10);
        break;
      case Limit::Of::PolarisationIndex:
        limits.pi = limit.minimum;
        break;
      case Limit::Of::AbsorptionRatio:
        limits.dar = limit.minimum;
        break;
    }
  }
  return limits;
}

TrendStyle RecordsWindow::Style() const {
  TrendStyle style;
  const double base = selected_ ? selected_->rating.baseTemperatureC : 40;
  style.resistanceTitle = "R(60 s) at " + CelsiusText(base, numbers_) + ", M ohm";
  return style;
}

void RecordsWindow::DrawTrendOn(Canvas& canvas, const RectF& area) const {
  const std::vector<TrendPoint> points = Trend();
  if (!points.empty()) {
    DrawTrend(canvas, area, points, Limits(), Style(), numbers_);
    return;
  }
  const TrendStyle style = Style();
  canvas.SetFont(style.font);
  canvas.SetPen({{96, 96, 96}});
  const char* none = Reading() ? "Reading the test records..." : "Choose an asset to see its trend.";
  canvas.DrawText(area, align::kCenter, selected_ ? selected_->tag + " has no runs yet." : std::string(none));
}

const std::vector<std::string>& RecordsWindow::RunColumnTitles() {
  static const std::vector<std::string> titles{"Date",  "Voltage", "R(60 s)", "Corrected", "DAR",
                                               "PI",    "Verdict", "Operator", "Host"};
  return titles;
}

std::vector<std::string> RecordsWindow::RunColumns(const TestRun& run) const {
  // A figure the database held that no run can have is said to be so, not left blank.
  const auto shown = [&](const char* figure, std::string text) {
    return ImpossibleFigure(run, figure) ? std::string("impossible") : text;
  };
  return {run.takenAt,
          shown("test voltage", run.testVolts ? FormatGrouped(*run.testVolts, 0, numbers_) + " V" : "-"),
          shown("R(60 s)", Resistance(run.r60, numbers_)),
          shown("corrected R(60 s)", run.r60Corrected ? RunFigureText(run, LimitFigure::Resistance, numbers_) + " at " +
                                                          CelsiusText(run.baseC, numbers_)
                                                    : "-"),
          shown("DAR", run.dar ? RunFigureText(run, LimitFigure::AbsorptionRatio, numbers_) : "-"),
          shown("PI", run.pi ? RunFigureText(run, LimitFigure::PolarisationIndex, numbers_) : "-"),
          VerdictName(run.verdict),
          run.operatorName,
          run.host};
}

std::optional<TestRun> RecordsWindow::OpenRun(std::int64_t id) {
  std::optional<TestRun> run;
  Guarded("The run could not be read", [&] { run = Store().Run(id); });
  return run;
}

std::optional<Asset> RecordsWindow::AssetOf(const TestRun& run) {
  std::optional<Asset> asset;
  if (run.assetId) Guarded("The run's asset could not be read", [&] { asset = Store().AssetById(*run.assetId); });
  return asset;
}

bool RecordsWindow::ChangeRun(const TestRun& changed) {
  const bool done = Guarded("The run could not be changed", [&] {
    std::optional<TestRun> run = Store().Run(changed.id);
    if (!run) throw DatabaseError("it is no longer in the records");
    const std::optional<Asset> asset = changed.assetId ? Store().AssetById(*changed.assetId) : std::nullopt;
    if (changed.assetId && !asset) throw DatabaseError("its asset is no longer in the records");
    TakeConditions(*run, {"", changed.windingC, changed.humidityPercent, changed.operatorName, changed.notes}, asset);
    Store().UpdateRun(*run);
  });
  return Refresh() && done;
}

bool RecordsWindow::DeleteRun(std::int64_t id) {
  const std::string text = "Delete run " + std::to_string(id) + " and its readings from the test records?";
  if (dialogs_.MessageBox(text, kCaption, box::kQuestionDefaultNo) != box::kResultYes) return false;
  const bool done = Guarded("The run could not be deleted", [&] { Store().DeleteRun(id); });
  return Refresh() && done;
}

bool RecordsWindow::ChangeAsset(const Asset& asset) {
  const bool done = Guarded("The asset could not be changed", [&] {
    Store().UpdateAsset(asset);
    // Its runs are judged again against what it now is.
    for (const TestRun& listed : Store().RunsOf(asset.id)) {
      std::optional<TestRun> run = Store().Run(listed.id);
      if (!run) continue;
      AssessRun(*run, asset);
      Store().UpdateRun(*run);
    }
  });
  return Refresh() && done;
}

bool RecordsWindow::EditRun(std::int64_t id, FormDialogs& forms) {
  std::optional<TestRun> run = OpenRun(id);
  if (!run) return false;
  std::optional<RunConditions> changed;
  const bool done = Guarded("The run could not be changed", [&] {
    RunConditions current{"", run->windingC, run->humidityPercent, run->operatorName, run->notes};
    if (run->assetId) {
      if (const std::optional<Asset> asset = Store().AssetById(*run->assetId)) current.assetTag = asset->tag;
    }
    changed = AskRunConditions({forms, dialogs_, numbers_}, &Store(), "Run " + std::to_string(id), current);
    if (!changed) return;
    std::optional<Asset> asset;
    if (!changed->assetTag.empty()) {
      asset = Store().AssetByTag(changed->assetTag);
      if (!asset) throw DatabaseError("there is no asset " + changed->assetTag);
    }
    // The run read above, with its readings, takes the conditions and is kept so.
    TakeConditions(*run, *changed, asset);
    Store().UpdateRun(*run);
  });
  return changed && Refresh() && done;
}

bool RecordsWindow::EditSelectedAsset(FormDialogs& forms) {
  if (!selected_) return false;
  std::optional<Asset> changed;
  if (!Guarded("The asset could not be changed",
               [&] { changed = AskAssetDetails({forms, dialogs_, numbers_}, Store(), "Asset " + selected_->tag, *selected_); })) {
    return false;
  }
  return changed && ChangeAsset(*changed);
}

bool RecordsWindow::NewAsset(FormDialogs& forms) {
  std::optional<std::int64_t> id;
  const bool done = Guarded("The asset could not be made", [&] {
    const std::optional<Asset> made = AskAssetDetails({forms, dialogs_, numbers_}, Store(), "New asset", Asset{});
    if (made) id = Store().AddAsset(*made);
  });
  if (!done || !id) return false;
  SetSearch("");
  return Refresh() && SelectAsset(id);
}

std::vector<ComparedRun> RecordsWindow::Comparison(const std::vector<std::int64_t>& ids) {
  std::vector<ComparedRun> compared;
  for (const std::int64_t id : ids) {
    const std::optional<TestRun> run = OpenRun(id);
    if (!run) continue;
    std::string label = "run " + std::to_string(id) + ", " + run->takenAt;
    if (run->testVolts) label += ", " + FormatGrouped(*run->testVolts, 0, numbers_) + " V";
    if (run->windingC) label += ", " + CelsiusText(run->windingC, numbers_);
    compared.push_back({std::move(label), run->readings});
  }
  return compared;
}

}  // namespace kelvatrix
