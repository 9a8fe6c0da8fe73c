// The records window's logic, on the records worker as both front ends have it: assets
// searched and summed (the runs without an asset among them), an asset's runs and trend,
// a run's conditions changed (its figures and verdict following), a run moved and deleted,
// an asset's limits changed (its runs judged again, after saying how many change), and
// records that cannot be read.
#include "app/records_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "odbc_test_source.h"
#include "postgres_test_server.h"
#include "silent_server.h"
#include "platform/queue_message_loop.h"
#include "platform/scripted_dialogs.h"
#include "scripted_forms.h"
#include "records/run_record.h"
#include "app/plant_form.h"
#include "views/calendar.h"

namespace kelvatrix {
namespace {

class RecordsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordStore store("DSN=kelvatrix");
    pump.tag = "M-101";
    pump.description = "Cooling water Pump 3";
    pump.rating.ratedKv = 6.6;
    pump.rating.insulation = InsulationClass::F;
    pump.rating.winding = WindingForm::FormWound;
    pump.rating.era = WindingEra::From1970;
    pump.id = store.AddAsset(pump);
    fan.tag = "F-7";
    fan.description = "Fan";
    fan.id = store.AddAsset(fan);
    std::vector<RunRow> rows;
    for (int t = 1; t <= 600; ++t) rows.push_back({std::to_string(t), "5000", std::to_string(100 + t * 10), "M ohm"});
    for (const char* when : {"2022-03-01 09:00:00", "2024-03-01 09:00:00", "2026-03-01 09:00:00"}) {
      RunConditions conditions;
      conditions.windingC = std::string(when).rfind("2024", 0) == 0 ? std::nullopt : std::optional<double>(30);
      runs.push_back(store.KeepRun(RecordsOfDownload(rows, pump, conditions, {when, 60}, "bench")[0]));
    }
  }

  // Runs what comes until nothing is asked of the records any more.
  void Settled(RecordsWorker& worker) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (worker.Pending() > 0 && std::chrono::steady_clock::now() < deadline) {
      loop.WaitForMessages(std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
      loop.ProcessMessages();
    }
    ASSERT_EQ(worker.Pending(), 0);
  }
  void Show(RecordsWindow& window, std::optional<std::int64_t> asset) {
    window.Refresh();
    Settled(worker);
    window.SelectAsset(asset);
    Settled(worker);
  }
  std::vector<std::string> Verdicts(const RecordsWindow& window) {
    std::vector<std::string> verdicts;
    for (std::size_t row = 0; row < window.RunCount(); ++row) verdicts.push_back(VerdictName(window.RunAt(row).verdict));
    return verdicts;
  }

  test::OdbcTestSource source;
  ScriptedDialogs dialogs;
  QueueMessageLoop loop;
  RecordsWorker worker{"DSN=kelvatrix", loop};
  Asset pump, fan;
  std::vector<std::int64_t> runs;
};

