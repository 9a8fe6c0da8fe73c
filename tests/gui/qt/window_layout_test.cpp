/*
 * Shows and checks the main window offscreen through the WindowRig base, whose source_, dialogs_,
 * bus_, meter_ and window_ each slot uses. init makes a fresh test data source, opens the window
 * and waits until it is active; cleanup closes everything again, so no slot sees another's state.
 * The slots compare the designed geometry at the default 822 by 546, at the minimum and at 1000 by
 * 800, then check the grid's titles, the tab order, the splitter's limits, the indicator following
 * a virtual meter, and an edit after a download.
 */
#include <QFontInfo>
#include <QLineEdit>
#include <QSplitterHandle>
#include <QTest>

#include <memory>

#include "meter_runs.h"
#include "app/window_placement.h"
#include "window_rig.h"

namespace kelvatrix {

// The window as the operator sees it, offscreen.
class WindowLayoutTest : public QObject, protected test::WindowRig {
  Q_OBJECT

 private slots:
  void init() {
    source_ = std::make_unique<test::TestDataSource>();
    dialogs_.Clear();
    OpenWindow("Kelvatrix-layout-test");
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  }
  void cleanup() { CloseAll(); }

  // Made as small as it goes, the window still shows both charts and all four buttons.
  void theWindowKeepsItsDesignedMinimum() {
    window_->resize(100, 100);
    // Resizing below the minimum is clamped to the designed minimum client size.
    QCOMPARE(window_->size(), QSize(kMinimumClientWidth, kMinimumClientHeight));
    const QRect bar = Child("Panel2")->geometry();
    // The command bar reaches at least to Print Graph's right edge, so all four buttons stay
    // visible.
    QVERIFY(bar.width() >= window_->PrintGraphButton()->geometry().right());
    // Both charts keep their designed heights, 247 and 224, even at the minimum.
    QCOMPARE(window_->Chart1().height(), 247);
    QCOMPARE(window_->Chart2().height(), 224);
  }

  void panelsChartsAndButtonsSitWhereTheDesignPutsThem() {
    QCOMPARE(window_->size(), QSize(822, 546));
    // The command bar fills the bottom: 505 + 41 = 546.
    QCOMPARE(Child("Panel2")->geometry(), QRect(0, 505, 822, 41));
    QCOMPARE(Child("Panel1")->geometry(), QRect(0, 0, 209, 505));
    QCOMPARE(window_->Splitter1().handleWidth(), 1);
    // 209 for the grid pane, 1 for the handle and 612 for the charts: 822.
    QCOMPARE(Child("Panel3")->geometry(), QRect(210, 0, 612, 505));
    QCOMPARE(window_->DataGrid1().geometry(), QRect(1, 1, 207, 503));
    QCOMPARE(window_->Chart1().geometry(), QRect(2, 2, 608, 247));
    QCOMPARE(window_->Chart2().geometry(), QRect(2, 249, 608, 224));
    // Chart1 spans y 2 to 248, Chart2 249 to 472, Panel4 473 to 502, leaving a 2-pixel margin to
    // 505.
    QCOMPARE(Child("Panel4")->geometry(), QRect(2, 473, 608, 30));
    QCOMPARE(window_->Label1()->pos(), QPoint(8, 16));

    const struct {
      RoundButton* button;
      const char* name;
      QString caption;
      QRect bounds;
    } buttons[] = {
        {window_->DownloadButton(), "RoundButton1", "Download", {168, 4, 97, 34}},
        {window_->SaveButton(), "saveb", "Save as...", {303, 4, 98, 34}},
        {window_->PrintDataButton(), "printdatab", "Print Data", {464, 4, 97, 34}},
        {window_->PrintGraphButton(), "RoundButton3", "Print Graph ", {608, 4, 97, 34}},
    };
    for (const auto& expected : buttons) {
      // Each button keeps its design object name, caption, bounds, teal colour, white text and
      // 11-pixel font.
      QCOMPARE(expected.button->objectName(), QString::fromLatin1(expected.name));
      QCOMPARE(expected.button->text(), expected.caption);
      QCOMPARE(expected.button->geometry(), expected.bounds);
      QCOMPARE(expected.button->Color(), QColor(0, 128, 128));
      QCOMPARE(expected.button->palette().color(QPalette::ButtonText), QColor(Qt::white));
      QCOMPARE(expected.button->font().pixelSize(), 11);
    }

    QCOMPARE(window_->font().pixelSize(), 11);
    QVERIFY(window_->windowIcon().availableSizes().contains(QSize(128, 128)));
    // Only logs the font actually chosen and the Resistance column's width; nothing is compared.
    qInfo("window font: %s; Resistance column %d px",
          qPrintable(QFontInfo(window_->font()).family()), window_->DataGrid1().columnWidth(4));
  }

  void gridShowsItsTitlesOverNoRows() {
    const QAbstractItemModel& model = *window_->DataGrid1().model();
    QStringList titles;
    for (int i = 0; i < model.columnCount(); ++i)
      titles << model.headerData(i, Qt::Horizontal).toString();
    // Six titles, with unit twice: one for the voltage and one for the resistance.
    QCOMPARE(titles, QStringList({"recno", "times(s)", "voltage", "unit", "Resistance", "unit"}));
    QCOMPARE(model.rowCount(), 0);
  }

