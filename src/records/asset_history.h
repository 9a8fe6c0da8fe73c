#pragma once
// An asset's history as the records window and the printed record show it: its runs as a
// trend (a point a run, each series red where its own limit failed), its limits at the
// base temperature by its profile, and the line fitted through its R(60 s) with the date
// it crosses the minimum.

#include <cstdint>
#include <optional>
#include <vector>

#include "records/asset_outlook.h"
#include "store/record_store.h"
#include "views/trend_chart.h"

namespace kelvatrix {

struct AssetHistory {
  Asset asset;
  std::vector<TestRun> runs;  // oldest first, without readings
  Profile profile;            // the one the asset is judged by, as the records hold it
  PlantSettings plant;
};
// Nothing where the records hold no such asset.
std::optional<AssetHistory> ReadAssetHistory(RecordStore& store, std::int64_t assetId);

// The asset's limits on the trend: its minimum R(60 s) brought to the profile's base.
TrendLimits TrendLimitsOf(const Profile& profile, const AssetRating& rating);
// A point a run with a date; a run kept before its limits were kept is held against the
// limits as they are now.
std::vector<TrendPoint> TrendOf(const std::vector<TestRun>& runs, const TrendLimits& limits);
// The line a forecast fitted, to draw; nothing where it fitted none.
std::optional<TrendFit> FitOf(const Forecast& forecast);
// Whether run `runId` of the history is a Watch, by the plant's figures.
RunWatch WatchIn(const AssetHistory& history, std::int64_t runId, const NumberFormat& numbers = {});

}  // namespace kelvatrix
