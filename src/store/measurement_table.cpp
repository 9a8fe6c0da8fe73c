/*
 * Keeps the rows of `savedata` cached in memory, each with its database identity, and moves the
 * table through Inactive, Browse, Edit and Insert, announcing every change to the observers
 * through Tell. Each database call goes through Db(), which connects on first use: Connect checks
 * that SQLite opened a real file, probes or makes the table, and prepares the insert, identity and
 * data-version statements. Grid edits go through Edit or AddRow, then SetValue, then Post
 * (WriteNewRow or WriteChangedRow) or Cancel, while StoreRow writes a row straight to the
 * database. Reads take one of two paths: ReadAll reloads everything and keeps an unchanged leading
 * run of rows, and ReadNew appends the rows past readUpTo_, skipping those posted here
 * (ownAbove_).
 */
#include "store/measurement_table.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/database_error.h"

namespace kelvatrix {

struct MeasurementTable::Connection {
  // `odbc` is declared before `dialect`, so it is already connected when DbmsName() is asked of it
  // here.
  Connection(const std::string& dataSource, const std::optional<DatabaseDialect>& given)
      : odbc("DSN=" + dataSource), dialect(given ? *given : DialectFor(odbc.DbmsName())) {}
  OdbcConnection odbc;
  DatabaseDialect dialect;
  // Prepared once: a download posts thousands of rows.
  std::unique_ptr<OdbcStatement> insert;
  // Members are destroyed in reverse order, so these prepared statements go before the `odbc`
  // connection they were made on.
  std::unique_ptr<OdbcStatement> insertedIdentity;
  std::unique_ptr<OdbcStatement> dataVersion;
};

MeasurementTable::MeasurementTable(std::string dataSource, std::optional<DatabaseDialect> dialect)
    : dataSource_(std::move(dataSource)), dialect_(std::move(dialect)) {}

namespace {

std::unique_ptr<OdbcStatement> Prepared(OdbcConnection& odbc, const SqlStatement& statement) {
  return std::make_unique<OdbcStatement>(odbc, statement.text, statement.parameters);
}

}  // namespace

// Defined here, not in the header, because `Connection` is complete only in this file and
// unique_ptr needs the complete type to delete it.
MeasurementTable::~MeasurementTable() = default;

void MeasurementTable::AddObserver(TableObserver* observer) { observers_.push_back(observer); }

void MeasurementTable::RemoveObserver(TableObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

template <typename Call>
void MeasurementTable::Tell(Call call) {
  for (TableObserver* observer : observers_) call(*observer);
}

void MeasurementTable::Connect() {
  if (connection_) return;
  // Built in a local and moved into connection_ only at the end: if any step throws, connection_
  // stays empty and the next Db() starts over.
  auto connection = std::make_unique<Connection>(dataSource_, dialect_);
  const DatabaseDialect& dialect = connection->dialect;
  // The SQLite driver opens an empty database in memory when it cannot read the data
  // source's Database entry (an odbc.ini this user may not write, for one): every row
  // would be lost at exit. SQLite names the file it opened.
  if (const auto files = dialect.DatabaseFiles()) {
    OdbcStatement list(connection->odbc, *files);
    list.Execute();
    const auto main = list.Fetch();
    list.Close();
    // The third column is the file name; NULL or empty means an in-memory database. A result with
    // no row or fewer than three columns passes.
    if (main && main->size() >= 3 && (!(*main)[2] || (*main)[2]->empty())) {
      throw DatabaseError("the data source " + dataSource_ + " opened no database file: its Database entry could not be read");
    }
  }
  // The table, and its identity where the program keeps one of its own.
  try {
    connection->odbc.Execute(dialect.Probe());
  } catch (const DatabaseBusy&) {
    // A locked database is passed on unchanged, so it is not taken for a missing table and no
    // create is tried.
    throw;
  } catch (const DatabaseError&) {
    bool made = false;
    try {
      connection->odbc.Execute(dialect.CreateTable());
      made = true;
    } catch (const DatabaseError&) {
      // With no identity column to add, the create error is the real failure and is rethrown. With
      // one, the table exists without its identity column, so the column is added below.
      if (!dialect.AddIdentity()) throw;
    }
    if (!made) connection->odbc.Execute(*dialect.AddIdentity());
  }
  connection->insert = Prepared(connection->odbc, dialect.Insert());
  connection->insertedIdentity = std::make_unique<OdbcStatement>(connection->odbc, dialect.InsertedIdentity());
  if (const auto version = dialect.DataVersion())
    connection->dataVersion = std::make_unique<OdbcStatement>(connection->odbc, *version);
  connection_ = std::move(connection);
}

MeasurementTable::Connection& MeasurementTable::Db() {
  Connect();
  return *connection_;
}

void MeasurementTable::RequireActive() const {
  if (!Active()) throw DatabaseError("Cannot perform this operation on a closed dataset");
}

void MeasurementTable::Open() {
  if (Active()) return;
  Connect();
  // After Close, rows_ is empty, so ReadAll takes its append path: for 12 rows it sends
  // RowsInserted(0, 11), and because current_ is -1 it makes row 0 current.
  current_ = -1;
  SetState(State::Browse);
  ReadAll();
}

void MeasurementTable::Close() {
  if (!Active()) return;
  modified_ = false;
  conflict_ = false;
  rows_.clear();
  readUpTo_ = 0;
  ownAbove_.clear();
  // Without a known version, the next Refresh compares against nothing and reads the whole table.
  readAtVersion_.reset();
  current_ = -1;
  SetState(State::Inactive);
  Tell([](TableObserver& o) { o.RowsReset(); });
}

void MeasurementTable::Reset() {
  // Emptied first: a database that is locked for now leaves the table as it was.
  Db().odbc.Execute("DELETE FROM savedata");
  Close();
  Open();
}

void MeasurementTable::Release() {
  connection_.reset();
  // The data version counts per connection: the next refresh reads everything again.
  readAtVersion_.reset();
}

void MeasurementTable::FinishChange() {
  // Callers check RequireActive first. An Inactive table would reach Cancel here and throw.
  if (state_ == State::Browse) return;
  if (modified_) {
    Post();
  } else {
    Cancel();
  }
}

void MeasurementTable::AddRow(int at) {
  rows_.insert(rows_.begin() + at, Row{});
  Tell([&](TableObserver& o) { o.RowsInserted(at, at); });
  // This forces SetCurrent to announce. For example, if the current row is 3 and a row is inserted
  // at 3, the index stays 3 but the row is a different one.
  current_ = -1;  // the row that was current moved
  SetCurrent(at);
  original_ = {};
  modified_ = false;
  SetState(State::Insert);
}

void MeasurementTable::Append() {
  RequireActive();
  FinishChange();
  AddRow(RecordCount());
}

void MeasurementTable::Insert() {
  RequireActive();
  FinishChange();
  // An empty table or no current row inserts at 0.
  AddRow(current_ < 0 ? 0 : current_);
}

void MeasurementTable::Edit() {
  RequireActive();
  if (state_ != State::Browse) return;
  if (current_ < 0) throw DatabaseError("Cannot perform this operation on an empty dataset");
  // This snapshot is used twice: Cancel restores it, and WriteChangedRow sends it as the old
  // values the database row must still hold.
  original_ = rows_[static_cast<std::size_t>(current_)].values;
  modified_ = false;
  conflict_ = false;
  SetState(State::Edit);
}

void MeasurementTable::SetValue(int column, OdbcText value, bool announce) {
  if (state_ != State::Edit && state_ != State::Insert) throw DatabaseError("Dataset not in edit or insert mode");
  rows_[static_cast<std::size_t>(current_)].values[static_cast<std::size_t>(column)] = std::move(value);
  modified_ = true;
  if (announce) Tell([&](TableObserver& o) { o.RowChanged(current_); });
}

void MeasurementTable::SetField(std::string_view field, const FieldValue& value) {
  const int index = FieldIndex(field);
  if (index < 0) throw DatabaseError("Field '" + std::string(field) + "' not found");
  // A new row filled in field by field is announced once, when it is posted.
  SetValue(index,
           std::holds_alternative<long long>(value) ? std::to_string(std::get<long long>(value))
                                                     : std::get<std::string>(value),
           state_ != State::Insert);
}

std::string MeasurementTable::FieldTextProblem(int column, std::string_view text) {
  if (column < 0 || column >= kFieldCount) return "Field index out of range";
  if (text.empty() || kFields[static_cast<std::size_t>(column)].kind != TableField::Kind::Integer) return {};
  std::string_view trimmed = text;
  while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
  if (!trimmed.empty() && trimmed.front() == '+') trimmed.remove_prefix(1);
  long long number = 0;
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
  // from_chars takes no leading '+', so the '+' is stripped above. An overflow gives
  // result_out_of_range, and a trailing character such as "12a" leaves `end` short; both are
  // reported. For example, " +42 " passes.
  if (!trimmed.empty() && error == std::errc() && end == trimmed.data() + trimmed.size()) return {};
  std::string problem = "'";
  return problem.append(text).append("' is not a valid integer value");
}

void MeasurementTable::SetFieldText(int column, const std::string& text) {
  if (const std::string problem = FieldTextProblem(column, text); !problem.empty()) throw DatabaseError(problem);
  if (text.empty()) {
    SetValue(column, std::nullopt);
  } else if (kFields[static_cast<std::size_t>(column)].kind == TableField::Kind::Integer) {
    std::string_view trimmed = text;
    while (trimmed.front() == ' ') trimmed.remove_prefix(1);
    if (trimmed.front() == '+') trimmed.remove_prefix(1);
    long long number = 0;
    std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
    // The stored text is normalised: " +042 " is stored as "42".
    SetValue(column, std::to_string(number));
  } else {
    SetValue(column, text);
  }
}

void MeasurementTable::WriteNewRow(Row& row) {
  Connection& db = Db();
  db.insert->Execute(std::vector<OdbcText>(row.values.begin(), row.values.end()));
  // This runs on the same connection right after the insert, so it returns the identity of that
  // insert.
  db.insertedIdentity->Execute();
  const auto identity = db.insertedIdentity->Fetch();
  db.insertedIdentity->Close();
  // Thrown after the insert has been committed. The row then stays in the database with id 0 in
  // the cache.
  if (!identity || identity->empty() || !(*identity)[0]) throw DatabaseError("the new row's identity cannot be read");
  row.id = std::stoll(*(*identity)[0]);
  // Cached already: a refresh must not read it a second time.
  ownAbove_.push_back(row.id);
}

// The parameters that say a row is as it was read: those of the fields that were not NULL.
static void AddOldValues(std::vector<OdbcText>& parameters, const std::array<OdbcText, kFieldCount>& old) {
  // Both this function and NullMask read the same array, so the count of values pushed equals the
  // number of false entries in the mask. For example, with fields 2 and 5 NULL, four old values
  // follow.
  for (const OdbcText& value : old) {
    if (value) parameters.push_back(value);
  }
}

static std::array<bool, kFieldCount> NullMask(const std::array<OdbcText, kFieldCount>& values) {
  std::array<bool, kFieldCount> mask{};
  for (std::size_t i = 0; i < values.size(); ++i) mask[i] = !values[i];
  return mask;
}

void MeasurementTable::WriteChangedRow(const Row& row) {
  Connection& db = Db();
  // The mask comes from original_, not from the edited values: the WHERE clause must describe the
  // row as it was read.
  const SqlStatement sql = db.dialect.UpdateIfUnchanged(NullMask(original_));
  OdbcStatement update(db.odbc, sql.text, sql.parameters);
  std::vector<OdbcText> parameters(row.values.begin(), row.values.end());
  // Parameter order: the six new values, then the identity, then the non-NULL old values.
  parameters.push_back(std::to_string(row.id));
  AddOldValues(parameters, original_);
  update.Execute(parameters);
  if (update.RowsChanged() == 0) {
    conflict_ = true;
    // The cache keeps the edited values and the state stays Edit, so the operator's change is not
    // lost until Cancel.
    throw DatabaseError(
        "Another program changed or deleted this row meanwhile: it was not changed. Press Escape, and the table is "
        "read again");
  }
}

void MeasurementTable::Post() {
  if (state_ != State::Edit && state_ != State::Insert) throw DatabaseError("Dataset not in edit or insert mode");
  // A row that fails to post stays in its edit state; the next reset discards it.
  Row& row = rows_[static_cast<std::size_t>(current_)];
  if (state_ == State::Insert) {
    // Either write may throw. Then modified_ and the state below stay unchanged, and the row
    // remains open for another Post or a Cancel.
    WriteNewRow(row);
  } else {
    WriteChangedRow(row);
  }
  modified_ = false;
  SetState(State::Browse);
  Tell([&](TableObserver& o) { o.RowChanged(current_); });
}

void MeasurementTable::RemoveRow(int at) {
  rows_.erase(rows_.begin() + at);
  Tell([&](TableObserver& o) { o.RowsRemoved(at, at); });
  // This forces the announcement. For example, removing row 4 of 5 makes row 3 current, and
  // removing the only row gives -1.
  current_ = -1;
  SetCurrent(rows_.empty() ? -1 : std::min(at, RecordCount() - 1));
}

void MeasurementTable::Cancel() {
  if (state_ == State::Insert) {
    modified_ = false;
    // Browse is set before the row is removed, so observers never see an Insert state that has no
    // row.
    SetState(State::Browse);
    RemoveRow(current_);
  } else if (state_ == State::Edit) {
    rows_[static_cast<std::size_t>(current_)].values = original_;
    modified_ = false;
    SetState(State::Browse);
    Tell([&](TableObserver& o) { o.RowChanged(current_); });
    // The row as this program last read it is not what the table holds.
    if (std::exchange(conflict_, false)) Reread();
  } else {
    throw DatabaseError("Dataset not in edit or insert mode");
  }
}

void MeasurementTable::StoreRow(const Values& values) {
  RequireActive();
  // Id 0 is replaced by WriteNewRow. If that throws, rows_ is untouched.
  Row row{0, values};
  WriteNewRow(row);
  rows_.push_back(std::move(row));
  Tell([&](TableObserver& o) { o.RowsInserted(RecordCount() - 1, RecordCount() - 1); });
  // Refresh returns at once while a change is open, so other clients' rows wait until the next
  // refresh.
  Refresh();
  if (state_ == State::Browse) SetCurrent(RecordCount() - 1);
}

void MeasurementTable::Delete() {
  RequireActive();
  if (state_ == State::Insert) {
    Cancel();
    return;
  }
  // Cancelling restores the values that were read, so the delete below checks the row against what
  // the database should still hold.
  if (state_ == State::Edit) Cancel();
  if (current_ < 0 || current_ >= RecordCount()) throw DatabaseError("Cannot perform this operation on an empty dataset");
  const Row& row = rows_[static_cast<std::size_t>(current_)];
  Connection& db = Db();
  const SqlStatement sql = db.dialect.DeleteIfUnchanged(NullMask(row.values));
  OdbcStatement remove(db.odbc, sql.text, sql.parameters);
  std::vector<OdbcText> parameters = {std::to_string(row.id)};
  AddOldValues(parameters, row.values);
  remove.Execute(parameters);
  if (remove.RowsChanged() == 0) {
    // The local row is not removed. The reread shows what the table now holds, and the error
    // follows.
    Reread();
    throw DatabaseError("Another program changed or deleted this row meanwhile: it was not deleted. The table was "
                        "read again");
  }
  RemoveRow(current_);
}

void MeasurementTable::MoveTo(int row) {
  RequireActive();
  if (row == current_) return;
  // If Post fails here, the exception leaves the cursor where it was.
  FinishChange();
  if (rows_.empty()) return;
  // For example, with 10 rows, 99 becomes 9 and -5 becomes 0.
  SetCurrent(std::clamp(row, 0, RecordCount() - 1));
}

void MeasurementTable::Last() {
  if (!rows_.empty()) MoveTo(RecordCount() - 1);
}

void MeasurementTable::Refresh() {
  RequireActive();
  if (state_ != State::Browse) return;
  Connection& db = Db();
  if (db.dataVersion) {
    // Rows this connection posted are cached already; only another writer's can be new,
    // changed or gone, and the data version tells whether there was one.
    const std::optional<std::int64_t> version = DataVersion();
    if (version && version == readAtVersion_) {
      // Own posts do not change the data version, so they are just folded in. For example, with
      // readUpTo_ 40 and ownAbove_ {41, 42}, readUpTo_ becomes 42.
      for (const std::int64_t id : ownAbove_) readUpTo_ = std::max(readUpTo_, id);
      ownAbove_.clear();
      return;
    }
    // A changed version, or one that cannot be read, reloads everything.
    ReadAll();
    return;
  }
  ReadNew();
}

void MeasurementTable::Reread() {
  RequireActive();
  FinishChange();
  if (Db().dataVersion) {
    Refresh();
  } else {
    // Without a data version, ReadNew would miss changed and deleted rows.
    ReadAll();
  }
}

std::optional<std::int64_t> MeasurementTable::DataVersion() {
  OdbcStatement& probe = *Db().dataVersion;
  probe.Execute();
  const auto row = probe.Fetch();
  probe.Close();
  // No row, or a NULL value, gives nothing, which never equals a stored version.
  if (!row || row->empty() || !(*row)[0]) return std::nullopt;
  return std::stoll(*(*row)[0]);
}

void MeasurementTable::ReadAll() {
  Connection& db = Db();
  // The version before the rows: a write that comes between is read at the next refresh.
  if (db.dataVersion) readAtVersion_ = DataVersion();
  OdbcStatement select(db.odbc, db.dialect.SelectAll());
  select.Execute();
  std::vector<Row> rows;
  while (auto fetched = select.Fetch()) {
    Row row;
    row.id = (*fetched)[0] ? std::stoll(*(*fetched)[0]) : 0;
    for (int i = 0; i < kFieldCount; ++i) row.values[static_cast<std::size_t>(i)] = (*fetched)[static_cast<std::size_t>(i) + 1];
    rows.push_back(std::move(row));
  }
  // This relies on SelectAll returning rows in identity order, so the last row has the highest
  // identity.
  readUpTo_ = rows.empty() ? 0 : rows.back().id;
  ownAbove_.clear();
  // The rows already shown that are unchanged and first stay; what follows them is new.
  std::size_t same = 0;
  while (same < rows_.size() && same < rows.size() && rows_[same].id == rows[same].id &&
         rows_[same].values == rows[same].values) {
    ++same;
  }
  const std::int64_t currentId = current_ >= 0 && current_ < RecordCount() ? rows_[static_cast<std::size_t>(current_)].id : 0;
  // Every cached row matched, so the new rows extend the cache. For example, with 100 cached rows
  // and 103 read, only RowsInserted(100, 102) is sent. Fewer rows read than cached always lead to
  // a reset.
  if (same == rows_.size()) {
    const int before = RecordCount();
    rows_ = std::move(rows);
    if (RecordCount() > before) Tell([&](TableObserver& o) { o.RowsInserted(before, RecordCount() - 1); });
    if (current_ < 0 && !rows_.empty()) SetCurrent(0);
    return;
  }
  rows_ = std::move(rows);
  Tell([](TableObserver& o) { o.RowsReset(); });
  int at = -1;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].id == currentId) at = static_cast<int>(i);
  }
  // -2 differs from every target, -1 included, so SetCurrent always announces the current row
  // after the reset.
  current_ = -2;  // announced anew after the reset
  SetCurrent(at >= 0 ? at : (rows_.empty() ? -1 : 0));
}

