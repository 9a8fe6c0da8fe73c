// The records database of a plant after years of testing, made here: RUNS runs of 600
// readings each over ASSETS assets (default 10,000 runs over 100 assets: 6 million
// readings), on SQLite and on a PostgreSQL server started for it. Then what the records
// window asks of it: an asset's runs with their figures (its history and trend), and one
// run's readings; each the median and slowest of 50 asks, in ms.
// Usage: records_query_bench [RUNS [ASSETS]]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "odbc_test_source.h"
#include "platform/queue_message_loop.h"
#include "postgres_test_server.h"
#include "app/records_window.h"
#include "platform/scripted_dialogs.h"
#include "recording_canvas.h"
#include "store/record_store.h"
#include "store/test_record.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// A run of an asset on day `day` since 2016, its resistance curve a little lower each year.
kelvatrix::TestRun RunOn(std::int64_t asset, int day, int number) {
  kelvatrix::TestRun run;
  run.assetId = asset;
  char when[32];
  std::snprintf(when, sizeof when, "%04d-%02d-%02d 08:%02d:00", 2016 + day / 365, 1 + day % 365 / 31,
                1 + day % 365 % 28, number % 60);
  run.takenAt = when;
  run.operatorName = "generator";
  run.windingC = 20 + number % 15;
  run.testVolts = 5000;
  run.durationSeconds = 600;
  const double scale = 1.0 - day / 4000.0;
  run.r60 = 11200 * scale;
  run.r600 = 38600 * scale;
  run.pi = 38600.0 / 11200;
  run.r60Corrected = *run.r60 * 0.5;
  run.verdict = kelvatrix::VerdictKind::Pass;
  run.verdictText = "Pass";
  for (int t = 1; t <= 600; ++t) run.readings.push_back({t, 5000, scale * 38600 * (1 - 0.7 * std::exp(-t / 150.0))});
  return run;
}

struct Figures {
  double median;
  double slowest;
};

template <typename Ask>
Figures Time(int times, Ask ask) {
  std::vector<double> ms;
  for (int i = 0; i < times; ++i) {
    const auto start = Clock::now();
    ask(i);
    ms.push_back(Ms(start));
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

void Measure(const char* where, const std::string& connection, int runs, int assets) {
  kelvatrix::RecordStore store(connection);
  std::vector<std::int64_t> assetIds;
  for (int a = 0; a < assets; ++a) {
    kelvatrix::Asset asset;
    asset.tag = "M-" + std::to_string(100 + a);
    assetIds.push_back(store.AddAsset(asset));
  }
  std::vector<std::int64_t> runIds;
  const auto made = Clock::now();
  for (int r = 0; r < runs; ++r) {
    const int a = r % assets;
    runIds.push_back(store.KeepRun(RunOn(assetIds[static_cast<std::size_t>(a)], (r / assets) * 30 % 3650, r)));
  }
  const double making = Ms(made);
  const Figures history = Time(50, [&](int i) { store.RunsOf(assetIds[static_cast<std::size_t>(i % assets)]); });
  const Figures readings = Time(50, [&](int i) { store.Run(runIds[static_cast<std::size_t>(i * 7919 % runs)]); });
  // What the records window reads when it opens: every asset with its runs counted and
  // its last test.
  const Figures summaries = Time(20, [&](int) { store.AssetSummaries(); });
  // The records window's logic opening: the assets read, one selected, its runs read and
  // its trend drawn (on a canvas that keeps the calls: the drawing's own cost, not a
  // screen's).
  kelvatrix::ScriptedDialogs dialogs;
  kelvatrix::QueueMessageLoop loop;
  kelvatrix::RecordsWorker worker(connection, loop);
  kelvatrix::RecordsWindow window(worker, dialogs);
  const auto settled = [&] {
    while (worker.Pending() > 0) {
      loop.WaitForMessages(Clock::now() + std::chrono::milliseconds(20));
      loop.ProcessMessages();
    }
  };
  const Figures opened = Time(20, [&](int i) {
    window.Refresh();
    settled();
    window.SelectAsset(assetIds[static_cast<std::size_t>(i % assets)]);
    settled();
    kelvatrix::test::RecordingCanvas canvas;
    kelvatrix::DrawTrend(canvas, {0, 0, 800, 400}, window.Trend(), window.Limits(), window.Style());
  });
  std::printf("%s: %d runs of 600 readings over %d assets made in %.1f s (%.2f ms a run); an asset's %d runs: "
              "median %.2f ms, slowest %.2f ms; one run's 600 readings: median %.2f ms, slowest %.2f ms; every "
              "asset with its last test: median %.2f ms, slowest %.2f ms; the records window's logic opened on an "
              "asset, its trend drawn: median %.2f ms, slowest %.2f ms\n",
              where, runs, assets, making / 1000, making / runs, runs / assets, history.median, history.slowest,
              readings.median, readings.slowest, summaries.median, summaries.slowest, opened.median, opened.slowest);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  const int assets = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, runs) : std::min(100, runs);
  kelvatrix::test::OdbcTestSource source;
  Measure("SQLite", "DSN=kelvatrix", runs, assets);
  Measure("PostgreSQL", kelvatrix::test::FreshPostgresDatabase(), runs, assets);
  return 0;
}