// On SQLite, in the program's own data source; on a server in the PostgreSQL program.
#ifndef KELVATRIX_RECORDS_ON_POSTGRES
TEST_F(RecordsWindowTest, AssetsAreSearchedAndAnAssetsRunsAndTrendShown) {
  RecordsWindow window(worker, dialogs);
  std::vector<bool> shown;
  window.SetShown([&](bool assets) { shown.push_back(assets); });
  window.Refresh();
  EXPECT_TRUE(window.Reading());
  Settled(worker);
  EXPECT_FALSE(window.Reading());
  EXPECT_EQ(shown, std::vector<bool>{true}) << "shown once, when read";
  ASSERT_EQ(window.ShownAssets().size(), 2u);
  // The tested asset before the one never tested, whatever day it is.
  EXPECT_EQ(window.ShownAssets()[0].asset.tag, "M-101");
  EXPECT_EQ(window.ShownAssets()[0].runs, 3);
  EXPECT_EQ(window.ShownAssets()[0].lastTakenAt, "2026-03-01 09:00:00");
  for (const auto& [search, tag] : {std::pair{"pump", "M-101"}, std::pair{"m-1", "M-101"}, std::pair{"FAN", "F-7"}}) {
    window.SetSearch(search);
    ASSERT_EQ(window.ShownAssets().size(), 1u) << search;
    EXPECT_EQ(window.ShownAssets()[0].asset.tag, tag);
    // The selection follows the search: the asset hidden is not the one acted on.
    ASSERT_TRUE(window.Selected()) << search;
    EXPECT_EQ(window.Selected()->tag, tag);
  }
  window.SetSearch("nothing like it");
  EXPECT_TRUE(window.ShownAssets().empty());
  EXPECT_FALSE(window.Selected());
  window.SetSearch("");

  window.SelectAsset(pump.id);
  Settled(worker);
  ASSERT_EQ(window.RunCount(), 3u);
  EXPECT_EQ(window.RunAt(0).takenAt, "2026-03-01 09:00:00") << "newest first";
  // R(60 s) is 700 M ohm; at 30 degC that is 350 at 40, above 100: Pass; the 2024 run
  // had no temperature: no corrected figure, no resistance point on the trend.
  const std::vector<std::string> columns = window.RunColumns(window.RunAt(2));
  EXPECT_EQ(columns, (std::vector<std::string>{"2022-03-01 09:00:00", "5,000 V", "30 \u00b0C", "700 M ohm",
                                               "350 M ohm at 40 \u00b0C", "1.75", "8.71", "Pass", "", "", "bench"}));
  EXPECT_EQ(window.RunColumns(window.RunAt(1))[8].rfind("no winding temperature", 0), 0u)
      << "why it was not assessed, in a column of its own";
  const std::vector<TrendPoint> trend = window.Trend();
  ASSERT_EQ(trend.size(), 3u);
  EXPECT_FALSE(trend[1].resistance);
  EXPECT_EQ(trend[2].resistance, 350);
  const TrendLimits limits = window.Limits();
  EXPECT_EQ(limits.resistance, 100);
  EXPECT_EQ(limits.pi, 2.0);
  EXPECT_FALSE(limits.dar);
  EXPECT_EQ(window.RowAfterDeleting(2), 2u);
}

