// How long the window's thread is held, at any one time, while the records are worked on
// beside it: a download's run kept into a server that takes the connection and never
// answers, and a run changed in the records window (SQLite and PostgreSQL). A frame is
// 16.7 ms; the figures are the longest single hold and the holds together, in ms, and the
// longest hold as a share of a frame.
//
//   records_hold_bench [RUNS]   RUNS times each (default 20), medians and the slowest
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/records_window.h"
#include "app/run_keeping.h"
#include "odbc_test_source.h"
#include "platform/queue_message_loop.h"
#include "platform/scripted_dialogs.h"
#include "postgres_test_server.h"
#include "records/run_record.h"
#include "scripted_forms.h"
#include "silent_server.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Holds {
  double longest = 0;
  double total = 0;
  void Add(Clock::duration held) {
    longest = std::max(longest, Ms(held));
    total += Ms(held);
  }
};

// Runs the loop for `span`, or until `done`, each pass over the messages a hold.
template <typename Done>
void Pump(kelvatrix::QueueMessageLoop& loop, Holds& holds, Clock::duration span, Done done) {
  const auto end = Clock::now() + span;
  while (Clock::now() < end && !done()) {
    loop.WaitForMessages(std::min(end, Clock::now() + std::chrono::milliseconds(20)));
    const auto start = Clock::now();
    loop.ProcessMessages();
    holds.Add(Clock::now() - start);
  }
}

template <typename Step>
Holds Timed(Holds& holds, Step step) {
  const auto start = Clock::now();
  step();
  holds.Add(Clock::now() - start);
  return holds;
}

void Report(const char* what, std::vector<Holds> runs) {
  std::sort(runs.begin(), runs.end(), [](const Holds& a, const Holds& b) { return a.longest < b.longest; });
  const Holds& median = runs[runs.size() / 2];
  std::printf("%s: the window's thread held at most %.2f ms at once (median; slowest %.2f ms), %.1f %% of a frame; "
              "%.2f ms in all\n",
              what, median.longest, runs.back().longest, median.longest / (1000.0 / 60) * 100, median.total);
}

// A download of 600 readings kept into a server that never answers: the journal written,
// the keep handed to the worker, which waits on the server's login timeout.
Holds KeepIntoSilence(const std::string& silent, const std::string& databaseFile) {
  kelvatrix::QueueMessageLoop loop;
  kelvatrix::RecordsWorker worker(silent, loop);
  kelvatrix::RunKeeping keeping(worker, kelvatrix::RunJournal(databaseFile));
  keeping.Next() = {"M-1", 30.0, 50.0, "bench", ""};
  Holds holds;
  std::string error;
  Timed(holds, [&] { keeping.DownloadStarts(); });
  Timed(holds, [&] { keeping.RunStarts(error); });
  for (int t = 1; t <= 600; ++t) keeping.Stored({t, 5000.0, 100.0 + t});
  Timed(holds, [&] { keeping.DownloadEnded(""); });
  // The window goes on meanwhile: nothing it does waits on the worker.
  Pump(loop, holds, std::chrono::milliseconds(300), [] { return false; });
  return holds;
}

// A run's temperature changed in the records window, and the window shown anew.
Holds ChangeARun(kelvatrix::RecordsWorker& worker, kelvatrix::QueueMessageLoop& loop, std::int64_t asset,
                 std::int64_t run, int round) {
  kelvatrix::ScriptedDialogs dialogs;
  kelvatrix::RecordsWindow window(worker, dialogs);
  const auto settled = [&] { return worker.Pending() == 0; };
  Holds ignored;
  window.Refresh();
  window.SelectAsset(asset);
  Pump(loop, ignored, std::chrono::seconds(30), settled);
  Holds holds;
  kelvatrix::test::ScriptedForms forms;
  forms.Fill({{kelvatrix::field::kWinding, std::to_string(20 + round % 10)}});
  Timed(holds, [&] { window.EditRun(run, forms); });
  Pump(loop, holds, std::chrono::seconds(30), settled);
  return holds;
}

void ChangeRuns(const char* where, const std::string& connection, int runs) {
  std::int64_t asset = 0, run = 0;
  {
    kelvatrix::RecordStore store(connection);
    kelvatrix::Asset motor;
    motor.tag = "M-7";
    motor.id = asset = store.AddAsset(motor);
    std::vector<kelvatrix::RunRow> rows;
    for (int t = 1; t <= 600; ++t) rows.push_back({std::to_string(t), "5000", std::to_string(100 + t), "M ohm"});
    for (int i = 0; i < 50; ++i) {
      run = store.KeepRun(kelvatrix::RecordsOfDownload(rows, motor, {}, {"2026-01-05 10:00:00", 60}, "bench")[0]);
    }
  }
  kelvatrix::QueueMessageLoop loop;
  kelvatrix::RecordsWorker worker(connection, loop);
  std::vector<Holds> holds;
  for (int i = 0; i < runs; ++i) holds.push_back(ChangeARun(worker, loop, asset, run, i));
  Report((std::string("a run changed in the records window (") + where + ", an asset of 50 runs)").c_str(), holds);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  kelvatrix::test::OdbcTestSource source;
  const std::string server = kelvatrix::test::FreshPostgresDatabase();
  {
    const kelvatrix::test::SilentServer silent;
    std::vector<Holds> holds;
    for (int i = 0; i < runs; ++i) {
      holds.push_back(KeepIntoSilence(silent.PostgresConnection(server.substr(0, server.find(';'))),
                                      source.DatabasePath()));
      std::filesystem::remove_all(source.Dir() + "/kelvatrix-runs");
    }
    Report("a run of 600 readings kept into a server that never answers", holds);
  }
  ChangeRuns("SQLite", "DSN=kelvatrix", runs);
  ChangeRuns("PostgreSQL", server, runs);
  // The workers let go on the silent server end with its login timeout.
  return kelvatrix::ProgramEnd(0);
}
