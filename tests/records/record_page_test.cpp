// A run's record: what it says, its asset's history on a second page, and its curve on a logarithmic axis with the
// readings over range along its top rather than stretching it.
#include "records/record_page.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "recording_canvas.h"
#include "records/profile.h"
#include "records/record_summary.h"
#include "records/run_record.h"

namespace kelvatrix {
namespace {

constexpr Rgb kOverRangeMark{192, 0, 0};

using Page = test::RecordingPages;

// A 600 s run rising from 5 to 800 M ohm, over range from 300 s to 310 s, of a motor whose
// plant wants 1,000 M ohm at 40 degC.
TestRun FailedRunWithReadingsOverRange(Asset& motor) {
  motor.id = 3;
  motor.tag = "M-101";
  motor.description = "Feed pump motor";
  motor.rating.ratedKv = 6.6;
  motor.rating.own.minResistanceMegaOhm = 1000;
  TestRun run;
  run.id = 42;
  run.assetId = motor.id;
  run.takenAt = "2026-12-13 08:15:00";
  run.utcOffsetMinutes = 60;
  run.windingC = 40;
  run.notes = "After the rewind.";
  for (int t = 1; t <= 600; ++t) {
    const bool over = t >= 300 && t <= 310;
    run.readings.push_back({t, 5000.0, over ? std::nullopt : std::optional<double>(5 + t * 795.0 / 600)});
  }
  AssessRun(run, motor);
  return run;
}

TEST(RecordPage, OnePageWithTheRecordTheVerdictAndTheSignatureLines) {
  Asset motor;
  const TestRun run = FailedRunWithReadingsOverRange(motor);
  ASSERT_EQ(run.verdict, VerdictKind::Fail);
  Page page;
  EXPECT_EQ(RenderRecordPage(page, run, motor, "13/12/2026 09:00", "kelvatrix"), 1);
  EXPECT_EQ(page.pages, 1);
  const test::RecordingCanvas& drawn = page.canvas;
  for (const char* text : {kRecordPageTitle, "Run 42", "M-101", "Feed pump motor", "2026-12-13 08:15:00 UTC+01:00",
                           "Verdict: Fail", "After the rewind.", "Tested by (name, signature)",
                           "Witnessed by (name, signature)", "kelvatrix - printed 13/12/2026 09:00"}) {
    EXPECT_GE(drawn.IndexOfText(text), 0) << text;
  }
  const int verdict = drawn.IndexOfText("Verdict: Fail");
  EXPECT_EQ(drawn.calls[static_cast<std::size_t>(verdict)].pen.color, (Rgb{192, 0, 0}));
  // Everything lies on the page.
  for (const test::DrawCall& call : drawn.calls) {
    for (const PointF& point : call.points) {
      EXPECT_TRUE(point.x >= 0 && point.x <= 700 + 1e-6 && point.y >= 0 && point.y <= 1000 + 1e-6)
          << call.text << " at " << point.x << ", " << point.y;
    }
  }
}

// With its asset's history, the record has a second page: the runs up to the printed one
// (not those after it), newest first in a table, the printed one in bold, the Watch and
// the forecast said. A history of the run alone adds no page.
TEST(RecordPage, TheAssetsHistoryUpToTheRunIsTheSecondPage) {
  Asset motor;
  TestRun printed = FailedRunWithReadingsOverRange(motor);
  AssetHistory history{motor, {}, DefaultProfile(AssetKind::RotatingMachine), {}};
  const auto run = [&](std::int64_t id, const char* when, double corrected) {
    TestRun r = printed;
    r.id = id;
    r.takenAt = when;
    r.r60Corrected = corrected;
    r.readings.clear();
    return r;
  };
  history.runs = {run(40, "2024-12-13 08:00:00", 6000), run(41, "2025-12-13 08:00:00", 4000), printed,
                  run(43, "2027-12-13 08:00:00", 100)};
  printed.r60Corrected = history.runs[2].r60Corrected;
  Page page;
  EXPECT_EQ(RenderRecordPage(page, printed, motor, "13/12/2026 09:00", "kelvatrix", {}, nullptr, &history), 2);
  EXPECT_EQ(page.pages, 2);
  const test::RecordingCanvas& drawn = page.canvas;
  for (const char* text : {"History of M-101", "2025-12-13 08:00", "2026-12-13 08:15", "kelvatrix - printed 13/12/2026 09:00"}) {
    EXPECT_GE(drawn.IndexOfText(text), 0) << text;
  }
  EXPECT_LT(drawn.IndexOfText("2027-12-13 08:00"), 0) << "a run after the printed one is not its history";
  const auto& date = drawn.calls[static_cast<std::size_t>(drawn.IndexOfText("2026-12-13 08:15"))];
  EXPECT_TRUE(date.font.bold) << "the printed run stands out";
  EXPECT_LT(drawn.IndexOfText("2026-12-13 08:15"), drawn.IndexOfText("2025-12-13 08:00")) << "newest first";
  EXPECT_TRUE(std::any_of(drawn.calls.begin(), drawn.calls.end(),
                          [](const test::DrawCall& call) { return call.text.rfind("Forecast: crossed 1,000 M ohm about ", 0) == 0; }))
      << "the printed run, 84.5 M ohm, is well below the line the runs before set";

  history.runs = {printed};
  Page alone;
  EXPECT_EQ(RenderRecordPage(alone, printed, motor, "", "kelvatrix", {}, nullptr, &history), 1);
}

// A run judged by a plant's own profile is compared with its asset as it is now only by
// that profile: judged by the built-in one in its place, a failed run read "would be
// judged: Pass".
TEST(RecordPage, ARunJudgedByAPlantsProfileIsNotJudgedAgainByAnother) {
  Profile strict = *BuiltInProfile("NETA MTS-2019, oil-immersed");
  strict.builtIn = false;
  strict.name = "Plant transformers";
  strict.rows[6].megaOhm = 6000;  // rated up to 15,000 V
  Asset transformer{5, "T-13", "", "", {}};
  transformer.rating.kind = AssetKind::Transformer;
  transformer.rating.ratedKv = 13.8;
  transformer.rating.profile = strict.name;
  TestRun run;
  run.assetId = transformer.id;
  run.windingC = 30;
  for (int t = 1; t <= 60; ++t) run.readings.push_back({t, 2500.0, 3000.0});
  AssessRun(run, transformer, strict);
  ASSERT_EQ(run.verdict, VerdictKind::Fail) << run.verdictText;
  const auto says = [](const Page& page, const std::string& words) {
    for (const test::DrawCall& call : page.canvas.calls) {
      if (call.text.find(words) != std::string::npos) return true;
    }
    return false;
  };
  for (const Profile* given : {static_cast<const Profile*>(nullptr), static_cast<const Profile*>(&strict)}) {
    Page page;
    RenderRecordPage(page, run, transformer, "", "kelvatrix", {}, given);
    EXPECT_FALSE(says(page, "would be judged")) << (given ? "given" : "not given");
  }
  // Given the profile as it is now, a change to it is said.
  Profile eased = strict;
  eased.rows[6].megaOhm = 5000;
  Page page;
  RenderRecordPage(page, run, transformer, "", "kelvatrix", {}, &eased);
  EXPECT_TRUE(says(page, "Against its asset as it is now the run would be judged: Pass"));
}

TEST(RecordPage, ReadingsOverRangeAreMarkedAlongTheTopNotOnTheAxis) {
  Asset motor;
  const TestRun run = FailedRunWithReadingsOverRange(motor);
  Page page;
  RenderRecordPage(page, run, motor, "", "kelvatrix");
  const test::RecordingCanvas& drawn = page.canvas;
  int marks = 0;
  for (const test::DrawCall& call : drawn.calls) {
    if (call.kind == test::DrawCall::Kind::Line && call.pen.color == kOverRangeMark) ++marks;
  }
  EXPECT_EQ(marks, 11) << "one mark a reading over range";
  EXPECT_GE(drawn.IndexOfText("over range"), 0);
  // The axis spans the readings' decades, 1 to 1,000 M ohm, and no more.
  EXPECT_GE(drawn.IndexOfText("1"), 0);
  EXPECT_GE(drawn.IndexOfText("1,000"), 0);
  EXPECT_LT(drawn.IndexOfText("10,000"), 0);
  // The curve is broken where the readings were over range: two stretches.
  int stretches = 0;
  for (const test::DrawCall& call : drawn.calls) {
    if (call.kind == test::DrawCall::Kind::Polyline && call.points.size() > 250) ++stretches;
  }
  EXPECT_EQ(stretches, 2);
}

TEST(RecordSummary, OneLineWithTheCorrectedFigureAndTheVerdict) {
  Asset motor;
  TestRun run = FailedRunWithReadingsOverRange(motor);
  run.windingC = 20;
  AssessRun(run, motor);
  // R(30 s) = 5 + 30 x 795 / 600 = 44.75, R(60 s) = 84.5, R(600 s) = 800 M ohm; at 40 degC
  // R(60 s) is 84.5 x 0.5^((40 - 20) / 10) = 21.125 M ohm, below the plant's 1,000.
  // DAR = 84.5 / 44.75 = 1.888, PI = 800 / 84.5 = 9.467.
  EXPECT_EQ(DescribeRun(run, motor),
            "run 42 of M-101: R(60 s) 84.5 M ohm at 20 \u00b0C, 21.12 M ohm at 40 \u00b0C (x 0.250); DAR 1.89; PI "
            "9.47; Fail: R(60 s) at 40 \u00b0C 21.12 M ohm is below 1,000 M ohm (the asset's own)");
}

}  // namespace
}  // namespace kelvatrix
