/*
 * Builds the records window's widgets over a RecordsWindow logic object and carries each user
 * action to it: the search text, the asset chosen, the sort column and every button go to logic_.
 * When logic_ has something new to show, it calls back through SetShown, and Shown then refills
 * the asset tree if asked, redoes the runs table and repaints the trend. The runs table reads its
 * rows through RunsModel, which asks logic_ for each run and caches that row's texts until the
 * next Reset. Runs are opened, compared, changed and deleted by id, taken from the selected rows.
 * A deletion also remembers its table row, so that once the runs are read again the run now in
 * that place is selected.
 */
#include "gui/qt/qt_records_window.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QAbstractTableModel>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/qt/qt_text.h"
#include "gui/qt/canvas_view.h"
#include "gui/qt/qt_profiles_window.h"
#include "gui/qt/qt_canvas.h"
#include "gui/qt/qt_run_window.h"
#include "gui/qt/window_placement.h"
#include "views/run_comparison.h"

namespace kelvatrix {
namespace {

// Makes a button owned by `parent`, puts it in `row` and turns off auto-default. The pointer it
// returns is used only to connect the button's click.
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
  // Holds no runs of its own: every call reads logic_, so the rows are whatever logic_ holds now,
  // and the cache only spares the text making.
  RunsModel(const RecordsWindow& logic, QObject* parent) : QAbstractTableModel(parent), logic_(logic) {}

  // Called after the runs change. It sizes the cache to the run count with every row empty, so
  // texts are made again as rows are shown, and the begin/end pair makes the view drop the
  // selection and everything else it held.
  void Reset() {
    beginResetModel();
    texts_.assign(logic_.RunCount(), {});
    endResetModel();
  }
  // Rows match logic_'s run order one to one, so an id read here is good only until the next
  // Reset.
  std::int64_t IdAt(int row) const { return logic_.RunAt(static_cast<std::size_t>(row)).id; }

  // A flat table: only the invisible root has rows or columns.
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(texts_.size());
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(RecordsWindow::RunColumnTitles().size());
  }
  // Only the horizontal titles are given, since the vertical header is hidden.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return Q(RecordsWindow::RunColumnTitles()[static_cast<std::size_t>(section)]);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // The row count comes from the cache, which was sized at the last Reset. If logic_ now has
    // fewer runs, rows past its count read as empty instead of reaching past its end. For example,
    // with a 10-row cache and 8 runs, row 9 gives an empty QVariant.
    if (index.row() >= static_cast<int>(std::min(texts_.size(), logic_.RunCount()))) return {};
    const TestRun& run = logic_.RunAt(static_cast<std::size_t>(index.row()));
    const bool verdict = index.column() == static_cast<int>(RecordsWindow::kVerdictColumn);
    switch (role) {
      case Qt::DisplayRole:
      case Qt::ToolTipRole: {
        // Display and tooltip share the texts. The first request for any column of a row makes all
        // its columns at once through RunColumns and keeps them.
        auto& texts = texts_[static_cast<std::size_t>(index.row())];
        if (texts.empty()) texts = logic_.RunColumns(run);
        return Q(texts[static_cast<std::size_t>(index.column())]);
      }
      case Qt::ForegroundRole:
        // Only the verdict column is coloured, from the run's own verdict; the other columns keep
        // the view's colour.
        return verdict ? QVariant(ToQColor(VerdictColour(run.verdict))) : QVariant();
      default:
        return {};
    }
  }

 private:
  const RecordsWindow& logic_;
  // One entry per row, empty until that row is first asked for; mutable because data() is const.
  mutable std::vector<std::vector<std::string>> texts_;
};

