// Every download kept as a test record when it ends: its figures, the corrected R(60 s)
// and the verdict as worked out by hand; a run the records cannot take waits in savedata,
// and is kept (or let go only when the operator says so) before the table is emptied.
// KELVATRIX_RECORDS_ON_POSTGRES builds the same cases against a PostgreSQL server the test
// starts itself.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/batch_run.h"
#include "app/records_window.h"
#include "app/run_journal.h"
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
  window->Keeping().Next() = {"M-101", worked.windingC, 55, "J\u00fcrgen Gro\u00df", "after the rewind\nby the east door"};
  window->Keeping().NextNewAsset().rating = worked.rating;
  ASSERT_EQ(window->RunFormCreate(), MainWindow::StartupOutcome::Started)
      << (dialogs.Shown().empty() ? std::string() : dialogs.Shown().back().text);
  ASSERT_TRUE(PumpUntil([&] { return window->DevConnected(); }));
  const DownloadResult download = window->RoundButton1Click();
  ASSERT_EQ(download.outcome, DownloadOutcome::EndMarker);
  ASSERT_TRUE(PumpUntil([&] { return !window->Keeping().Keeping(); }));
  ASSERT_EQ(window->Keeping().State(), RunKeeping::OnScreen::Kept) << window->Keeping().Problem();
  ASSERT_EQ(window->Keeping().Kept().size(), 1u);

  // What the records database holds, read back.
  RecordStore store(settings.records);
  const std::optional<TestRun> run = store.Run(window->Keeping().Kept()[0].id);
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
  // In parts, the verdict first: the word, which run of which asset, briefly why, the
  // figures that matter first.
  EXPECT_EQ(line.verdict, worked.verdict);
  EXPECT_EQ(line.figures.rfind(worked.corrected ? "R(60 s) at " : "R(60 s) 11,200 M ohm, not corrected", 0), 0u)
      << line.figures;
  EXPECT_EQ(line.reason.empty(), std::string(worked.verdict) == "Pass") << line.reason;
  const std::string subject = "run " + std::to_string(run->id) + " of M-101: ";
  EXPECT_EQ(line.Detail(), subject + (line.reason.empty() ? "" : line.reason + " \u2014 ") + line.figures);
  // The next download is told apart, with nothing of this one's but the operator.
  EXPECT_EQ(window->Records().NextRunText(), "Next download: no asset, by J\u00fcrgen Gro\u00df");
  EXPECT_EQ(Make(settings)->Keeping().Next().operatorName, "J\u00fcrgen Gro\u00df");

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
  std::string Journal() const { return source.Dir() + "/kelvatrix-runs"; }
  int JournalEntries() const {
    int entries = 0;
    std::error_code none;
    for (const auto& file : std::filesystem::directory_iterator(Journal(), none)) entries += file.path().extension() == ".run";
    return entries;
  }
  // Downloads the built-in run with `conditions`; true once its keep has answered.
  bool Download(MainWindow& window, const RunConditions& conditions = {}) {
    window.Keeping().Next() = conditions;
    if (window.RoundButton1Click().outcome != DownloadOutcome::EndMarker) return false;
    return PumpUntil([&] { return !window.Keeping().Keeping(); });
  }
};