  void aTallerWiderWindowKeepsTheChartHeightsAndOpensABandBetweenThem() {
    window_->resize(1000, 800);
    // QTRY, as the new size is laid out in a later event; the command bar moves to 800 - 41 = 759.
    QTRY_COMPARE(Child("Panel2")->geometry(), QRect(0, 759, 1000, 41));
    QCOMPARE(Child("Panel1")->width(), 209);
    // Only the chart pane grows: 1000 - 210 = 790.
    QCOMPARE(Child("Panel3")->geometry(), QRect(210, 0, 790, 759));
    QCOMPARE(window_->Chart1().geometry(), QRect(2, 2, 786, 247));
    // Chart2 and Panel4 stay pinned to the bottom, so Chart2 starts at 759 - 2 - 30 - 224 = 503
    // and a band opens between 249 and 503.
    QCOMPARE(window_->Chart2().geometry(), QRect(2, 759 - 2 - 30 - 224, 786, 224));
    QCOMPARE(Child("Panel4")->geometry(), QRect(2, 759 - 2 - 30, 786, 30));
    QCOMPARE(window_->DownloadButton()->pos(), QPoint(168, 4));
  }

  // The tab order is Save as, Print Graph, Print Data, not the order the buttons sit in.
  void tabGoesFromSaveAsToPrintGraphThenPrintData() {
    window_->DownloadButton()->setFocus(Qt::OtherFocusReason);
    QWidget* expected[] = {window_->SaveButton(), window_->PrintGraphButton(),
                           window_->PrintDataButton()};
    for (QWidget* next : expected) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), window_->PrintGraphButton());
  }

  void splitterDragStaysWithinItsLimits_data() {
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("gridPane");
    QTest::newRow("anywhere between") << 120 << 120;
    QTest::newRow("just wide enough") << 31 << 31;
    // A requested grid pane of 30 pixels or less closes the pane completely.
    QTest::newRow("30 closes the grid pane") << 30 << 0;
    QTest::newRow("narrower closes it too") << 5 << 0;
    // A drag past the window's right edge leaves the chart pane 30, so the grid gets 822 - 1 - 30
    // = 791.
    QTest::newRow("the chart pane keeps 30") << 900 << 822 - 1 - 30;
  }
  void splitterDragStaysWithinItsLimits() {
    QFETCH(int, requested);
    QFETCH(int, gridPane);
    QSplitterHandle* handle = window_->Splitter1().handle(1);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(0, 100));
    // The target is given in the handle's own coordinates: with the handle at 209 and 120
    // requested, x is -89.
    const QPoint to(requested - handle->x(), 100);
    // The left button is set as held, so the splitter takes the move as part of a drag.
    QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     {});
    QCoreApplication::sendEvent(handle, &move);
    // Nothing moves until the button is released.
    QCOMPARE(Child("Panel1")->width(), 209);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
    QCOMPARE(window_->Splitter1().GridPaneWidth(), gridPane);
    // The chart pane gets what is left after the grid and the 1-pixel handle.
    QCOMPARE(window_->Splitter1().sizes().value(1), 822 - 1 - gridPane);
  }

  void indicatorFollowsPluggingAndUnplugging() {
    // The design text in lower case is shown until the indicator's timer first runs; that run
    // changes it within 2.5 seconds.
    QCOMPARE(window_->Label1()->text(), QStringLiteral("disconnect!"));
    QTRY_COMPARE_WITH_TIMEOUT(window_->Label1()->text(), QStringLiteral("Disconnect!"), 2500);
    meter_ = std::make_unique<VirtualMeter>(bus_, test::RisingMeterRun(3));
    QTRY_COMPARE_WITH_TIMEOUT(window_->Label1()->text(), QStringLiteral("Connect ok!"), 2500);
    // Destroying the virtual meter unplugs it from the bus.
    meter_.reset();
    QTRY_COMPARE_WITH_TIMEOUT(window_->Label1()->text(), QStringLiteral("Disconnect!"), 2500);
  }

  void anEditAfterADownloadReachesTheTableButNotTheCharts() {
    meter_ = std::make_unique<VirtualMeter>(bus_, test::RisingMeterRun(5));
    QTRY_VERIFY_WITH_TIMEOUT(window_->Logic().DevConnected(), 5000);
    QTest::mouseClick(window_->DownloadButton(), Qt::LeftButton);
    DataGrid& grid = window_->DataGrid1();
    // Five readings give five rows, with the last row, 4, made current.
    QTRY_COMPARE(grid.model()->rowCount(), 5);
    QCOMPARE(grid.currentIndex().row(), 4);

    grid.setFocus(Qt::MouseFocusReason);
    // Row 2's Resistance column, the one stored in savedata's register field.
    grid.setCurrentIndex(grid.model()->index(2, 4));
    QTest::keyClick(&grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor != nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "12.5");
    // Return only commits the text to the grid; the row is posted to the table later.
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!grid.Editing());

    // Going to the command bar leaves the grid: the row is posted.
    QTest::mouseClick(window_->SaveButton(), Qt::LeftButton);
    const auto rows =
        source_->Query(QStringLiteral("SELECT \"register\" FROM savedata ORDER BY rowid"));
    QCOMPARE(rows.size(), size_t(5));
    QCOMPARE(rows[2][0].toString(), QStringLiteral("12.5"));
    // Row 3, which was not edited, keeps its downloaded value.
    QCOMPARE(rows[3][0].toString(), QStringLiteral("40"));
    // Chart2 still shows row 2's downloaded 30, so the edit did not reach the charts.
    QCOMPARE(window_->Chart2().Chart().Points()[2].y, 30.0);
  }

 private:
  QWidget* Child(const char* name) const {
    // Finds a descendant by its object name; null when there is none.
    return window_->findChild<QWidget*>(QString::fromLatin1(name));
  }
};

}  // namespace kelvatrix

QTEST_MAIN(kelvatrix::WindowLayoutTest)
#include "window_layout_test.moc"
