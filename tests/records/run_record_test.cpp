// A download made into records: one record a run, its readings as numbers in one unit,
// and its figures, correction and verdict as worked out by hand.
#include "records/run_record.h"

#include <gtest/gtest.h>

namespace kelvatrix {
namespace {

TEST(RecordsOfDownload, EachRunBecomesARecordOfNumbers) {
  std::vector<RunRow> rows;
  for (int t = 1; t <= 70; ++t) rows.push_back({std::to_string(t), t < 5 ? std::to_string(t * 1000) : "5000", std::to_string(t), "M ohm"});
  rows[9].resistance = "----";              // over range at 10 s
  rows[19] = {"20", "5000", "2.5", "G ohm"};  // 2,500 M ohm
  rows[29].voltage = "five";                // a voltage the grid left unreadable
  rows[39].resistance = "4O";               // a resistance the grid left unreadable
  rows.push_back({"1", "1000", "7", "M ohm"});  // the meter's next run
  rows.push_back({"2", "1000", "8", "M ohm"});

  Asset motor;
  motor.id = 7;
  motor.tag = "M-101";
  motor.rating.ratedKv = 6.6;
  motor.rating.winding = WindingForm::FormWound;
  motor.rating.era = WindingEra::From1970;
  motor.rating.insulation = InsulationClass::F;
  const RunConditions conditions{"M-101", 30.0, 55.0, "Ann", "after cleaning"};
  const auto runs = RecordsOfDownload(rows, motor, conditions, {"2026-12-13 08:15:00", 60}, "bench-2");

  ASSERT_EQ(runs.size(), 2u);
  const TestRun& first = runs[0];
  ASSERT_EQ(first.readings.size(), 69u) << "the row whose resistance is no number is not kept";
  EXPECT_EQ(first.readings[9].megaOhm, std::nullopt);
  EXPECT_EQ(first.readings[19].megaOhm, 2500);
  EXPECT_EQ(first.readings[0].volts, 1000);
  EXPECT_EQ(first.readings[29].volts, std::nullopt) << "a voltage that is no number is kept as none";
  EXPECT_EQ(first.readings[29].megaOhm, 30);
  EXPECT_EQ(first.assetId, 7);
  EXPECT_EQ(first.takenAt, "2026-12-13 08:15:00");
  EXPECT_EQ(first.utcOffsetMinutes, 60);
  EXPECT_EQ(first.host, "bench-2");
  EXPECT_EQ(first.operatorName, "Ann");
  EXPECT_EQ(first.humidityPercent, 55);
  EXPECT_EQ(first.testVolts, 5000);
  EXPECT_EQ(first.durationSeconds, 70);
  EXPECT_EQ(first.r15, 15);
  EXPECT_EQ(first.r30, 30);
  EXPECT_EQ(first.r60, 60);
  EXPECT_FALSE(first.r600);
  EXPECT_DOUBLE_EQ(*first.dar, 2);
  // 60 M ohm at 30 degC is 30 M ohm at 40 degC, below the 100 M ohm of a form-wound
  // winding built after 1970; the PI (a run of 70 s) is not available.
  EXPECT_EQ(first.r60Corrected, 30);
  EXPECT_EQ(first.correctionFactor, 0.5);
  EXPECT_EQ(first.correctionMethod, "IEEE 43-2013: R x 0.5^((40 - 30) / 10)");
  EXPECT_EQ(first.verdict, VerdictKind::Fail);
  EXPECT_EQ(first.verdictText,
            "Fail: R(60 s) at 40 \u00B0C 30 M ohm is below 100 M ohm (IEEE 43-2013, form-wound winding built after about 1970)");

  const TestRun& second = runs[1];
  EXPECT_EQ(second.readings.size(), 2u);
  EXPECT_EQ(second.verdict, VerdictKind::NotAssessed);
  EXPECT_EQ(second.verdictText, "Not assessed: R(60 s) is not available (the readings end at 2 s); "
                                "PI is not available (R(600 s) is not available)");
}

TEST(RecordsOfDownload, WithoutAnAssetARunIsKeptAndNotAssessed) {
  const std::vector<RunRow> rows = {{"1", "500", "3", "M ohm"}};
  const auto runs = RecordsOfDownload(rows, std::nullopt, {}, {"2026-12-13 08:15:00", 0}, "");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(runs[0].assetId);
  EXPECT_EQ(runs[0].verdictText, "Not assessed: no asset");
  EXPECT_TRUE(RecordsOfDownload({{"x", "y", "z", "M ohm"}}, std::nullopt, {}, {}, "").empty())
      << "nothing readable, no record";
}

// R(60 s) is shown at the temperature the asset is judged at: its profile's base, unless
// the asset has a base of its own (kept as it was for assets made before profiles).
TEST(RecordsOfDownload, ResistanceIsShownAtTheProfilesBaseUnlessTheAssetHasItsOwn) {
  std::vector<RunRow> rows;
  for (int t = 1; t <= 60; ++t) rows.push_back({std::to_string(t), "2500", "3000", "M ohm"});
  Asset transformer{5, "T-13", "", "", {}};
  transformer.rating.kind = AssetKind::Transformer;
  transformer.rating.ratedKv = 13.8;
  RunConditions conditions;
  conditions.windingC = 30;
  TestRun run = RecordsOfDownload(rows, transformer, conditions, {"2026-12-13 08:15:00", 0}, "")[0];
  EXPECT_EQ(run.baseC, 20);
  EXPECT_NEAR(*run.r60Corrected, 5940, 1e-9);
  EXPECT_EQ(run.verdict, VerdictKind::Pass) << run.verdictText;
  transformer.rating.baseTemperatureC = 40;
  run = RecordsOfDownload(rows, transformer, conditions, {"2026-12-13 08:15:00", 0}, "")[0];
  EXPECT_EQ(run.baseC, 40);
  EXPECT_NEAR(*run.r60Corrected, 3000 * 1.98 / 3.95, 1e-9);
  EXPECT_EQ(run.verdict, VerdictKind::Pass) << "judged at the profile's 20 degC all the same";
}

}  // namespace
}  // namespace kelvatrix
