/*
 * Brings together what the history view and the printed record need of one asset: ReadAssetHistory
 * fetches the asset, its runs, its profile and the plant settings. TrendLimitsOf turns profile and
 * rating into the lines drawn on the trend. TrendOf turns the runs into coloured points, FitOf
 * gives the forecast's line for drawing, and WatchIn finds one run by id and judges it against
 * those before it.
 */
#include "records/asset_history.h"

#include "records/insulation_assessment.h"
#include "records/plant_state.h"
#include "records/run_record.h"

namespace kelvatrix {

std::optional<AssetHistory> ReadAssetHistory(RecordStore& store, std::int64_t assetId) {
  std::optional<Asset> asset = store.AssetById(assetId);
  if (!asset) return std::nullopt;
  // Built only once the asset is known to exist, since the profile is looked up from it.
  AssetHistory history{*asset, store.RunsOf(assetId), ProfileFor(store, asset), store.Plant()};
  return history;
}

TrendLimits TrendLimitsOf(const Profile& profile, const AssetRating& rating) {
  TrendLimits limits;
  limits.resistance = MinimumResistanceAt(profile, rating, BaseOf(rating, profile));
  // Resistance is taken above at the profile's base; for PI and DAR the last matching limit in the
  // list wins.
  for (const Limit& limit : LimitsFor(profile, rating).limits) {
    switch (limit.of) {
      case Limit::Of::Resistance: break;
      case Limit::Of::PolarisationIndex: limits.pi = limit.minimum; break;
      case Limit::Of::AbsorptionRatio: limits.dar = limit.minimum; break;
    }
  }
  return limits;
}

std::vector<TrendPoint> TrendOf(const std::vector<TestRun>& runs, const TrendLimits& limits) {
  std::vector<TrendPoint> points;
  for (const TestRun& run : runs) {
    const std::optional<double> day = TrendDay(run.takenAt);
    // Runs whose time gives no day are left off the trend, not drawn at day zero.
    if (!day) continue;
    TrendPoint point{*day, run.r60Corrected, false, run.pi, run.dar};
    // Each series red where its own limit failed.
    const auto failed = [&](LimitFigure figure, std::optional<double> value, std::optional<double> now) {
      for (const JudgedLimit& limit : run.limits) {
        if (limit.figure == figure && limit.outcome == LimitOutcome::Failed) return true;
      }
      // The stored limits of a run decide on their own; only a run kept without any, and judged
      // Fail, is held against today's limits. Such a run with PI 1.5 against a minimum of 2.0 is
      // red on PI, but not where either value is missing.
      return run.limits.empty() && run.verdict == VerdictKind::Fail && value && now && *value < *now;
    };
    point.failedResistance = failed(LimitFigure::Resistance, run.r60Corrected, limits.resistance);
    point.failedPi = failed(LimitFigure::PolarisationIndex, run.pi, limits.pi);
    point.failedDar = failed(LimitFigure::AbsorptionRatio, run.dar, limits.dar);
    points.push_back(point);
  }
  return points;
}

std::optional<TrendFit> FitOf(const Forecast& forecast) {
  switch (forecast.kind) {
    // These three kinds ran the fit, so their line exists; crossingDay is empty except for
    // Crossing.
    case Forecast::Kind::Crossing:
    case Forecast::Kind::NotFalling:
    case Forecast::Kind::NoMinimum:
      return TrendFit{forecast.fromDay, forecast.toDay, forecast.intercept, forecast.slopePerDay, forecast.crossingDay};
    case Forecast::Kind::TooFew:
    case Forecast::Kind::TooShort:
      break;
  }
  return std::nullopt;
}

RunWatch WatchIn(const AssetHistory& history, std::int64_t runId, const NumberFormat& numbers) {
  for (std::size_t i = 0; i < history.runs.size(); ++i) {
    // A run id the history does not hold gives an empty RunWatch: not watched and no reason.
    if (history.runs[i].id == runId) return WatchOf(history.runs, i, history.plant, numbers);
  }
  return {};
}

}  // namespace kelvatrix