// The window opens on the plant's state: the most urgent first, any column sorted (the
// runs without an asset last either way), the plant's figures changed in their form and
// the state worked out anew with them.
TEST_F(RecordsWindowTest, ThePlantsStateIsSortedAndItsFiguresChanged) {
  {
    RecordStore store("DSN=kelvatrix");
    std::vector<RunRow> rows{{"1", "500", "10", "M ohm"}, {"2", "500", "11", "M ohm"}};
    store.KeepRun(RecordsOfDownload(rows, std::nullopt, {}, {"2026-05-01 10:00:00", 0}, "bench")[0]);
  }
  RecordsWindow window(worker, dialogs);
  // 2027-04-01: M-101, last tested 2026-03-01 on the plant's 12 months, is a month overdue.
  window.SetToday([] { return *DayOfLocalTime("2027-04-01"); });
  Show(window, std::nullopt);
  const auto tags = [&] {
    std::vector<std::string> shown;
    for (const AssetSummary& summary : window.ShownAssets()) shown.push_back(summary.asset.tag);
    return shown;
  };
  EXPECT_EQ(tags(), (std::vector<std::string>{"M-101", "F-7", "(no asset)"}));
  EXPECT_EQ(window.AssetColumns(window.ShownAssets()[0]),
            (std::vector<std::string>{"M-101", "overdue", "2027-03-01", "2026-03-01", "Pass", "3",
                                      "fewer than three runs", "", "Cooling water Pump 3"}))
      << "the 2024 run had no temperature: two runs to fit";
  EXPECT_EQ(window.AssetColumns(window.ShownAssets()[1])[1], "never tested");
  window.SelectAsset(pump.id);
  Settled(worker);
  EXPECT_EQ(window.SelectedOutlook(),
            "M-101: overdue since 2027-03-01 on a 12-month interval. No forecast: fewer than three runs.");
  EXPECT_EQ(window.PlantLine().rfind("1 overdue, 0 due within a month, 0 Watch, of 2 assets. The plant's figures: "
                                     "test interval 12 months;",
                                     0),
            0u)
      << window.PlantLine();

  window.SortAssetsBy(0);
  EXPECT_EQ(tags(), (std::vector<std::string>{"F-7", "M-101", "(no asset)"}));
  window.SortAssetsBy(0);
  EXPECT_EQ(tags(), (std::vector<std::string>{"M-101", "F-7", "(no asset)"})) << "the same column again: reversed";
  EXPECT_TRUE(window.SortDescending());
  window.SortAssetsBy(2);
  EXPECT_EQ(tags(), (std::vector<std::string>{"M-101", "F-7", "(no asset)"})) << "never due goes last";
  window.SortAssetsBy(5);
  EXPECT_EQ(tags(), (std::vector<std::string>{"F-7", "M-101", "(no asset)"}));

  // The figures: a wrong one is refused in its field; a longer interval makes M-101 fine.
  test::ScriptedForms forms;
  forms.Fill({{plant_field::kInterval, "12.5"}}).Fill({{plant_field::kInterval, "60"}, {plant_field::kWatchFall, "40"}});
  ASSERT_TRUE(window.EditPlant(forms));
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].text, "Test interval, months: it is 1 to 240 whole months.");
  EXPECT_EQ(forms.shown[1].focus, plant_field::kInterval);
  Settled(worker);
  EXPECT_EQ(window.Plant().intervalMonths, 60);
  EXPECT_EQ(window.Plant().watchFall, 0.4);
  ASSERT_NE(window.OutlookOf(pump.id), nullptr);
  EXPECT_EQ(window.OutlookOf(pump.id)->state, AssetOutlook::State::Fine);
  EXPECT_EQ(*window.OutlookOf(pump.id)->dueDay, *DayOfLocalTime("2031-03-01"));
  EXPECT_EQ(RecordStore("DSN=kelvatrix").Plant().intervalMonths, 60) << "kept in the records";
}

// Runs kept without an asset are an entry of their own: opened, filed under an asset,
// deleted there.
TEST_F(RecordsWindowTest, RunsWithoutAnAssetCanBeReached) {
  {
    RecordStore store("DSN=kelvatrix");
    std::vector<RunRow> rows{{"1", "500", "10", "M ohm"}, {"2", "500", "11", "M ohm"}};
    store.KeepRun(RecordsOfDownload(rows, std::nullopt, {}, {"2026-05-01 10:00:00", 0}, "bench")[0]);
  }
  RecordsWindow window(worker, dialogs);
  Show(window, kNoAsset);
  ASSERT_EQ(window.ShownAssets().size(), 3u);
  EXPECT_EQ(window.ShownAssets()[2].asset.tag, "(no asset)");
  EXPECT_EQ(window.ShownAssets()[2].runs, 1);
  ASSERT_EQ(window.RunCount(), 1u);
  test::ScriptedForms forms;
  forms.Fill({{field::kAsset, "F-7"}});
  ASSERT_TRUE(window.EditRun(window.RunAt(0).id, forms));
  EXPECT_TRUE(dialogs.Shown().empty()) << "filed, not moved: nothing asked";
  Settled(worker);
  EXPECT_EQ(window.ShownAssets().size(), 2u) << "no runs without an asset left";
}

