// The records window's logic: assets searched and summed, an asset's runs and trend, a
// run's conditions changed (its figures and verdict following), a run moved and deleted,
// an asset's limits changed (its runs judged again), and records that cannot be read.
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

  test::OdbcTestSource source;
  ScriptedDialogs dialogs;
  Asset pump, fan;
  std::vector<std::int64_t> runs;
};

TEST_F(RecordsWindowTest, AssetsAreSearchedAndAnAssetsRunsAndTrendShown) {
  RecordsWindow window("DSN=kelvatrix", dialogs);
  ASSERT_TRUE(window.Refresh());
  ASSERT_EQ(window.ShownAssets().size(), 2u);
  EXPECT_EQ(window.ShownAssets()[1].asset.tag, "M-101");
  EXPECT_EQ(window.ShownAssets()[1].runs, 3);
  EXPECT_EQ(window.ShownAssets()[1].lastTakenAt, "2026-03-01 09:00:00");
  for (const auto& [search, tag] : {std::pair{"pump", "M-101"}, std::pair{"m-1", "M-101"}, std::pair{"FAN", "F-7"}}) {
    window.SetSearch(search);
    ASSERT_EQ(window.ShownAssets().size(), 1u) << search;
    EXPECT_EQ(window.ShownAssets()[0].asset.tag, tag);
  }
  window.SetSearch("nothing like it");
  EXPECT_TRUE(window.ShownAssets().empty());

  ASSERT_TRUE(window.SelectAsset(pump.id));
  ASSERT_EQ(window.Runs().size(), 3u);
  // R(60 s) is 700 M ohm; at 30 degC that is 350 at 40, above 100: Pass; the 2024 run
  // had no temperature: no corrected figure, no resistance point on the trend.
  const std::vector<std::string> columns = window.RunColumns(window.Runs()[0]);
  EXPECT_EQ(columns, (std::vector<std::string>{"2022-03-01 09:00:00", "5,000 V", "700 M ohm", "350 M ohm at 40 \u00b0C",
                                               "1.75", "8.71", "Pass", "", "bench"}));
  const std::vector<TrendPoint> trend = window.Trend();
  ASSERT_EQ(trend.size(), 3u);
  EXPECT_FALSE(trend[1].resistance);
  EXPECT_EQ(trend[2].resistance, 350);
  const TrendLimits limits = window.Limits();
  EXPECT_EQ(limits.resistance, 100);
  EXPECT_EQ(limits.pi, 2.0);
  EXPECT_FALSE(limits.dar);
}

TEST_F(RecordsWindowTest, ChangesFollowIntoTheFiguresAndTheVerdict) {
  RecordsWindow window("DSN=kelvatrix", dialogs);
  ASSERT_TRUE(window.Refresh());
  ASSERT_TRUE(window.SelectAsset(pump.id));
  TestRun run = window.Runs()[1];
  ASSERT_EQ(run.verdict, VerdictKind::NotAssessed);
  run.windingC = 20;  // 700 x 0.5^((40 - 20) / 10) = 175 at 40 degC
  run.notes = "temperature read off the RTD later";
  ASSERT_TRUE(window.ChangeRun(run));
  EXPECT_EQ(window.Runs()[1].r60Corrected, 175);
  EXPECT_EQ(window.Runs()[1].verdict, VerdictKind::Pass);
  EXPECT_EQ(window.Runs()[1].notes, "temperature read off the RTD later");

  // The plant's own minimum of 300 M ohm: the 20 degC run fails, the others pass.
  Asset strict = pump;
  strict.rating.own.minResistanceMegaOhm = 300;
  ASSERT_TRUE(window.ChangeAsset(strict));
  EXPECT_EQ(window.Runs()[1].verdict, VerdictKind::Fail);
  EXPECT_EQ(window.Runs()[0].verdict, VerdictKind::Pass);
  EXPECT_EQ(window.Limits().resistance, 300);

  // Taken under the wrong tag: moved to the fan, judged there (no limits of a fan).
  run = window.Runs()[2];
  run.assetId = fan.id;
  ASSERT_TRUE(window.ChangeRun(run));
  EXPECT_EQ(window.Runs().size(), 2u);
  ASSERT_TRUE(window.SelectAsset(fan.id));
  ASSERT_EQ(window.Runs().size(), 1u);
  EXPECT_EQ(window.Runs()[0].verdict, VerdictKind::NotAssessed);

  // Deleted only after a yes.
  dialogs.QueueAnswer(box::kResultNo);
  EXPECT_FALSE(window.DeleteRun(runs[2]));
  EXPECT_EQ(window.Runs().size(), 1u);
  EXPECT_EQ(dialogs.Shown().back().flags, box::kQuestionDefaultNo);
  dialogs.QueueAnswer(box::kResultYes);
  EXPECT_TRUE(window.DeleteRun(runs[2]));
  EXPECT_TRUE(window.Runs().empty());
  EXPECT_FALSE(window.OpenRun(runs[2]));
}

