// Records as CSV: numbers a spreadsheet reads as numbers, over range and missing figures
// empty, texts with commas, quotes and line breaks quoted, a formula made text, UTF-8
// marked as such.
#include "records/record_csv.h"

#include <gtest/gtest.h>

namespace kelvatrix {
namespace {

// A run's file says what run it is, of what asset, when and how it was taken and judged,
// before its readings, as instruments' own files do; and it is offered under a name
// that says so.
TEST(RecordCsv, ARunsFileSaysWhatItIsThenItsReadingsInOneUnit) {
  TestRun run;
  run.id = 12;
  run.takenAt = "2026-12-13 08:15:00";
  run.utcOffsetMinutes = 60;
  run.operatorName = "J\u00fcrgen";
  run.host = "bench-2";
  run.windingC = 30;
  run.testVolts = 500;
  run.durationSeconds = 3;
  run.verdict = VerdictKind::NotAssessed;
  run.verdictText = "Not assessed: PI is not available (R(600 s) is not available)";
  run.notes = "after rewind, dry";
  run.profile = "NETA MTS-2019, oil-immersed";
  run.profileVersion = 1;
  run.correctionMethod = "oil-immersed insulation factors: R x 1.98 (30 \u00b0C to 20 \u00b0C)";
  run.darRatio = AbsorptionRatio::R60ToR15;
  run.readings = {{1, 500.0, 60.5}, {2, 5000.0, std::nullopt}, {3, std::nullopt, 2500.0}};
  const Asset asset{4, "M/101", "Feed pump", "", {}};
  EXPECT_EQ(RunCsv(run, asset),
            "\xEF\xBB\xBFrun,12\r\nasset,M/101\r\nasset_description,Feed pump\r\ntaken_at,2026-12-13 08:15:00\r\n"
            "utc_offset_min,60\r\noperator,J\u00fcrgen\r\nhost,bench-2\r\nwinding_c,30\r\nhumidity_pct,\r\n"
            "test_voltage_v,500\r\nduration_s,3\r\nr60_mohm,\r\nr60_corrected_mohm,\r\nbase_temperature_c,40\r\n"
            "correction,oil-immersed insulation factors: R x 1.98 (30 \u00b0C to 20 \u00b0C)\r\n"
            "dar,\r\ndar_ratio,R(60 s)/R(15 s)\r\npi,\r\nprofile,\"NETA MTS-2019, oil-immersed, version 1\"\r\n"
            "verdict,Not assessed\r\n"
            "verdict_text,Not assessed: PI is not available (R(600 s) is not available)\r\n"
            "notes,\"after rewind, dry\"\r\n"
            "\r\n"
            "time_s,voltage_v,resistance_mohm,over_range\r\n"
            "1,500,60.5,0\r\n"
            "2,5000,,1\r\n"
            "3,,2500,0\r\n");
  EXPECT_EQ(RunCsvFileName(run, asset), "run-12-M_101-2026-12-13.csv");
  EXPECT_EQ(RunCsvFileName(run, std::nullopt), "run-12-2026-12-13.csv");
}

TEST(RecordCsv, AnAssetsHistoryHasALineARunWithItsTextsQuoted) {
  TestRun run;
  run.id = 12;
  run.takenAt = "2026-12-13 08:15:00";
  run.utcOffsetMinutes = -300;
  run.operatorName = "O'Neil, Pat";
  run.host = "=cmd|' /C calc'!A0";  // what a spreadsheet would run as a formula
  run.windingC = -5.5;
  run.testVolts = 5000;
  run.durationSeconds = 600;
  run.r60 = 11200;
  run.pi = 3.4464285714285716;
  run.r60Corrected = 5600;
  run.verdict = VerdictKind::Fail;
  run.verdictText = "Fail: PI 1.80 is below 2.00 (IEEE 43-2013, class B)";
  run.notes = "said \"dry\"\nsecond line";
  EXPECT_EQ(HistoryCsv({run}),
            "\xEF\xBB\xBFrun,taken_at,utc_offset_min,operator,winding_c,humidity_pct,test_voltage_v,duration_s,r15_mohm,r30_mohm,"
            "r60_mohm,r600_mohm,dar,pi,r60_corrected_mohm,base_temperature_c,verdict,verdict_text,host,notes,profile,"
            "correction,dar_ratio\r\n"
            "12,2026-12-13 08:15:00,-300,\"O'Neil, Pat\",-5.5,,5000,600,,,11200,,,3.4464285714285716,5600,40,Fail,"
            "\"Fail: PI 1.80 is below 2.00 (IEEE 43-2013, class B)\",'=cmd|' /C calc'!A0,\"said \"\"dry\"\"\nsecond line\","
            "IEEE 43-2013 (before profiles),,R(60 s)/R(30 s)\r\n");
}

}  // namespace
}  // namespace kelvatrix
