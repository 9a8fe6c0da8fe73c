// What an asset's records say beyond a verdict, against cases worked out by hand: a trend
// fitted on a logarithmic scale and where it crosses the minimum, a Watch on a large fall
// (a Pass among them), runs that are not falling, and assets due, overdue or brought
// forward by their forecast.
#include "records/asset_outlook.h"

#include <gtest/gtest.h>

#include <cmath>

#include "records/plant_state.h"
#include "views/calendar.h"

namespace kelvatrix {
namespace {

double Day(const char* date) { return *DayOfLocalTime(date); }

TestRun Kept(std::int64_t id, const std::string& date, std::optional<double> r60, double volts = 5000,
            VerdictKind verdict = VerdictKind::Pass) {
  TestRun run;
  run.id = id;
  run.assetId = 1;
  run.takenAt = date + " 09:00:00";
  run.testVolts = volts;
  run.r60Corrected = r60;
  run.baseC = 40;
  run.profile = "IEEE 43-2013";
  run.verdict = verdict;
  return run;
}

TEST(Forecast, AHalvingEveryYearCrossesAHundredthOfTheFirstAfterLog2Of100Years) {
  const std::vector<TestRun> runs{Kept(1, "2021-01-01", 10000), Kept(2, "2022-01-01", 5000), Kept(3, "2023-01-01", 2500)};
  const Forecast forecast = ForecastOf(runs, 100.0);
  ASSERT_EQ(forecast.kind, Forecast::Kind::Crossing) << forecast.text;
  EXPECT_EQ(forecast.runs, 3);
  EXPECT_NEAR((*forecast.crossingDay - Day("2021-01-01 09:00:00")) / 365, std::log2(100.0), 1e-9);  // 6.64 years
  EXPECT_EQ(forecast.text, "crosses 100 M ohm about 2027-08-23 (3 runs over 2.0 years)");

  // The second run fell by half: a Watch, naming both runs, both figures and the plant's.
  const RunWatch watch = WatchOf(runs, 1, PlantSettings{});
  EXPECT_TRUE(watch.watched);
  EXPECT_EQ(watch.reason, "R(60 s) at 40 \u00b0C fell 50 % from 10,000 M ohm (run 1 of 2021-01-01) to 5,000 M ohm "
                          "(run 2 of 2022-01-01); the plant watches a fall of 50 % or more");
  EXPECT_FALSE(WatchOf(runs, 1, PlantSettings{12, 0.6, 0.25}).watched) << "a plant watching 60 % falls";
}

TEST(Forecast, WhatCannotBeForecastSaysWhy) {
  const struct {
    std::vector<TestRun> runs;
    std::optional<double> minimum;
    const char* text;
  } cases[] = {
      {{Kept(1, "2021-01-01", 5000), Kept(2, "2022-01-01", 2000)}, 100.0, "no forecast: fewer than three runs"},
      {{Kept(1, "2021-01-01", 5000), Kept(2, "2021-03-01", 4000), Kept(3, "2021-05-01", 3000)}, 100.0,
       "no forecast: the runs span less than six months"},
      {{Kept(1, "2021-01-01", 2000), Kept(2, "2022-01-01", 2500), Kept(3, "2023-01-01", 3000)}, 100.0,
       "not falling (3 runs over 2.0 years)"},
      {{Kept(1, "2021-01-01", 2000), Kept(2, "2022-01-01", 2000), Kept(3, "2023-01-01", 2000)}, 100.0,
       "not falling (3 runs over 2.0 years)"},
      {{Kept(1, "2021-01-01", 4000), Kept(2, "2022-01-01", 2000), Kept(3, "2023-01-01", 1000)}, std::nullopt,
       "no forecast: the asset has no minimum R(60 s) (3 runs over 2.0 years)"},
      // Over range (no figure) is left out: two runs remain.
      {{Kept(1, "2021-01-01", 4000), Kept(2, "2022-01-01", std::nullopt), Kept(3, "2023-01-01", 1000)}, 100.0,
       "no forecast: fewer than three runs"},
  };
  for (const auto& c : cases) EXPECT_EQ(ForecastOf(c.runs, c.minimum).text, c.text);
}

TEST(Watch, AFallIsWatchedAgainstThePreviousComparableRunAndPIAgainstTheFirst) {
  // 5,000 then 2,000 M ohm a year apart: a Pass on a 100 M ohm minimum, and a Watch.
  std::vector<TestRun> runs{Kept(1, "2025-01-10", 5000), Kept(2, "2026-01-10", 2000)};
  RunWatch watch = WatchOf(runs, 1, PlantSettings{});
  EXPECT_TRUE(watch.watched);
  EXPECT_EQ(runs[1].verdict, VerdictKind::Pass);
  EXPECT_NE(watch.reason.find("fell 60 % from 5,000 M ohm (run 1 of 2025-01-10) to 2,000 M ohm"), std::string::npos);

  // Not comparable: at another test voltage, or judged by another profile.
  runs[1].testVolts = 1000;
  EXPECT_FALSE(WatchOf(runs, 1, PlantSettings{}).watched);
  runs[1].testVolts = 5400;  // within 10 %
  EXPECT_TRUE(WatchOf(runs, 1, PlantSettings{}).watched);
  runs[1].profile = "Plant motors";
  EXPECT_FALSE(WatchOf(runs, 1, PlantSettings{}).watched);

  // PI 2.50 first, 1.80 now: 28 % below, more than the plant's 25 %.
  runs = {Kept(1, "2020-01-10", 5000), Kept(2, "2025-01-10", 5000), Kept(3, "2026-01-10", 5000)};
  runs[0].pi = 2.5;
  runs[1].pi = 2.4;
  runs[2].pi = 1.8;
  watch = WatchOf(runs, 2, PlantSettings{});
  EXPECT_TRUE(watch.watched);
  EXPECT_EQ(watch.reason, "PI fell 28 % below the first recorded, 2.50 (run 1 of 2020-01-10), to 1.80 (run 3 of "
                          "2026-01-10); the plant watches a fall of more than 25 %");
  EXPECT_FALSE(WatchOf(runs, 1, PlantSettings{}).watched);
}

TEST(Outlook, AssetsAreDueOverdueOrBroughtForwardByTheirForecast) {
  const double today = Day("2026-12-16");
  Asset motor{1, "M-101", "", "", {}};
  const struct {
    const char* last;
    std::optional<int> interval;
    std::optional<int> profiles;
    AssetOutlook::State state;
    const char* due;
  } cases[] = {
      {"2025-11-16", std::nullopt, std::nullopt, AssetOutlook::State::Overdue, "2026-11-16"},  // 13 months on 12
      {"2026-01-05", std::nullopt, std::nullopt, AssetOutlook::State::DueSoon, "2027-01-05"},
      {"2026-06-01", std::nullopt, std::nullopt, AssetOutlook::State::Fine, "2027-06-01"},
      {"2026-07-01", 6, std::nullopt, AssetOutlook::State::DueSoon, "2027-01-01"},  // its own interval
      {"2026-07-01", std::nullopt, 3, AssetOutlook::State::Overdue, "2026-10-01"},  // its profile's
      {"2026-07-01", 6, 3, AssetOutlook::State::DueSoon, "2027-01-01"},  // its own before its profile's
  };
  for (const auto& c : cases) {
    motor.rating.testIntervalMonths = c.interval;
    const AssetOutlook outlook = OutlookOf(motor, {Kept(1, c.last, 5000)}, 100.0, PlantSettings{}, today, {}, c.profiles);
    EXPECT_EQ(StateName(outlook.state), StateName(c.state)) << c.last;
    EXPECT_EQ(DateOfDay(*outlook.dueDay), c.due) << c.last;
  }
  EXPECT_EQ(OutlookOf(motor, {}, 100.0, PlantSettings{}, today).state, AssetOutlook::State::NeverTested);

  // Halving every year from 40,000 M ohm reaches 1,000 about 2026-04-29 (log2 of 40 =
  // 5.32 years on); tested last in 2025-01 on a 24-month interval, the next test is brought
  // forward from 2027-01 to the crossing: overdue now, and a Watch.
  motor.rating.testIntervalMonths.reset();
  const std::vector<TestRun> falling{Kept(1, "2021-01-01", 40000), Kept(2, "2023-01-01", 10000),
                                     Kept(3, "2025-01-01", 2500)};
  const AssetOutlook outlook = OutlookOf(motor, falling, 1000.0, PlantSettings{24, 0.8, 0.25}, today);
  EXPECT_TRUE(outlook.watched);
  EXPECT_EQ(DateOfDay(*outlook.forecast.crossingDay), "2026-04-29");
  EXPECT_EQ(DateOfDay(*outlook.dueDay), "2026-04-29");
  EXPECT_EQ(outlook.state, AssetOutlook::State::Overdue);
  EXPECT_NE(outlook.watchReason.find("before the next test is due on a 24-month interval"), std::string::npos)
      << outlook.watchReason;
}

TEST(PlantState, MostUrgentFirstAndWrittenForScripts) {
  Asset a{1, "A-1", "", "", {}}, b{2, "B, 2", "", "", {}}, c{3, "C-3", "", "", {}};
  std::vector<TestRun> runs{Kept(1, "2026-06-01", 5000), Kept(2, "2025-01-01", 5000)};
  runs[0].assetId = 1;
  runs[1].assetId = 2;
  const PlantState state = PlantStateOf(PlantSettings{}, {a, b, c}, runs, {}, Day("2026-12-16"));
  ASSERT_EQ(state.assets.size(), 3u);
  EXPECT_EQ(state.assets[0].asset.tag, "B, 2");  // overdue
  EXPECT_EQ(state.assets[1].asset.tag, "A-1");
  EXPECT_EQ(state.assets[2].asset.tag, "C-3");  // never tested
  const std::string csv = PlantStateText(state, ',');
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "tag,state,last_test,last_verdict,next_due,interval_months,runs,watch,forecast");
  EXPECT_NE(csv.find("\r\n\"B, 2\",overdue,2025-01-01,Pass,2026-01-01,12,1,,no forecast: fewer than three runs\r\n"),
            std::string::npos)
      << csv;
  const std::string tsv = PlantStateText(state, '\t');
  EXPECT_NE(tsv.find("\nC-3\tnever tested\t\t\t\t12\t0\t\tno forecast: fewer than three runs\n"), std::string::npos) << tsv;
}

}  // namespace
}  // namespace kelvatrix