// Through the forms: a run taken under a tag no asset has yet is moved there, the asset
// made on the spot with its details; a temperature typed wrong is said and the form shown
// again as typed; an asset cannot take another's tag; two runs overlaid.
TEST_F(RecordsWindowTest, RunsAndAssetsAreChangedThroughTheForms) {
  RecordsWindow window("DSN=kelvatrix", dialogs);
  ASSERT_TRUE(window.Refresh());
  ASSERT_TRUE(window.SelectAsset(pump.id));
  test::ScriptedForms forms;
  forms.Fill({{field::kAsset, "G-2"}, {field::kWinding, "twenty"}})
      .Fill({{field::kWinding, "20"}, {field::kOperator, "Ann"}})
      .Fill({{field::kDescription, "Generator 2"}, {field::kRatedKv, "11"}, {field::kClass, "F"}, {field::kForm, "form-wound"},
             {field::kEra, "1970 or later"}});
  dialogs.QueueAnswer(box::kResultYes);  // make G-2
  ASSERT_TRUE(window.EditRun(runs[1], forms));
  ASSERT_EQ(forms.shown.size(), 3u);
  EXPECT_EQ(forms.shown[0].Field(field::kAsset).value, "M-101") << "the run's asset offered first";
  EXPECT_EQ(forms.shown[1].Field(field::kWinding).value, "twenty") << "shown again as typed";
  EXPECT_EQ(forms.shown[2].caption, "New asset");
  EXPECT_EQ(forms.shown[2].Field(field::kTag).value, "G-2");
  ASSERT_EQ(dialogs.Shown().size(), 2u);
  EXPECT_EQ(dialogs.Shown()[0].text, "Winding temperature, \u00b0C: \"twenty\" is not a number.");
  EXPECT_EQ(dialogs.Shown()[1].text, "There is no asset G-2 yet. Make it now, with its details?");
  EXPECT_EQ(window.Runs().size(), 2u) << "moved off the pump";
  window.SetSearch("generator");
  ASSERT_EQ(window.ShownAssets().size(), 1u);
  ASSERT_TRUE(window.SelectAsset(window.ShownAssets()[0].asset.id));
  ASSERT_EQ(window.Runs().size(), 1u);
  EXPECT_EQ(window.Runs()[0].operatorName, "Ann");
  EXPECT_EQ(window.Runs()[0].r60Corrected, 175);
  EXPECT_EQ(window.Runs()[0].verdict, VerdictKind::Pass) << window.Runs()[0].verdictText;

  // Another asset's tag is refused, and nothing changes when the operator then cancels.
  forms.Fill({{field::kTag, "F-7"}}).Cancel();
  EXPECT_FALSE(window.EditSelectedAsset(forms));
  EXPECT_EQ(dialogs.Shown().back().text, "Another asset has the tag F-7.");
  EXPECT_EQ(window.Selected()->tag, "G-2");

  // A new asset is selected once made.
  forms.Fill({{field::kTag, "T-1"}, {field::kKind, "transformer"}});
  ASSERT_TRUE(window.NewAsset(forms));
  EXPECT_EQ(window.Selected()->tag, "T-1");
  EXPECT_EQ(window.Selected()->rating.kind, AssetKind::Transformer);

  const std::vector<ComparedRun> compared = window.Comparison({runs[0], runs[2]});
  ASSERT_EQ(compared.size(), 2u);
  EXPECT_EQ(compared[0].label, "run " + std::to_string(runs[0]) + ", 2022-03-01 09:00:00, 5,000 V, 30 \u00b0C");
  EXPECT_EQ(compared[1].readings.size(), 600u);
}

TEST_F(RecordsWindowTest, RecordsThatCannotBeReadAreSaid) {
  RecordsWindow window("DSN=kelvatrix-records-nowhere", dialogs);
  EXPECT_FALSE(window.Refresh());
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].caption, "Test records");
  EXPECT_EQ(dialogs.Shown()[0].text.rfind("The test records could not be read: ", 0), 0u) << dialogs.Shown()[0].text;
  EXPECT_TRUE(window.ShownAssets().empty());
}

// The window reading on its reader thread, as both front ends have it.
class BackgroundReadingTest : public RecordsWindowTest {
 protected:
  // Runs what comes until the window awaits nothing more.
  void AnswersTaken(const RecordsWindow& window) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (window.Reading() && std::chrono::steady_clock::now() < deadline) {
      loop.WaitForMessages(std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
      loop.ProcessMessages();
    }
    ASSERT_FALSE(window.Reading());
  }
  // Waits until an answer is there, without taking it.
  void AnswerWaiting() { loop.WaitForMessages(std::chrono::steady_clock::now() + std::chrono::seconds(20)); }

  QueueMessageLoop loop;
  std::vector<bool> shown;  // each time the window was given what was read: with the assets or not
};

