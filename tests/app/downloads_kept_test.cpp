// Every download kept as a test record when it ends: its figures, the corrected R(60 s)
// and the verdict as worked out by hand; a run the records cannot take waits in savedata,
// and is kept (or let go only when the operator says so) before the table is emptied.
// KELVATRIX_RECORDS_ON_POSTGRES builds the same cases against a PostgreSQL server the test
// starts itself.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/batch_run.h"
#include "records/record_page.h"
#include "store/record_store.h"
#include "scripted_forms.h"
#include "window_logic_fixture.h"
#ifdef KELVATRIX_RECORDS_ON_POSTGRES
#include "postgres_test_server.h"
#endif

namespace kelvatrix {
namespace {

using test::MainWindowTest;
using test::RecordingJobs;

// The built-in run (a 5 kV test of 600 s) as its readings give it: R(30 s) 6,010 M ohm,
// R(60 s) 11,200 M ohm, R(10 min) 38,600 M ohm.
constexpr double kR60 = 11200;

struct HandWorked {
  const char* name;
  AssetRating rating;
  std::optional<double> windingC;
  std::optional<double> corrected;  // R(60 s) at the base temperature
  std::optional<double> factor;
  const char* verdict;
  const char* verdictText;
};

AssetRating FormWoundAfter1970() {
  AssetRating rating;
  rating.ratedKv = 6.6;
  rating.insulation = InsulationClass::F;
  rating.winding = WindingForm::FormWound;
  rating.era = WindingEra::From1970;
  return rating;
}

AssetRating WithOwnMinimum(double megaOhm, double baseC) {
  AssetRating rating = FormWoundAfter1970();
  rating.own.minResistanceMegaOhm = megaOhm;
  rating.baseTemperatureC = baseC;
  return rating;
}

// 11,200 x 0.5^((40 - 30) / 10) = 5,600 M ohm: above the 100 M ohm of a form-wound winding,
// and above the 5,000 M ohm over which the standard does not ask for a PI.
// 11,200 x 0.5^((20 - 30) / 10) = 22,400 M ohm at a cable's 20 degC, below the plant's
// own 25,000. Without a temperature nothing is corrected.
const HandWorked kCases[] = {
    {"ImperialPass", FormWoundAfter1970(), 30, 5600, 0.5, "Pass", "Pass"},
    {"OwnMinimumFails", WithOwnMinimum(25000, 20), 30, 22400, 2.0, "Fail",
     "Fail: R(60 s) at 20 \u00b0C 22,400 M ohm is below 25,000 M ohm (the asset's own)"},
    {"NoTemperature", FormWoundAfter1970(), std::nullopt, std::nullopt, std::nullopt, "Not assessed",
     "Not assessed: no winding temperature (R(60 s) is not corrected); PI not assessed: without a winding "
     "temperature it is not known whether R(60 s) at 40 \u00b0C is above 5,000 M ohm, where the PI limit does not "
     "apply"},
};

class DownloadsKeptTest : public MainWindowTest, public ::testing::WithParamInterface<HandWorked> {
 protected:
  // Downloads the built-in run under `worked`'s asset and conditions, keeping the records
  // at `records`, and holds what is kept and printed against the hand's figures.
  void DownloadAndCheck(const HandWorked& worked, const std::string& records);
};

void DownloadsKeptTest::DownloadAndCheck(const HandWorked& worked, const std::string& records) {
  VirtualMeter meter(bus, BuiltInMeterRun());
  StartupSettings settings = Settings();
  settings.records = records;
  settings.settingsFile = source.Dir() + "/settings/kelvatrix.conf";
  auto window = Make(settings);
  auto jobs = std::make_unique<RecordingJobs>();
  RecordingJobs& printed = *jobs;
  window->SetPrintJobs(std::move(jobs));
  window->Keeper().Conditions() = {"M-101", worked.windingC, 55, "J\u00fcrgen Gro\u00df", "after the rewind\nby the east door"};
  window->Keeper().NewAssetRating() = worked.rating;
  ASSERT_EQ(window->RunFormCreate(), MainWindow::StartupOutcome::Started);
  ASSERT_TRUE(PumpUntil([&] { return window->DevConnected(); }));
  const DownloadResult download = window->RoundButton1Click();
  ASSERT_EQ(download.outcome, DownloadOutcome::EndMarker);
  ASSERT_TRUE(window->LastKept().Kept()) << window->LastKept().error;
  ASSERT_EQ(window->LastKept().runs.size(), 1u);

  // What the records database holds, read back.
  RecordStore store(settings.records);
  const std::optional<TestRun> run = store.Run(window->LastKept().runs[0].id);
  ASSERT_TRUE(run);
  const std::optional<Asset> asset = store.AssetByTag("M-101");
  ASSERT_TRUE(asset);
  EXPECT_EQ(run->assetId, asset->id);
  EXPECT_EQ(run->readings.size(), 600u);
  EXPECT_EQ(run->testVolts, 5000);
  EXPECT_EQ(run->durationSeconds, 600);
  EXPECT_EQ(run->r60, kR60);
  EXPECT_NEAR(*run->dar, 11200.0 / 6010.0, 1e-9);
  EXPECT_NEAR(*run->pi, 38600.0 / 11200.0, 1e-9);
  EXPECT_EQ(run->r60Corrected.has_value(), worked.corrected.has_value());
  if (worked.corrected) {
    EXPECT_NEAR(*run->r60Corrected, *worked.corrected, 1e-6);
  }
  EXPECT_EQ(run->correctionFactor.has_value(), worked.factor.has_value());
  if (worked.factor) {
    EXPECT_NEAR(*run->correctionFactor, *worked.factor, 1e-12);
  }
  EXPECT_EQ(VerdictName(run->verdict), worked.verdict);
  EXPECT_EQ(run->verdictText, worked.verdictText);
  EXPECT_EQ(run->windingC, worked.windingC);
  EXPECT_EQ(run->humidityPercent, 55);
  EXPECT_EQ(run->operatorName, "J\u00fcrgen Gro\u00df");
  EXPECT_EQ(run->notes, "after the rewind\nby the east door");
  EXPECT_EQ(run->takenAt.size(), 19u) << run->takenAt;

  // The line the window shows, and the operator remembered for the next start.
  const RecordLine line = window->LastRecordLine();
  EXPECT_EQ(line.text.rfind("Run " + std::to_string(run->id) + " of M-101: R(60 s) 11,200 M ohm", 0), 0u) << line.text;
  EXPECT_NE(line.text.find(worked.verdictText), std::string::npos) << line.text;
  const RecordLine::Kind kind = std::string(worked.verdict) == "Pass"   ? RecordLine::Kind::Pass
                                : std::string(worked.verdict) == "Fail" ? RecordLine::Kind::Fail
                                                                        : RecordLine::Kind::NotAssessed;
  EXPECT_EQ(line.kind, kind);
  // In parts, the verdict first: the word, the failed limit or why, the figures.
  EXPECT_EQ(line.verdict, worked.verdict);
  const std::string verdictText = worked.verdictText;
  EXPECT_EQ(line.reason, verdictText == "Pass" ? "" : verdictText.substr(verdictText.find(": ") + 2));
  EXPECT_EQ(line.text, line.figures + "; " + verdictText);
  EXPECT_EQ(Make(settings)->Keeper().Conditions().operatorName, "J\u00fcrgen Gro\u00df");

  // Its one-page record, with the verdict and the corrected figure.
  const PrintResult record = window->PrintRecordClick();
  ASSERT_EQ(record.jobs.size(), 1u);
  EXPECT_EQ(record.jobs[0].first, "Record " + std::to_string(run->id) + " M-101");
  EXPECT_EQ(record.jobs[0].second.pages, 1);
  EXPECT_GE(printed.last.canvas.IndexOfText(std::string("Verdict: ") + worked.verdict), 0);
  EXPECT_GE(printed.last.canvas.IndexOfText("M-101"), 0);
  window->FormClose();
}

#ifndef KELVATRIX_RECORDS_ON_POSTGRES
TEST_P(DownloadsKeptTest, ADownloadIsKeptWithFiguresAndVerdictWorkedOutByHand) {
  DownloadAndCheck(GetParam(), "DSN=kelvatrix");
}

INSTANTIATE_TEST_SUITE_P(Cases, DownloadsKeptTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
#else
// One test on PostgreSQL for every case (a database each): unixODBC keeps the data source
// of the first test's savedata for the whole program.
TEST_F(DownloadsKeptTest, EveryCaseWorkedOutByHandOnPostgreSQL) {
  for (const HandWorked& worked : kCases) {
    SCOPED_TRACE(worked.name);
    DownloadAndCheck(worked, test::FreshPostgresDatabase());
  }
}
#endif

#ifndef KELVATRIX_RECORDS_ON_POSTGRES
class WaitingRunTest : public MainWindowTest {
 protected:
  StartupSettings Unreachable(bool mayAsk) {
    StartupSettings settings = Settings();
    settings.records = "DSN=kelvatrix-records-nowhere";
    settings.operatorPresent = mayAsk;
    return settings;
  }
  std::string Note() const { return source.Dir() + "/kelvatrix-run-to-keep.txt"; }
};

// The records cannot take the run: it stays in savedata, the operator hears why, and
// neither Download nor the next start empties it without asking; once the records can
// take it, it is kept with the conditions and time of its download.
TEST_F(WaitingRunTest, ARunTheRecordsCannotTakeIsNeverEmptiedAwayUnasked) {
  {
    VirtualMeter meter(bus, BuiltInMeterRun());
    auto window = Make(Unreachable(true));
    window->Keeper().Conditions() = {"P-7", 31.5, std::nullopt, "\u041c\u0430\u0440\u0438\u044f", "line one\nline two"};
    window->Keeper().NewAssetRating().ratedKv = 11;
    window->Keeper().NewAssetRating().own.minPolarisationIndex = 2.5;
    ASSERT_EQ(window->RunFormCreate(), MainWindow::StartupOutcome::Started);
    ASSERT_TRUE(PumpUntil([&] { return window->DevConnected(); }));
    ASSERT_EQ(window->RoundButton1Click().outcome, DownloadOutcome::EndMarker);
    EXPECT_FALSE(window->LastKept().Kept());
    EXPECT_EQ(window->LastRecordLine().kind, RecordLine::Kind::NotKept);
    ASSERT_FALSE(dialogs.Shown().empty());
    EXPECT_EQ(dialogs.Shown().back().caption, "Test records");
    EXPECT_EQ(dialogs.Shown().back().text.rfind("The run was not kept in the test records: ", 0), 0u)
        << dialogs.Shown().back().text;
    EXPECT_TRUE(std::filesystem::exists(Note()));

    // Download again: asked, No keeps the table as it is and asks nothing of the meter.
    dialogs.QueueAnswer(box::kResultNo);
    EXPECT_EQ(window->RoundButton1Click().outcome, DownloadOutcome::RunWaiting);
    EXPECT_EQ(dialogs.Shown().back().flags, box::kQuestionDefaultNo);
    EXPECT_EQ(StoredRows(), 600);
    window->FormClose();
  }
  {
    // A batch start, with nobody to ask: the table is left, and the batch says why.
    auto window = Make(Unreachable(false));
    dialogs.Clear();
    ASSERT_EQ(window->RunFormCreate(), MainWindow::StartupOutcome::Started);
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_FALSE(window->WaitingRunProblem().empty());
    EXPECT_EQ(StoredRows(), 600);
    EXPECT_EQ(window->Table1().RecordCount(), 600);
  }
  {
    // The records reachable again: kept at start without a question, then emptied.
    auto window = Make(Settings());
    dialogs.Clear();
    ASSERT_EQ(window->RunFormCreate(), MainWindow::StartupOutcome::Started);
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_EQ(StoredRows(), 0);
    EXPECT_FALSE(std::filesystem::exists(Note()));
  }
  RecordStore store("DSN=kelvatrix");
  const std::optional<Asset> asset = store.AssetByTag("P-7");
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->rating.ratedKv, 11);
  EXPECT_EQ(asset->rating.own.minPolarisationIndex, 2.5);
  const std::vector<TestRun> runs = store.RunsOf(asset->id);
  ASSERT_EQ(runs.size(), 1u);
  const std::optional<TestRun> run = store.Run(runs[0].id);
  EXPECT_EQ(run->readings.size(), 600u);
  EXPECT_EQ(run->windingC, 31.5);
  EXPECT_EQ(run->operatorName, "\u041c\u0430\u0440\u0438\u044f");
  EXPECT_EQ(run->notes, "line one\nline two");
  EXPECT_EQ(run->r60, kR60);
}

// Another program holds the records database locked when the download ends: the run
// waits, and the next Download keeps it first (nothing asked), then its own.
TEST_F(WaitingRunTest, ARunKeptWhileTheRecordsAreLockedIsKeptByTheNextDownload) {
  const std::string records = "Driver=" + source.Settings().driver + ";Database=" + source.Dir() + "/records.db;Timeout=250";
  { RecordStore tables(records); }
  VirtualMeter meter(bus, BuiltInMeterRun());
  StartupSettings settings = Settings();
  settings.records = records;
  auto window = Make(settings);
  ASSERT_EQ(window->RunFormCreate(), MainWindow::StartupOutcome::Started);
  ASSERT_TRUE(PumpUntil([&] { return window->DevConnected(); }));
  {
    OdbcConnection other(records);
    other.Execute("BEGIN EXCLUSIVE");
    ASSERT_EQ(window->RoundButton1Click().outcome, DownloadOutcome::EndMarker);
    other.Execute("ROLLBACK");
  }
  EXPECT_FALSE(window->LastKept().Kept());
  EXPECT_NE(window->LastKept().error.find("locked"), std::string::npos) << window->LastKept().error;
  EXPECT_TRUE(window->Keeper().Waiting());
  dialogs.Clear();
  ASSERT_EQ(window->RoundButton1Click().outcome, DownloadOutcome::EndMarker);
  EXPECT_TRUE(dialogs.Shown().empty()) << dialogs.Shown().front().text;
  EXPECT_TRUE(window->LastKept().Kept());
  EXPECT_FALSE(window->Keeper().Waiting());
  RecordStore store(records);
  const std::vector<TestRun> runs = store.RunsOf(std::nullopt);
  ASSERT_EQ(runs.size(), 2u);
  for (const TestRun& run : runs) EXPECT_EQ(store.Run(run.id)->readings.size(), 600u);
  window->FormClose();
}

// Answered Yes, the run is let go: the table is emptied and nothing waits any more.
TEST_F(WaitingRunTest, LettingTheRunGoEmptiesTheTable) {
  MeasurementTable(kDataSourceName).Reset();
  source.InsertRun(20, "M ohm");
  {
    RunKeeper keeper("DSN=kelvatrix-records-nowhere", Note());
    ASSERT_FALSE(keeper.KeepDownload({{"1", "5000", "1.0", "M ohm"}}).Kept());
  }
  ASSERT_TRUE(std::filesystem::exists(Note()));
  auto window = Make(Unreachable(true));
  dialogs.QueueAnswer(box::kResultYes);
  ASSERT_EQ(window->RunFormCreate(), MainWindow::StartupOutcome::Started);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_NE(dialogs.Shown()[0].text.find("(20 readings) is in savedata, but the test records could not take it"),
            std::string::npos)
      << dialogs.Shown()[0].text;
  EXPECT_EQ(StoredRows(), 0);
  EXPECT_FALSE(std::filesystem::exists(Note()));
  EXPECT_FALSE(window->Keeper().Waiting());
}

// The record filled in after the download: the kept run takes the asset (made on the spot)
// and the temperature, and its figures and verdict follow; the next download keeps them.
// Without the records the form is still shown and what is filled waits for the next run.
TEST_F(WaitingRunTest, TheRecordFilledInAfterTheDownloadChangesTheKeptRun) {
  VirtualMeter meter(bus, BuiltInMeterRun());
  StartupSettings settings = Settings();
  settings.records = "DSN=kelvatrix";
  auto window = Make(settings);
  ASSERT_EQ(window->RunFormCreate(), MainWindow::StartupOutcome::Started);
  ASSERT_TRUE(PumpUntil([&] { return window->DevConnected(); }));
  ASSERT_EQ(window->RoundButton1Click().outcome, DownloadOutcome::EndMarker);
  EXPECT_EQ(window->LastRecordLine().kind, RecordLine::Kind::NotAssessed);

  test::ScriptedForms forms;
  forms.Fill({{field::kAsset, "M-101"}, {field::kWinding, "30"}, {field::kOperator, "Ann"}})
      .Fill({{field::kForm, "form-wound"}, {field::kEra, "1970 or later"}, {field::kClass, "F"}, {field::kRatedKv, "6.6"}});
  dialogs.QueueAnswer(box::kResultYes);
  ASSERT_TRUE(window->RunRecordClick(forms));
  EXPECT_EQ(window->LastRecordLine().kind, RecordLine::Kind::Pass) << window->LastRecordLine().text;
  RecordStore store(settings.records);
  const std::optional<TestRun> run = store.Run(window->LastKept().runs[0].id);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->assetId, store.AssetByTag("M-101")->id);
  EXPECT_NEAR(*run->r60Corrected, 5600, 1e-6);
  EXPECT_EQ(run->verdict, VerdictKind::Pass);
  EXPECT_EQ(run->operatorName, "Ann");
  EXPECT_EQ(window->Keeper().Conditions().assetTag, "M-101");
  window->FormClose();

  auto unreachable = Make(Unreachable(true));
  forms.Fill({{field::kAsset, "M-999"}, {field::kWinding, "25"}});
  ASSERT_TRUE(unreachable->RunRecordClick(forms));
  EXPECT_TRUE(forms.shown.back().Field(field::kAsset).choices.empty());
  EXPECT_EQ(unreachable->Keeper().Conditions().assetTag, "M-999");
  EXPECT_EQ(unreachable->Keeper().Conditions().windingC, 25);
}
#endif

}  // namespace
}  // namespace kelvatrix