TEST_F(RecordsWindowTest, ChangesFollowIntoTheFiguresAndTheVerdict) {
  RecordsWindow window(worker, dialogs);
  Show(window, pump.id);
  test::ScriptedForms forms;
  // 700 x 0.5^((40 - 20) / 10) = 175 at 40 degC.
  forms.Fill({{field::kWinding, "20"}, {field::kNotes, "temperature read off the RTD later"}});
  ASSERT_TRUE(window.EditRun(runs[1], forms));
  Settled(worker);
  ASSERT_EQ(window.RunCount(), 3u);
  EXPECT_EQ(window.RunAt(1).r60Corrected, 175);
  EXPECT_EQ(window.RunAt(1).verdict, VerdictKind::Pass);
  EXPECT_EQ(window.RunAt(1).notes, "temperature read off the RTD later");

  // The plant's own minimum of 300 M ohm: the 20 degC run would fail. Asked first, saying
  // how many change; No changes nothing, Yes all at once.
  forms.Fill({{field::kOwnResistance, "300"}});
  dialogs.QueueAnswer(box::kResultNo);
  ASSERT_TRUE(window.EditSelectedAsset(forms));
  Settled(worker);
  EXPECT_NE(dialogs.Shown().back().text.find("1 of its 3 runs change verdict:\r2024-03-01 Pass to Fail"),
            std::string::npos)
      << dialogs.Shown().back().text;
  EXPECT_EQ(Verdicts(window), (std::vector<std::string>{"Pass", "Pass", "Pass"}));
  forms.Fill({{field::kOwnResistance, "300"}});
  dialogs.QueueAnswer(box::kResultYes);
  ASSERT_TRUE(window.EditSelectedAsset(forms));
  Settled(worker);
  EXPECT_EQ(Verdicts(window), (std::vector<std::string>{"Pass", "Fail", "Pass"}));
  EXPECT_EQ(window.Limits().resistance, 300);

  // Deleted only after a yes, the question naming the asset, date and time.
  dialogs.QueueAnswer(box::kResultNo);
  EXPECT_FALSE(window.DeleteRun(runs[2]));
  EXPECT_EQ(dialogs.Shown().back().flags, box::kQuestionDefaultNo);
  EXPECT_EQ(dialogs.Shown().back().text,
            "Delete the run of M-101 taken 2026-03-01 09:00:00, and its readings, from the test records?");
  Settled(worker);
  EXPECT_EQ(window.RunCount(), 3u);
  dialogs.QueueAnswer(box::kResultYes);
  EXPECT_TRUE(window.DeleteRun(runs[2]));
  Settled(worker);
  EXPECT_EQ(window.RunCount(), 2u);
  bool opened = false;
  window.Open(runs[2], [&](TestRun, std::optional<Asset>) { opened = true; });
  Settled(worker);
  EXPECT_FALSE(opened);
  EXPECT_EQ(dialogs.Shown().back().text, "The run is no longer in the test records.");
}