// The records cannot take the run: it waits beside the database, readings and all, the
// operator hears why, and the bench goes on downloading; at the next start that reaches
// the records every waiting run is kept, with the conditions and time of its download.
TEST_F(WaitingRunTest, ARunTheRecordsCannotTakeWaitsAndTheBenchGoesOn) {
  VirtualMeter meter(bus, BuiltInMeterRun());
  {
    auto window = Make(Unreachable(true));
    window->Keeping().NextNewAsset().rating.ratedKv = 11;
    window->Keeping().NextNewAsset().rating.own.minPolarisationIndex = 2.5;
    ASSERT_EQ(window->RunFormCreate(), MainWindow::StartupOutcome::Started);
    ASSERT_TRUE(PumpUntil([&] { return window->DevConnected(); }));
    ASSERT_TRUE(Download(*window, {"P-7", 31.5, std::nullopt, "\u041c\u0430\u0440\u0438\u044f", "line one\nline two"}));
    EXPECT_EQ(window->Keeping().State(), RunKeeping::OnScreen::Waiting);
    EXPECT_EQ(window->LastRecordLine().kind, RecordLine::Kind::NotKept);
    ASSERT_FALSE(dialogs.Shown().empty());
    EXPECT_EQ(dialogs.Shown().back().caption, "Test records");
    EXPECT_EQ(dialogs.Shown().back().text.rfind("The run was not kept in the test records: ", 0), 0u)
        << dialogs.Shown().back().text;
    EXPECT_EQ(JournalEntries(), 1);

    // Tried again in the background, and failing again: said once, not in a box a try.
    const std::size_t told = dialogs.Shown().size();
    for (int attempt = 0; attempt < 2; ++attempt) {
      window->Keeping().KeepWaiting();
      ASSERT_TRUE(PumpUntil([&] { return !window->Keeping().Keeping(); }));
    }
    EXPECT_EQ(dialogs.Shown().size(), told);
    EXPECT_EQ(window->Keeping().State(), RunKeeping::OnScreen::Waiting);

    // Download again: nothing asked, the first run waits on, and so does the second.
    dialogs.Clear();
    ASSERT_TRUE(Download(*window, {"P-8", 20.0, std::nullopt, "Ann", ""}));
    EXPECT_EQ(StoredRows(), 600);
    EXPECT_EQ(JournalEntries(), 2);
    window->FormClose();
  }
  {
    // A batch start, with nobody to ask, and the records still out of reach: it goes on.
    auto window = Make(Unreachable(false));
    dialogs.Clear();
    ASSERT_EQ(window->RunFormCreate(), MainWindow::StartupOutcome::Started);
    EXPECT_TRUE(PumpUntil([&] { return !window->Keeping().Keeping(); }));
    EXPECT_EQ(window->Keeping().Waiting(), 2);
    EXPECT_EQ(StoredRows(), 0) << "the waiting runs are in the journal, not only in savedata";
  }
  {
    // The records reachable again: both kept at start, each said.
    auto window = Make(Settings());
    dialogs.Clear();
    ASSERT_EQ(window->RunFormCreate(), MainWindow::StartupOutcome::Started);
    ASSERT_TRUE(PumpUntil([&] { return !window->Keeping().Keeping(); }));
    EXPECT_EQ(window->Keeping().Waiting(), 0);
    EXPECT_EQ(JournalEntries(), 0);
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_NE(dialogs.Shown()[0].text.find("is now in the test records, as run "), std::string::npos)
        << dialogs.Shown()[0].text;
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
  EXPECT_TRUE(run->endedEarly.empty());
  const std::optional<Asset> second = store.AssetByTag("P-8");
  ASSERT_TRUE(second);
  ASSERT_EQ(store.RunsOf(second->id).size(), 1u);
  EXPECT_EQ(store.RunsOf(second->id)[0].windingC, 20) << "each run with its own conditions";
}

// Another program holds the records database locked when the download ends: the run
// waits, and is kept when it is tried again, the next download's own after it.
TEST_F(WaitingRunTest, ARunKeptWhileTheRecordsAreLockedIsKeptWhenTriedAgain) {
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
    ASSERT_TRUE(Download(*window));
    other.Execute("ROLLBACK");
  }
  EXPECT_EQ(window->Keeping().State(), RunKeeping::OnScreen::Waiting);
  EXPECT_NE(window->Keeping().Problem().find("locked"), std::string::npos) << window->Keeping().Problem();
  dialogs.Clear();
  ASSERT_TRUE(Download(*window));
  window->Keeping().KeepWaiting();
  ASSERT_TRUE(PumpUntil([&] { return !window->Keeping().Keeping(); }));
  EXPECT_EQ(window->Keeping().State(), RunKeeping::OnScreen::Kept);
  EXPECT_EQ(window->Keeping().Waiting(), 0);
  RecordStore store(records);
  const std::vector<TestRun> runs = store.RunsOf(std::nullopt);
  ASSERT_EQ(runs.size(), 2u);
  for (const TestRun& run : runs) EXPECT_EQ(store.Run(run.id)->readings.size(), 600u);
  window->FormClose();
}

