// Runs are never lost, whenever the program is killed. `kelvatrix --batch` is killed with
// SIGKILL at points spread over a download and its keep, each start downloading a run with
// conditions of its own; each next start finds what the last left. At the end every run
// that had a reading stored is in the records exactly once, with its conditions, whole or
// marked as ended early. On the program's own SQLite records, on a PostgreSQL server the
// test starts, and on one that never answers (the runs then reach the server once it is
// named again).
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <signal.h>

#include <map>
#include <memory>

#include "platform/odbc.h"
#include "postgres_test_server.h"
#include "silent_server.h"
#include "test_data_source.h"

namespace kelvatrix {
namespace {

constexpr int kReadings = 240;

// A run of kReadings readings, a fetch every few ms; its first reading's voltage, (1,000 +
// `point`) x 10 V, tells whose rows savedata holds.
QString RunFile(int point) {
  QString text = QStringLiteral("@latency 2\n");
  const int first = 1000 + point;
  text += QString::asprintf("%02X %02X 00 64\n", 0x80 | (first >> 8), first & 0xFF);
  for (int i = 1; i < kReadings; ++i) text += QString::asprintf("01 F4 %02X %02X\n", 0x40 | ((i / 256) & 0x03), i % 256);
  return text;
}

struct Point {
  int number = 0;
  int delayMs = 0;
  int savedata = 0;     // readings in savedata when it was killed
  bool finished = false;  // it ended by itself before the kill
};

class KillTest : public QObject {
  Q_OBJECT

 private slots:
  // One data source for all: unixODBC keeps the odbc.ini it first read while a driver is
  // loaded, and the program's own records are told apart by their notes.
  void initTestCase() { source_ = std::make_unique<test::TestDataSource>(); }
  void cleanupTestCase() { source_.reset(); }

  void onSQLite() { Series("SQLite", QStringLiteral("kelvatrix"), QStringLiteral("kelvatrix"), 16); }

  void onPostgreSQL() {
    const QString records = QString::fromStdString(test::FreshPostgresDatabase());
    Series("PostgreSQL", records, records, 12);
  }

  void onAServerThatNeverAnswers() {
    const test::SilentServer silent;
    const std::string server = test::FreshPostgresDatabase();
    const QString records = QString::fromStdString(server);
    Series("a server that never answers", QString::fromStdString(silent.PostgresConnection(server.substr(0, server.find(';')))),
           records, 6);
  }

 private:
  // Starts the batch with `records`, notes "point N", killed `delayMs` after its start.
  Point Start(const QString& records, const QString& series, int number, int delayMs) {
    Point point{number, delayMs, 0, false};
    const QString runFile = source_->Dir() + QStringLiteral("/run-%1.txt").arg(number);
    QFile file(runFile);
    if (!file.open(QIODevice::WriteOnly)) return point;
    file.write(RunFile(number).toUtf8());
    file.close();
    QProcess process;
    process.setWorkingDirectory(source_->Dir());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(KELVATRIX_EXECUTABLE),
                  {QStringLiteral("--batch"), QStringLiteral("--simulate=") + runFile,
                   QStringLiteral("--records"), records, QStringLiteral("--asset"), QStringLiteral("K-1"),
                   QStringLiteral("--temperature"), QString::number(20 + number), QStringLiteral("--operator"),
                   QStringLiteral("Kill"), QStringLiteral("--notes"), QStringLiteral("%1 point %2").arg(series).arg(number)});
    if (!process.waitForStarted(10000)) return point;
    point.finished = process.waitForFinished(delayMs);
    if (!point.finished) {
      ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
      process.waitForFinished(10000);
    }
    output_ += process.readAll();
    // Its own readings, if savedata holds any: a start killed before it emptied the table
    // leaves the run before it there.
    const auto rows = source_->Query(QStringLiteral("SELECT COUNT(*), MIN(voltage) FROM savedata WHERE times = '1'"));
    const auto count = source_->Query(QStringLiteral("SELECT COUNT(*) FROM savedata"));
    if (rows[0][0].toInt() == 1 && rows[0][1].toString() == QString::number((1000 + number) * 10)) {
      point.savedata = count[0][0].toInt();
    }
    return point;
  }