// dialogs_ and forms_ bind either to the ones given or to the window's own. ownDialogs_ and
// ownForms_ are declared before them, so they exist by the time the references and logic_ are
// made.
QtRecordsWindow::QtRecordsWindow(RecordsWorker& worker, PrintJobs& jobs, std::string programTitle,
                                 NumberFormat numbers, QWidget* parent, Dialogs* dialogs, FormDialogs* forms)
    : QWidget(parent, Qt::Window),
      ownForms_(this),
      dialogs_(dialogs ? *dialogs : ownDialogs_),
      forms_(forms ? *forms : ownForms_),
      logic_(worker, dialogs_, numbers),
      jobs_(jobs),
      programTitle_(std::move(programTitle)),
      numbers_(std::move(numbers)) {
  // The window's own dialogs are given their owner whether or not they are used.
  ownDialogs_.SetOwner(this);
  setObjectName(QStringLiteral("RecordsWindow"));
  setWindowTitle(QString::fromLatin1(RecordsWindow::kCaption) + QStringLiteral(" \u2014 ") + Q(logic_.Source()));
  // Whole on the screen, however small, and never so small that its buttons are cut.
  setMinimumSize(760, 520);
  // Must follow setMinimumSize, because PlaceOnScreen reads the minimum width and height as a
  // floor.
  PlaceOnScreen(this, {1400, 760});

  // Left: the search over the assets.
  auto* left = new QWidget(this);
  auto* leftColumn = new QVBoxLayout(left);
  leftColumn->setContentsMargins(0, 0, 0, 0);
  plant_ = new QLabel(left);
  plant_->setObjectName(QStringLiteral("Plant"));
  plant_->setWordWrap(true);
  search_ = new QLineEdit(left);
  search_->setObjectName(QStringLiteral("Search"));
  search_->setPlaceholderText(QStringLiteral("Search tag or description"));
  search_->setClearButtonEnabled(true);
  assets_ = new QTreeWidget(left);
  assets_->setObjectName(QStringLiteral("Assets"));
  assets_->setRootIsDecorated(false);
  QStringList titles;
  for (const std::string& title : RecordsWindow::AssetColumnTitles()) titles << Q(title);
  assets_->setHeaderLabels(titles);
  assets_->setUniformRowHeights(true);
  // Sorted by the records window, whichever column is clicked; most urgent first at the start.
  assets_->header()->setSectionsClickable(true);
  assets_->header()->setSortIndicatorShown(true);
  assets_->header()->setSortIndicator(static_cast<int>(RecordsWindow::kStateColumn), Qt::AscendingOrder);
  auto* assetButtons = new QHBoxLayout;
  QPushButton* newAsset = AddButton(assetButtons, QStringLiteral("&New asset..."), left);
  QPushButton* editAsset = AddButton(assetButtons, QStringLiteral("&Asset..."), left);
  QPushButton* profiles = AddButton(assetButtons, QStringLiteral("&Profiles..."), left);
  QPushButton* plantFigures = AddButton(assetButtons, QStringLiteral("Plant &figures..."), left);
  QPushButton* refresh = AddButton(assetButtons, QStringLiteral("&Refresh"), left);
  // Lets eventFilter send Down from the search into the asset tree.
  search_->installEventFilter(this);
  leftColumn->addWidget(plant_);
  leftColumn->addWidget(search_);
  leftColumn->addWidget(assets_, 1);
  leftColumn->addLayout(assetButtons);

  // Right: the runs over the trend.
  auto* right = new QSplitter(Qt::Vertical, this);
  auto* runsPane = new QWidget(right);
  auto* runsColumn = new QVBoxLayout(runsPane);
  runsColumn->setContentsMargins(0, 0, 0, 0);
  // What the records say of the selected asset, whole: the list's columns cut it short.
  outlook_ = new QLabel(runsPane);
  outlook_->setObjectName(QStringLiteral("Outlook"));
  outlook_->setWordWrap(true);
  outlook_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  runs_ = new QTableView(runsPane);
  runs_->setObjectName(QStringLiteral("Runs"));
  // Parented to the view, so the model goes when the table goes.
  runsModel_ = new RunsModel(logic_, runs_);
  runs_->setModel(runsModel_);
  runs_->setSelectionBehavior(QAbstractItemView::SelectRows);
  runs_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  runs_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  runs_->verticalHeader()->hide();
  runs_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // A fixed row height taken from the font, plus 6 px, so the view never measures rows to lay them
  // out.
  runs_->verticalHeader()->setDefaultSectionSize(runs_->fontMetrics().height() + 6);
  runs_->horizontalHeader()->setStretchLastSection(true);
  runs_->setWordWrap(false);
  // Widths for the widest text each column holds, as this font writes it; measuring the
  // rows themselves would read every run of the asset.
  const char* const widest[] = {"0000-00-00 00:00:00", "5,000 V", "-20.5 \u00b0C", "99,999 M ohm",
                                "99,999 M ohm at 40 \u00b0C", "0.00", "0.00", "Not assessed",
                                "R(60 s) at 40 \u00b0C 75.0 M ohm is below 100", "A. Operator", "bench-00"};
  // Each sample sets the column of the same index to its advance plus a 14 px margin. For example,
  // a date sample 140 px wide gives a 154 px column.
  for (int column = 0; column < static_cast<int>(std::size(widest)); ++column) {
    runs_->setColumnWidth(column, runs_->fontMetrics().horizontalAdvance(QString::fromUtf8(widest[column])) + 14);
  }
  auto* runButtons = new QHBoxLayout;
  QPushButton* open = AddButton(runButtons, QStringLiteral("&Open"), runsPane);
  QPushButton* compare = AddButton(runButtons, QStringLiteral("Co&mpare"), runsPane);
  QPushButton* change = AddButton(runButtons, QStringLiteral("&Change..."), runsPane);
  QPushButton* remove = AddButton(runButtons, QStringLiteral("&Delete..."), runsPane);
  runButtons->addStretch(1);
  runsColumn->addWidget(outlook_);
  runsColumn->addWidget(runs_, 1);
  runsColumn->addLayout(runButtons);
  // The trend is drawn from logic_ on each paint, so update() alone shows new records.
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
  split->setSizes({620, 780});
  // The records out of reach, said until they can be read again; what was read stays.
  unreachable_ = new QLabel(this);
  unreachable_->setObjectName(QStringLiteral("Unreachable"));
  unreachable_->setWordWrap(true);
  unreachable_->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold;"));
  unreachable_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(unreachable_);
  layout->addWidget(split, 1);
  // Set only after every widget that Shown touches exists; from here on logic_ can report at any
  // time.
  logic_.SetShown([this](bool assets) { Shown(assets); });
  setTabOrder(search_, assets_);
  setTabOrder(assets_, runs_);

  // Each keystroke goes to logic_, which does the filtering; the tree shows what logic_ then
  // reports.
  connect(search_, &QLineEdit::textChanged, this,
          [this](const QString& text) { logic_.SetSearch(text.toStdString()); });
  // ShowAssets blocks this signal while it rebuilds the tree, so only the user's choice reaches
  // logic_.
  connect(assets_, &QTreeWidget::currentItemChanged, this, [this] { AssetChosen(); });
  connect(newAsset, &QPushButton::clicked, this, [this] {
    // Blocked so that clearing the box does not pass an empty search to logic_.SetSearch. The box
    // is cleared only when NewAsset reports true.
    const QSignalBlocker quiet(search_);
    if (logic_.NewAsset(forms_)) search_->clear();
  });
  connect(editAsset, &QPushButton::clicked, this, [this] { logic_.EditSelectedAsset(forms_); });
  connect(profiles, &QPushButton::clicked, this, [this] { OpenProfiles(); });
  connect(plantFigures, &QPushButton::clicked, this, [this] { logic_.EditPlant(forms_); });
  // The tree's own sorting is never switched on. The click only asks logic_ to sort, and
  // ShowAssets then moves the indicator to match.
  connect(assets_->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { logic_.SortAssetsBy(static_cast<std::size_t>(column)); });
  connect(refresh, &QPushButton::clicked, this, [this] { Reload(); });
  connect(open, &QPushButton::clicked, this, [this] {
    // Opens one window per selected run, in ascending id order as SelectedRuns returns them.
    for (const std::int64_t id : SelectedRuns()) OpenRun(id);
  });
  connect(runs_, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { OpenRun(runsModel_->IdAt(index.row())); });
  connect(compare, &QPushButton::clicked, this, [this] { Compare(); });
  connect(change, &QPushButton::clicked, this, [this] { ChangeRun(); });
  connect(remove, &QPushButton::clicked, this, [this] { DeleteRun(); });
  // WidgetShortcut: Return opens runs only while the table has focus, so Return in the search does
  // nothing here.
  auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), runs_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(enter, &QShortcut::activated, this, [this] {
    for (const std::int64_t id : SelectedRuns()) OpenRun(id);
  });
  // Scoped to the table like Return, so Delete in the search box still edits the text.
  auto* del = new QShortcut(QKeySequence::Delete, runs_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(del, &QShortcut::activated, this, [this] { DeleteRun(); });
  // F5 and Escape hold anywhere in the window.
  new QShortcut(QKeySequence(Qt::Key_F5), this, [this] { Reload(); });
  new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });
}