// What a start finds of downloads an earlier start did not see into the records: one cut
// short by a kill takes the readings savedata holds, as a run that ended early with its
// conditions; one whose runs were committed before the kill is kept once; an entry that
// cannot be read keeps savedata's readings under no asset, and is set aside.
TEST_F(WaitingRunTest, WhatAKillLeftIsKeptOnceAtTheNextStart) {
  RunJournal journal(source.DatabasePath());
  JournalEntry cut;
  cut.runs = {"3f2a6c1e-8b4d-4e7a-9c15-0d2e4f6a8b9c"};
  cut.taken = {"2026-12-13 08:15:00", 60};
  cut.conditions = {"M-7", 25.0, 40.0, "Ann", "cut short"};
  cut.newAsset.rating.kind = AssetKind::Cable;
  cut.newAsset.rating.profile = "NETA MTS-2019, oil-immersed";
  cut.newAsset.rating.testIntervalMonths = 6;
  std::string error;
  ASSERT_TRUE(journal.Write(cut, error)) << error;
  // A download committed to the records before its entry could go.
  JournalEntry committed;
  committed.runs = {"0c6f1e2a-8b4d-4e7a-9c15-0d2e4f6a8b9c"};
  committed.taken = {"2026-12-13 07:00:00", 60};
  committed.downloaded = true;
  committed.readings = {{{1, 5000.0, 10.0}, {2, 5000.0, 12.0}}};
  ASSERT_TRUE(journal.Write(committed, error));
  {
    RecordStore store("DSN=kelvatrix");
    for (TestRun run : RunsOfEntry(committed, std::nullopt, DefaultProfile(AssetKind::RotatingMachine))) store.KeepRun(run);
  }
  MeasurementTable(kDataSourceName).Reset();
  source.InsertRun(294, "M ohm");
  auto window = Make(Settings());
  ASSERT_EQ(window->RunFormCreate(), MainWindow::StartupOutcome::Started);
  ASSERT_TRUE(PumpUntil([&] { return !window->Keeping().Keeping(); }));
  EXPECT_EQ(StoredRows(), 0);
  EXPECT_EQ(JournalEntries(), 0);
  ASSERT_FALSE(dialogs.Shown().empty());
  EXPECT_NE(dialogs.Shown()[0].text.find("was cut short when the program stopped: its 294 readings"), std::string::npos)
      << dialogs.Shown()[0].text;
  RecordStore store("DSN=kelvatrix");
  const std::optional<TestRun> run = store.RunByIdentity(cut.runs[0]);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->readings.size(), 294u);
  EXPECT_EQ(run->endedEarly, "the program stopped");
  EXPECT_EQ(run->windingC, 25);
  EXPECT_EQ(run->notes, "cut short");
  EXPECT_EQ(run->takenAt, "2026-12-13 08:15:00");
  // The asset it was to be kept under is made as it was asked for, profile and interval too.
  const std::optional<Asset> made = store.AssetByTag("M-7");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->rating.kind, AssetKind::Cable);
  EXPECT_EQ(made->rating.profile, "NETA MTS-2019, oil-immersed");
  EXPECT_EQ(made->rating.testIntervalMonths, 6);
  EXPECT_EQ(*source.Query("SELECT COUNT(*) FROM testrun WHERE uuid = '" + committed.runs[0] + "'")[0][0], "1")
      << "kept once by its identity";

  // A journal entry written by a hand, or half: its readings go under no asset.
  window.reset();
  source.InsertRun(20, "M ohm");
  std::filesystem::create_directories(Journal());
  { std::ofstream(Journal() + "/hand.run") << "run=0c6f1e2a-8b4d-4e7a-9c15-0d2e4f6a8b9d\ntaken=\n"; }
  dialogs.Clear();
  window = Make(Settings());
  ASSERT_EQ(window->RunFormCreate(), MainWindow::StartupOutcome::Started);
  ASSERT_TRUE(PumpUntil([&] { return !window->Keeping().Keeping(); }));
  EXPECT_TRUE(std::filesystem::exists(Journal() + "/hand.run.unreadable"));
  ASSERT_FALSE(dialogs.Shown().empty());
  EXPECT_NE(dialogs.Shown()[0].text.find("could not be read"), std::string::npos) << dialogs.Shown()[0].text;
  const std::vector<TestRun> loose = store.RunsOf(std::nullopt);
  ASSERT_FALSE(loose.empty());
  EXPECT_EQ(loose.back().endedEarly, "its journal entry could not be read");
  EXPECT_EQ(store.Run(loose.back().id)->readings.size(), 20u);
}

