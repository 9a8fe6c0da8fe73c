#include "gui/qt/qt_records_window.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/qt/canvas_view.h"
#include "gui/qt/qt_canvas.h"
#include "gui/qt/qt_run_window.h"
#include "views/run_comparison.h"

namespace kelvatrix {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QColor VerdictColour(const std::string& verdict) {
  if (verdict == "Pass") return QColor(0, 128, 0);
  if (verdict == "Fail") return QColor(200, 0, 0);
  return QColor(150, 90, 0);
}

QPushButton* AddButton(QBoxLayout* row, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setAutoDefault(false);
  row->addWidget(button);
  return button;
}

}  // namespace

QtRecordsWindow::QtRecordsWindow(std::string connection, Dialogs& dialogs, FormDialogs& forms, PrintJobs& jobs,
                                 std::string programTitle, NumberFormat numbers, QWidget* parent)
    : QWidget(parent, Qt::Window),
      logic_(std::move(connection), dialogs, numbers),
      dialogs_(dialogs),
      forms_(forms),
      jobs_(jobs),
      programTitle_(std::move(programTitle)),
      numbers_(std::move(numbers)) {
  setObjectName(QStringLiteral("RecordsWindow"));
  setWindowTitle(QString::fromLatin1(RecordsWindow::kCaption));
  resize(1100, 680);

  // Left: the search over the assets.
  auto* left = new QWidget(this);
  auto* leftColumn = new QVBoxLayout(left);
  leftColumn->setContentsMargins(0, 0, 0, 0);
  search_ = new QLineEdit(left);
  search_->setObjectName(QStringLiteral("Search"));
  search_->setPlaceholderText(QStringLiteral("Search tag or description"));
  search_->setClearButtonEnabled(true);
  assets_ = new QTreeWidget(left);
  assets_->setObjectName(QStringLiteral("Assets"));
  assets_->setRootIsDecorated(false);
  assets_->setHeaderLabels({QStringLiteral("Tag"), QStringLiteral("Description"), QStringLiteral("Runs"),
                            QStringLiteral("Last test"), QStringLiteral("Verdict")});
  assets_->setUniformRowHeights(true);
  auto* assetButtons = new QHBoxLayout;
  QPushButton* newAsset = AddButton(assetButtons, QStringLiteral("&New asset..."), left);
  QPushButton* editAsset = AddButton(assetButtons, QStringLiteral("&Asset..."), left);
  QPushButton* refresh = AddButton(assetButtons, QStringLiteral("&Refresh"), left);
  leftColumn->addWidget(search_);
  leftColumn->addWidget(assets_, 1);
  leftColumn->addLayout(assetButtons);

  // Right: the runs over the trend.
  auto* right = new QSplitter(Qt::Vertical, this);
  auto* runsPane = new QWidget(right);
  auto* runsColumn = new QVBoxLayout(runsPane);
  runsColumn->setContentsMargins(0, 0, 0, 0);
  runs_ = new QTableWidget(runsPane);
  runs_->setObjectName(QStringLiteral("Runs"));
  QStringList titles;
  for (const std::string& title : RecordsWindow::RunColumnTitles()) titles << Q(title);
  runs_->setColumnCount(static_cast<int>(titles.size()));
  runs_->setHorizontalHeaderLabels(titles);
  runs_->setSelectionBehavior(QAbstractItemView::SelectRows);
  runs_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  runs_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  runs_->verticalHeader()->hide();
  runs_->verticalHeader()->setDefaultSectionSize(runs_->fontMetrics().height() + 6);
  runs_->horizontalHeader()->setStretchLastSection(true);
  runs_->setWordWrap(false);
  auto* runButtons = new QHBoxLayout;
  QPushButton* open = AddButton(runButtons, QStringLiteral("&Open"), runsPane);
  QPushButton* compare = AddButton(runButtons, QStringLiteral("Co&mpare"), runsPane);
  QPushButton* change = AddButton(runButtons, QStringLiteral("&Change..."), runsPane);
  QPushButton* remove = AddButton(runButtons, QStringLiteral("&Delete..."), runsPane);
  runButtons->addStretch(1);
  runsColumn->addWidget(runs_, 1);
  runsColumn->addLayout(runButtons);
  trend_ = new CanvasView(
      [this](Canvas& canvas, const RectF& area) { logic_.DrawTrendOn(canvas, area); },
      right);
  trend_->setObjectName(QStringLiteral("Trend"));
  trend_->setMinimumHeight(220);
  right->addWidget(runsPane);
  right->addWidget(trend_);
  right->setSizes({300, 340});

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(left);
  split->addWidget(right);
  split->setSizes({450, 650});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(split);
  setTabOrder(search_, assets_);
  setTabOrder(assets_, runs_);

  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    logic_.SetSearch(text.toStdString());
    ShowAssets();
  });
  connect(assets_, &QTreeWidget::currentItemChanged, this, [this] { AssetChosen(); });
  connect(newAsset, &QPushButton::clicked, this, [this] {
    if (logic_.NewAsset(forms_)) search_->clear(), ShowAssets(), ShowRuns();
  });
  connect(editAsset, &QPushButton::clicked, this, [this] {
    if (logic_.EditSelectedAsset(forms_)) ShowAssets(), ShowRuns();
  });
  connect(refresh, &QPushButton::clicked, this, [this] { Reload(); });
  connect(open, &QPushButton::clicked, this, [this] {
    for (const std::int64_t id : SelectedRuns()) OpenRun(id);
  });
  connect(runs_, &QTableWidget::cellDoubleClicked, this, [this](int row) {
    OpenRun(runs_->item(row, 0)->data(Qt::UserRole).toLongLong());
  });
  connect(compare, &QPushButton::clicked, this, [this] { Compare(); });
  connect(change, &QPushButton::clicked, this, [this] { ChangeRun(); });
  connect(remove, &QPushButton::clicked, this, [this] { DeleteRun(); });
  auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), runs_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(enter, &QShortcut::activated, this, [this] {
    for (const std::int64_t id : SelectedRuns()) OpenRun(id);
  });
  auto* del = new QShortcut(QKeySequence::Delete, runs_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(del, &QShortcut::activated, this, [this] { DeleteRun(); });
  new QShortcut(QKeySequence(Qt::Key_F5), this, [this] { Reload(); });
  new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });
}

