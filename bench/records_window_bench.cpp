// The records window on Qt (offscreen) over a plant's records after years of testing
// (RUNS runs of 600 readings over ASSETS assets; default 10,000 over 20: 500 runs an
// asset), on SQLite and on a PostgreSQL server started for it. What the operator waits
// for, each painted before the clock stops: the window opened on an asset (assets read,
// one selected, its runs listed, its trend drawn), another asset chosen, and the runs
// table scrolled a page; medians in ms, and the scroll in frames a second. A frame is
// 16 ms at 60 frames a second.
// Usage: records_window_bench [RUNS [ASSETS [sqlite|postgresql]]]
#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gui/qt/canvas_view.h"
#include "gui/qt/qt_form_dialog.h"
#include "gui/qt/qt_print_jobs.h"
#include "gui/qt/qt_records_window.h"
#include "odbc_test_source.h"
#include "plant_records.h"
#include "platform/scripted_dialogs.h"
#include "postgres_test_server.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename Step>
std::pair<double, double> MedianAndSlowestMs(int runs, Step step) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    step(i);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

void Measure(const char* where, const std::string& connection, int runs, int assets) {
  const auto made = Clock::now();
  {
    kelvatrix::RecordStore store(connection);
    plant::Fill(store, runs, assets);
  }
  const double making = std::chrono::duration<double>(Clock::now() - made).count();

  kelvatrix::ScriptedDialogs dialogs;
  kelvatrix::QtFormDialogs forms;
  const std::unique_ptr<kelvatrix::PrintJobs> jobs = kelvatrix::MakePdfJobs(QDir::tempPath());
  // Opened the first time: a new window connects, reads its records, the first asset is
  // chosen, and all of it is painted (grab() paints the whole window).
  const auto first = MedianAndSlowestMs(5, [&](int) {
    kelvatrix::QtRecordsWindow window(connection, dialogs, forms, *jobs, "bench", {}, nullptr);
    window.Reload();
    window.Assets()->setCurrentItem(window.Assets()->topLevelItem(0));
    window.show();
    window.grab();
  });

  kelvatrix::QtRecordsWindow window(connection, dialogs, forms, *jobs, "bench", {}, nullptr);
  window.Reload();
  window.Assets()->setCurrentItem(window.Assets()->topLevelItem(0));
  window.show();
  window.grab();
  // Opened again (Records clicked once more): the records read again and painted.
  const auto again = MedianAndSlowestMs(20, [&](int) {
    window.hide();
    window.Reload();
    window.show();
    window.grab();
  });
  // Painted alone, nothing changed: what of the above is drawing.
  const auto painted = MedianAndSlowestMs(20, [&](int) { window.grab(); });
  const auto trend = MedianAndSlowestMs(20, [&](int) { window.Trend()->grab(); });
  // Read alone: the assets and the selected asset's runs, nothing shown.
  const auto read = MedianAndSlowestMs(20, [&](int) { window.Logic().Refresh(); });
  window.Reload();
  const int shown = window.Assets()->topLevelItemCount();
  const auto chosen = MedianAndSlowestMs(20, [&](int i) {
    window.Assets()->setCurrentItem(window.Assets()->topLevelItem((i + 1) % shown));
    window.grab();
  });
  // Scrolled: a page down the runs (back to the top at the end), the table painted.
  QScrollBar* bar = window.Runs()->verticalScrollBar();
  const int page = std::max(1, bar->pageStep());
  const auto scrolled = MedianAndSlowestMs(100, [&](int) {
    bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + page);
    window.Runs()->grab();
  });
  std::printf("%s: %d runs over %d assets made in %.1f s; the records window opened on an asset with %d runs and "
              "painted, the first time (connecting): median %.2f ms (slowest %.2f); opened again: median %.2f ms "
              "(slowest %.2f); of that the records read alone: median %.2f ms, the window painted alone: median %.2f "
              "ms, its trend %.2f ms; another asset "
              "chosen: median %.2f ms (slowest %.2f); the runs scrolled a page: "
              "median %.3f ms (slowest %.3f), %.0f frames a second\n",
              where, runs, assets, making, window.Runs()->model()->rowCount(), first.first, first.second, again.first,
              again.second, read.first, painted.first, trend.first, chosen.first, chosen.second, scrolled.first, scrolled.second,
              1000 / std::max(scrolled.first, 0.001));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  const int assets = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, runs) : std::min(20, runs);
  kelvatrix::test::OdbcTestSource source;
  // A third argument "sqlite" or "postgresql" measures that database alone.
  const std::string only = argc > 3 ? argv[3] : "";
  if (only != "postgresql") Measure("SQLite", "DSN=kelvatrix", runs, assets);
  if (only != "sqlite") {
    Measure("PostgreSQL", kelvatrix::test::FreshPostgresDatabase(), runs, assets);
  }
  return 0;
}
