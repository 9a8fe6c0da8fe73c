// The records window on Qt (offscreen) over a plant's records after years of testing
// (RUNS runs of 600 readings over ASSETS assets; default 10,000 over 20: 500 runs an
// asset), on SQLite and on a PostgreSQL server started for it. What the operator waits
// for, each painted: the window opened on an asset (the window made, the assets read,
// one chosen, its runs listed, its trend drawn), opened again, another asset chosen, and
// the runs table scrolled a page. The records are read on the window's reader thread, so
// each step gives three figures of the user-interface thread: the longest it was held at
// once (what a frame waits for), all its holds together, and the time until the records
// showed. Medians in ms, and the scroll in frames a second. A frame is 16 ms at 60 frames
// a second.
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
#include <string>
#include <thread>
#include <vector>

#include "gui/qt/canvas_view.h"
#include "gui/qt/qt_form_dialog.h"
#include "gui/qt/qt_message_loop.h"
#include "gui/qt/qt_print_jobs.h"
#include "gui/qt/qt_records_window.h"
#include "odbc_test_source.h"
#include "plant_records.h"
#include "platform/scripted_dialogs.h"
#include "postgres_test_server.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

// A step's user-interface time in ms: the longest the thread was held at once (a frame
// waits for it), all its holds together, and the time until the step's records showed.
struct Timed {
  double longest = 0;
  double total = 0;
  double shown = 0;
};

// Times a step as the user-interface thread lives it: `act` (the operator's command) and
// the window painted as it then is, in one hold; then, while the window awaits its
// reader, the thread sleeps (not user-interface time) and looks at its events every
// millisecond, each look a hold; the look that takes the answer paints it too (`paint`).
template <typename Reading, typename Act, typename Paint>
Timed TimeStep(kelvatrix::MessageLoop& loop, Reading reading, Act act, Paint paint) {
  const auto start = Clock::now();
  Timed timed;
  auto hold = [&](auto work) {
    const auto begun = Clock::now();
    work();
    const double ms = Ms(Clock::now() - begun);
    timed.longest = std::max(timed.longest, ms);
    timed.total += ms;
  };
  hold([&] {
    act();
    loop.ProcessMessages();
    if (!reading()) paint();
  });
  while (reading()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    hold([&] {
      loop.ProcessMessages();
      if (!reading()) paint();
    });
  }
  timed.shown = Ms(Clock::now() - start);
  return timed;
}

struct Figures {
  Timed median;      // of each figure alone
  double slowest = 0;  // the longest hold of all
};