// Through the forms: a run taken under a tag no asset has yet is moved there, the asset
// made on the spot with its details; a temperature typed wrong is said and the form shown
// again as typed; an asset cannot take another's tag; two runs overlaid.
TEST_F(RecordsWindowTest, RunsAndAssetsAreChangedThroughTheForms) {
  RecordsWindow window(worker, dialogs);
  Show(window, pump.id);
  test::ScriptedForms forms;
  forms.Fill({{field::kAsset, "G-2"}, {field::kWinding, "twenty"}})
      .Fill({{field::kWinding, "20"}, {field::kOperator, "Ann"}})
      .Fill({{field::kDescription, "Generator 2"}, {field::kRatedKv, "11"}, {field::kClass, "F"}, {field::kForm, "form-wound"},
             {field::kEra, "1970 or later"}});
  dialogs.QueueAnswer(box::kResultYes);  // make G-2
  dialogs.QueueAnswer(box::kResultYes);  // move the run there
  ASSERT_TRUE(window.EditRun(runs[1], forms));
  Settled(worker);
  ASSERT_EQ(forms.shown.size(), 3u);
  EXPECT_EQ(forms.shown[0].Field(field::kAsset).value, "M-101") << "the run's asset offered first";
  EXPECT_EQ(forms.shown[1].Field(field::kWinding).value, "twenty") << "shown again as typed";
  EXPECT_EQ(forms.shown[1].focus, field::kWinding) << "in the field refused";
  EXPECT_EQ(forms.shown[2].caption, "New asset");
  EXPECT_EQ(forms.shown[2].Field(field::kTag).value, "G-2");
  ASSERT_EQ(dialogs.Shown().size(), 3u);
  EXPECT_EQ(dialogs.Shown()[0].text, "Winding temperature, \u00b0C: \"twenty\" is not a number.");
  EXPECT_EQ(dialogs.Shown()[1].text, "There is no asset G-2 yet. Make it now, with its details?");
  EXPECT_EQ(window.RunCount(), 2u) << "moved off the pump";
  window.SetSearch("generator");
  Settled(worker);
  ASSERT_EQ(window.ShownAssets().size(), 1u);
  EXPECT_EQ(window.Selected()->tag, "G-2");
  ASSERT_EQ(window.RunCount(), 1u);
  EXPECT_EQ(window.RunAt(0).operatorName, "Ann");
  EXPECT_EQ(window.RunAt(0).r60Corrected, 175);
  EXPECT_EQ(window.RunAt(0).verdict, VerdictKind::Pass) << window.RunAt(0).verdictText;

  // Another asset's tag is refused, and nothing changes when the operator then cancels.
  forms.Fill({{field::kTag, "F-7"}}).Cancel();
  EXPECT_FALSE(window.EditSelectedAsset(forms));
  EXPECT_EQ(dialogs.Shown().back().text, "Another asset has the tag F-7.");
  EXPECT_EQ(window.Selected()->tag, "G-2");

  // A new asset is selected once made.
  forms.Fill({{field::kTag, "T-1"}, {field::kKind, "transformer"}});
  ASSERT_TRUE(window.NewAsset(forms));
  Settled(worker);
  ASSERT_TRUE(window.Selected());
  EXPECT_EQ(window.Selected()->tag, "T-1");
  EXPECT_EQ(window.Selected()->rating.kind, AssetKind::Transformer);

  std::vector<ComparedRun> compared;
  window.Compare({runs[0], runs[2]}, [&](std::vector<ComparedRun> got) { compared = std::move(got); });
  Settled(worker);
  ASSERT_EQ(compared.size(), 2u);
  EXPECT_EQ(compared[0].label, "run " + std::to_string(runs[0]) + ", 2022-03-01 09:00:00, 5,000 V, 30 \u00b0C");
  EXPECT_EQ(compared[1].readings.size(), 600u);
}

// Records out of reach are said where the window is, naming them, and what was read stays
// shown; once they can be read again the window says nothing more of it.
TEST_F(RecordsWindowTest, RecordsOutOfReachAreSaidAndWhatWasShownStays) {
  RecordsWindow window(worker, dialogs);
  Show(window, pump.id);
  ASSERT_EQ(window.RunCount(), 3u);
  RecordsWorker nowhere("DSN=kelvatrix-records-nowhere;PWD=s3cret", loop);
  RecordsWindow unreachable(nowhere, dialogs);
  unreachable.Refresh();
  Settled(nowhere);
  EXPECT_TRUE(dialogs.Shown().empty()) << "no box: a lasting word in the window";
  EXPECT_EQ(unreachable.Unreachable().rfind("The test records at DSN=kelvatrix-records-nowhere;PWD=... cannot be read now: ", 0),
            0u)
      << unreachable.Unreachable();
  EXPECT_EQ(unreachable.Source(), "DSN=kelvatrix-records-nowhere;PWD=...");
  EXPECT_EQ(unreachable.PlantLine(), "") << "no counts claimed for a plant never read";
  test::ScriptedForms forms;
  EXPECT_FALSE(unreachable.EditPlant(forms));
  EXPECT_TRUE(forms.shown.empty()) << "figures never read are not offered as the plant's";
  EXPECT_EQ(window.Source(), "kelvatrix");
  EXPECT_TRUE(window.Unreachable().empty());
}

