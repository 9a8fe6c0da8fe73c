/*
 * Judges an asset beyond its last verdict. WatchOf compares one run with earlier ones, and
 * ForecastOf fits a line to the logarithm of R(60 s) against the day. OutlookOf calls both for the
 * newest run, then takes the due date from the last run and the test interval. A forecast crossing
 * that comes first brings the date forward, and the days left to it give the asset's state.
 * ForecastBrief and StateName give the short texts for lists, and every reason states the plant's
 * own figures.
 */
#include "records/asset_outlook.h"

#include <algorithm>
#include <cmath>

#include "records/record_summary.h"
#include "views/calendar.h"

namespace kelvatrix {
namespace {

constexpr double kDaysAYear = 365.25;
constexpr int kDueSoonDays = 31;

// The fraction is shown as a whole percentage: 0.25 gives "25 %".
std::string Percent(double part, const NumberFormat& numbers) { return FormatGrouped(part * 100, 0, numbers) + " %"; }

std::string RunNamed(const TestRun& run) {
  // The first ten characters of takenAt, the date part of its text.
  return "run " + std::to_string(run.id) + " of " + run.takenAt.substr(0, 10);
}

// Runs are compared only where they measure alike.
bool Comparable(const TestRun& a, const TestRun& b) {
  if (a.profile != b.profile || !a.testVolts || !b.testVolts || *a.testVolts <= 0) return false;
  // The 10 % is taken of the first run's voltage, so the test is not symmetric: 1000 V accepts 900
  // to 1100 V, while 1100 V accepts 990 to 1210 V.
  return std::abs(*b.testVolts - *a.testVolts) <= 0.1 * *a.testVolts;
}

}  // namespace

RunWatch WatchOf(const std::vector<TestRun>& runs, std::size_t index, const PlantSettings& plant,
                 const NumberFormat& numbers) {
  RunWatch watch;
  if (index >= runs.size()) return watch;
  const TestRun& run = runs[index];
  const std::string base = "R(60 s) at " + CelsiusText(run.baseC, numbers);
  // Walks back from the run before `index` to the oldest; runs at another base temperature are
  // passed over like ones that do not compare.
  for (std::size_t i = index; i-- > 0;) {
    const TestRun& before = runs[i];
    if (!Comparable(run, before) || before.baseC != run.baseC) continue;
    if (run.r60Corrected && before.r60Corrected && *before.r60Corrected > 0) {
      const double fall = 1 - *run.r60Corrected / *before.r60Corrected;
      if (fall >= plant.watchFall) {
        watch.watched = true;
        watch.reason = base + " fell " + Percent(fall, numbers) + " from " + MegaOhmText(before.r60Corrected, numbers) +
                       " (" + RunNamed(before) + ") to " + MegaOhmText(run.r60Corrected, numbers) + " (" +
                       RunNamed(run) + "); the plant watches a fall of " + Percent(plant.watchFall, numbers) +
                       " or more";
      }
    }
    // Reached at the first comparable run even where either R(60 s) is missing, so an older run is
    // never used in its place.
    break;  // only the previous comparable run counts
  }
  // PI against the first recorded, however long ago.
  const auto first = std::find_if(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(index),
                                  [](const TestRun& r) { return r.pi.has_value(); });
  // The first earlier run with a PI is used whatever its profile or voltage; a fall must exceed
  // piFall, while the R(60 s) fall above only has to reach watchFall.
  if (run.pi && first != runs.begin() + static_cast<std::ptrdiff_t>(index) && *first->pi > 0) {
    const double fall = 1 - *run.pi / *first->pi;
    if (fall > plant.piFall) {
      const std::string reason = "PI fell " + Percent(fall, numbers) + " below the first recorded, " +
                                 RatioText(first->pi, numbers) + " (" + RunNamed(*first) + "), to " +
                                 RatioText(run.pi, numbers) + " (" + RunNamed(run) +
                                 "); the plant watches a fall of more than " + Percent(plant.piFall, numbers);
      // The PI reason follows the R(60 s) one, joined by "; ".
      watch.reason += (watch.watched ? "; " : "") + reason;
      watch.watched = true;
    }
  }
  return watch;
}

Forecast ForecastOf(const std::vector<TestRun>& runs, std::optional<double> minimumMegaOhm,
                    const NumberFormat& numbers) {
  Forecast forecast;
  std::vector<std::pair<double, double>> points;  // day, ln R
  // The base is the newest run's, so older runs measured at another base drop out of the fit; this
  // and fromDay/toDay rely on the runs being oldest first.
  const double base = runs.empty() ? 0 : runs.back().baseC;
  for (const TestRun& run : runs) {
    const std::optional<double> day = DayOfLocalTime(run.takenAt);
    if (!day || !run.r60Corrected || *run.r60Corrected <= 0 || run.baseC != base) continue;
    points.emplace_back(*day, std::log(*run.r60Corrected));
  }
  forecast.runs = static_cast<int>(points.size());
  // The kind stays TooFew, the default, with the fit fields left at zero.
  if (points.size() < 3) {
    forecast.text = "no forecast: fewer than three runs";
    return forecast;
  }
  forecast.fromDay = points.front().first;
  forecast.toDay = points.back().first;
  const double years = (forecast.toDay - forecast.fromDay) / kDaysAYear;
  const std::string fit = " (" + std::to_string(points.size()) + " runs over " + FormatGrouped(years, 1, numbers) +
                          (years == 1 ? " year)" : " years)");
  // Less than 182.625 days. Past this check the points span at least that long, so at least two
  // days differ and sxx below cannot be zero.
  if (forecast.toDay - forecast.fromDay < kDaysAYear / 2) {
    forecast.kind = Forecast::Kind::TooShort;
    forecast.text = "no forecast: the runs span less than six months";
    return forecast;
  }
  // Least squares of ln R on the day, counted from the first run.
  double meanX = 0, meanY = 0;
  for (const auto& [day, ln] : points) meanX += day - forecast.fromDay, meanY += ln;
  meanX /= static_cast<double>(points.size());
  meanY /= static_cast<double>(points.size());
  double sxy = 0, sxx = 0;
  for (const auto& [day, ln] : points) {
    const double x = day - forecast.fromDay - meanX;
    sxy += x * (ln - meanY);
    sxx += x * x;
  }
  // With x counted from the first run, the intercept is ln R(60 s) on fromDay itself, not on day
  // zero.
  forecast.slopePerDay = sxy / sxx;
  forecast.intercept = meanY - forecast.slopePerDay * meanX;
  // The fit is kept for drawing even where there is no minimum to cross.
  if (!minimumMegaOhm || *minimumMegaOhm <= 0) {
    forecast.kind = Forecast::Kind::NoMinimum;
    forecast.text = "no forecast: the asset has no minimum R(60 s)" + fit;
    return forecast;
  }
  // A fall of less than 1 % a year is no fall a forecast could date.
  if (forecast.slopePerDay * kDaysAYear > std::log(0.99)) {
    forecast.kind = Forecast::Kind::NotFalling;
    forecast.text = "not falling" + fit;
    return forecast;
  }
  forecast.kind = Forecast::Kind::Crossing;
  // Solves ln minimum = intercept + slope x (day - fromDay). For example, from 1000 M ohm, halving
  // each year, a minimum of 100 is reached ln(0.1) / (ln 0.5 / 365.25), about 3.32 years after the
  // first run.
  forecast.crossingDay =
      forecast.fromDay + (std::log(*minimumMegaOhm) - forecast.intercept) / forecast.slopePerDay;
  // A line already below the minimum at the last run crossed it before.
  forecast.text = (*forecast.crossingDay <= forecast.toDay ? "crossed " : "crosses ") +
                  MegaOhmText(minimumMegaOhm, numbers) + " about " + DateOfDay(*forecast.crossingDay) + fit;
  return forecast;
}

std::string ForecastBrief(const Forecast& forecast) {
  switch (forecast.kind) {
    case Forecast::Kind::TooFew: return "fewer than three runs";
    case Forecast::Kind::TooShort: return "runs span under six months";
    case Forecast::Kind::NoMinimum: return "no minimum";
    case Forecast::Kind::NotFalling: return "not falling";
    case Forecast::Kind::Crossing: break;
  }
  // Only a Crossing forecast with no day lands here, and it gives an empty text.
  if (!forecast.crossingDay) return {};
  return (*forecast.crossingDay <= forecast.toDay ? "crossed about " : "crosses about ") + DateOfDay(*forecast.crossingDay);
}

AssetOutlook OutlookOf(const Asset& asset, const std::vector<TestRun>& runs, std::optional<double> minimumMegaOhm,
                       const PlantSettings& plant, double today, const NumberFormat& numbers,
                       std::optional<int> profileInterval) {
  AssetOutlook outlook;
  outlook.asset = asset;
  outlook.runs = static_cast<int>(runs.size());
  // The asset's own interval wins, then the profile's, then the plant's.
  outlook.intervalMonths = asset.rating.testIntervalMonths.value_or(profileInterval.value_or(plant.intervalMonths));
  outlook.forecast = ForecastOf(runs, minimumMegaOhm, numbers);
  // With no runs the state stays NeverTested, though the forecast is still filled in (as TooFew).
  if (runs.empty()) return outlook;
  outlook.lastDay = DayOfLocalTime(runs.back().takenAt);
  outlook.lastVerdict = runs.back().verdict;
  const RunWatch watch = WatchOf(runs, runs.size() - 1, plant, numbers);
  outlook.watched = watch.watched;
  outlook.watchReason = watch.reason;
  if (outlook.lastDay) {
    // Without a readable date for the last run there is no due day, and the state below is Fine.
    outlook.dueDay = std::floor(AddMonths(*outlook.lastDay, outlook.intervalMonths));
    // A trend that reaches the minimum before the next test brings the test forward.
    const std::optional<double> crossing = outlook.forecast.crossingDay;
    if (crossing && *crossing < *outlook.dueDay) {
      // Never earlier than the last run: a line that crossed before it gives a due day of the last
      // run's own day, which is usually already past.
      outlook.dueDay = std::floor(std::max(*crossing, *outlook.lastDay));
      outlook.watched = true;
      outlook.watchReason += (outlook.watchReason.empty() ? "" : "; ") + std::string("the trend ") +
                             outlook.forecast.text;
      // The "before the next test" clause is added only for a crossing still ahead of the last
      // run.
      if (*crossing > *outlook.lastDay) {
        outlook.watchReason +=
            ", before the next test is due on a " + std::to_string(outlook.intervalMonths) + "-month interval";
      }
    }
  }
  // Both days are floored, so a test due today counts 0 days, which is DueSoon.
  const double days = outlook.dueDay ? *outlook.dueDay - std::floor(today) : 0;
  if (!outlook.dueDay) {
    outlook.state = AssetOutlook::State::Fine;
  } else if (days < 0) {
    outlook.state = AssetOutlook::State::Overdue;
  } else if (days <= kDueSoonDays) {
    outlook.state = AssetOutlook::State::DueSoon;
  } else {
    // Overdue and DueSoon win over Watch; a watched asset shows as Watch only while its due date
    // is more than 31 days off.
    outlook.state = outlook.watched ? AssetOutlook::State::Watch : AssetOutlook::State::Fine;
  }
  return outlook;
}

std::string StateName(AssetOutlook::State state) {
  switch (state) {
    case AssetOutlook::State::Overdue: return "overdue";
    case AssetOutlook::State::DueSoon: return "due soon";
    case AssetOutlook::State::Watch: return "watch";
    case AssetOutlook::State::Fine: return "fine";
    case AssetOutlook::State::NeverTested: return "never tested";
  }
  // Only for a value outside the enum.
  return {};
}

}  // namespace kelvatrix