// What is typed goes to the run it was typed for: after a download, to that run (kept,
// or waiting where the records could not take it), and never to the next; a kept run is
// moved to another asset only after a question naming both.
TEST_F(WaitingRunTest, ConditionsGoToTheRunOnScreenAndNeverCarryOver) {
  VirtualMeter meter(bus, BuiltInMeterRun());
  StartupSettings settings = Settings();
  settings.records = "DSN=kelvatrix";
  auto window = Make(settings);
  ASSERT_EQ(window->RunFormCreate(), MainWindow::StartupOutcome::Started);
  ASSERT_TRUE(PumpUntil([&] { return window->DevConnected(); }));
  test::ScriptedForms forms;
  // Before any download: for the next run, and the form says so.
  forms.Fill({{field::kAsset, "M-101"}, {field::kWinding, "30"}, {field::kOperator, "Ann"}})
      .Fill({{field::kForm, "form-wound"}, {field::kEra, "1970 or later"}, {field::kClass, "F"}, {field::kRatedKv, "6.6"}});
  dialogs.QueueAnswer(box::kResultYes);
  ASSERT_TRUE(window->RunRecordClick(forms));
  EXPECT_EQ(forms.shown[0].caption, "Run record: the next run");
  EXPECT_EQ(window->Records().NextRunText(), "Next download: M-101 at 30 \u00b0C, by Ann");
  ASSERT_TRUE(Download(*window, window->Keeping().Next()));
  EXPECT_EQ(window->LastRecordLine().kind, RecordLine::Kind::Pass) << window->LastRecordLine().text;
  // The next starts afresh but for the operator.
  EXPECT_EQ(window->Records().NextRunText(), "Next download: no asset, by Ann");

  // After it: the kept run, named in the form's title; a move is asked first.
  ASSERT_TRUE(PumpUntil([&] { return window->Records().Worker().Pending() == 0; }));
  forms.Fill({{field::kAsset, "M-102"}, {field::kWinding, "30"}});
  dialogs.QueueAnswer(box::kResultYes);  // make M-102
  forms.Fill({});
  dialogs.QueueAnswer(box::kResultNo);  // do not move
  const std::int64_t id = window->Keeping().Kept()[0].id;
  EXPECT_FALSE(window->RunRecordClick(forms));
  const std::string caption = forms.shown[forms.shown.size() - 2].caption;
  EXPECT_EQ(caption.rfind("Run record: run " + std::to_string(id) + " of M-101, ", 0), 0u) << caption;
  EXPECT_NE(dialogs.Shown().back().text.find("from M-101 to M-102"), std::string::npos) << dialogs.Shown().back().text;
  forms.Fill({{field::kAsset, "M-101"}, {field::kWinding, "45"}});
  ASSERT_TRUE(window->RunRecordClick(forms));
  ASSERT_TRUE(PumpUntil([&] { return window->Records().Worker().Pending() == 0; }));
  RecordStore store(settings.records);
  const std::optional<TestRun> run = store.Run(id);
  EXPECT_EQ(run->windingC, 45);
  EXPECT_EQ(run->assetId, store.AssetByTag("M-101")->id);
  EXPECT_EQ(window->Keeping().Kept()[0].windingC, 45) << "the strip shows the run as it now is";

  // The records out of reach: the run waits, and what is typed then is that run's.
  window->FormClose();
  window.reset();
  auto unreachable = Make(Unreachable(true));
  ASSERT_EQ(unreachable->RunFormCreate(), MainWindow::StartupOutcome::Started);
  ASSERT_TRUE(PumpUntil([&] { return unreachable->DevConnected(); }));
  ASSERT_TRUE(Download(*unreachable));
  ASSERT_EQ(unreachable->Keeping().State(), RunKeeping::OnScreen::Waiting);
  forms.Fill({{field::kAsset, "G-201"}, {field::kWinding, "30"}});
  dialogs.QueueAnswer(box::kResultYes);
  forms.Fill({});
  ASSERT_TRUE(unreachable->RunRecordClick(forms));
  EXPECT_NE(forms.shown[forms.shown.size() - 2].caption.find("not yet in the records"), std::string::npos);
  EXPECT_EQ(unreachable->Keeping().Entry().conditions.assetTag, "G-201");
  EXPECT_EQ(unreachable->Keeping().Next().assetTag, "") << "not the next run's";
  unreachable->FormClose();
  unreachable.reset();
  // Reachable again: the waiting run is kept as G-201 at 30 degC; the next one without.
  auto again = Make(settings);
  ASSERT_EQ(again->RunFormCreate(), MainWindow::StartupOutcome::Started);
  ASSERT_TRUE(PumpUntil([&] { return !again->Keeping().Keeping() && again->DevConnected(); }));
  const std::optional<Asset> g201 = store.AssetByTag("G-201");
  ASSERT_TRUE(g201);
  ASSERT_EQ(store.RunsOf(g201->id).size(), 1u);
  EXPECT_EQ(store.RunsOf(g201->id)[0].windingC, 30);
  ASSERT_TRUE(Download(*again));
  EXPECT_FALSE(again->Keeping().Kept()[0].assetId) << "the next run is under no asset";
  EXPECT_FALSE(again->Keeping().Kept()[0].windingC);
  again->FormClose();
}

