// An asset's trend: the logarithmic scale it shares with the printed record, the dates
// read from the records' local times, and what is drawn for limits and failed runs.
#include "views/trend_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <limits>

#include "recording_canvas.h"
#include "views/log_scale.h"
#include "views/run_comparison.h"

namespace kelvatrix {
namespace {

TEST(LogScale, SpansTheWholeDecadesOfItsValues) {
  const struct {
    std::vector<double> values;
    int first, last;
  } cases[] = {
      {{0.5, 800}, -1, 3},
      {{100}, 2, 3},                // one value: its decade, at least one
      {{0, -5}, 0, 1},              // nothing positive: 1 to 10
      {{}, 0, 1},
      {{1000, 1000.5, 0}, 3, 4},    // zero left out
  };
  for (const auto& c : cases) {
    const LogScale scale = LogScale::Spanning(c.values);
    EXPECT_EQ(scale.FirstDecade(), c.first);
    EXPECT_EQ(scale.LastDecade(), c.last);
  }
  const LogScale scale = LogScale::Spanning({1, 1000});
  EXPECT_DOUBLE_EQ(scale.Fraction(10), 1.0 / 3);
  EXPECT_DOUBLE_EQ(scale.Fraction(0.01), 0) << "below the first decade: at the bottom";
  EXPECT_DOUBLE_EQ(scale.Fraction(0), 0);
  EXPECT_EQ(scale.Decades(), (std::vector<double>{1, 10, 100, 1000}));
  const auto labelled = [](const LogScale& s) {
    std::vector<std::pair<double, int>> values;
    for (const LogScale::Label& label : s.Labels()) values.emplace_back(label.value, label.decimals);
    return values;
  };
  EXPECT_EQ(labelled(scale), (std::vector<std::pair<double, int>>{{1, 0}, {10, 0}, {100, 0}, {1000, 0}}));
  // One decade alone: its 2 and 5 labelled between its ends.
  EXPECT_EQ(labelled(LogScale::Spanning({150, 900})),
            (std::vector<std::pair<double, int>>{{100, 0}, {200, 0}, {500, 0}, {1000, 0}}));
  EXPECT_EQ(labelled(LogScale::Spanning({0.15, 0.9})),
            (std::vector<std::pair<double, int>>{{0.1, 1}, {0.2, 1}, {0.5, 1}, {1, 0}}));
}

TEST(TrendDay, DaysSince1970OfTheRecordsLocalTimes) {
  EXPECT_EQ(TrendDay("1970-01-01 00:00:00"), 0);
  EXPECT_EQ(TrendDay("2000-03-01"), 11017);
  EXPECT_EQ(TrendDay("2026-12-13 12:00:00"), 20800.5);
  EXPECT_EQ(TrendDay("1969-12-31 18:00:00"), -0.25);
  EXPECT_FALSE(TrendDay("13/12/2026"));
  EXPECT_FALSE(TrendDay("2026-13-01"));
}

TEST(DrawTrend, LimitsDottedFailedRunsRedAndTheYearsUnder) {
  std::vector<TrendPoint> points;
  for (int year = 2020; year <= 2025; ++year) {
    TrendPoint point;
    point.day = *TrendDay(std::to_string(year) + "-06-01");
    point.resistance = 2000.0 / (year - 2018);
    point.pi = 3.0 - (year - 2020) * 0.3;
    point.dar = 1.5;
    // 2025 failed its PI limit alone; DAR has no limit.
    point.failedPi = year == 2025;
    points.push_back(point);
  }
  points[2].resistance.reset();  // taken without a temperature: no corrected figure
  test::RecordingCanvas canvas;
  DrawTrend(canvas, {0, 0, 800, 500}, points, {100.0, 2.0, std::nullopt}, {});
  int limits = 0, failed = 0, circles = 0;
  for (const test::DrawCall& call : canvas.calls) {
    if (call.kind == test::DrawCall::Kind::Line && call.pen.style == LineStyle::Dot) ++limits;
    if (call.kind == test::DrawCall::Kind::FillRect && call.fill == (Rgb{200, 0, 0})) ++failed;
    if (call.kind == test::DrawCall::Kind::Ellipse) ++circles;
  }
  EXPECT_EQ(limits, 2) << "the resistance and PI limits; no DAR limit";
  EXPECT_EQ(failed, 1) << "the failed run red in the series whose limit it failed, not in the others";
  EXPECT_EQ(circles, 5 + 5 + 6) << "the others: five resistances, five PIs, six DARs";
  for (const char* year : {"2021", "2022", "2023", "2024", "2025"}) EXPECT_GE(canvas.IndexOfText(year), 0) << year;
  // The runs and the limit lie between 100 and 1,000 M ohm: the axis spans that decade.
  for (const char* decade : {"100", "1,000"}) EXPECT_GE(canvas.IndexOfText(decade), 0) << decade;
  EXPECT_LT(canvas.IndexOfText("10,000"), 0);
}

// The line fitted through the runs is drawn on to where it reaches the limit: the dates
// reach the forecast, which is marked with its day; one that lies before the last run
// says it was crossed.
TEST(DrawTrend, TheFittedLineRunsOnToItsForecast) {
  std::vector<TrendPoint> points;
  for (int year = 2021; year <= 2023; ++year) {
    TrendPoint point;
    point.day = *TrendDay(std::to_string(year) + "-01-01");
    point.resistance = 10000.0 / std::pow(2.0, year - 2021);
    points.push_back(point);
  }
  const double from = points.front().day;
  TrendFit fit{from, points.back().day, std::log(10000.0), -std::log(2.0) / 365, from + 365 * std::log2(100.0)};
  test::RecordingCanvas canvas;
  DrawTrend(canvas, {0, 0, 800, 500}, points, {100.0, std::nullopt, std::nullopt}, {}, {}, fit);
  EXPECT_GE(canvas.IndexOfText("forecast 2027-08-23"), 0);
  for (const char* year : {"2026", "2027"}) EXPECT_GE(canvas.IndexOfText(year), 0) << "the dates reach " << year;
  const bool dottedLine = std::any_of(canvas.calls.begin(), canvas.calls.end(), [](const test::DrawCall& call) {
    return call.kind == test::DrawCall::Kind::Polyline && call.pen.style == LineStyle::Dot;
  });
  EXPECT_TRUE(dottedLine) << "the fitted line";

  fit.crossingDay = from + 400;
  test::RecordingCanvas past;
  DrawTrend(past, {0, 0, 800, 500}, points, {100.0, std::nullopt, std::nullopt}, {}, {}, fit);
  EXPECT_GE(past.IndexOfText("crossed about 2022-02-05"), 0);
}

// Figures read from a shared database are not to be trusted: a PI of 3e10 in one row once
// had the ratio axis count up to it for ever. And a narrow window over twenty years of
// runs labels its dates without writing them over each other.
TEST(DrawTrend, AnyFiguresAnyWidthDrawInAFewStepsAndDatesApart) {
  std::vector<TrendPoint> points;
  for (int year = 2001; year <= 2026; ++year) {
    TrendPoint point;
    point.day = *TrendDay(std::to_string(year) + "-03-01");
    point.resistance = 500;
    point.pi = year == 2010 ? 3e10 : year == 2011 ? std::numeric_limits<double>::infinity() : 2.5;
    point.dar = year == 2012 ? -4 : 1.4;
    points.push_back(point);
  }
  for (const double width : {300.0, 620.0, 1600.0}) {
    test::RecordingCanvas canvas;
    DrawTrend(canvas, {0, 0, width, 400}, points, {100.0, 1e300, std::nullopt}, {});
    std::vector<RectF> dates;
    int ratioLabels = 0;
    for (const test::DrawCall& call : canvas.calls) {
      if (call.kind != test::DrawCall::Kind::Text && call.kind != test::DrawCall::Kind::TextInBox) continue;
      if (call.text.size() == 4 && call.text.find_first_not_of("0123456789") == std::string::npos &&
          call.text >= "2000" && call.text <= "2030")
        dates.push_back(call.rect);
      else if (call.rect.left < 40 && call.rect.top > 220)
        ++ratioLabels;
    }
    EXPECT_GE(dates.size(), width > 600 ? 3u : 1u) << width;
    for (std::size_t i = 1; i < dates.size(); ++i)
      EXPECT_LE(dates[i - 1].Right(), dates[i].left) << width << ": the dates overlap";
    EXPECT_LE(ratioLabels, 12) << width;
  }
}

// One run taken without a winding temperature: its day's label and the next one's lie
// whole inside the chart, and the empty upper part says why it is empty.
TEST(DrawTrend, OneRunWithoutTemperatureLabelsInsideAndSaysWhy) {
  TrendPoint point;
  point.day = *TrendDay("2026-12-14 00:13:11");
  point.pi = 3.45;
  point.dar = 1.86;
  test::RecordingCanvas canvas;
  const RectF area{10, 0, 550, 300};
  DrawTrend(canvas, area, {point}, {}, {});
  int dates = 0;
  for (const test::DrawCall& call : canvas.calls) {
    if (call.kind != test::DrawCall::Kind::TextInBox || call.text.rfind("2026-12-", 0) != 0) continue;
    ++dates;
    EXPECT_GE(call.rect.left, area.left) << call.text;
    EXPECT_LE(call.rect.Right(), area.Right()) << call.text;
  }
  EXPECT_GE(dates, 1);
  EXPECT_GE(canvas.IndexOfText(TrendStyle{}.noResistance), 0);
}

// Two runs overlaid: a curve a run in its own colour, broken where the meter was over its
// range; the decades the readings span labelled; a key naming each run.
TEST(DrawComparison, EachRunItsCurveBrokenOverRangeAndNamedInTheKey) {
  ComparedRun older{"run 1, 2022-03-01", {}};
  ComparedRun newer{"run 2, 2026-03-01", {}};
  for (int s = 1; s <= 60; ++s) {
    older.readings.push_back({s, 5000.0, 50.0 + s});
    newer.readings.push_back({s, 5000.0, s > 20 && s <= 30 ? std::nullopt : std::optional<double>(500.0 + s * 100)});
  }
  test::RecordingCanvas canvas;
  DrawComparison(canvas, {0, 0, 600, 400}, {older, newer}, Font{"Arial", 9});
  const std::vector<test::DrawCall> curves = canvas.Of(test::DrawCall::Kind::Polyline);
  ASSERT_EQ(curves.size(), 3u) << "one curve, and one broken in two";
  EXPECT_EQ(curves[0].pen.color, ComparedColour(0));
  EXPECT_EQ(curves[0].points.size(), 60u);
  EXPECT_EQ(curves[1].pen.color, ComparedColour(1));
  EXPECT_EQ(curves[1].points.size() + curves[2].points.size(), 50u);
  EXPECT_NE(ComparedColour(0), ComparedColour(1));
  // 51 to 6,500 M ohm: the decades 10 to 10,000, higher readings higher up.
  EXPECT_GE(canvas.IndexOfText("10"), 0);
  EXPECT_GE(canvas.IndexOfText("10,000"), 0);
  EXPECT_LT(canvas.IndexOfText("100,000"), 0);
  EXPECT_LT(curves[2].points.back().y, curves[0].points.back().y);
  EXPECT_GE(canvas.IndexOfText("run 1, 2022-03-01"), 0);
  EXPECT_GE(canvas.IndexOfText("run 2, 2026-03-01"), 0);
  EXPECT_GE(canvas.IndexOfText("Time, s"), 0);
}

}  // namespace
}  // namespace kelvatrix