void QtRecordsWindow::OpenProfiles() {
  // Its questions are its own, over it, unless a test answers this window's.
  if (!profiles_) {
    // Outside dialogs are told apart by comparing addresses with the window's own. The profiles
    // window gets nullptr when this window uses its own, and makes its own in turn. It is made
    // once; later calls only show and raise it.
    profiles_ = new QtProfilesWindow(logic_.Worker(), numbers_, this, &dialogs_ == &ownDialogs_ ? nullptr : &dialogs_,
                                     &forms_ == &ownForms_ ? nullptr : &forms_);
  }
  profiles_->show();
  profiles_->activateWindow();
}

void QtRecordsWindow::Reload() {
  // Refresh only asks for the records. What is read arrives later through Shown, and the trend
  // repaints now as well.
  logic_.Refresh();
  trend_->update();
}

// `assets` says whether the asset list changed; when it is false, only the runs pane is redone.
// The red banner shows while Unreachable is non-empty and hides once it is empty again.
void QtRecordsWindow::Shown(bool assets) {
  unreachable_->setText(Q(logic_.Unreachable()));
  unreachable_->setVisible(!logic_.Unreachable().empty());
  if (assets) ShowAssets();
  ShowRuns();
}

// The key is consumed only for Down with at least one asset listed. Any other key, or Down over an
// empty list, reaches the search box as usual.
bool QtRecordsWindow::eventFilter(QObject* watched, QEvent* event) {
  // Down from the search goes into the assets, on the one selected (else the first).
  if (watched == search_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && assets_->topLevelItemCount() > 0) {
    // An asset already current stays current; otherwise the top row is taken.
    if (!assets_->currentItem()) assets_->setCurrentItem(assets_->topLevelItem(0));
    assets_->setFocus();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void QtRecordsWindow::ShowAssets() {
  // Kept for the whole rebuild: clear() and setCurrentItem would otherwise fire currentItemChanged
  // and send AssetChosen back to logic_ with a null item and then the same asset.
  const QSignalBlocker quiet(assets_);
  plant_->setText(Q(logic_.PlantLine()));
  // The indicator follows logic_'s sort, which covers a click on a column as well as the sort at
  // the start.
  assets_->header()->setSortIndicator(static_cast<int>(logic_.SortColumn()),
                                      logic_.SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
  assets_->clear();
  QTreeWidgetItem* current = nullptr;
  const int columns = static_cast<int>(RecordsWindow::AssetColumnTitles().size());
  // Each column as wide as its widest text, measured here from the texts themselves:
  // asking the view to measure its items holds the window a frame for a plant's assets.
  const QFontMetrics metrics(assets_->font());
  std::vector<int> widths(static_cast<std::size_t>(columns));
  for (int column = 0; column < columns; ++column) {
    // Each width starts at the header title plus 24 px, grows to any cell text plus 12 px, and is
    // capped at 360 below.
    widths[static_cast<std::size_t>(column)] = metrics.horizontalAdvance(assets_->headerItem()->text(column)) + 24;
  }
  QList<QTreeWidgetItem*> items;
  for (const AssetSummary& summary : logic_.ShownAssets()) {
    QStringList texts;
    for (const std::string& text : logic_.AssetColumns(summary)) texts << Q(text);
    auto* item = new QTreeWidgetItem(texts);
    // The asset id is kept in column 0's user data, and AssetChosen reads it back.
    item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(summary.asset.id));
    item->setForeground(static_cast<int>(RecordsWindow::kLastVerdictColumn), ToQColor(VerdictColour(summary.lastVerdict)));
    // The state colour is set only when logic_ has an outlook for the asset.
    if (const AssetOutlook* outlook = logic_.OutlookOf(summary.asset.id)) {
      item->setForeground(static_cast<int>(RecordsWindow::kStateColumn), ToQColor(StateColour(outlook->state)));
    }
    for (int column = 0; column < columns; ++column) {
      int& width = widths[static_cast<std::size_t>(column)];
      // For example, a title 80 px wide starts the column at 104, and a cell 120 px wide raises it
      // to 132. A 500 px description would ask for 512, but is held to 360 and read whole in its
      // tooltip.
      width = std::max(width, metrics.horizontalAdvance(texts[column]) + 12);
    }
    // The long texts (why a Watch, the description) whole where the column cuts them.
    item->setToolTip(columns - 2, texts[columns - 2]);
    item->setToolTip(columns - 1, texts[columns - 1]);
    // The row whose id is kNoAsset is set in italics in every column.
    if (summary.asset.id == kNoAsset) {
      QFont italic = item->font(0);
      italic.setItalic(true);
      for (int column = 0; column < columns; ++column) item->setFont(column, italic);
    }
    // The item to make current is the one matching logic_'s selected id. If none matches,
    // setCurrentItem(nullptr) below leaves the tree with no current item.
    if (logic_.Selected() && logic_.Selected()->id == summary.asset.id) current = item;
    items << item;
  }
  // All rows are added in one batch, and only then are the widths set.
  assets_->addTopLevelItems(items);
  for (int column = 0; column < columns; ++column) {
    assets_->setColumnWidth(column, std::min(widths[static_cast<std::size_t>(column)], 360));
  }
  // Signals are still blocked here, so bringing back the selection does not call SelectAsset.
  assets_->setCurrentItem(current);
}

void QtRecordsWindow::AssetChosen() {
  const QTreeWidgetItem* item = assets_->currentItem();
  // With no current item, nullopt is sent, which clears logic_'s selection.
  logic_.SelectAsset(item ? std::optional<std::int64_t>(item->data(0, Qt::UserRole).toLongLong()) : std::nullopt);
}

void QtRecordsWindow::ShowRuns() {
  outlook_->setText(Q(logic_.SelectedOutlook()));
  // Hidden when there is nothing to say, so it takes no room above the table.
  outlook_->setVisible(!outlook_->text().isEmpty());
  // Resetting drops the table's selection, which is why a deletion picks its row again below.
  runsModel_->Reset();
  // After a deletion the run that took its place is selected.
  if (rowAfterDeleting_ && !logic_.Reading()) {
    if (const std::optional<std::size_t> row = logic_.RowAfterDeleting(static_cast<std::size_t>(*rowAfterDeleting_))) {
      runs_->selectRow(static_cast<int>(*row));
    }
    rowAfterDeleting_.reset();
    runs_->setFocus();
  }
  trend_->update();
}

// Ids come back in ascending order, not table order; with nothing selected the vector is empty.
std::vector<std::int64_t> QtRecordsWindow::SelectedRuns() const {
  std::vector<std::int64_t> ids;
  for (const QModelIndex& row : runs_->selectionModel()->selectedRows()) {
    ids.push_back(runsModel_->IdAt(row.row()));
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// logic_ fetches the run and hands over the run and its asset. The window made for them is
// parented to this one.
void QtRecordsWindow::OpenRun(std::int64_t id) {
  logic_.Open(id, [this](TestRun run, std::optional<Asset> asset) {
    auto* window = new QtRunWindow(std::move(run), std::move(asset), logic_, jobs_, programTitle_, numbers_, this);
    window->show();
    window->activateWindow();
  });
}

// Fewer than two selected runs brings up a message; two or more are all passed to logic_.Compare.
void QtRecordsWindow::Compare() {
  const std::vector<std::int64_t> ids = SelectedRuns();
  if (ids.size() < 2) {
    dialogs_.MessageBox("Select two runs of the asset to compare (Ctrl and a click adds one).",
                        RecordsWindow::kCaption, box::kInformation);
    return;
  }
  // For example, with an asset tagged T1 selected the title reads "Runs compared of T1"; with no
  // asset selected it is just "Runs compared".
  const std::string title = "Runs compared" + (logic_.Selected() ? " of " + logic_.Selected()->tag : std::string());
  logic_.Compare(ids, [this, title](std::vector<ComparedRun> compared) {
    auto* window = new CanvasView(
        [compared = std::move(compared), numbers = numbers_](Canvas& canvas, const RectF& area) {
          // An 8 px margin on each side: a 760 by 520 area is drawn in 744 by 504, starting at 8,
          // 8.
          DrawComparison(canvas, {area.left + 8, area.top + 8, area.width - 16, area.height - 16}, compared,
                         Font{"Arial", 10}, numbers);
        },
        this);
    window->setWindowFlag(Qt::Window);
    // A child widget made into its own window, deleted when it closes; Escape closes it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("Comparison"));
    window->setWindowTitle(Q(title));
    window->setMinimumSize(400, 300);
    PlaceOnScreen(window, {760, 520});
    new QShortcut(QKeySequence(Qt::Key_Escape), window, [window] { window->close(); });
    window->show();
    window->activateWindow();
  });
}

void QtRecordsWindow::ChangeRun() {
  const std::vector<std::int64_t> ids = SelectedRuns();
  // Acts only on exactly one selected run; with none or several, nothing happens and no message is
  // shown.
  if (ids.size() != 1) return;
  logic_.EditRun(ids[0], forms_);
}

void QtRecordsWindow::DeleteRun() {
  const std::vector<std::int64_t> ids = SelectedRuns();
  if (ids.size() != 1) return;
  // Read before deleting, because the reset that follows the deletion takes the current index
  // away.
  const int row = runs_->currentIndex().row();
  // Answered No, nothing changes, the selection neither; deleted, the next run is selected.
  if (logic_.DeleteRun(ids[0])) rowAfterDeleting_ = row;
}

}  // namespace kelvatrix
