#pragma once
// What an asset's records say beyond its last verdict: when it is next due for a test and
// whether it is overdue, whether a run is a Watch (a Pass can be one: its R(60 s) fell a
// good part of the way since the asset's previous comparable run, or its PI fell well
// below the first one recorded), and when the trend of its R(60 s) at the base
// temperature crosses the asset's minimum, fitted on a logarithmic scale by least
// squares. The figures are the plant's, kept in its records; every reason names them.

#include <optional>
#include <string>
#include <vector>

#include "platform/number_format.h"
#include "store/plant_settings.h"
#include "store/profile_record.h"
#include "store/test_record.h"

namespace kelvatrix {

struct RunWatch {
  bool watched = false;
  std::string reason;  // names both runs, both figures and the plant's figure
};
// Whether run `index` of an asset's runs (oldest first) is a Watch against those before it.
// Comparable: judged by the same profile, at a test voltage within 10 % of this one's.
RunWatch WatchOf(const std::vector<TestRun>& runs, std::size_t index, const PlantSettings& plant,
                 const NumberFormat& numbers = {});

struct Forecast {
  enum class Kind { TooFew, TooShort, NoMinimum, NotFalling, Crossing };
  Kind kind = Kind::TooFew;
  int runs = 0;          // the runs fitted
  double fromDay = 0;    // the first of them, and the last
  double toDay = 0;
  // The fitted line: ln R(60 s) = intercept + slope x (day - fromDay).
  double intercept = 0;
  double slopePerDay = 0;
  std::optional<double> crossingDay;  // where it reaches the minimum (days since 1970)
  std::string text;  // "crosses 100 M ohm about 2032-08-22 (3 runs over 2.0 years)"
};
// The forecast of an asset's runs (oldest first) against `minimumMegaOhm` at their base
// temperature. Runs without R(60 s) at the base temperature (over range, no winding
// temperature) are left out; at least three over at least six months are needed.
Forecast ForecastOf(const std::vector<TestRun>& runs, std::optional<double> minimumMegaOhm,
                    const NumberFormat& numbers = {});

// The forecast in a few words, for a list: "crosses about 2032-08-22", "not falling",
// "fewer than three runs".
std::string ForecastBrief(const Forecast& forecast);

// An asset as the plant's state lists it.
struct AssetOutlook {
  enum class State { Overdue, DueSoon, Watch, Fine, NeverTested };
  Asset asset;
  State state = State::NeverTested;
  int runs = 0;
  std::optional<double> lastDay;
  VerdictKind lastVerdict = VerdictKind::NotAssessed;
  int intervalMonths = 12;
  std::optional<double> dueDay;  // brought forward by a forecast inside the interval
  bool watched = false;
  std::string watchReason;  // the last run's, or the forecast's
  Forecast forecast;
};
// `runs`: the asset's, oldest first; `minimumMegaOhm` at their base temperature; `today`
// a day number. Due within 31 days counts as due soon. The test interval is the asset's
// own, else its profile's (`profileInterval`), else the plant's.
AssetOutlook OutlookOf(const Asset& asset, const std::vector<TestRun>& runs, std::optional<double> minimumMegaOhm,
                       const PlantSettings& plant, double today, const NumberFormat& numbers = {},
                       std::optional<int> profileInterval = std::nullopt);
std::string StateName(AssetOutlook::State state);  // "overdue", "due soon", "watch", "fine", "never tested"

}  // namespace kelvatrix
