// Keeping a run of 600 readings as a test record: its time per run (median and slowest of
// RUNS runs) on SQLite, through the program's own kind of data source, and on a
// PostgreSQL server started for the measurement, as a plant's; and per reading.
// Usage: record_keep_bench [RUNS]   (default 50)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "odbc_test_source.h"
#include "postgres_test_server.h"
#include "store/record_store.h"
#include "store/test_record.h"

namespace {

using Clock = std::chrono::steady_clock;

kelvatrix::TestRun SixHundredReadings() {
  kelvatrix::TestRun run;
  run.takenAt = "2026-12-13 08:15:00";
  run.operatorName = "bench";
  run.windingC = 30;
  run.r60 = 11200;
  run.verdict = kelvatrix::VerdictKind::Pass;
  for (int t = 1; t <= 600; ++t) run.readings.push_back({t, 5000, t * 64.3});
  return run;
}

void Measure(const char* where, const std::string& connection, int runs) {
  kelvatrix::RecordStore store(connection);
  const kelvatrix::TestRun run = SixHundredReadings();
  store.KeepRun(run);  // the statements prepared, the tables warm
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    store.KeepRun(run);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  std::printf("%s: keeping a run of 600 readings: median %.2f ms, slowest %.2f ms (%d runs); %.1f us a reading\n", where,
              median, ms.back(), runs, median * 1000 / 600);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  kelvatrix::test::OdbcTestSource source;
  Measure("SQLite", "DSN=kelvatrix", runs);
  Measure("PostgreSQL", kelvatrix::test::FreshPostgresDatabase(), runs);
  return 0;
}
