/*
 * Builds the profiles window: a red notice for records that cannot be reached, the profile list, a
 * read-only pane with the selected profile's criteria, and a row of command buttons. Every command
 * reads the selected row and hands it to the ProfilesWindow logic, together with the forms when it
 * asks for input. The logic calls Shown back after it has read the profiles. Shown rebuilds the
 * list, selects a row again and then fills the criteria pane through ShowDetails.
 */
#include "gui/qt/qt_profiles_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/qt/qt_text.h"
#include "gui/qt/window_placement.h"

namespace kelvatrix {

QtProfilesWindow::QtProfilesWindow(RecordsWorker& worker, NumberFormat numbers, QWidget* parent, Dialogs* dialogs,
                                   FormDialogs* forms)
    : QWidget(parent, Qt::Window),
      ownForms_(this),
      dialogs_(dialogs ? *dialogs : ownDialogs_),
      forms_(forms ? *forms : ownForms_),
      logic_(worker, dialogs_, std::move(numbers)) {
  // The window's own dialogs get their owner only here, because `this` must exist as a widget
  // before it can own them.
  ownDialogs_.SetOwner(this);
  setObjectName(QStringLiteral("ProfilesWindow"));
  setWindowTitle(QString::fromLatin1(ProfilesWindow::kCaption));
  setMinimumSize(640, 480);
  PlaceOnScreen(this, {900, 640});

  unreachable_ = new QLabel(this);
  unreachable_->setWordWrap(true);
  unreachable_->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold;"));
  unreachable_->hide();
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("Profiles"));
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  QStringList titles;
  for (const std::string& title : ProfilesWindow::ColumnTitles()) titles << Q(title);
  list_->setHeaderLabels(titles);
  details_ = new QPlainTextEdit(this);
  details_->setObjectName(QStringLiteral("Criteria"));
  details_->setReadOnly(true);
  details_->setLineWrapMode(QPlainTextEdit::WidgetWidth);

  auto* buttons = new QHBoxLayout;
  const auto button = [&](const QString& caption, auto action) {
    auto* b = new QPushButton(caption, this);
    b->setAutoDefault(false);
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, action);
  };
  button(QStringLiteral("&Copy..."), [this] { OnSelected(&ProfilesWindow::Copy); });
  button(QStringLiteral("C&hange..."), [this] { OnSelected(&ProfilesWindow::Change); });
  button(QStringLiteral("&Delete..."), [this] {
    if (const auto row = SelectedRow()) logic_.Delete(*row);
  });
  button(QStringLiteral("&Judge runs again..."), [this] {
    if (const auto row = SelectedRow()) logic_.JudgeRunsAgain(*row);
  });
  buttons->addStretch(1);
  button(QStringLiteral("&Refresh"), [this] { logic_.Refresh(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(unreachable_);
  layout->addWidget(list_, 2);
  layout->addWidget(details_, 3);
  layout->addLayout(buttons);

  // The callback is set before the Refresh at the end of the constructor, so the first reading
  // already fills the list.
  logic_.SetShown([this] { Shown(); });
  connect(list_, &QTreeWidget::currentItemChanged, this, [this] { ShowDetails(); });
  connect(list_, &QTreeWidget::itemActivated, this, [this] { OnSelected(&ProfilesWindow::Change); });
  // As a widget shortcut, Delete acts only while the list has the focus.
  auto* del = new QShortcut(QKeySequence::Delete, list_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(del, &QShortcut::activated, this, [this] {
    if (const auto row = SelectedRow()) logic_.Delete(*row);
  });
  new QShortcut(QKeySequence(Qt::Key_F5), this, [this] { logic_.Refresh(); });
  new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });
  // The list and the criteria pane stay empty until this reading calls Shown.
  logic_.Refresh();
}

std::optional<std::size_t> QtProfilesWindow::SelectedRow() const {
  const QTreeWidgetItem* item = list_->currentItem();
  if (!item) return std::nullopt;
  // The list is flat, and Shown adds one item per profile in the order of Profiles(), so an item's
  // top-level index is the profile's index.
  return static_cast<std::size_t>(list_->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)));
}

// Change and Copy go through here because they need the forms; with no current item, nothing is
// called.
void QtProfilesWindow::OnSelected(bool (ProfilesWindow::*command)(std::size_t, FormDialogs&)) {
  if (const auto row = SelectedRow()) (logic_.*command)(*row, forms_);
}

void QtProfilesWindow::Shown() {
  unreachable_->setText(Q(logic_.Unreachable()));
  // The notice shows only while the logic reports an unreachable text, for example after a refresh
  // that failed.
  unreachable_->setVisible(!logic_.Unreachable().empty());
  // Signals are blocked while the list is cleared and refilled, so currentItemChanged does not run
  // ShowDetails on a half-built list; ShowDetails is called once at the end instead.
  const QSignalBlocker quiet(list_);
  // The first column of the current item is kept, so that RowToSelect can pick the same profile
  // again after the rebuild.
  const std::string shown = list_->currentItem() ? list_->currentItem()->text(0).toStdString() : std::string();
  list_->clear();
  for (const Profile& profile : logic_.Profiles()) {
    QStringList columns;
    for (const std::string& text : logic_.Columns(profile)) columns << Q(text);
    auto* item = new QTreeWidgetItem(list_, columns);
    if (profile.builtIn) {
      QFont italic = item->font(0);
      italic.setItalic(true);
      // Only the third column is set in italics, and only for built-in profiles.
      item->setFont(2, italic);
    }
  }
  for (int column = 0; column < list_->columnCount(); ++column) list_->resizeColumnToContents(column);
  // An empty list selects nothing; RowToSelect is not asked for a row that does not exist.
  if (!logic_.Profiles().empty()) list_->setCurrentItem(list_->topLevelItem(static_cast<int>(logic_.RowToSelect(shown))));
  ShowDetails();
}

void QtProfilesWindow::ShowDetails() {
  const auto row = SelectedRow();
  // With no selection, or a row past the profiles, the pane is cleared rather than showing stale
  // criteria.
  if (!row || *row >= logic_.Profiles().size()) {
    details_->clear();
    return;
  }
  std::string text;
  for (const std::string& line : logic_.Details(logic_.Profiles()[*row])) text += line + "\n";
  details_->setPlainText(Q(text));
}

}  // namespace kelvatrix
