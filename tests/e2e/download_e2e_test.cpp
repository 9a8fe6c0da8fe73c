/*
 * Runs the built program as a child process in batch mode against a simulated meter, then checks
 * its exit code, its console output and what it left in the savedata table of a test data source.
 * init and cleanup give each test function a data source of its own, and Batch runs a given run
 * file through it. faults_data pairs run files, some with @ directives before six readings, with
 * the exit code, message and row count each must produce. Other tests pass options to save a
 * worksheet, print to PDF files, name an asset and temperature, or run under another locale. They
 * compare what the program writes with the table read back through ODBC.
 */
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTest>

#include <memory>

#include "decimal_comma_locale.h"
#include "pdf_reader.h"
#include "program_run.h"
#include "spreadsheet_reader.h"
#include "test_data_source.h"

namespace kelvatrix {

// `kelvatrix --batch --simulate=RUNFILE`, as a user or a script runs it, against the
// simulated meter's faults; the rows are read back through ODBC.
class DownloadEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  // A new data source for every test function, so no rows or records carry over from one to the
  // next.
  void init() { source_ = std::make_unique<test::TestDataSource>(); }
  void cleanup() { source_.reset(); }

  void worksheetOfTheWorkedReadings() {
    // Four readings, stored as the four rows listed below.
    const auto [code, output] = Batch("81 F4 41 2C\n01 F4 A0 FA\n02 58 13 FF\n0F FF 63 FF\n");
    QVERIFY2(code == 0, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("download: 4 readings stored in savedata")), qPrintable(output));
    // Rows come back ordered by recno, so they line up with the expected list. Each is joined with
    // "|" from the string form of its fields, so "----" in the third row must be stored as that
    // text.
    const auto rows = source_->Query(QStringLiteral(
        "SELECT recno, times, voltage, unitv, \"register\", unitr FROM savedata ORDER BY recno"));
    const QStringList expected = {"0|1|5000|V|3|M ohm", "1|2|5000|V|25|G ohm", "2|3|6000|V|----|M ohm",
                                  "3|4|40950|V|1.023|M ohm"};
    QCOMPARE(rows.size(), size_t(4));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      QStringList fields;
      for (const QVariant& value : rows[i]) fields << value.toString();
      QCOMPARE(fields.join('|'), expected[static_cast<qsizetype>(i)]);
    }
  }

  // Each row holds a run file, the exit code expected, text the output must contain, and the rows
  // savedata must then hold. `six` is six readings, and directive lines put in front of it give
  // the fault. For example, unplugged after the first fetch keeps 2 rows and exits 1, while
  // over-long reports still store all 6 and exit 0.
  void faults_data() {
    QTest::addColumn<QString>("run");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    QTest::addColumn<int>("rows");
    const QString six = QStringLiteral("81 F4 41 2C\n01 F4 A0 FA\n02 58 13 FF\n0F FF 63 FF\n01 F4 00 64\n01 F4 00 65\n");
    QTest::newRow("wrong handshake") << "@handshake 00\n" + six << 1 << "did not answer the handshake" << 0;
    QTest::newRow("empty run") << QStringLiteral("# nothing recorded\n") << 1 << "the meter sent no readings" << 0;
    QTest::newRow("one reading") << QStringLiteral("81 F4 41 2C\nFF\n01 F4 A0 FA\n") << 0 << "1 reading stored" << 1;
    QTest::newRow("unplugged after the first fetch") << "@unplug-after 1\n" + six << 1
                                                     << "the meter was disconnected after 2 readings" << 2;
    QTest::newRow("first fetch dropped") << "@drop 1\n" + six << 1 << "stopped answering after 0 readings" << 0;
    QTest::newRow("over-long reports") << "@report-bytes 255\n" + six << 0 << "6 readings stored" << 6;
    QTest::newRow("reports of one reading") << "@report-bytes 4\n" + six << 1
                                            << "too short to hold a reading; stopped after 1 reading" << 1;
    QTest::newRow("empty reports") << "@report-bytes 0\n" + six << 1 << "did not answer the handshake" << 0;
    QTest::newRow("slow meter") << "@latency 40\n" + six << 0 << "6 readings stored" << 6;
    QTest::newRow("bad run file") << QStringLiteral("81 F4 41\n") << 2 << "line 1: a reading is four" << 0;
  }

  void faults() {
    QFETCH(QString, run);
    QFETCH(int, code);
    QFETCH(QString, says);
    QFETCH(int, rows);
    const auto [exitCode, output] = Batch(run);
    QVERIFY2(exitCode == code, qPrintable(output));
    QVERIFY2(output.contains(says), qPrintable(output));
    // Exit code 2 is the run file that cannot be read, and its row count is not checked.
    if (code != 2) {
      QCOMPARE(source_->Query(QStringLiteral("SELECT COUNT(*) FROM savedata"))[0][0].toInt(), rows);
    }
  }

  // The database refuses a reading part way (here a trigger, as a full disk would): the
  // download ends saying why and how many readings it stored, which stay.
  void aReadingTheDatabaseRefusesEndsTheDownloadWithWhatWasStored() {
    // A first batch, so that savedata exists before a trigger is created on it.
    QCOMPARE(Batch(QStringLiteral("81 F4 41 2C\n")).first, 0);
    // The WHEN clause is tested before each insert: once savedata holds three rows, the next
    // insert aborts with the message the program must pass on.
    source_->Query(QStringLiteral(
        "CREATE TRIGGER full BEFORE INSERT ON savedata WHEN (SELECT COUNT(*) FROM savedata) >= 3 "
        "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    const auto [code, output] = Batch(QStringLiteral("81 F4 41 2C\n01 F4 A0 FA\n02 58 13 FF\n0F FF 63 FF\n01 F4 00 64\n"));
    QCOMPARE(code, 1);
    QVERIFY2(output.contains(QStringLiteral("download: the database refused a reading (")) &&
                 output.contains(QStringLiteral("database or disk is full")) &&
                 output.contains(QStringLiteral("); stopped after 3 readings (kept in savedata)")),
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("indices: ")), qPrintable(output));  // the batch goes on with them
    // The three rows stored before the refusal remain.
    QCOMPARE(source_->Query(QStringLiteral("SELECT COUNT(*) FROM savedata"))[0][0].toInt(), 3);
  }

  // The built-in run saved by the batch and read back by LibreOffice: every cell is the
  // row of savedata that any ODBC client sees.
  void savedWorksheetHoldsEveryRowOfTheTable() {
    // The worksheet goes in the data source's own directory, with the built-in run that --simulate
    // without a file uses.
    const QString file = source_->Dir() + QStringLiteral("/built-in.xls");
    QFile(file).open(QIODevice::WriteOnly);  // an existing file is replaced
    const test::ProgramRun run = test::RunProgram(
        QStringLiteral(KELVATRIX_EXECUTABLE), source_->Dir(),
        {QStringLiteral("--batch"), QStringLiteral("--simulate"), QStringLiteral("--save-xls"), file});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("save: 600 rows written to ") + file), qPrintable(run.output));
    std::string error;
    const auto sheet = test::ReadSheet(file.toStdString(), error);
    QVERIFY2(sheet.has_value(), error.c_str());
    const auto rows = source_->Query(QStringLiteral(
        "SELECT recno, times, voltage, unitv, \"register\", unitr FROM savedata ORDER BY rowid"));
    // The sheet has two rows above the data, hence the offset of 2 when its rows are read.
    QCOMPARE(sheet->size(), rows.size() + 2);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::vector<test::SheetCell>& cells = (*sheet)[i + 2];
      QCOMPARE(cells.size(), size_t(6));
      // The first column is compared with the bool false and the other five with true, each by its
      // text.
      QCOMPARE(cells[0], (test::SheetCell{rows[i][0].toString().toStdString(), false}));
      for (std::size_t f = 1; f < 6; ++f) QCOMPARE(cells[f], (test::SheetCell{rows[i][f].toString().toStdString(), true}));
    }
  }

  void aSaveThatCannotBeWrittenFailsTheBatch() {
    const QString file = source_->Dir() + QStringLiteral("/gone/run.xls");
    // The option is given as --save-xls=FILE here, against --save-xls FILE above.
    const test::ProgramRun run = test::RunProgram(
        QStringLiteral(KELVATRIX_EXECUTABLE), source_->Dir(),
        {QStringLiteral("--batch"), QStringLiteral("--simulate"), QStringLiteral("--save-xls=") + file});
    // The download still stores its 600 readings; only the save into a missing folder fails the
    // batch, and no file is left.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.contains(QStringLiteral("download: 600 readings stored")), qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("save: cannot create a file in '")), qPrintable(run.output));
    QVERIFY(!QFile::exists(file));
  }

  // The test record of the built-in run as a script makes it: the data report and both
  // charts as PDF files, one line a job, and the run's figures.
  void batchPrintsTheReportAndBothChartsIntoPdfFiles() {
    const QString out = source_->Dir() + QStringLiteral("/printed");
    QDir().mkpath(out);
    const test::ProgramRun run = test::RunProgram(
        QStringLiteral(KELVATRIX_EXECUTABLE), source_->Dir(),
        {QStringLiteral("--batch"), QStringLiteral("--simulate"), QStringLiteral("--print-to"), out,
         QStringLiteral("--print-data"), QStringLiteral("--print-graph")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("indices: 5,000 V for 600 s; R(15 s) ")), qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("print data: Insulation resistance test, 12 pages to ") + out),
             qPrintable(run.output));
    for (const QString& chart : {QStringLiteral("Chart1"), QStringLiteral("Chart2")}) {
      QVERIFY2(run.output.contains(QStringLiteral("print graph: ") + chart + QStringLiteral(", 1 page to ")),
               qPrintable(run.output));
      const test::PdfFacts facts = test::ReadPdfFacts(out + "/" + chart + ".pdf");
      QCOMPARE(facts.pages, 1);
      // Each chart page is landscape: wider than it is high.
      QVERIFY(facts.widthPt > facts.heightPt);
    }
    // The data report is written to a file named after its title, 12 pages long.
    QCOMPARE(test::ReadPdfFacts(out + QStringLiteral("/Insulation resistance test.pdf")).pages, 12);
  }

  // The built-in run's figures, worked out by hand from its resistance curve (60 M ohm
  // rising towards 40 G ohm) and the meter's rounding: at 15 s 3.05 G ohm, at 30 s 6.01,
  // at 60 s 11.2, at 600 s 38.6; DAR 11.2 / 6.01, PI 38.6 / 11.2. The batch's line and the
  // rows are the same text under a locale whose decimal point is a comma; the printed
  // summary is written in that locale's convention.
  // A batch says a run is a Watch: M-7 read 89,600 M ohm at 40 degC (11,200 at 70 degC),
  // then 1,400 (11,200 at 10 degC), 98 % less, and still passes.
  void aBatchSaysWhenARunIsAWatch() {
    QString outputs[2];
    const char* temperatures[2] = {"70", "10"};
    // The two runs of M-7 are made in order with the same built-in readings: at 70 degC first,
    // then at 10 degC, whose corrected figure is far lower.
    for (int i = 0; i < 2; ++i) {
      const test::ProgramRun run = test::RunProgram(
          QStringLiteral(KELVATRIX_EXECUTABLE), source_->Dir(),
          {QStringLiteral("--batch"), QStringLiteral("--simulate"), QStringLiteral("--asset"), QStringLiteral("M-7"),
           QStringLiteral("--temperature"), QString::fromLatin1(temperatures[i])},
          60000, {QStringLiteral("LC_ALL=C.UTF-8")});
      QVERIFY2(run.exitCode == 0, qPrintable(run.output));
      outputs[i] = QString(run.output);
    }
    // The first run has no earlier run of M-7 to compare with, so it gives no watch line.
    QVERIFY2(!outputs[0].contains(QStringLiteral("watch: ")), qPrintable(outputs[0]));
    // The run number and its date differ each time, so they are matched by pattern.
    QVERIFY2(outputs[1].contains(QRegularExpression(QStringLiteral(
                 "\\nwatch: R\\(60 s\\) at 40 \u00b0C fell 98 % from 89,600 M ohm \\(run \\d+ of [0-9-]+\\) to 1,400 M ohm"))),
             qPrintable(outputs[1]));
  }

  void theRunsFiguresAreStoredAlikeAndPrintedInTheLocalesConvention() {
    const QString figures = QStringLiteral(
        "indices: 5,000 V for 600 s; R(15 s) 3,050 M ohm, R(30 s) 6,010 M ohm, R(60 s) 11,200 M "
        "ohm, "
        "R(600 s) 38,600 M ohm; DAR 1.86, PI 3.45\n");
    // A locale whose decimal separator is a comma, used for the second batch against C.UTF-8 for
    // the first.
    const QString comma = QString::fromStdString(test::DecimalCommaLocale());
    QString outputs[2];
    std::vector<std::vector<QVariant>> rows[2];
    QString printed[2];
    const QString locales[2] = {QStringLiteral("C.UTF-8"), comma};
    for (int i = 0; i < 2; ++i) {
      // A folder for each batch, so the two PDF reports do not overwrite each other.
      const QString out = source_->Dir() + QStringLiteral("/printed-%1").arg(i);
      QDir().mkpath(out);
      const test::ProgramRun run = test::RunProgram(
          QStringLiteral(KELVATRIX_EXECUTABLE), source_->Dir(),
          {QStringLiteral("--batch"), QStringLiteral("--simulate"), QStringLiteral("--print-to"),
           out, QStringLiteral("--print-data")},
          60000, {QStringLiteral("LC_ALL=") + locales[i], QStringLiteral("LANG=") + locales[i]});
      QVERIFY2(run.exitCode == 0, qPrintable(run.output));
      // Each download is kept as a record of its own, with a number of its own.
      outputs[i] = QString(run.output)
                       .replace(out, QStringLiteral("OUT"))
                       .replace(QRegularExpression(QStringLiteral("record: run \\d+")), QStringLiteral("record: run N"));
      rows[i] = source_->Query(QStringLiteral("SELECT * FROM savedata ORDER BY recno"));
      printed[i] = test::ReadPdfText(out + QStringLiteral("/Insulation resistance test.pdf"));
    }
    QVERIFY2(outputs[0].contains(figures), qPrintable(outputs[0]));
    // The batch's console lines are the same under both locales, decimal point included.
    QCOMPARE(outputs[1], outputs[0]);
    QCOMPARE(rows[1], rows[0]);
    // With rows[1] equal to rows[0], the stored figure reads "3.05" with a point under the comma
    // locale too.
    QCOMPARE(rows[0][14][4].toString(), QStringLiteral("3.05"));
    // The printed figures are read by people: each locale's own convention, one for all.
    const std::pair<QString, QString> summary[2][6] = {
        {{"R(15 s)", "3,050 M ohm"},
         {"R(30 s)", "6,010 M ohm"},
         {"R(60 s)", "11,200 M ohm"},
         {"R(600 s)", "38,600 M ohm"},
         {"DAR = R(60 s) / R(30 s)", "1.86"},
         {"PI = R(600 s) / R(60 s)", "3.45"}},
        {{"R(15 s)", "3.050 M ohm"},
         {"R(30 s)", "6.010 M ohm"},
         {"R(60 s)", "11.200 M ohm"},
         {"R(600 s)", "38.600 M ohm"},
         {"DAR = R(60 s) / R(30 s)", "1,86"},
         {"PI = R(600 s) / R(60 s)", "3,45"}}};
    for (int i = 0; i < 2; ++i) {
      for (const auto& [label, value] : summary[i]) {
        // Label and value hold parentheses, points and an equals sign, so both are escaped. The
        // value must end its line after any run of whitespace.
        const QRegularExpression line(QRegularExpression::escape(label) + QStringLiteral("\\s+") +
                                      QRegularExpression::escape(value) + QStringLiteral("\\n"));
        QVERIFY2(printed[i].contains(line), qPrintable(label + QStringLiteral(" ") + value +
                                                       QStringLiteral(" in:\n") + printed[i].left(2000)));
      }
    }
  }

  void printingWithoutAPrinterSaysHowToPrintToFiles() {
    const test::ProgramRun run = test::RunProgram(
        QStringLiteral(KELVATRIX_EXECUTABLE), source_->Dir(),
        {QStringLiteral("--batch"), QStringLiteral("--simulate"), QStringLiteral("--print-graph")});
    // Where a printer is set up, the chart is printed and the failure cannot be seen, so the test
    // is skipped.
    if (run.output.contains(QStringLiteral("print graph: Chart1"))) QSKIP("a printer is set up here");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.contains(QStringLiteral("print graph: No printer is set up on this computer.")),
             qPrintable(run.output));
  }

  void withoutAMeterTheBatchSaysSo() {
    const test::ProgramRun run =
        test::RunProgram(QStringLiteral(KELVATRIX_EXECUTABLE), source_->Dir(), {QStringLiteral("--batch")});
    // Skipped where a real meter answers, since then the batch connects instead of failing.
    if (run.output.contains(QStringLiteral("meter: connected"))) QSKIP("a real meter is plugged in here");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.contains(QStringLiteral("no meter found")), qPrintable(run.output));
  }

 private:
  // Runs the given run file through the program with this test's data source directory and returns
  // the exit code and the output.
  std::pair<int, QString> Batch(const QString& run) {
    const test::ProgramRun result = test::RunBatch(QStringLiteral(KELVATRIX_EXECUTABLE), source_->Dir(), run);
    return {result.exitCode, result.output};
  }

  std::unique_ptr<test::TestDataSource> source_;
};

}  // namespace kelvatrix

// Runs the tests without a GUI application; the moc file is included because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(kelvatrix::DownloadEndToEnd)
#include "download_e2e_test.moc"