// Answers come in order, and only the newest read counts; an answer for a window gone is
// given to nobody.
TEST_F(RecordsWindowTest, OnlyTheNewestReadIsTakenAndNothingReachesAWindowGone) {
  auto window = std::make_unique<RecordsWindow>(worker, dialogs);
  std::vector<bool> shown;
  window->SetShown([&](bool assets) { shown.push_back(assets); });
  window->Refresh();
  window->SelectAsset(pump.id);
  window->SelectAsset(fan.id);
  Settled(worker);
  ASSERT_TRUE(window->Selected());
  EXPECT_EQ(window->Selected()->tag, "F-7");
  EXPECT_EQ(window->RunCount(), 0u);
  window->Refresh();
  window.reset();
  Settled(worker);
  EXPECT_FALSE(shown.empty());
}

#else

// On a server the worker connects through a driver that sets the process's locale while
// it connects; the window meanwhile changes a run and reads, over and over.
TEST(RecordsWindowOnAServer, ReadsAndChangesGoInOrder) {
  const std::string connection = test::FreshPostgresDatabase();
  Asset motor;
  motor.tag = "M-7";
  std::int64_t run = 0;
  {
    RecordStore store(connection);
    motor.id = store.AddAsset(motor);
    std::vector<RunRow> rows;
    for (int t = 1; t <= 600; ++t) rows.push_back({std::to_string(t), "1000", std::to_string(50 + t), "M ohm"});
    run = store.KeepRun(RecordsOfDownload(rows, motor, {}, {"2026-01-05 10:00:00", 60}, "bench")[0]);
  }
  ScriptedDialogs dialogs;
  QueueMessageLoop loop;
  RecordsWorker worker(connection, loop);
  RecordsWindow window(worker, dialogs);
  window.Refresh();
  window.SelectAsset(motor.id);
  const auto settle = [&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((worker.Pending() > 0 || window.RunCount() == 0) && std::chrono::steady_clock::now() < deadline) {
      loop.WaitForMessages(std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
      loop.ProcessMessages();
    }
  };
  for (int round = 0; round < 5; ++round) {
    settle();
    ASSERT_EQ(window.RunCount(), 1u);
    if (round > 0) {
      EXPECT_EQ(window.RunAt(0).operatorName, "Operator " + std::to_string(round - 1));
    }
    test::ScriptedForms forms;
    forms.Fill({{field::kOperator, "Operator " + std::to_string(round)}});
    ASSERT_TRUE(window.EditRun(run, forms)) << round << " " << forms.shown.size() << " " << dialogs.Shown().size()
                                            << (dialogs.Shown().empty() ? "" : dialogs.Shown().back().text);
    window.Refresh();
  }
  settle();  // a worker left busy would be let go and outlive the test
  EXPECT_TRUE(dialogs.Shown().empty());
}

// Closed while its worker waits on a server that never answers: the program goes on at
// once, and nothing comes of the job afterwards.
TEST(RecordsWindowOnAServer, AWorkerWaitingOnASilentServerIsLetGoAtOnce) {
  const test::SilentServer silent;
  const std::string server = test::FreshPostgresDatabase();
  ScriptedDialogs dialogs;
  QueueMessageLoop loop;
  auto worker = std::make_unique<RecordsWorker>(silent.PostgresConnection(server.substr(0, server.find(';'))), loop);
  auto window = std::make_unique<RecordsWindow>(*worker, dialogs);
  window->SetShown([](bool) { ADD_FAILURE() << "answered"; });
  window->Refresh();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the worker connecting
  EXPECT_TRUE(worker->Busy());
  const auto start = std::chrono::steady_clock::now();
  window.reset();
  worker.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  loop.ProcessMessages();
  EXPECT_TRUE(dialogs.Shown().empty());
  // The job let go ends with its connection's timeout; this program ends after it.
  EXPECT_EQ(RecordsWorker::LetGoAndStillWorking(), 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while (RecordsWorker::LetGoAndStillWorking() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(RecordsWorker::LetGoAndStillWorking(), 0);
}

#endif

}  // namespace
}  // namespace kelvatrix
