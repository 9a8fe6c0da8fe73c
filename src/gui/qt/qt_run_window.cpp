/*
 * Shows one kept run in a top-level window of its own: RunWindow's two charts beside a form of the
 * run's details, and buttons that hand ports_ to RunWindow to change, print or export the run.
 * ports_ bundles the records window's logic, this window's dialogs and forms, the print jobs, the
 * program title and the number format. logic_ follows the records worker and, on each change, the
 * details and both charts are shown again. The window deletes itself when closed.
 */
#include "gui/qt/qt_run_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "gui/qt/chart_view.h"
#include "gui/qt/qt_canvas.h"
#include "gui/qt/user_formats.h"
#include "gui/qt/window_placement.h"

namespace kelvatrix {

// ports_ refers to dialogs_ and forms_, and logic_ takes ports_.numbers, so all of them rely on
// the header declaring those members in that order. The chart views start without a parent and get
// one when the layout is set on the window.
QtRunWindow::QtRunWindow(TestRun run, std::optional<Asset> asset, RecordsWindow& records, PrintJobs& jobs,
                         std::string programTitle, NumberFormat numbers, QWidget* parent)
    : QWidget(parent, Qt::Window),
      forms_(this),
      ports_{records, dialogs_, forms_, jobs, std::move(programTitle), numbers},
      logic_(std::move(run), std::move(asset), ScreenMeasure(), ports_.numbers),
      voltage_(new ChartView(logic_.VoltageChart())),
      resistance_(new ChartView(logic_.ResistanceChart())) {
  dialogs_.SetOwner(this);
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("RunWindow"));
  setMinimumSize(640, 420);
  PlaceOnScreen(this, {900, 560});
  // Shown anew whenever the records change: renamed, judged again, deleted.
  logic_.Follow(records.Worker(), [this] {
    ShowDetails();
    voltage_->RefreshNow();
    resistance_->RefreshNow();
  });

  auto* charts = new QVBoxLayout;
  voltage_->setObjectName(QStringLiteral("VoltageChart"));
  resistance_->setObjectName(QStringLiteral("ResistanceChart"));
  charts->addWidget(voltage_, 1);
  charts->addWidget(resistance_, 1);

  auto* side = new QVBoxLayout;
  details_ = new QFormLayout;
  side->addLayout(details_);
  side->addStretch(1);
  change_ = new QPushButton(QStringLiteral("&Change..."), this);
  print_ = new QPushButton(QStringLiteral("&Print Record"), this);
  export_ = new QPushButton(QStringLiteral("&Export CSV..."), this);
  auto* closer = new QPushButton(QStringLiteral("Close"), this);
  for (QPushButton* button : {change_, print_, export_, closer}) side->addWidget(button);
  // Change and print get the whole of ports_; export needs only the dialogs.
  connect(change_, &QPushButton::clicked, this, [this] { logic_.Change(ports_); });
  connect(print_, &QPushButton::clicked, this, [this] { logic_.PrintRecord(ports_, UserNowText()); });
  connect(export_, &QPushButton::clicked, this, [this] { logic_.ExportCsv(ports_.dialogs); });
  connect(closer, &QPushButton::clicked, this, &QWidget::close);
  new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(charts, 1);
  layout->addLayout(side);
  ShowDetails();
}

// Done in the destructor body, which runs before members such as logic_ are destroyed; left to Qt,
// the views would be deleted only with the QWidget base, after logic_.
QtRunWindow::~QtRunWindow() {
  // The chart views go before the charts of the logic they show.
  delete voltage_;
  delete resistance_;
}

void QtRunWindow::ShowDetails() {
  setWindowTitle(QString::fromStdString(logic_.Caption()));
  // A deleted run is shown, but nothing acts on it any more.
  for (QPushButton* button : {change_, print_, export_}) button->setEnabled(!logic_.Deleted());
  while (details_->rowCount() > 0) details_->removeRow(0);
  for (const auto& [label, text] : logic_.Details()) {
    auto* value = new QLabel(QString::fromStdString(text), this);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setMinimumWidth(220);
    value->setMaximumWidth(320);
    details_->addRow(QString::fromStdString(label) + QLatin1Char(':'), value);
  }
}

}  // namespace kelvatrix
