// The plant's state over a plant's records after years of testing (RUNS runs over ASSETS
// assets; default 10,000 over 200), on SQLite and on a PostgreSQL server started for it:
// what --records-due and the records window ask. Two figures, each the median and
// slowest of 20 in ms, and per run in microseconds: the records read (the plant's figures,
// the assets, every run's figures, the profiles: four queries) and the state worked out
// from them (each asset's Watch, forecast and due date, most urgent first). Both are done
// beside the window's thread, on the records worker; the window takes the result. A third
// figure is what the window's thread does with it: the records window's answer taken
// (the assets filtered and sorted) and every row's texts made, as a front end shows them;
// against a frame, 16.7 ms.
// Usage: plant_state_bench [RUNS [ASSETS]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/records_window.h"
#include "odbc_test_source.h"
#include "platform/queue_message_loop.h"
#include "platform/scripted_dialogs.h"
#include "plant_records.h"
#include "postgres_test_server.h"
#include "records/plant_state.h"
#include "records/run_record.h"
#include "views/calendar.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename Step>
std::pair<double, double> MedianAndSlowestMs(int times, Step step) {
  std::vector<double> ms;
  for (int i = 0; i < times; ++i) {
    const auto start = Clock::now();
    step();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

void Measure(const char* where, const std::string& connection, int runs, int assets) {
  kelvatrix::RecordStore store(connection);
  plant::Fill(store, runs, assets);
  const double today = *kelvatrix::DayOfLocalTime("2026-12-16");
  kelvatrix::PlantSettings plant;
  std::vector<kelvatrix::Asset> assetList;
  std::vector<kelvatrix::TestRun> figures;
  std::vector<kelvatrix::Profile> profiles;
  const auto [readMs, readSlowest] = MedianAndSlowestMs(20, [&] {
    plant = store.Plant();
    assetList = store.Assets();
    figures = store.RunFigures();
    profiles = kelvatrix::AllProfiles(store);
  });
  kelvatrix::PlantState state;
  const auto [workMs, workSlowest] = MedianAndSlowestMs(
      20, [&] { state = kelvatrix::PlantStateOf(plant, assetList, figures, profiles, today); });
  int overdue = 0, watched = 0, forecast = 0;
  for (const kelvatrix::AssetOutlook& a : state.assets) {
    overdue += a.state == kelvatrix::AssetOutlook::State::Overdue;
    watched += a.watched;
    forecast += a.forecast.crossingDay.has_value();
  }
  // The window's thread: the answer of a Refresh taken and its rows made.
  kelvatrix::QueueMessageLoop loop;
  kelvatrix::RecordsWorker worker(connection, loop);
  kelvatrix::ScriptedDialogs dialogs;
  kelvatrix::RecordsWindow window(worker, dialogs);
  window.SetToday([today] { return today; });
  std::size_t texts = 0;
  window.SetShown([&](bool) {
    for (const kelvatrix::AssetSummary& summary : window.ShownAssets()) texts += window.AssetColumns(summary).size();
  });
  std::vector<double> shown;
  for (int i = 0; i < 20; ++i) {
    window.Refresh();
    while (window.Reading()) {
      loop.WaitForMessages(Clock::now() + std::chrono::seconds(1));
      const auto start = Clock::now();
      loop.ProcessMessages();
      if (!window.Reading()) shown.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
  std::sort(shown.begin(), shown.end());
  const double perRun = 1000.0 / std::max<std::size_t>(figures.size(), 1);
  std::printf("%s, %zu runs of %zu assets: read %.2f ms (slowest %.2f; %.2f us a run), worked out %.2f ms "
              "(slowest %.2f; %.2f us a run), shown on the window's thread %.2f ms (slowest %.2f; %.0f %% of a "
              "frame, %zu texts); %d overdue, %d Watch, %d forecast to cross\n",
              where, figures.size(), assetList.size(), readMs, readSlowest, readMs * perRun, workMs, workSlowest,
              workMs * perRun, shown[shown.size() / 2], shown.back(), shown[shown.size() / 2] / (1000.0 / 60) * 100,
              texts / 20, overdue, watched, forecast);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  const int assets = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, runs) : std::min(200, runs);
  kelvatrix::test::OdbcTestSource source;
  Measure("SQLite", "DSN=kelvatrix", runs, assets);
  Measure("PostgreSQL", kelvatrix::test::FreshPostgresDatabase(), runs, assets);
  return 0;
}
