// The records on Qt: the forms' dialog (what is typed read back, Escape leaving the form as
// it was, the focus given back), and the records window over a records database: assets
// searched, an asset's runs newest first over its drawn trend, a run opened with Enter,
// runs compared, a run deleted with the Delete key only after a yes.
#include "gui/qt/qt_records_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "gui/qt/canvas_view.h"
#include "gui/qt/qt_form_dialog.h"
#include "gui/qt/qt_message_loop.h"
#include "gui/qt/qt_print_jobs.h"
#include "gui/qt/qt_profiles_window.h"
#include "gui/qt/qt_run_window.h"
#include "platform/scripted_dialogs.h"
#include "app/profile_form.h"
#include "records/run_record.h"
#include "scripted_forms.h"
#include "test_data_source.h"

namespace kelvatrix {
namespace {

// Answers the next modal dialog: `fill` types into it, then `key` is pressed in it.
void AnswerNextDialog(std::function<void(QDialog&)> fill, Qt::Key key) {
  // The answer is posted with a zero-delay timer so that it runs inside the event loop of the
  // modal dialog the caller opens next; run at once, it would find no modal widget yet.
  QTimer::singleShot(0, [fill = std::move(fill), key] {
    // On failure QVERIFY only returns from this lambda, so the dialog stays open and the test
    // hangs or fails later rather than here.
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    fill(*dialog);
    // The key goes to the focused field when there is one, as a user's keystroke would, so Return
    // and Escape reach the dialog through that field.
    QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, key);
  });
}

// Counts the grabbed pixels that are not pure white, as a measure of how much a widget drew: a
// hint text gives more than 0, a drawn trend more than 5000.
int PaintedPixels(QWidget& widget) {
  const QImage image = widget.grab().toImage();
  int painted = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) painted += image.pixel(x, y) != qRgb(255, 255, 255);
  }
  return painted;
}

}  // namespace

