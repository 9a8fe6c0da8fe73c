#include "app/records_window.h"

#include <algorithm>
#include <cmath>

#include "app/record_editing.h"
#include "platform/connection_string.h"
#include "platform/database_error.h"
#include "records/insulation_assessment.h"
#include "records/judging_again.h"
#include "records/plant_state.h"
#include "records/record_summary.h"
#include "records/run_record.h"

namespace kelvatrix {
namespace {

std::string Resistance(const std::optional<double>& value, const NumberFormat& numbers) {
  return value ? MegaOhmText(value, numbers) : std::string("-");
}

std::string RunName(const TestRun& run, const std::optional<Asset>& asset) {
  return "the run of " + (asset && asset->id != kNoAsset ? asset->tag : std::string("no asset")) + " taken " +
         run.takenAt;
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

RecordsWindow::RecordsWindow(RecordsWorker& worker, Dialogs& dialogs, NumberFormat numbers)
    : worker_(worker), dialogs_(dialogs), numbers_(std::move(numbers)) {
  // What another window changes (a run kept, one filed in Run record...) is shown here too.
  worker_.Follow(alive_, [this] { Read(true); });
}

std::string RecordsWindow::Source() const {
  const auto attributes = ConnectionAttributes(worker_.Connection());
  if (attributes.size() == 1 && (attributes[0].first == "DSN" || attributes[0].first == "dsn")) return attributes[0].second;
  return WithoutPasswords(worker_.Connection());
}

void RecordsWindow::Show(bool assets) {
  if (shown_) shown_(assets);
}

std::vector<Asset> RecordsWindow::AssetList() const {
  std::vector<Asset> assets;
  for (const AssetSummary& summary : assets_) {
    if (summary.asset.id != kNoAsset) assets.push_back(summary.asset);
  }
  return assets;
}

void RecordsWindow::Refresh() { Read(true); }

void RecordsWindow::Read(bool withAssets) {
  // A read waiting for the worker gives way to this one: what it asked for is asked again.
  assetsAsked_ = assetsAsked_ || withAssets;
  const bool assets = assetsAsked_;
  const int request = ++reading_;
  const std::optional<std::int64_t> selected = selected_ ? std::optional(selected_->id) : std::nullopt;
  worker_.Ask(
      alive_, RecordsWorker::Kind::Read,
      [this, request, assets, selected](RecordStore& store) -> RecordsWorker::Answer {
        std::vector<AssetSummary> summaries;
        std::vector<Profile> profiles;
        if (assets) {
          summaries = store.AssetSummaries();
          profiles = AllProfiles(store);
        }
        std::optional<Asset> asset;
        std::vector<TestRun> runs;
        if (selected) {
          for (const AssetSummary& summary : summaries) {
            if (summary.asset.id == *selected) asset = summary.asset;
          }
          if (!asset && *selected != kNoAsset) asset = store.AssetById(*selected);
          if (*selected == kNoAsset) asset = Asset{kNoAsset, "(no asset)", "runs kept without an asset", "", {}};
          if (asset) runs = store.RunsOf(*selected == kNoAsset ? std::nullopt : selected);
        }
        return [this, request, assets, summaries = std::move(summaries), profiles = std::move(profiles),
                asset = std::move(asset), runs = std::move(runs)]() mutable {
          // Only the newest read counts: an older one answers for a window shown since.
          if (request != reading_) return;
          reading_ = 0;
          assetsAsked_ = false;
          unreachable_.clear();
          if (assets) {
            assets_ = std::move(summaries);
            profiles_ = std::move(profiles);
            Filter();
          }
          selected_ = std::move(asset);
          runs_ = std::move(runs);
          Show(assets);
        };
      },
      [this, request](const std::string& error) {
        if (request != reading_) return;
        reading_ = 0;
        assetsAsked_ = false;
        // What was shown stays: the records are not gone, only out of reach.
        unreachable_ = "The test records at " + Source() + " cannot be read now: " + EndOfSentence(error) +
                       " What is shown is as it was last read; Refresh (F5) tries again.";
        Show(true);
      },
      "records window");
}

void RecordsWindow::SetSearch(const std::string& text) {
  search_ = text;
  Filter();
  // The selection follows the search: an asset hidden by it is no longer the one acted on.
  const bool stillShown = selected_ && std::any_of(shownAssets_.begin(), shownAssets_.end(), [&](const AssetSummary& a) {
                            return a.asset.id == selected_->id;
                          });
  if (!stillShown) {
    SelectAsset(shownAssets_.empty() ? std::nullopt : std::optional(shownAssets_.front().asset.id));
    return;
  }
  Show(true);
}

void RecordsWindow::Filter() {
  shownAssets_.clear();
  for (const AssetSummary& summary : assets_) {
    if (AssetMatches(summary.asset, search_)) shownAssets_.push_back(summary);
  }
}

void RecordsWindow::SelectAsset(std::optional<std::int64_t> assetId) {
  runs_.clear();
  selected_.reset();
  if (assetId) {
    for (const AssetSummary& summary : assets_) {
      if (summary.asset.id == *assetId) selected_ = summary.asset;
    }
    if (!selected_) selected_ = Asset{*assetId, "", "", "", {}};
    Read(false);
  }
  Show(false);
}

std::optional<std::size_t> RecordsWindow::RowOf(std::int64_t runId) const {
  for (std::size_t row = 0; row < runs_.size(); ++row) {
    if (RunAt(row).id == runId) return row;
  }
  return std::nullopt;
}

std::optional<std::size_t> RecordsWindow::RowAfterDeleting(std::size_t row) const {
  if (runs_.empty()) return std::nullopt;
  return std::min(row, runs_.size() - 1);
}

std::vector<TrendPoint> RecordsWindow::Trend() const {
  std::vector<TrendPoint> points;
  const TrendLimits limits = Limits();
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
    point.failedResistance = failed(LimitFigure::Resistance, run.r60Corrected, limits.resistance);
    point.failedPi = failed(LimitFigure::PolarisationIndex, run.pi, limits.pi);
    point.failedDar = failed(LimitFigure::AbsorptionRatio, run.dar, limits.dar);
    points.push_back(point);
  }
  return points;
}

TrendLimits RecordsWindow::Limits() const {
  TrendLimits limits;
  if (!selected_ || selected_->id == kNoAsset) return limits;
  const Profile& profile = ProfileAmong(selected_->rating, profiles_);
  const double base = BaseOf(selected_->rating, profile);
  // The resistance at the base temperature the trend shows, by the profile's correction.
  limits.resistance = MinimumResistanceAt(profile, selected_->rating, base);
  for (const Limit& limit : LimitsFor(profile, selected_->rating).limits) {
    switch (limit.of) {
      case Limit::Of::Resistance:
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
  const double base = selected_ ? BaseOf(selected_->rating, ProfileAmong(selected_->rating, profiles_)) : 40;
  style.resistanceTitle = "R(60 s) at " + CelsiusText(base, numbers_) + ", M ohm";
  if (selected_ && selected_->id != kNoAsset && !runs_.empty()) style.resistanceTitle += "; " + Forecasted().text;
  return style;
}

Forecast RecordsWindow::Forecasted() const { return ForecastOf(runs_, Limits().resistance, numbers_); }

void RecordsWindow::DrawTrendOn(Canvas& canvas, const RectF& area) const {
  const std::vector<TrendPoint> points = Trend();
  if (!points.empty()) {
    std::optional<TrendFit> fit;
    if (selected_ && selected_->id != kNoAsset) {
      const Forecast forecast = Forecasted();
      if (forecast.kind == Forecast::Kind::Crossing || forecast.kind == Forecast::Kind::NotFalling ||
          forecast.kind == Forecast::Kind::NoMinimum) {
        fit = TrendFit{forecast.fromDay, forecast.toDay, forecast.intercept, forecast.slopePerDay, forecast.crossingDay};
      }
    }
    DrawTrend(canvas, area, points, Limits(), Style(), numbers_, fit);
    return;
  }
  const TrendStyle style = Style();
  canvas.SetFont(style.font);
  canvas.SetPen({{96, 96, 96}});
  std::string said = Reading() ? "Reading the test records..." : "Choose an asset to see its trend.";
  if (!Reading() && selected_) said = selected_->tag + " has no runs yet.";
  if (!unreachable_.empty()) said = "The test records cannot be read now.";
  canvas.DrawText(area, align::kCenter, said);
}

const std::vector<std::string>& RecordsWindow::RunColumnTitles() {
  static const std::vector<std::string> titles{"Date",  "Voltage", "Winding", "R(60 s)",  "Corrected", "DAR",
                                               "PI",    "Verdict", "Why",     "Operator", "Host"};
  return titles;
}

std::vector<std::string> RecordsWindow::RunColumns(const TestRun& run) const {
  // A figure the database held that no run can have is said to be so, not left blank.
  const auto shown = [&](const char* figure, std::string text) {
    return ImpossibleFigure(run, figure) ? std::string("impossible") : text;
  };
  return {run.takenAt,
          shown("test voltage", run.testVolts ? FormatGrouped(*run.testVolts, 0, numbers_) + " V" : "-"),
          shown("winding temperature", run.windingC ? CelsiusText(run.windingC, numbers_) : "-"),
          shown("R(60 s)", Resistance(run.r60, numbers_)),
          shown("corrected R(60 s)", run.r60Corrected ? RunFigureText(run, LimitFigure::Resistance, numbers_) + " at " +
                                                          CelsiusText(run.baseC, numbers_)
                                                    : "-"),
          shown("DAR", run.dar ? RunFigureText(run, LimitFigure::AbsorptionRatio, numbers_) : "-"),
          shown("PI", run.pi ? RunFigureText(run, LimitFigure::PolarisationIndex, numbers_) : "-"),
          VerdictName(run.verdict),
          run.endedEarly.empty() ? run.verdictReason
                                 : "ended early: " + run.endedEarly + (run.verdictReason.empty() ? "" : "; ") +
                                       run.verdictReason,
          run.operatorName,
          run.host};
}

void RecordsWindow::Failed(const std::string& what, const std::string& error) {
  dialogs_.MessageBox(what + ": " + EndOfSentence(error), kCaption, box::kError);
}

void RecordsWindow::Change(const std::string& what, RecordsWorker::Work work) {
  worker_.Ask(alive_, RecordsWorker::Kind::Change, std::move(work), [this, what](const std::string& error) {
    Failed(what, error);
    Read(true);
  });
}

void RecordsWindow::Open(std::int64_t runId, std::function<void(TestRun, std::optional<Asset>)> open) {
  worker_.Ask(
      alive_, RecordsWorker::Kind::Read,
      [this, runId, open = std::move(open)](RecordStore& store) -> RecordsWorker::Answer {
        std::optional<TestRun> run = store.Run(runId);
        std::optional<Asset> asset = run && run->assetId ? store.AssetById(*run->assetId) : std::nullopt;
        return [this, run = std::move(run), asset = std::move(asset), open]() mutable {
          if (!run) {
            dialogs_.MessageBox("The run is no longer in the test records.", kCaption, box::kInformation);
            Read(true);
            return;
          }
          open(std::move(*run), std::move(asset));
        };
      },
      [this](const std::string& error) { Failed("The run could not be read", error); });
}

bool RecordsWindow::EditRun(std::int64_t runId, FormDialogs& forms) {
  const std::optional<std::size_t> row = RowOf(runId);
  if (!row) return false;
  const TestRun run = RunAt(*row);
  const std::string tag = selected_ && selected_->id != kNoAsset ? selected_->tag : std::string();
  const RunConditions current{tag, run.windingC, run.humidityPercent, run.operatorName, run.notes};
  const std::optional<RunRecordAnswer> answer =
      AskRunConditions({forms, dialogs_, numbers_, ProfileNames(profiles_)}, AssetList(),
                       "Run record: run " + std::to_string(run.id) + (tag.empty() ? "" : " of " + tag) + ", " + run.takenAt,
                       current);
  if (!answer) return false;
  const std::string& to = answer->conditions.assetTag;
  // Moved from its asset after a question; one kept without an asset is filed at once.
  if (!tag.empty() && to != tag) {
    const auto name = [](const std::string& t) { return t.empty() ? std::string("no asset") : t; };
    const std::string question =
        "Move the run taken " + run.takenAt + " from " + name(tag) + " to " + name(to) + "?";
    if (dialogs_.MessageBox(question, kCaption, box::kQuestion) != box::kResultYes) return false;
  }
  const Asset details = answer->newAsset ? *answer->newAsset : Asset{0, to, "", "", {}};
  Change("The run could not be changed",
         [this, runId, conditions = answer->conditions, details](RecordStore& store) -> RecordsWorker::Answer {
           std::optional<TestRun> stored = store.Run(runId);
           if (!stored) throw DatabaseError("it is no longer in the test records");
           std::optional<Asset> asset;
           if (!conditions.assetTag.empty()) asset = store.AssetTagged(details);
           TakeConditions(*stored, conditions, asset, ProfileFor(store, asset));
           store.UpdateRun(*stored);
           return [this] { Read(true); };
         });
  return true;
}

bool RecordsWindow::DeleteRun(std::int64_t runId) {
  const std::optional<std::size_t> row = RowOf(runId);
  if (!row) return false;
  const std::string text = "Delete " + RunName(RunAt(*row), selected_) + ", and its readings, from the test records?";
  if (dialogs_.MessageBox(text, kCaption, box::kQuestionDefaultNo) != box::kResultYes) return false;
  Change("The run could not be deleted", [this, runId](RecordStore& store) -> RecordsWorker::Answer {
    store.DeleteRun(runId);
    return [this] { Read(true); };
  });
  return true;
}

bool RecordsWindow::EditSelectedAsset(FormDialogs& forms) {
  if (!selected_ || selected_->id == kNoAsset) return false;
  const std::optional<Asset> changed =
      AskAssetDetails({forms, dialogs_, numbers_, ProfileNames(profiles_)}, AssetList(), "Asset " + selected_->tag, *selected_);
  if (!changed) return false;
  // How many of its runs the asset as it would be judges otherwise: asked before.
  worker_.Ask(
      alive_, RecordsWorker::Kind::Read,
      [this, asset = *changed](RecordStore& store) -> RecordsWorker::Answer {
        const JudgedAgain judged = JudgeAgain(store, asset, ProfileFor(store, asset));
        return [this, asset, runs = judged.runs, turned = judged.turned] {
          if (!turned.empty()) {
            const std::string question = "Judged against " + asset.tag + " as it would be, " +
                                         std::to_string(turned.size()) + " of its " + std::to_string(runs) +
                                         " runs change verdict:" + TurnedLines(turned) +
                                         "\rChange the asset and judge its runs again?";
            if (dialogs_.MessageBox(question, kCaption, box::kQuestion) != box::kResultYes) return;
          }
          Change("The asset could not be changed", [this, asset](RecordStore& store) -> RecordsWorker::Answer {
            // Judged again here, as the runs are now, and kept with the asset at once.
            KeepJudgedAgain(store, JudgeAgain(store, asset, ProfileFor(store, asset)));
            return [this] { Read(true); };
          });
        };
      },
      [this](const std::string& error) { Failed("The asset's runs could not be read", error); });
  return true;
}

bool RecordsWindow::NewAsset(FormDialogs& forms) {
  const std::optional<Asset> made = AskAssetDetails({forms, dialogs_, numbers_, ProfileNames(profiles_)}, AssetList(), "New asset", Asset{});
  if (!made) return false;
  Change("The asset could not be made", [this, asset = *made](RecordStore& store) -> RecordsWorker::Answer {
    const std::int64_t id = store.AddAsset(asset);
    return [this, id] {
      search_.clear();
      Filter();
      selected_ = Asset{id, "", "", "", {}};
      Read(true);
    };
  });
  return true;
}

void RecordsWindow::Compare(const std::vector<std::int64_t>& runIds,
                            std::function<void(std::vector<ComparedRun>)> compare) {
  worker_.Ask(
      alive_, RecordsWorker::Kind::Read,
      [this, runIds, compare = std::move(compare)](RecordStore& store) -> RecordsWorker::Answer {
        std::vector<ComparedRun> compared;
        for (const std::int64_t id : runIds) {
          const std::optional<TestRun> run = store.Run(id);
          if (!run) continue;
          std::string label = "run " + std::to_string(id) + ", " + run->takenAt;
          if (run->testVolts) label += ", " + FormatGrouped(*run->testVolts, 0, numbers_) + " V";
          if (run->windingC) label += ", " + CelsiusText(run->windingC, numbers_);
          compared.push_back({std::move(label), run->readings});
        }
        return [compared = std::move(compared), compare]() mutable { compare(std::move(compared)); };
      },
      [this](const std::string& error) { Failed("The runs could not be read", error); });
}

}  // namespace kelvatrix