TEST_F(BackgroundReadingTest, WhatIsReadIsShownOnceAndOnlyTheNewestAnswerIsTaken) {
  RecordsWindow window("DSN=kelvatrix", dialogs);
  window.ReadInBackground(loop, [&](bool assets) { shown.push_back(assets); });
  window.RefreshLater();
  EXPECT_TRUE(window.Reading());
  EXPECT_TRUE(window.ShownAssets().empty());
  AnswersTaken(window);
  EXPECT_EQ(shown, std::vector<bool>{true});
  ASSERT_EQ(window.ShownAssets().size(), 2u);

  // Chosen one after the other faster than read: the window ends on the last one chosen.
  window.SelectAssetLater(pump.id);
  window.SelectAssetLater(fan.id);
  AnswersTaken(window);
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
  ASSERT_TRUE(window.Selected());
  EXPECT_EQ(window.Selected()->tag, "F-7");
  EXPECT_TRUE(window.Runs().empty());

  // Read again, the pump chosen meanwhile: its runs come with the assets.
  window.RefreshLater();
  window.SelectAssetLater(pump.id);
  AnswersTaken(window);
  EXPECT_EQ(shown.back(), true);
  EXPECT_EQ(window.Selected()->tag, "M-101");
  EXPECT_EQ(window.Runs().size(), 3u);
}

TEST_F(BackgroundReadingTest, AnAnswerOlderThanAChangeOrTheWindowIsDropped) {
  auto window = std::make_unique<RecordsWindow>("DSN=kelvatrix", dialogs);
  window->ReadInBackground(loop, [&](bool assets) { shown.push_back(assets); });
  window->SelectAssetLater(pump.id);
  AnswersTaken(*window);
  ASSERT_EQ(window->Runs().size(), 3u);

  // Read before a run is deleted, taken after: the window keeps what it read after the delete.
  window->RefreshLater();
  AnswerWaiting();
  dialogs.QueueAnswer(box::kResultYes);
  ASSERT_TRUE(window->DeleteRun(runs[0]));
  loop.ProcessMessages();
  EXPECT_FALSE(window->Reading());
  EXPECT_EQ(window->Runs().size(), 2u);
  EXPECT_EQ(window->ShownAssets()[1].runs, 2);
  EXPECT_EQ(shown.size(), 1u);

  // Closed with an answer on its way: nothing is given to the window gone.
  window->RefreshLater();
  AnswerWaiting();
  window.reset();
  loop.ProcessMessages();
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(BackgroundReadingTest, RecordsThatCannotBeReadAreSaidOnce) {
  RecordsWindow window("DSN=kelvatrix-records-nowhere", dialogs);
  window.ReadInBackground(loop, [&](bool assets) { shown.push_back(assets); });
  window.RefreshLater();
  AnswersTaken(window);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].text.rfind("The test records could not be read: ", 0), 0u) << dialogs.Shown()[0].text;
  EXPECT_EQ(shown, std::vector<bool>{true});  // shown again as it was, no longer reading
  EXPECT_TRUE(window.ShownAssets().empty());
}

// On a server the reader connects through a driver that sets the process's locale while it
// connects; the window thread meanwhile makes its own connection and changes a run.
TEST(BackgroundReadingOnAServer, TheReaderAndTheWindowWorkSideBySide) {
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
  int shown = 0;
  RecordsWindow window(connection, dialogs);
  window.ReadInBackground(loop, [&](bool) { ++shown; });
  for (int round = 0; round < 5; ++round) {
    window.RefreshLater();
    window.SelectAssetLater(motor.id);
    std::optional<TestRun> changed = window.OpenRun(run);
    ASSERT_TRUE(changed);
    changed->operatorName = "Operator " + std::to_string(round);
    ASSERT_TRUE(window.ChangeRun(*changed));
    window.RefreshLater();
    window.SelectAssetLater(motor.id);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (window.Reading() && std::chrono::steady_clock::now() < deadline) {
      loop.WaitForMessages(std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
      loop.ProcessMessages();
    }
    ASSERT_FALSE(window.Reading());
    ASSERT_EQ(window.Runs().size(), 1u);
    EXPECT_EQ(window.Runs()[0].operatorName, "Operator " + std::to_string(round));
  }
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_GE(shown, 5);
}

// Closed while its reader waits on a server that never answers: the window closes at
// once, and nothing comes of the read afterwards.
TEST(BackgroundReadingOnAServer, AWindowWaitingOnASilentServerClosesAtOnce) {
  const test::SilentServer silent;
  const std::string server = test::FreshPostgresDatabase();
  ScriptedDialogs dialogs;
  QueueMessageLoop loop;
  auto window = std::make_unique<RecordsWindow>(silent.PostgresConnection(server.substr(0, server.find(';'))), dialogs);
  window->ReadInBackground(loop, [](bool) { ADD_FAILURE() << "answered"; });
  window->RefreshLater();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the reader connecting
  const auto start = std::chrono::steady_clock::now();
  window.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  loop.ProcessMessages();
  EXPECT_TRUE(dialogs.Shown().empty());
  // The read let go ends with its connection's timeout; this program ends after it.
  EXPECT_EQ(RecordsReader::LetGoAndStillReading(), 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while (RecordsReader::LetGoAndStillReading() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(RecordsReader::LetGoAndStillReading(), 0);
}

}  // namespace
}  // namespace kelvatrix