// The kept run on screen follows the records: renamed or judged again elsewhere it is shown
// and printed as it now is; deleted, the strip says so and nothing prints.
TEST_F(WaitingRunTest, TheStripAndPrintRecordFollowTheRunByItsIdentity) {
  VirtualMeter meter(bus, BuiltInMeterRun());
  auto window = Make(Settings());
  auto jobs = std::make_unique<RecordingJobs>();
  RecordingJobs& printed = *jobs;
  window->SetPrintJobs(std::move(jobs));
  window->Keeping().NextNewAsset().rating.ratedKv = 6.6;
  ASSERT_EQ(window->RunFormCreate(), MainWindow::StartupOutcome::Started);
  ASSERT_TRUE(PumpUntil([&] { return window->DevConnected(); }));
  ASSERT_TRUE(Download(*window, {"M-1", 30.0, {}, "", ""}));
  const std::int64_t id = window->Keeping().Kept()[0].id;
  {
    RecordStore store("DSN=kelvatrix");
    Asset renamed = *store.AssetByTag("M-1");
    renamed.tag = "M-1A";
    store.UpdateAsset(renamed);
  }
  // Another window of the program changed it: the worker tells everyone who follows.
  RecordsWindow records(window->Records().Worker(), dialogs);
  records.Refresh();
  window->Records().Worker().Ask(std::make_shared<int>(), RecordsWorker::Kind::Change,
                                 [](RecordStore&) -> RecordsWorker::Answer { return nullptr; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return window->Keeping().KeptAsset() && window->Keeping().KeptAsset()->tag == "M-1A"; }));
  EXPECT_EQ(window->LastRecordLine().Detail().rfind("run " + std::to_string(window->Keeping().Kept().back().id) + " of M-1A: ", 0), 0u)
      << window->LastRecordLine().Detail();
  window->PrintRecordClick();
  EXPECT_GE(printed.last.canvas.IndexOfText("M-1A"), 0);
  ASSERT_TRUE(PumpUntil([&] { return !records.Reading(); }));
  ASSERT_FALSE(records.ShownAssets().empty());
  records.SelectAsset(window->Keeping().KeptAsset()->id);
  ASSERT_TRUE(PumpUntil([&] { return records.RunCount() == 1; }));
  dialogs.QueueAnswer(box::kResultYes);
  ASSERT_TRUE(records.DeleteRun(id));
  EXPECT_NE(dialogs.Shown().back().text.find("the run of M-1A taken "), std::string::npos) << dialogs.Shown().back().text;
  ASSERT_TRUE(PumpUntil([&] { return window->Keeping().State() == RunKeeping::OnScreen::Deleted; }));
  EXPECT_EQ(window->LastRecordLine().text, "Run " + std::to_string(id) + " was deleted from the test records");
  EXPECT_FALSE(window->PrintRecordClick().refused.empty());
  window->FormClose();
}

