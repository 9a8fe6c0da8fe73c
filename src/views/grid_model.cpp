/*
 * Adapts the measurement table to a grid view. It observes the table, keeps its own count of shown
 * rows (rows_) and of appended rows held back (pendingAppends_), tracks the row the indicator
 * stands at, and passes each change to an optional listener. The operator's actions run through
 * Guarded, which turns a DatabaseError into the standard error box and a false result. While
 * appends are pending, rows_ trails the table's RecordCount. ShowPendingRows catches it up, and
 * each action or table event that is not an append at the end calls it first, so every row index
 * the listener hears refers to shown rows.
 */
#include "views/grid_model.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "platform/database_error.h"

namespace kelvatrix {

// rows_ starts at the table's record count, so every existing row is shown and none is pending.
GridModel::GridModel(MeasurementTable& table, std::vector<GridColumn> columns, Dialogs& dialogs,
                     std::string errorCaption)
    : table_(table),
      columns_(std::move(columns)),
      dialogs_(dialogs),
      errorCaption_(std::move(errorCaption)),
      dataSet_(table),
      rows_(table.RecordCount()) {
  // Filled in column order so its indices match columns_; a column naming no table field gets a
  // negative index and stays unmapped.
  for (const GridColumn& column : columns_) fieldOfColumn_.push_back(MeasurementTable::FieldIndex(column.fieldName));
  // The destructor removes this observer again, so the table must outlive the model.
  table_.AddObserver(this);
  // Set after rows_, because ShownCurrentRow clamps to rows_ - 1.
  indicatorRow_ = ShownCurrentRow();
}

GridModel::~GridModel() { table_.RemoveObserver(this); }

FieldLookup GridModel::TableFields() {
  // Gives a table field's name and display width, or nullopt for a name the table lacks.
  return [](std::string_view name) -> std::optional<FieldFacts> {
    const int index = MeasurementTable::FieldIndex(name);
    if (index < 0) return std::nullopt;
    const TableField& field = MeasurementTable::kFields[static_cast<std::size_t>(index)];
    return FieldFacts{std::string(field.name), field.displayWidth};
  };
}

std::string GridModel::TitleCaption(int column) const {
  return ResolvedTitleCaption(columns_.at(static_cast<std::size_t>(column)), TableFields());
}

int GridModel::FieldOfColumn(int column) const { return fieldOfColumn_.at(static_cast<std::size_t>(column)); }

std::string GridModel::CellText(int row, int column) const {
  const int field = FieldOfColumn(column);
  // Unmapped columns and rows past the table's count give empty text, as does a null value.
  if (field < 0 || row < 0 || row >= table_.RecordCount()) return {};
  return table_.Value(row, field).value_or(std::string());
}

bool GridModel::Changing() const {
  return table_.CurrentState() == MeasurementTable::State::Edit ||
         table_.CurrentState() == MeasurementTable::State::Insert;
}

int GridModel::ShownCurrentRow() const {
  const int current = table_.CurrentRow();
  // A current row still held back is clamped to the last shown row: with rows_ 10 and current row
  // 12 the indicator stands at 9. With no rows shown, a current row 0 gives -1.
  return current < 0 ? current : std::min(current, rows_ - 1);
}

GridModel::Indicator GridModel::IndicatorOf(int row) const {
  if (row < 0 || row != ShownCurrentRow()) return Indicator::None;
  // The last shown row stands for a current row still held back: a plain arrow.
  if (table_.CurrentRow() >= rows_) return Indicator::Current;
  switch (table_.CurrentState()) {
    case MeasurementTable::State::Edit:
      return Indicator::Editing;
    case MeasurementTable::State::Insert:
      return Indicator::Inserting;
    default:
      return Indicator::Current;
  }
}

// With rows_ 5 and 3 pending, the listener hears RowsShown(5, 7) and rows_ becomes 8; the
// indicator may then leave its clamped place, and the view is told to follow the current row.
void GridModel::ShowPendingRows() {
  if (pendingAppends_ == 0) return;
  const int first = rows_;
  rows_ += pendingAppends_;
  pendingAppends_ = 0;
  if (listener_) listener_->RowsShown(first, rows_ - 1);
  MoveIndicator();
  if (listener_) listener_->CurrentRowMoved(table_.CurrentRow());
}

template <typename Operation>
bool GridModel::Guarded(Operation operation) {
  try {
    operation();
    return true;
  } catch (const DatabaseError& error) {
    ReportError(error.what());
    return false;
  }
}

void GridModel::ReportError(const std::string& text) { ShowStandardError(dialogs_, errorCaption_, text); }

namespace {

// Digits with a point before the decimals, as the table keeps numbers ("12.5", "-3", "1e3").
bool PointNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // std::from_chars takes no leading plus sign, so it is dropped here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  // std::from_chars ignores the locale, so only a point is read as the decimal separator.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text must be used, and empty text never counts as a number.
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Made of digits, signs and separators alone: meant as a number ("12,5"), not as a text
// in a number's place ("----").
bool MeantAsNumber(std::string_view text) {
  // At least one digit, and nothing but digits, signs, points, commas, apostrophes and spaces.
  return text.find_first_of("0123456789") != std::string_view::npos &&
         text.find_first_not_of("0123456789+-.,' ") == std::string_view::npos;
}

}  // namespace

std::string GridModel::CellTextProblem(int field, const std::string& text) const {
  // The table's own rules for the field come first; any problem they find is returned unchanged.
  std::string problem = MeasurementTable::FieldTextProblem(field, text);
  if (!problem.empty() || field < 0 || field >= MeasurementTable::kFieldCount) return problem;
  // No complaint unless the field holds numbers, the text looks like a number, and it reads
  // neither with a point nor with the operator's format.
  if (!MeasurementTable::kFields[static_cast<std::size_t>(field)].numberText || !MeantAsNumber(text) ||
      PointNumber(text) || PointForm(text, numbers_))
    return {};
  // The advice names only the point when that is the operator's separator, and otherwise names
  // both the point and the operator's separator.
  return "'" + text + "' is not a valid number: write it with " +
         (numbers_.decimal == "." ? std::string("a point") : "a point or \"" + numbers_.decimal + "\"") +
         " before the decimals";
}

bool GridModel::SetCellText(int row, int column, const std::string& text) {
  const int field = FieldOfColumn(column);
  if (field < 0 || locked_) return false;
  // Unchanged text on an existing row succeeds without putting the row into edit state.
  if (row < table_.RecordCount() && table_.Value(row, field).value_or(std::string()) == text) return true;
  // Text the field cannot take is refused before the row goes into edit state.
  if (const std::string problem = CellTextProblem(field, text); !problem.empty()) {
    ReportError(problem);
    return false;
  }
  // The table keeps numbers with a point, whatever the operator's locale.
  const std::string stored = PointForm(text, numbers_).value_or(text);
  // Move, edit and set run in this order; a failure in any step is reported and the later steps
  // are skipped.
  return Guarded([&] {
    table_.MoveTo(row);
    table_.Edit();
    table_.SetFieldText(field, stored);
  });
}

bool GridModel::MoveTo(int row) {
  // With an inactive table or the row already current there is nothing to do, which counts as
  // success.
  if (!table_.Active() || row == table_.CurrentRow()) return true;
  return Guarded([&] { table_.MoveTo(row); });
}

// A row the operator adds is shown at once.
void GridModel::InsertRow() {
  if (locked_) return;
  // Pending rows are shown first so the row added lands at an index the view already knows.
  ShowPendingRows();
  Guarded([this] { table_.Insert(); });
  ShowPendingRows();
}

void GridModel::AppendRow() {
  if (locked_) return;
  ShowPendingRows();
  Guarded([this] { table_.Append(); });
  ShowPendingRows();
}

void GridModel::DownOnLastRow() {
  const bool inserting = table_.CurrentState() == MeasurementTable::State::Insert;
  // Appends unless the current row is a new one that is still unmodified.
  if (!inserting || table_.Modified()) AppendRow();
}

void GridModel::DeleteRow() {
  if (locked_) return;
  ShowPendingRows();
  // Checked after pending rows are shown, so no question is asked about an empty table.
  if (table_.IsEmpty()) return;
  if (dialogs_.MessageBox(kDeleteQuestion, kDeleteCaption, box::kConfirm) != box::kResultOk) return;
  Guarded([this] { table_.Delete(); });
}

void GridModel::TakeBackChange() {
  if (locked_ || !table_.Active()) return;
  Guarded([this] {
    // An open change is cancelled; with none open, the table is read again.
    if (Changing()) {
      table_.Cancel();
    } else {
      table_.Reread();
    }
  });
}

void GridModel::FinishChange() {
  // Only a row in edit or insert state is finished.
  if (!Changing()) return;
  Guarded([this] {
    if (table_.Modified()) {
      table_.Post();
    } else {
      table_.Cancel();
    }
  });
}

void GridModel::RowsReset() {
  // The pending count is dropped because rows_ is taken straight from the table.
  pendingAppends_ = 0;
  rows_ = table_.RecordCount();
  indicatorRow_ = ShownCurrentRow();
  if (listener_) listener_->Reset();
}

void GridModel::RowsInserted(int first, int last) {
  // Only rows inserted exactly after every known row are held back: with rows_ 5 and 2 pending, an
  // insert at 7 makes 3 pending. Any other insert first shows the pending rows, so `first` counts
  // shown rows.
  if (first == rows_ + pendingAppends_) {
    pendingAppends_ += last - first + 1;
    if (listener_) listener_->RowsPending();
    return;
  }
  ShowPendingRows();
  rows_ += last - first + 1;
  // An indicator at or after the insert point moves down by the number of rows inserted.
  if (indicatorRow_ >= first) indicatorRow_ += last - first + 1;
  if (listener_) listener_->RowsShown(first, last);
}

void GridModel::RowsRemoved(int first, int last) {
  ShowPendingRows();
  rows_ -= last - first + 1;
  // Removing 3 to 4 moves an indicator at 6 to 4; an indicator at 3 or 4 is cleared to -1.
  if (indicatorRow_ > last) {
    indicatorRow_ -= last - first + 1;
  } else if (indicatorRow_ >= first) {
    indicatorRow_ = -1;
  }
  if (listener_) listener_->RowsRemoved(first, last);
}

void GridModel::RowChanged(int row) {
  // Changes to rows that are held back or out of range are not passed on.
  if (row < 0 || row >= rows_ || !listener_) return;
  listener_->RowChanged(row);
  listener_->IndicatorChanged(row);
}

void GridModel::CurrentRowChanged(int row) {
  MoveIndicator();
  // A current row still held back is not followed until ShowPendingRows.
  if (listener_ && row < rows_) listener_->CurrentRowMoved(row);
}

void GridModel::StateChanged(State) {
  // A new state shows on the current row's glyph, when that row is shown at all.
  if (listener_ && table_.CurrentRow() >= 0 && table_.CurrentRow() < rows_)
    listener_->IndicatorChanged(table_.CurrentRow());
}

void GridModel::MoveIndicator() {
  const int previous = indicatorRow_;
  indicatorRow_ = ShownCurrentRow();
  if (previous == indicatorRow_ || !listener_) return;
  // The old row is repainted only while it is still among the shown rows.
  if (previous >= 0 && previous < rows_) listener_->IndicatorChanged(previous);
  if (indicatorRow_ >= 0) listener_->IndicatorChanged(indicatorRow_);
}

}  // namespace kelvatrix