template <typename Step>
Figures Repeated(int runs, Step step) {
  std::vector<double> longest, total, shown;
  for (int i = 0; i < runs; ++i) {
    const Timed timed = step(i);
    longest.push_back(timed.longest);
    total.push_back(timed.total);
    shown.push_back(timed.shown);
  }
  for (auto* figures : {&longest, &total, &shown}) std::sort(figures->begin(), figures->end());
  const std::size_t middle = longest.size() / 2;
  return {{longest[middle], total[middle], shown[middle]}, longest.back()};
}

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
  kelvatrix::QtMessageLoop loop;
  const std::unique_ptr<kelvatrix::PrintJobs> jobs = kelvatrix::MakePdfJobs(QDir::tempPath());
  auto chooseFirst = [](kelvatrix::QtRecordsWindow& window) {
    window.Assets()->setCurrentItem(window.Assets()->topLevelItem(0));
  };
  // Opened the first time: a new window, whose reader connects and reads the assets; the
  // first asset chosen, its runs read; all of it painted (grab() paints the whole window).
  const Figures first = Repeated(5, [&](int) {
    // The program's records worker connects at its first job: a new one each time.
    auto worker = std::make_unique<kelvatrix::RecordsWorker>(connection, loop);
    std::unique_ptr<kelvatrix::QtRecordsWindow> window;
    auto reading = [&] { return window->Logic().Reading(); };
    const Timed opened = TimeStep(
        loop, reading,
        [&] {
          window = std::make_unique<kelvatrix::QtRecordsWindow>(*worker, *jobs, "bench", kelvatrix::NumberFormat{},
                                                                nullptr, &dialogs, &forms);
          window->Reload();
          window->show();
        },
        [&] { window->grab(); });
    const Timed chosen = TimeStep(loop, reading, [&] { chooseFirst(*window); }, [&] { window->grab(); });
    return Timed{std::max(opened.longest, chosen.longest), opened.total + chosen.total, opened.shown + chosen.shown};
  });

  kelvatrix::RecordsWorker worker(connection, loop);
  kelvatrix::QtRecordsWindow window(worker, *jobs, "bench", {}, nullptr, &dialogs, &forms);
  auto reading = [&] { return window.Logic().Reading(); };
  TimeStep(loop, reading, [&] { window.Reload(), window.show(); }, [&] { window.grab(); });
  TimeStep(loop, reading, [&] { chooseFirst(window); }, [&] { window.grab(); });
  // Opened again (Records clicked once more): the records read again and painted.
  const Figures again = Repeated(20, [&](int) {
    window.hide();
    return TimeStep(loop, reading, [&] { window.Reload(), window.show(); }, [&] { window.grab(); });
  });
  // Painted alone, nothing changed: what of the above is drawing.
  const auto painted = MedianAndSlowestMs(20, [&](int) { window.grab(); });
  const auto trend = MedianAndSlowestMs(20, [&](int) { window.Trend()->grab(); });
  // Read alone, on this thread: the assets and the selected asset's runs, nothing shown.
  kelvatrix::RecordStore here(connection);
  const auto read = MedianAndSlowestMs(20, [&](int) {
    here.AssetSummaries();
    if (window.Logic().Selected()) here.RunsOf(window.Logic().Selected()->id);
  });
  TimeStep(loop, reading, [&] { window.Reload(); }, [] {});
  const int shown = window.Assets()->topLevelItemCount();
  const Figures chosen = Repeated(20, [&](int i) {
    return TimeStep(
        loop, reading, [&] { window.Assets()->setCurrentItem(window.Assets()->topLevelItem((i + 1) % shown)); },
        [&] { window.grab(); });
  });
  // Scrolled: a page down the runs (back to the top at the end), the table painted.
  QScrollBar* bar = window.Runs()->verticalScrollBar();
  const int page = std::max(1, bar->pageStep());
  const auto scrolled = MedianAndSlowestMs(100, [&](int) {
    bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + page);
    window.Runs()->grab();
  });
  auto said = [](const Figures& figures) {
    char text[200];
    std::snprintf(text, sizeof text, "held at most %.2f ms at once (slowest %.2f), %.2f ms in all, shown after %.2f ms",
                  figures.median.longest, figures.slowest, figures.median.total, figures.median.shown);
    return std::string(text);
  };
  std::printf("%s: %d runs over %d assets made in %.1f s. The user-interface thread, medians: the records window "
              "opened on an asset with %d runs (the window made, the records worker connecting): %s; opened again: %s; another "
              "asset chosen: %s. Of those, read alone on this thread: %.2f ms; the window painted alone: %.2f ms, its "
              "trend %.2f ms. The runs scrolled a page: median %.3f ms (slowest %.3f), %.0f frames a second\n",
              where, runs, assets, making, window.Runs()->model()->rowCount(), said(first).c_str(), said(again).c_str(),
              said(chosen).c_str(), read.first, painted.first, trend.first, scrolled.first, scrolled.second,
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
  {
    // The program's main window, with its grid, is drawn before the records window can be
    // opened: Qt's first window in a process pays once for loading fonts and styles.
    QWidget main;
    auto* grid = new QTableView(&main);
    grid->resize(400, 300);
    main.show();
    main.grab();
  }
  if (only != "postgresql") Measure("SQLite", "DSN=kelvatrix", runs, assets);
  if (only != "sqlite") {
    Measure("PostgreSQL", kelvatrix::test::FreshPostgresDatabase(), runs, assets);
  }
  return 0;
}