// A run that passes can still be a Watch: M-1 read 15,000 M ohm at 40 degC a year ago and
// 5,600 now (11,200 at 30 degC), 63 % less. The strip says so beside the verdict, naming
// both runs and the plant's figure, and the record prints the asset's history on a second
// page, the fitted line's forecast with it.
TEST_F(WaitingRunTest, AWatchIsShownInTheStripAndTheRecordCarriesTheHistory) {
  VirtualMeter meter(bus, BuiltInMeterRun());
  std::int64_t lastYear = 0;
  {
    RecordStore store("DSN=kelvatrix");
    Asset motor;
    motor.tag = "M-1";
    motor.rating.ratedKv = 6.6;
    motor.id = store.AddAsset(motor);
    std::vector<RunRow> rows;
    for (int t = 1; t <= 600; ++t) rows.push_back({std::to_string(t), "5000", "30000", "M ohm"});
    for (const char* when : {"2024-06-01 09:00:00", "2025-06-01 09:00:00"}) {
      lastYear = store.KeepRun(RecordsOfDownload(rows, motor, {"M-1", 30.0, {}, "", ""}, {when, 60}, "bench")[0]);
    }
  }
  auto window = Make(Settings());
  auto jobs = std::make_unique<RecordingJobs>();
  RecordingJobs& printed = *jobs;
  window->SetPrintJobs(std::move(jobs));
  ASSERT_EQ(window->RunFormCreate(), MainWindow::StartupOutcome::Started);
  ASSERT_TRUE(PumpUntil([&] { return window->DevConnected(); }));
  ASSERT_TRUE(Download(*window, {"M-1", 30.0, {}, "", ""}));
  const RecordLine line = window->LastRecordLine();
  EXPECT_EQ(line.kind, RecordLine::Kind::Pass);
  EXPECT_EQ(line.verdict, "Pass, Watch");
  const std::string expected = "R(60 s) at 40 \u00b0C fell 63 % from 15,000 M ohm (run " + std::to_string(lastYear) +
                               " of 2025-06-01) to 5,600 M ohm (run " + std::to_string(window->Keeping().Kept()[0].id);
  EXPECT_EQ(line.reason.rfind(expected, 0), 0u) << line.reason;
  EXPECT_NE(line.reason.find("the plant watches a fall of 50 % or more"), std::string::npos) << line.reason;

  const PrintResult record = window->PrintRecordClick();
  ASSERT_EQ(record.jobs.size(), 1u);
  EXPECT_EQ(record.jobs[0].second.pages, 2);
  EXPECT_GE(printed.last.canvas.IndexOfText("History of M-1"), 0);
  const auto& calls = printed.last.canvas.calls;
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const auto& call) { return call.text.rfind("Forecast: crosses ", 0) == 0; }))
      << "three runs over two years, falling";
  window->FormClose();
}

// What no records database would take is refused where it is typed, not found when the
// run is kept: a tag over 64 characters, an operator's name over 100.
TEST_F(WaitingRunTest, ConditionsNoDatabaseWouldTakeAreRefusedInTheForm) {
  auto window = Make(Settings());
  ASSERT_EQ(window->RunFormCreate(), MainWindow::StartupOutcome::Started);
  test::ScriptedForms forms;
  forms.Fill({{field::kAsset, std::string(65, 'x')}}).Fill({{field::kAsset, "M-1"}, {field::kOperator, std::string(101, 'y')}});
  EXPECT_FALSE(window->RunRecordClick(forms));
  ASSERT_EQ(dialogs.Shown().size(), 2u);
  EXPECT_EQ(dialogs.Shown()[0].text, "Asset: a tag has 64 characters at most.");
  EXPECT_EQ(dialogs.Shown()[1].text, "Operator: a name has 100 characters at most.");
  EXPECT_EQ(forms.shown[1].focus, field::kAsset) << "shown again in the field refused";
  EXPECT_EQ(forms.shown.size(), 3u);
  EXPECT_EQ(forms.shown[2].focus, field::kOperator);
}
#endif

}  // namespace
}  // namespace kelvatrix