  // How long a whole run takes here, start to end.
  int WholeRunMs(const QString& records, const QString& series) {
    QElapsedTimer timer;
    timer.start();
    const Point whole = Start(records, series, 0, 120000);
    return whole.finished ? static_cast<int>(timer.elapsed()) : 120000;
  }

  void Series(const char* where, const QString& killedOn, const QString& keptOn, int points) {
    const QString series = QString::fromLatin1(where);
    const int whole = WholeRunMs(keptOn, series);
    std::vector<Point> tried;
    for (int i = 1; i <= points; ++i) {
      // Spread from the start-up to past the keep, where the next start takes over.
      tried.push_back(Start(killedOn, series, i, whole * i / points + 15));
    }
    // A last start, not killed, on the records as they are to be: it keeps what is left.
    const Point last = Start(keptOn, series, points + 1, 120000);
    QVERIFY2(last.finished, qPrintable(output_));

    OdbcConnection records(keptOn.contains(QLatin1Char('=')) ? keptOn.toStdString() : "DSN=" + keptOn.toStdString());
    OdbcStatement query(records,
                        "SELECT r.notes, COUNT(*), MIN(r.ended_early), MAX(r.winding_c), MIN(a.tag), "
                        "(SELECT COUNT(*) FROM testreading g WHERE g.run_id = MIN(r.id)) "
                        "FROM testrun r LEFT JOIN asset a ON a.id = r.asset_id GROUP BY r.notes");
    query.Execute();
    struct Found {
      int count = 0;
      std::string endedEarly;
      double windingC = 0;
      std::string tag;
      int readings = 0;
    };
    std::map<std::string, Found> found;
    while (auto row = query.Fetch()) {
      found[(*row)[0].value_or("")] = {std::stoi(*(*row)[1]), (*row)[2].value_or(""),
                                       std::stod((*row)[3].value_or("0")), (*row)[4].value_or(""),
                                       std::stoi((*row)[5].value_or("0"))};
    }
    int withReadings = 0, kept = 0, endedEarly = 0;
    for (const Point& point : tried) {
      const std::string notes = std::string(where) + " point " + std::to_string(point.number);
      const auto at = found.find(notes);
      if (point.savedata == 0) {
        // Killed before its first reading was stored (or after its table was emptied by a
        // start that had not yet downloaded): no run, or one kept before the kill.
        if (at != found.end()) QCOMPARE(at->second.count, 1);
        continue;
      }
      ++withReadings;
      QVERIFY2(at != found.end(), qPrintable(QStringLiteral("%1: run %2, killed after %3 ms with %4 readings, is not "
                                                            "in the records\n%5")
                                                 .arg(where)
                                                 .arg(point.number)
                                                 .arg(point.delayMs)
                                                 .arg(point.savedata)
                                                 .arg(QString::fromLocal8Bit(output_))));
      const Found& run = at->second;
      QCOMPARE(run.count, 1);
      QCOMPARE(run.readings, point.savedata);
      QCOMPARE(run.windingC, 20.0 + point.number);
      QCOMPARE(run.tag, std::string("K-1"));
      if (point.savedata < kReadings) QCOMPARE(run.endedEarly, std::string("the program stopped"));
      ++kept;
      endedEarly += !run.endedEarly.empty();
    }
    QCOMPARE(found[std::string(where) + " point " + std::to_string(points + 1)].count, 1);
    qInfo("kill test on %s: %d points over a run of %d ms; %d runs had a reading stored, %d found once in the "
          "records (%d marked as ended early)",
          where, points, whole, withReadings, kept, endedEarly);
  }

  std::unique_ptr<test::TestDataSource> source_;
  QByteArray output_;
};

}  // namespace
}  // namespace kelvatrix

QTEST_GUILESS_MAIN(kelvatrix::KillTest)
#include "kill_e2e_test.moc"