void QtRecordsWindow::Reload() {
  logic_.Refresh();
  ShowAssets();
  ShowRuns();
}

void QtRecordsWindow::ShowAssets() {
  const QSignalBlocker quiet(assets_);
  assets_->clear();
  QTreeWidgetItem* current = nullptr;
  for (const AssetSummary& summary : logic_.ShownAssets()) {
    auto* item = new QTreeWidgetItem(assets_, {Q(summary.asset.tag), Q(summary.asset.description),
                                               QString::number(summary.runs), Q(summary.lastTakenAt.substr(0, 10)),
                                               Q(summary.lastVerdict)});
    item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(summary.asset.id));
    item->setForeground(4, VerdictColour(summary.lastVerdict));
    if (logic_.Selected() && logic_.Selected()->id == summary.asset.id) current = item;
  }
  for (int column = 0; column < assets_->columnCount(); ++column) assets_->resizeColumnToContents(column);
  if (current) assets_->setCurrentItem(current);
}

void QtRecordsWindow::AssetChosen() {
  const QTreeWidgetItem* item = assets_->currentItem();
  logic_.SelectAsset(item ? std::optional<std::int64_t>(item->data(0, Qt::UserRole).toLongLong()) : std::nullopt);
  ShowRuns();
}

void QtRecordsWindow::ShowRuns() {
  runs_->setUpdatesEnabled(false);
  runs_->clearContents();
  const std::vector<TestRun>& runs = logic_.Runs();
  runs_->setRowCount(static_cast<int>(runs.size()));
  // Newest first, as a history is read.
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const TestRun& run = runs[runs.size() - 1 - i];
    const std::vector<std::string> texts = logic_.RunColumns(run);
    for (std::size_t column = 0; column < texts.size(); ++column) {
      auto* item = new QTableWidgetItem(Q(texts[column]));
      if (column == 6) item->setForeground(VerdictColour(run.verdict));
      if (column == 6 && !run.verdictText.empty()) item->setToolTip(Q(run.verdictText));
      runs_->setItem(static_cast<int>(i), static_cast<int>(column), item);
    }
    runs_->item(static_cast<int>(i), 0)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(run.id));
  }
  if (!runs.empty() && runs_->columnWidth(0) < 120) runs_->resizeColumnsToContents();
  runs_->setUpdatesEnabled(true);
  trend_->update();
}

std::vector<std::int64_t> QtRecordsWindow::SelectedRuns() const {
  std::vector<std::int64_t> ids;
  for (const QModelIndex& row : runs_->selectionModel()->selectedRows()) {
    ids.push_back(runs_->item(row.row(), 0)->data(Qt::UserRole).toLongLong());
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

void QtRecordsWindow::OpenRun(std::int64_t id) {
  std::optional<TestRun> run = logic_.OpenRun(id);
  if (!run) return;
  std::optional<Asset> asset = logic_.AssetOf(*run);
  auto* window = new QtRunWindow(std::move(*run), std::move(asset),
                                 {logic_, dialogs_, forms_, jobs_, programTitle_, numbers_, [this] {
                                    logic_.Refresh();
                                    ShowAssets();
                                    ShowRuns();
                                  }},
                                 this);
  window->show();
  window->activateWindow();
}

void QtRecordsWindow::Compare() {
  const std::vector<std::int64_t> ids = SelectedRuns();
  if (ids.size() < 2) {
    dialogs_.MessageBox("Select two runs of the asset to compare (Ctrl and a click adds one).",
                        RecordsWindow::kCaption, box::kInformation);
    return;
  }
  const std::vector<ComparedRun> compared = logic_.Comparison(ids);
  auto* window = new CanvasView(
      [compared, numbers = numbers_](Canvas& canvas, const RectF& area) {
        DrawComparison(canvas, {area.left + 8, area.top + 8, area.width - 16, area.height - 16}, compared, Font{"Arial", 10}, numbers);
      },
      this);
  window->setWindowFlag(Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setObjectName(QStringLiteral("Comparison"));
  window->setWindowTitle(Q("Runs compared" + (logic_.Selected() ? " of " + logic_.Selected()->tag : std::string())));
  window->resize(760, 520);
  new QShortcut(QKeySequence(Qt::Key_Escape), window, [window] { window->close(); });
  window->show();
  window->activateWindow();
}

void QtRecordsWindow::ChangeRun() {
  const std::vector<std::int64_t> ids = SelectedRuns();
  if (ids.size() != 1) return;
  if (logic_.EditRun(ids[0], forms_)) ShowAssets(), ShowRuns();
}

void QtRecordsWindow::DeleteRun() {
  const std::vector<std::int64_t> ids = SelectedRuns();
  if (ids.size() != 1) return;
  const int row = runs_->currentRow();
  // Answered No, nothing changes, the selection neither; deleted, the next run is selected.
  if (!logic_.DeleteRun(ids[0])) return;
  ShowAssets();
  ShowRuns();
  if (runs_->rowCount() > 0) runs_->selectRow(std::min(row, runs_->rowCount() - 1));
  runs_->setFocus();
}

}  // namespace kelvatrix