// init gives each slot a new data source holding two assets: M-101 with three identical runs two
// years apart, and F-7 with none.
class RecordsOnQtTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    source_ = std::make_unique<test::TestDataSource>();
    dialogs_.Clear();
    RecordStore store("DSN=kelvatrix");
    // Made with id 0; the id AddAsset returns replaces it, so the runs below are kept against the
    // stored asset.
    Asset pump{0, "M-101", "Cooling water pump", "", {}};
    pump.rating.ratedKv = 6.6;
    pump.rating.insulation = InsulationClass::F;
    pump.rating.winding = WindingForm::FormWound;
    pump.rating.era = WindingEra::From1970;
    pump.id = store.AddAsset(pump);
    // F-7 is never given a run, so the window lists it as the asset never tested.
    store.AddAsset({0, "F-7", "Induced draft fan", "", {}});
    std::vector<RunRow> rows;
    // 600 readings, one per second, at 5000 V, with resistance 100 + 10t: 110 at t = 1, up to 6100
    // at t = 600.
    for (int t = 1; t <= 600; ++t) rows.push_back({std::to_string(t), "5000", std::to_string(100 + t * 10), "M ohm"});
    // runs_ keeps the ids in date order: runs_[1] is the 2024 run, which the window shows in row 1
    // because it lists newest first.
    for (const char* when : {"2022-03-01 09:00:00", "2024-03-01 09:00:00", "2026-03-01 09:00:00"}) {
      runs_.push_back(store.KeepRun(RecordsOfDownload(rows, pump, {"M-101", 30, 50, "Ann", ""}, {when, 60}, "b1")[0]));
    }
  }
  void cleanup() {
    // The ids are cleared along with the data source, so no slot sees ids from a database that no
    // longer exists.
    runs_.clear();
    source_.reset();
  }

  void theFormsDialogReadsWhatIsTypedAndEscapeLeavesTheForm() {
    // A focused line edit in an owner window checks that each dialog gives the focus back when it
    // closes.
    QWidget owner;
    auto* before = new QLineEdit(&owner);
    owner.show();
    before->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    QtFormDialogs forms(&owner);
    // The winding starts as 30 and the humidity as empty; the dialog fills the humidity and leaves
    // the winding alone.
    Form form = ConditionsForm("Run record", {"M-101", 30, std::nullopt, "Ann", ""},
                               {{1, "M-101", "Cooling water pump", "", {}}, {2, "F-7", "Fan", "", {}}}, {});
    AnswerNextDialog(
        [](QDialog& dialog) {
          QCOMPARE(dialog.windowTitle(), QStringLiteral("Run record"));
          // Fields are found by object names equal to the field constants; the asset is an
          // editable combo, so free text is taken as typed.
          dialog.findChild<QComboBox*>(QString::fromUtf8(field::kAsset))->setEditText(QStringLiteral("F-7  Fan"));
          dialog.findChild<QLineEdit*>(QString::fromUtf8(field::kHumidity))->setText(QStringLiteral("55"));
          dialog.findChild<QPlainTextEdit*>(QString::fromUtf8(field::kNotes))->setPlainText(QStringLiteral("wet\nbox"));
        },
        Qt::Key_Return);
    // Edit blocks in the modal dialog and returns true once Return accepts it.
    QVERIFY(forms.Edit(form));
    QCOMPARE(form.Field(field::kAsset).value, std::string("F-7  Fan"));
    QCOMPARE(form.Field(field::kHumidity).value, std::string("55"));
    QCOMPARE(form.Field(field::kWinding).value, std::string("30"));
    QCOMPARE(form.Field(field::kNotes).value, std::string("wet\nbox"));
    // QTRY, as the focus may come back only after the dialog's closing events are handled.
    QTRY_COMPARE(owner.focusWidget(), before);

    AnswerNextDialog(
        [](QDialog& dialog) {
          dialog.findChild<QLineEdit*>(QString::fromUtf8(field::kOperator))->setText(QStringLiteral("Bob"));
        },
        Qt::Key_Escape);
    // Escape makes Edit return false and leaves the form as it was: the typed Bob is dropped and
    // Ann remains.
    QVERIFY(!forms.Edit(form));
    QCOMPARE(form.Field(field::kOperator).value, std::string("Ann"));
    QTRY_COMPARE(owner.focusWidget(), before);
  }

  void theRecordsWindowShowsSearchesOpensComparesAndDeletes() {
    // The PDF jobs print into a temporary directory that is removed when the test ends.
    QTemporaryDir printed;
    const std::unique_ptr<PrintJobs> jobs = MakePdfJobs(printed.path());
    QtFormDialogs forms;
    QtMessageLoop loop;
    RecordsWorker worker("DSN=kelvatrix", loop);
    // Message boxes go to dialogs_, which records them in Shown() and answers from its queue; the
    // forms here are real Qt dialogs.
    QtRecordsWindow window(worker, *jobs, "Kelvatrix", {}, nullptr, &dialogs_, &forms);
    window.Reload();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.Assets()->topLevelItemCount(), 2);  // read on the records worker
    QCOMPARE(PaintedPixels(*window.Trend()) > 0, true);  // says to choose an asset
    // The plant's state first: the tested asset before the one never tested; a click on
    // the Tag column sorts by tag.
    QCOMPARE(window.Assets()->topLevelItem(0)->text(0), QStringLiteral("M-101"));
    QVERIFY(window.PlantLine()->text().contains(QStringLiteral("of 2 assets. The plant's figures: test interval 12 months")));
    QHeaderView* header = window.Assets()->header();
    // A click 5 pixels inside the Tag section's left edge, halfway down the header, sorts by that
    // column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionPosition(0) + 5, header->height() / 2));
    QCOMPARE(window.Assets()->topLevelItem(0)->text(0), QStringLiteral("F-7"));
    QCOMPARE(header->sortIndicatorSection(), 0);

    // Typed in the search, the assets narrow and the one shown is selected; Down goes to it.
    window.Search()->setFocus();
    // PUMP matches the description Cooling water pump, so the search does not depend on letter
    // case.
    QTest::keyClicks(window.Search(), QStringLiteral("PUMP"));
    QCOMPARE(window.Assets()->topLevelItemCount(), 1);
    QTreeWidgetItem* pump = window.Assets()->topLevelItem(0);
    QCOMPARE(pump->text(0), QStringLiteral("M-101"));
    // Column 5 is the count of runs and column 3 the date of the last one.
    QCOMPARE(pump->text(5), QStringLiteral("3"));
    QCOMPARE(pump->text(3), QStringLiteral("2026-03-01"));
    // QTRY, as the selected asset's runs arrive from the worker after the selection.
    QTRY_COMPARE(window.Runs()->model()->rowCount(), 3);
    QCOMPARE(window.Assets()->currentItem(), pump);
    // Down moves the focus into the asset list without changing its current item.
    QTest::keyClick(window.Search(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), window.Assets());
    QCOMPARE(window.Assets()->currentItem(), pump);
    QCOMPARE(window.Runs()->model()->index(0, 0).data().toString(), QStringLiteral("2026-03-01 09:00:00"));  // newest first
    const int verdict = static_cast<int>(RecordsWindow::kVerdictColumn);
    QCOMPARE(window.Runs()->model()->index(0, verdict).data().toString(), QStringLiteral("Pass"));
    // A passing verdict is drawn in green, 0, 128, 0.
    QCOMPARE(window.Runs()->model()->index(0, verdict).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    const int withTrend = PaintedPixels(*window.Trend());
    // On failure the painted count is printed, to show how far below 5000 it fell.
    QVERIFY2(withTrend > 5000, qPrintable(QString::number(withTrend)));

    // Enter opens the selected run in a window of its own.
    window.Runs()->setFocus();
    // Row 1 is the 2024 run, so the opened window is titled with runs_[1].
    window.Runs()->selectRow(1);
    QTest::keyClick(window.Runs(), Qt::Key_Return);
    QTRY_VERIFY(window.findChild<QtRunWindow*>());
    auto* opened = window.findChild<QtRunWindow*>();
    QCOMPARE(opened->windowTitle(),
             QString::fromStdString("Run " + std::to_string(runs_[1]) + " of M-101, 2024-03-01 09:00:00"));
    // One chart point for each of the 600 kept readings.
    QCOMPARE(opened->Logic().ResistanceChart().Points().size(), std::size_t{600});
    opened->close();

    // Two runs compared; one alone is not a comparison.
    window.Compare();
    // With only row 1 still selected, Compare shows one message instead of a chart.
    QCOMPARE(dialogs_.Shown().size(), std::size_t{1});
    window.Runs()->selectAll();
    window.Compare();
    QTRY_VERIFY(window.findChild<CanvasView*>(QStringLiteral("Comparison")));
    auto* compared = window.findChild<CanvasView*>(QStringLiteral("Comparison"));
    QVERIFY(PaintedPixels(*compared) > 5000);
    compared->close();

    // Delete asks first; No keeps the run.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.Runs()->setFocus();
    window.Runs()->selectRow(0);
    // The answer is queued before the key, since the scripted box takes its answer from the queue
    // when it is shown.
    dialogs_.QueueAnswer(box::kResultNo);
    QTest::keyClick(window.Runs(), Qt::Key_Delete);
    // rfind from position 0 equals 0 only when the message starts with this text.
    QCOMPARE(dialogs_.Shown().back().text.rfind("Delete the run of M-101 taken 2026-03-01 09:00:00", 0), std::size_t{0});
    QCOMPARE(window.Runs()->model()->rowCount(), 3);
    dialogs_.QueueAnswer(box::kResultYes);
    QTest::keyClick(window.Runs(), Qt::Key_Delete);
    // QTRY, as the delete is carried out on the worker; the 2024 run then becomes row 0 and the
    // asset's count falls to 2.
    QTRY_COMPARE(window.Runs()->model()->rowCount(), 2);
    QCOMPARE(window.Runs()->model()->index(0, 0).data().toString(), QStringLiteral("2024-03-01 09:00:00"));
    QTRY_COMPARE(window.Assets()->topLevelItem(0)->text(5), QStringLiteral("2"));
    // The run that took its place is selected.
    QCOMPARE(window.SelectedRuns(), std::vector<std::int64_t>{runs_[1]});
  }

  // Profiles... opens the profiles: listed with the selected one's criteria; a copy made
  // into a plant's own is selected once kept, and Delete removes it after a yes.
  void theProfilesWindowListsCopiesAndDeletes() {
    QTemporaryDir printed;
    const std::unique_ptr<PrintJobs> jobs = MakePdfJobs(printed.path());
    // With scripted forms, Copy's form takes the values given to Fill instead of opening a dialog.
    test::ScriptedForms forms;
    QtMessageLoop loop;
    RecordsWorker worker("DSN=kelvatrix", loop);
    QtRecordsWindow window(worker, *jobs, "Kelvatrix", {}, nullptr, &dialogs_, &forms);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Finds a push button by its caption, the & of its mnemonic included; null when there is none.
    const auto button = [](QWidget& in, const QString& caption) {
      for (auto* b : in.findChildren<QPushButton*>()) {
        if (b->text() == caption) return b;
      }
      return static_cast<QPushButton*>(nullptr);
    };
    QVERIFY(button(window, QStringLiteral("&Profiles...")));
    button(window, QStringLiteral("&Profiles..."))->click();
    QtProfilesWindow* profiles = window.Profiles();
    QVERIFY(profiles);
    QVERIFY(QTest::qWaitForWindowExposed(profiles));
    // Three profiles are listed, and the first, IEEE 43-2013, is selected at first.
    QTRY_COMPARE(profiles->List()->topLevelItemCount(), 3);
    QCOMPARE(profiles->List()->currentItem()->text(0), QStringLiteral("IEEE 43-2013"));
    QVERIFY(profiles->Details()->toPlainText().contains(QString::fromUtf8("Limits hold at 40 \u00b0C")));

    profiles->List()->setCurrentItem(profiles->List()->topLevelItem(2));
    QVERIFY(profiles->Details()->toPlainText().contains(QStringLiteral("rated up to 15,000 V: tested at 2,500 V or more, 5,000 M ohm")));
    // The copy's name is set before Copy is clicked, as the form reads it when it opens.
    forms.Fill({{profile_field::kName, "Plant transformers"}});
    button(*profiles, QStringLiteral("&Copy..."))->click();
    QTRY_COMPARE(profiles->List()->topLevelItemCount(), 4);
    QTRY_COMPARE(profiles->List()->currentItem()->text(0), QStringLiteral("Plant transformers"));
    QVERIFY(profiles->Details()->toPlainText().startsWith(QStringLiteral("Plant transformers, version 1")));

    // Queued before Delete, so the confirmation is answered Yes at once.
    dialogs_.QueueAnswer(box::kResultYes);
    profiles->List()->setFocus();
    QTest::keyClick(profiles->List(), Qt::Key_Delete);
    QTRY_COMPARE(profiles->List()->topLevelItemCount(), 3);
    QCOMPARE(dialogs_.Shown().back().text.rfind("Delete the profile \u201cPlant transformers\u201d?", 0), std::size_t{0});
  }

 private:
  std::unique_ptr<test::TestDataSource> source_;
  ScriptedDialogs dialogs_;
  // Ids of the three runs kept in init, oldest first.
  std::vector<std::int64_t> runs_;
};

}  // namespace kelvatrix

// Creates the application and runs each private slot, with init before it and cleanup after it.
QTEST_MAIN(kelvatrix::RecordsOnQtTest)
#include "records_window_test.moc"
