#pragma once
// The test records' tables, in any database the dialect knows: `asset` (one row an asset,
// its tag unique), `testrun` (one row a run: when, conditions, figures, the correction
// and the verdict), `testreading` (one row a reading of a run, numbers in V, M ohm and
// s), `testlimit` (the limits a run was judged against) and `profile` (a plant's own
// criteria, its name unique). Their columns in order, and the statements made of them.

#include <string>
#include <vector>

#include "store/database_dialect.h"

namespace kelvatrix {

// The longest texts some columns take, in characters: what is typed is refused beyond
// them where it is typed, not when the run is kept.
inline constexpr int kTagCharacters = 64;
inline constexpr int kOperatorCharacters = 100;
inline constexpr int kProfileNameCharacters = 64;

struct RecordColumn {
  const char* name;
  enum class Type { Id, Integer, Real, Time, Text, LongText } type;
  int size = 0;  // of a text
};

const std::vector<RecordColumn>& AssetColumns();    // "id" first
const std::vector<RecordColumn>& RunColumns();      // "id" first
const std::vector<RecordColumn>& ReadingColumns();  // "run_id", "seq", ...
const std::vector<RecordColumn>& ProfileColumns();  // "id", "name", "version", ...: a plant's own profiles
const std::vector<RecordColumn>& PlantSettingColumns();  // "id", "name", "value": the plant's figures
const std::vector<RecordColumn>& LimitColumns();    // "run_id", "seq", ...: the limits a run was judged on

// Each table, its columns and the statements that make it (its indexes with it), IF NOT
// EXISTS where the database has it; where not (Access), made after a probe found the
// table missing. A table an older release made lacks the columns added since: each is
// added, and the statements its own index needs follow.
struct RecordTable {
  std::string name;
  const std::vector<RecordColumn>* columns;
  std::vector<std::string> create;
  std::vector<std::pair<std::string, std::string>> afterAdding;  // column, statement
};
std::vector<RecordTable> RecordTables(const DatabaseDialect& dialect);
// Answers with no rows when the table is there, fails otherwise; its columns are the
// table's.
std::string ProbeRecordTable(const std::string& table);
// Adds `column` to `table`.
std::string AddRecordColumn(const DatabaseDialect& dialect, const std::string& table, const RecordColumn& column);

// "a, b, c" quoted, from `columns` leaving out an "id" column first.
std::string ColumnList(const DatabaseDialect& dialect, const std::vector<RecordColumn>& columns, bool withId);
// An insert of `rows` rows of `columns` (but the id, which the database gives), each
// value a parameter; with RETURNING id where the dialect has it.
SqlStatement InsertRecordRows(const DatabaseDialect& dialect, const std::string& table,
                              const std::vector<RecordColumn>& columns, int rows);

}  // namespace kelvatrix
