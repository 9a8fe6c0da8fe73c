/*
 * Describes each records table as an ordered column list and turns those lists into the dialect's
 * statements: table and index creation, columns added later, a probe for a table, and multi-row
 * parameterised inserts. Each column list is a function-local static built once, so the pointers
 * RecordTables stores stay valid. A list's order is the order of insert parameters and of selected
 * row values. Id columns are left to the database: inserts and column lists without ids skip them.
 */
#include "store/record_tables.h"

namespace kelvatrix {
namespace {

using Type = RecordColumn::Type;

// Texts get a VARCHAR of their own size, so the tag column becomes VARCHAR(64); each other type is
// the dialect's name for it.
std::string TypeOf(const DatabaseDialect& dialect, const RecordColumn& column) {
  switch (column.type) {
    case Type::Id: return dialect.recordIdType;
    case Type::Integer: return dialect.integerType;
    case Type::Real: return dialect.realType;
    case Type::Time: return dialect.timeType;
    case Type::LongText: return dialect.longTextType;
    case Type::Text: break;
  }
  return "VARCHAR(" + std::to_string(column.size) + ")";
}

// How a column's value is bound: both integer kinds as integers, times as timestamps, both text
// kinds as text.
OdbcType ParameterType(const RecordColumn& column) {
  switch (column.type) {
    case Type::Id:
    case Type::Integer: return OdbcType::Integer;
    case Type::Real: return OdbcType::Real;
    case Type::Time: return OdbcType::Timestamp;
    case Type::Text:
    case Type::LongText: break;
  }
  return OdbcType::Text;
}

// `extra` is appended inside the parentheses after the last column, so it must begin with ", " as
// each table constraint here does. Column names are quoted for the dialect; the table name is used
// as given.
std::string Create(const DatabaseDialect& dialect, const std::string& table, const std::vector<RecordColumn>& columns,
                   const std::string& extra) {
  std::string list;
  for (const RecordColumn& column : columns) {
    if (!list.empty()) list += ", ";
    list += QuotedField(dialect, column.name) + " " + TypeOf(dialect, column);
  }
  return std::string("CREATE TABLE ") + (dialect.createIfNotExists ? "IF NOT EXISTS " : "") + table + " (" + list +
         extra + ")";
}

}  // namespace

// The tag's uniqueness is not here but in the asset_tag constraint RecordTables adds.
const std::vector<RecordColumn>& AssetColumns() {
  static const std::vector<RecordColumn> columns = {
      {"id", Type::Id},
      {"tag", Type::Text, kTagCharacters},
      {"description", Type::Text, 255},
      {"location", Type::Text, 255},
      {"kind", Type::Text, 20},
      {"rated_kv", Type::Real},
      {"insulation_class", Type::Text, 1},
      {"winding", Type::Text, 20},
      {"era", Type::Text, 20},
      {"base_temperature_c", Type::Real},
      {"min_resistance_mohm", Type::Real},
      {"min_pi", Type::Real},
      {"min_dar", Type::Real},
      // Since assets are judged by profiles: empty, the kind's default.
      {"profile", Type::Text, kProfileNameCharacters},
      // Since tests are planned: empty, the plant's interval.
      {"test_interval_months", Type::Integer},
  };
  return columns;
}

const std::vector<RecordColumn>& RunColumns() {
  static const std::vector<RecordColumn> columns = {
      {"id", Type::Id},
      {"asset_id", Type::Integer},
      {"taken_at", Type::Time},
      {"utc_offset_min", Type::Integer},
      {"operator", Type::Text, kOperatorCharacters},
      {"winding_c", Type::Real},
      {"humidity_pct", Type::Real},
      {"notes", Type::LongText},
      {"host", Type::Text, 255},
      {"test_voltage_v", Type::Real},
      {"duration_s", Type::Integer},
      {"r15_mohm", Type::Real},
      {"r30_mohm", Type::Real},
      {"r60_mohm", Type::Real},
      {"r600_mohm", Type::Real},
      {"dar", Type::Real},
      {"pi", Type::Real},
      {"r60_corrected_mohm", Type::Real},
      {"base_temperature_c", Type::Real},
      {"correction_factor", Type::Real},
      {"correction_method", Type::Text, 255},
      {"verdict", Type::Text, 20},
      {"verdict_text", Type::LongText},
      // Since runs have an identity of their own: unique across benches and databases.
      {"uuid", Type::Text, 36},
      {"ended_early", Type::Text, 255},
      // Since runs are judged by profiles: which, in which version, and which ratio DAR is.
      {"profile", Type::Text, kProfileNameCharacters},
      {"profile_version", Type::Integer},
      {"dar_ratio", Type::Text, 20},
  };
  return columns;
}

// No id column: each of the ten columns is bound on insert, and a limit is known by its run and
// its seq, the key RecordTables gives it.
const std::vector<RecordColumn>& LimitColumns() {
  static const std::vector<RecordColumn> columns = {
      {"run_id", Type::Integer},  {"seq", Type::Integer},        {"figure", Type::Text, 20},
      {"minimum", Type::Real},    {"at_c", Type::Real},          {"source", Type::Text, 20},
      {"basis", Type::Text, 255}, {"outcome", Type::Text, 20},   {"value", Type::Real},
      {"reason", Type::LongText},
  };
  return columns;
}

// ProfileOf reads values by their index in this list, with the id at 0, and ProfileValues gives
// them in this order without the id; a column moved or put between others shifts both.
const std::vector<RecordColumn>& ProfileColumns() {
  static const std::vector<RecordColumn> columns = {
      {"id", Type::Id},
      {"name", Type::Text, kProfileNameCharacters},
      {"version", Type::Integer},
      {"apparatus", Type::Text, 20},
      {"source", Type::Text, 255},
      {"base_temperature_c", Type::Real},
      {"correction", Type::Text, 20},
      {"halving_c", Type::Real},
      {"factors", Type::LongText},
      {"rule_of_thumb", Type::Integer},
      {"correction_source", Type::Text, 255},
      {"resistance_rule", Type::Text, 40},
      {"min_resistance_mohm", Type::Real},
      {"voltage_classes", Type::LongText},
      {"pi_rule", Type::Text, 40},
      {"min_pi", Type::Real},
      {"min_dar", Type::Real},
      {"dar_ratio", Type::Text, 20},
      {"pi_waived_above_mohm", Type::Real},
      {"test_interval_months", Type::Integer},
  };
  return columns;
}

// The value is text of up to 40 characters whatever the figure; Plant reads it back as a number.
const std::vector<RecordColumn>& PlantSettingColumns() {
  static const std::vector<RecordColumn> columns = {
      {"id", Type::Id},
      {"name", Type::Text, 40},
      {"value", Type::Text, 40},
  };
  return columns;
}

// Like the limits, readings have no id column; their key is the run and seq.
const std::vector<RecordColumn>& ReadingColumns() {
  static const std::vector<RecordColumn> columns = {
      {"run_id", Type::Integer},        {"seq", Type::Integer},           {"time_s", Type::Integer},
      {"voltage_v", Type::Real},        {"resistance_mohm", Type::Real},  {"over_range", Type::Integer},
  };
  return columns;
}

// Without IF NOT EXISTS in the dialect, `ifMissing` is empty and the index statements are plain
// CREATE, like the tables. The uuid index stands both in the testrun statements and in its
// afterAdding entry, so a testrun table that only now gains the uuid column gets its unique index
// too. The key lambda gives readings and limits a primary key of run_id and seq.
std::vector<RecordTable> RecordTables(const DatabaseDialect& dialect) {
  const std::string ifMissing = dialect.createIfNotExists ? "IF NOT EXISTS " : "";
  const std::string uuidIndex =
      "CREATE UNIQUE INDEX " + ifMissing + "testrun_uuid ON testrun (" + QuotedField(dialect, "uuid") + ")";
  const auto key = [&](const char* name) {
    return ", CONSTRAINT " + std::string(name) + " PRIMARY KEY (" + QuotedField(dialect, "run_id") + ", " +
           QuotedField(dialect, "seq") + ")";
  };
  // Constraints named: the Access driver takes a table constraint only with its name.
  return {
      {"asset", &AssetColumns(),
       {Create(dialect, "asset", AssetColumns(), ", CONSTRAINT asset_tag UNIQUE (" + QuotedField(dialect, "tag") + ")")},
       {}},
      {"testrun", &RunColumns(),
       {Create(dialect, "testrun", RunColumns(), ""),
        // An asset's runs by time: its history and its trend.
        "CREATE INDEX " + ifMissing + "testrun_asset ON testrun (" + QuotedField(dialect, "asset_id") + ", " +
            QuotedField(dialect, "taken_at") + ")",
        uuidIndex},
       {{"uuid", uuidIndex}}},
      {"testreading", &ReadingColumns(), {Create(dialect, "testreading", ReadingColumns(), key("testreading_key"))}, {}},
      {"testlimit", &LimitColumns(), {Create(dialect, "testlimit", LimitColumns(), key("testlimit_key"))}, {}},
      {"profile", &ProfileColumns(),
       {Create(dialect, "profile", ProfileColumns(),
               ", CONSTRAINT profile_name UNIQUE (" + QuotedField(dialect, "name") + ")")},
       {}},
      {"plant_setting", &PlantSettingColumns(),
       {Create(dialect, "plant_setting", PlantSettingColumns(),
               ", CONSTRAINT plant_setting_name UNIQUE (" + QuotedField(dialect, "name") + ")")},
       {}},
  };
}

std::string AddRecordColumn(const DatabaseDialect& dialect, const std::string& table, const RecordColumn& column) {
  return "ALTER TABLE " + table + " ADD COLUMN " + QuotedField(dialect, column.name) + " " + TypeOf(dialect, column);
}

// The condition is never true, so the query returns no rows yet fails where the table is missing,
// and its result still lists the table's columns.
std::string ProbeRecordTable(const std::string& table) { return "SELECT * FROM " + table + " WHERE 1 = 0"; }

// Leaves out every Id column when `withId` is false, wherever it stands.
std::string ColumnList(const DatabaseDialect& dialect, const std::vector<RecordColumn>& columns, bool withId) {
  std::string list;
  for (const RecordColumn& column : columns) {
    if (column.type == Type::Id && !withId) continue;
    if (!list.empty()) list += ", ";
    list += QuotedField(dialect, column.name);
  }
  return list;
}

// One row of placeholders and its parameter types are made once and repeated. The plant_setting
// list with one row gives (?, ?) and two Text parameters, while three rows of readings give 18
// placeholders, the six types three times. With insertAsQuery the same rows are named in a WITH
// clause and selected into the table in the column order given. RETURNING id follows either form.
SqlStatement InsertRecordRows(const DatabaseDialect& dialect, const std::string& table,
                              const std::vector<RecordColumn>& columns, int rows) {
  std::string row;
  std::vector<OdbcType> rowTypes;
  for (const RecordColumn& column : columns) {
    if (column.type == Type::Id) continue;
    row += row.empty() ? "?" : ", ?";
    rowTypes.push_back(ParameterType(column));
  }
  SqlStatement insert;
  std::string values;
  for (int i = 0; i < rows; ++i) {
    values += (i ? ", (" : "(") + row + ")";
    insert.parameters.insert(insert.parameters.end(), rowTypes.begin(), rowTypes.end());
  }
  const std::string names = ColumnList(dialect, columns, false);
  if (dialect.insertAsQuery) {
    insert.text = "WITH incoming (" + names + ") AS (VALUES " + values + ") INSERT INTO " + table + " (" + names +
                  ") SELECT * FROM incoming";
  } else {
    insert.text = "INSERT INTO " + table + " (" + names + ") VALUES " + values;
  }
  if (dialect.insertReturnsId) insert.text += " RETURNING " + QuotedField(dialect, "id");
  return insert;
}

}  // namespace kelvatrix
