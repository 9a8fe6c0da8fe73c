#include "gui/qt/qt_records_window.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QAbstractTableModel>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/qt/canvas_view.h"
#include "gui/qt/qt_canvas.h"
#include "gui/qt/qt_run_window.h"
#include "views/run_comparison.h"

namespace kelvatrix {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QPushButton* AddButton(QBoxLayout* row, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setAutoDefault(false);
  row->addWidget(button);
  return button;
}

}  // namespace

// The selected asset's runs, newest first, for the table: a run's texts are made when its
// row is first shown, so that an asset with hundreds of runs lists at once.
class RunsModel final : public QAbstractTableModel {
 public:
  RunsModel(const RecordsWindow& logic, QObject* parent) : QAbstractTableModel(parent), logic_(logic) {}

  void Reset() {
    beginResetModel();
    texts_.assign(logic_.Runs().size(), {});
    endResetModel();
  }
  std::int64_t IdAt(int row) const { return Run(row).id; }

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(texts_.size());
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(RecordsWindow::RunColumnTitles().size());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return Q(RecordsWindow::RunColumnTitles()[static_cast<std::size_t>(section)]);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (index.row() >= static_cast<int>(std::min(texts_.size(), logic_.Runs().size()))) return {};
    const TestRun& run = Run(index.row());
    switch (role) {
      case Qt::DisplayRole: {
        auto& texts = texts_[static_cast<std::size_t>(index.row())];
        if (texts.empty()) texts = logic_.RunColumns(run);
        return Q(texts[static_cast<std::size_t>(index.column())]);
      }
      case Qt::ForegroundRole:
        return index.column() == kVerdictColumn ? QVariant(ToQColor(VerdictColour(run.verdict))) : QVariant();
      case Qt::ToolTipRole:
        return index.column() == kVerdictColumn ? QVariant(Q(run.verdictText)) : QVariant();
      default:
        return {};
    }
  }

 private:
  static constexpr int kVerdictColumn = 6;
  const TestRun& Run(int row) const { return logic_.Runs()[logic_.Runs().size() - 1 - static_cast<std::size_t>(row)]; }

  const RecordsWindow& logic_;
  mutable std::vector<std::vector<std::string>> texts_;
};

QtRecordsWindow::QtRecordsWindow(std::string connection, MessageLoop& loop, Dialogs& dialogs, FormDialogs& forms, PrintJobs& jobs,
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
  runs_ = new QTableView(runsPane);
  runs_->setObjectName(QStringLiteral("Runs"));
  runsModel_ = new RunsModel(logic_, runs_);
  runs_->setModel(runsModel_);
  runs_->setSelectionBehavior(QAbstractItemView::SelectRows);
  runs_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  runs_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  runs_->verticalHeader()->hide();
  runs_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  runs_->verticalHeader()->setDefaultSectionSize(runs_->fontMetrics().height() + 6);
  runs_->horizontalHeader()->setStretchLastSection(true);
  runs_->setWordWrap(false);
  // Widths for the widest text each column holds, as this font writes it; measuring the
  // rows themselves would read every run of the asset.
  const char* const widest[] = {"0000-00-00 00:00:00", "5,000 V", "99,999 M ohm", "99,999 M ohm at 40 \u00b0C",
                                "0.00", "0.00", "Not assessed", "A. Operator", "bench-00"};
  for (int column = 0; column < static_cast<int>(std::size(widest)); ++column) {
    runs_->setColumnWidth(column, runs_->fontMetrics().horizontalAdvance(QString::fromUtf8(widest[column])) + 14);
  }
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
  logic_.ReadInBackground(loop, [this](bool assets) {
    if (assets) ShowAssets();
    ShowRuns();
  });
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
  connect(runs_, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { OpenRun(runsModel_->IdAt(index.row())); });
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
  logic_.RefreshLater();
  trend_->update();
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
    item->setForeground(4, ToQColor(VerdictColour(summary.lastVerdict)));
    if (logic_.Selected() && logic_.Selected()->id == summary.asset.id) current = item;
  }
  for (int column = 0; column < assets_->columnCount(); ++column) assets_->resizeColumnToContents(column);
  if (current) assets_->setCurrentItem(current);
}

void QtRecordsWindow::AssetChosen() {
  const QTreeWidgetItem* item = assets_->currentItem();
  logic_.SelectAssetLater(item ? std::optional<std::int64_t>(item->data(0, Qt::UserRole).toLongLong()) : std::nullopt);
}

void QtRecordsWindow::ShowRuns() {
  runsModel_->Reset();
  trend_->update();
}

std::vector<std::int64_t> QtRecordsWindow::SelectedRuns() const {
  std::vector<std::int64_t> ids;
  for (const QModelIndex& row : runs_->selectionModel()->selectedRows()) {
    ids.push_back(runsModel_->IdAt(row.row()));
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
  const int row = runs_->currentIndex().row();
  // Answered No, nothing changes, the selection neither; deleted, the next run is selected.
  if (!logic_.DeleteRun(ids[0])) return;
  ShowAssets();
  ShowRuns();
  const int rows = runsModel_->rowCount({});
  if (rows > 0) runs_->selectRow(std::min(row, rows - 1));
  runs_->setFocus();
}

}  // namespace kelvatrix
