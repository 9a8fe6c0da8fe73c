// A kept run's window: its curves on the two charts (readings over range left out, the
// resistance axis fitted to the run), its record in lines, and its readings exported as
// CSV where the operator says, or why not.
#include "app/run_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/scripted_dialogs.h"
#include "recording_canvas.h"

namespace kelvatrix {
namespace {

// Builds a run of 60 one-second readings at 5,000 V whose resistance at t seconds is scale × t /
// 40, so 1.5 × scale at 60 s, which is what r60 holds. The reading at 30 s has no resistance and
// stands for one over range. With scale 0 every resistance is zero. The verdict and its text are
// set as given, not worked out from the readings.
TestRun SmallRun(double scale) {
  TestRun run;
  run.id = 12;
  run.takenAt = "2026-03-01 09:00:00";
  run.host = "bench-1";
  run.windingC = 30;
  run.r60 = 1.5 * scale;
  run.verdict = VerdictKind::Fail;
  run.verdictText = "Fail: R(60 s) at 40 \u00b0C 0.75 M ohm is below 100 M ohm";
  for (int t = 1; t <= 60; ++t) {
    run.readings.push_back({t, 5000.0, t == 30 ? std::nullopt : std::optional<double>(scale * t / 40.0)});
  }
  return run;
}

TEST(RunWindow, ChartsFitTheRunAndTheRecordReadsInLines) {
  test::FixedMeasure measure;
  const Asset pump{3, "M-101", "Pump", "", {}};
  // Each pair is a scale and the top expected for the resistance axis. Scale 1 peaks at 1.5 and
  // expects 2. Scale 30000 peaks at 45,000 and expects 50,000. Scale 0 has only zeros and still
  // expects an axis of 0 to 1.
  for (const auto& [scale, top] : {std::pair{1.0, 2.0}, std::pair{30000.0, 50000.0}, std::pair{0.0, 1.0}}) {
    RunWindow window(SmallRun(scale), pump, measure);
    EXPECT_EQ(window.VoltageChart().Points().size(), 60u);
    // 59 and not 60, because the reading at 30 s has no resistance to plot.
    EXPECT_EQ(window.ResistanceChart().Points().size(), 59u) << "the reading over range has no point";
    EXPECT_EQ(window.ResistanceChart().LeftRange(), (std::pair<double, double>{0, top})) << scale;
  }
  RunWindow window(SmallRun(1), pump, measure);
  EXPECT_EQ(window.Caption(), "Run 12 of M-101, 2026-03-01 09:00:00");
  const auto details = window.Details();
  // Returns "(none)" for a label the details lack, so a missing line fails the comparison and
  // shows what was found.
  const auto line = [&](const std::string& label) {
    for (const auto& [l, text] : details) {
      if (l == label) return text;
    }
    return std::string("(none)");
  };
  EXPECT_EQ(line("Asset"), "M-101, Pump");
  EXPECT_EQ(line("Taken"), "2026-03-01 09:00:00 on bench-1");
  // SmallRun never sets an operator, so the line reads "not given".
  EXPECT_EQ(line("Operator"), "not given");
  EXPECT_EQ(line("Winding"), "30 \u00b0C");
  EXPECT_EQ(line("Verdict"), "Fail: R(60 s) at 40 \u00b0C 0.75 M ohm is below 100 M ohm");

  // Shown again without an asset, the caption drops the tag.
  window.Show(SmallRun(1), std::nullopt);
  EXPECT_EQ(window.Caption(), "Run 12, 2026-03-01 09:00:00");
}

TEST(RunWindow, ReadingsAreExportedWhereTheOperatorSaysOrItIsSaidWhyNot) {
  test::FixedMeasure measure;
  RunWindow window(SmallRun(1), std::nullopt, measure);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kelvatrix-run-window-test";
  // Emptied first, so files left by an earlier run cannot be mistaken for this export.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);

  ScriptedDialogs dialogs;
  // The queued name answers the save dialog; it contains a space.
  dialogs.QueueFileName((dir / "run 12.csv").string());
  ASSERT_TRUE(window.ExportCsv(dialogs));
  EXPECT_EQ(dialogs.SaveDialogsShown().back().proposedName.rfind("run-" + std::to_string(window.Run().id) + "-", 0), 0u)
      << "a name is offered";
  std::stringstream text;
  {
    // Closed before the folder is removed: Windows removes no file that is open.
    std::ifstream file(dir / "run 12.csv", std::ios::binary);
    text << file.rdbuf();
  }
  EXPECT_NE(text.str().find("time_s,voltage_v,resistance_mohm,over_range\r\n"), std::string::npos);
  // The reading at 30 s has an empty resistance and 1 in over_range, between CRLF line ends.
  EXPECT_NE(text.str().find("\r\n30,5000,,1\r\n"), std::string::npos) << text.str().substr(0, 200);

  // The folder does not exist, so writing fails and the reason is put to the operator.
  dialogs.QueueFileName((dir / "no such folder" / "run.csv").string());
  EXPECT_FALSE(window.ExportCsv(dialogs));
  ASSERT_FALSE(dialogs.Shown().empty());
  EXPECT_EQ(dialogs.Shown().back().text.rfind("The run could not be exported: ", 0), 0u) << dialogs.Shown().back().text;

  // No name is queued this time, so the save dialog counts as cancelled. The single message still
  // shown is the failure above.
  EXPECT_FALSE(window.ExportCsv(dialogs)) << "cancelled: nothing written, nothing said";
  EXPECT_EQ(dialogs.Shown().size(), 1u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kelvatrix
