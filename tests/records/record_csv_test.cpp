// Records as CSV: numbers a spreadsheet reads as numbers, over range and missing figures
// empty, texts with commas, quotes and line breaks quoted, a formula made text, UTF-8
// marked as such.
#include "records/record_csv.h"

#include <gtest/gtest.h>

namespace kelvatrix {
namespace {

TEST(RecordCsv, ARunsReadingsAreNumbersInOneUnit) {
  TestRun run;
  run.readings = {{1, 500.0, 60.5}, {2, 5000.0, std::nullopt}, {3, std::nullopt, 2500.0}};
  EXPECT_EQ(RunCsv(run),
            "\xEF\xBB\xBFtime_s,voltage_v,resistance_mohm,over_range\r\n"
            "1,500,60.5,0\r\n"
            "2,5000,,1\r\n"
            "3,,2500,0\r\n");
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
  run.verdict = "Fail";
  run.verdictText = "Fail: PI 1.80 is below 2.00 (IEEE 43-2013, class B)";
  run.notes = "said \"dry\"\nsecond line";
  EXPECT_EQ(HistoryCsv({run}),
            "\xEF\xBB\xBFrun,taken_at,utc_offset_min,operator,winding_c,humidity_pct,test_voltage_v,duration_s,r15_mohm,r30_mohm,"
            "r60_mohm,r600_mohm,dar,pi,r60_corrected_mohm,base_temperature_c,verdict,verdict_text,host,notes\r\n"
            "12,2026-12-13 08:15:00,-300,\"O'Neil, Pat\",-5.5,,5000,600,,,11200,,,3.4464285714285716,5600,40,Fail,"
            "\"Fail: PI 1.80 is below 2.00 (IEEE 43-2013, class B)\",'=cmd|' /C calc'!A0,\"said \"\"dry\"\"\nsecond line\"\r\n");
}

}  // namespace
}  // namespace kelvatrix