void MeasurementTable::ReadNew() {
  Connection& db = Db();
  const SqlStatement sql = db.dialect.SelectAfter();
  OdbcStatement select(db.odbc, sql.text, sql.parameters);
  // For example, with readUpTo_ 40 and ownAbove_ {42}, fetching 41, 42 and 43 appends 41 and 43,
  // drops 42 from ownAbove_, and leaves readUpTo_ at 43.
  select.Execute({std::to_string(readUpTo_)});
  const int before = RecordCount();
  while (auto fetched = select.Fetch()) {
    Row row;
    row.id = (*fetched)[0] ? std::stoll(*(*fetched)[0]) : 0;
    readUpTo_ = std::max(readUpTo_, row.id);
    const auto own = std::find(ownAbove_.begin(), ownAbove_.end(), row.id);
    if (own != ownAbove_.end()) {
      ownAbove_.erase(own);
      continue;
    }
    for (int i = 0; i < kFieldCount; ++i) row.values[static_cast<std::size_t>(i)] = (*fetched)[static_cast<std::size_t>(i) + 1];
    rows_.push_back(std::move(row));
  }
  if (RecordCount() > before) Tell([&](TableObserver& o) { o.RowsInserted(before, RecordCount() - 1); });
  if (current_ < 0 && !rows_.empty()) SetCurrent(0);
}

const OdbcText& MeasurementTable::Value(int row, int column) const {
  // at() throws std::out_of_range for a row or column outside the cache.
  return rows_.at(static_cast<std::size_t>(row)).values.at(static_cast<std::size_t>(column));
}

void MeasurementTable::SetCurrent(int row) {
  if (row == current_) return;
  current_ = row;
  Tell([&](TableObserver& o) { o.CurrentRowChanged(row); });
}

void MeasurementTable::SetState(State state) {
  if (state == state_) return;
  state_ = state;
  Tell([&](TableObserver& o) { o.StateChanged(state); });
}

}  // namespace kelvatrix
