/*
 * Builds the SQL text and the parameter types for the savedata table in each database dialect.
 * DialectFor chooses the settings from the driver's DBMS name; any name that matches neither case
 * gets the default-constructed dialect. Every statement builder lists the fields through Fields
 * and FieldTypes in kTableFields order, so the columns in the text line up with the bound types.
 * The update and delete statements apply only while the row still matches its identity and every
 * old value: a NULL is compared with IS NULL and binds no parameter.
 */
#include "store/database_dialect.h"

#include <cctype>

#include "store/table_fields.h"

namespace kelvatrix {
namespace {

// Every field in table order, as "a, b, c".
std::string Fields(const DatabaseDialect& dialect) {
  std::string list;
  for (const TableField& field : kTableFields) {
    if (!list.empty()) list += ", ";
    list += QuotedField(dialect, std::string(field.name));
  }
  return list;
}

// The types of the six fields' parameters, in table order.
std::vector<OdbcType> FieldTypes() {
  std::vector<OdbcType> types;
  for (const TableField& field : kTableFields)
    types.push_back(field.kind == TableField::Kind::Integer ? OdbcType::Integer : OdbcType::Text);
  return types;
}

std::string Placeholders(int count) {
  std::string list;
  // Placeholders(3) gives "?, ?, ?".
  for (int i = 0; i < count; ++i) list += i ? ", ?" : "?";
  return list;
}

// "a = ? AND b IS NULL AND ...": the row as it was last read.
std::string Unchanged(const DatabaseDialect& dialect, const std::array<bool, 6>& oldNull) {
  std::string where;
  for (std::size_t i = 0; i < kTableFields.size(); ++i) {
    where += " AND " + QuotedField(dialect, std::string(kTableFields[i].name)) + (oldNull[i] ? " IS NULL" : " = ?");
  }
  return where;
}

}  // namespace

std::string QuotedField(const DatabaseDialect& dialect, const std::string& name) {
  // Access quotes names in brackets; other dialects use double quotes.
  return dialect.kind == DatabaseDialect::Kind::Access ? "[" + name + "]" : "\"" + name + "\"";
}

std::string DatabaseDialect::CreateTable() const {
  std::string columns;
  for (const TableField& field : kTableFields) {
    if (!columns.empty()) columns += ", ";
    columns += QuotedField(*this, std::string(field.name)) +
               (field.kind == TableField::Kind::Integer ? " INTEGER"
                                                        : " VARCHAR(" + std::to_string(field.displayWidth) + ")");
  }
  // Access gets no IF NOT EXISTS and has its identity column declared in the table. Other dialects
  // create the table with the fields alone.
  if (kind == Kind::Access) return "CREATE TABLE savedata (" + columns + ", " + identity + " " + identityType + ")";
  return "CREATE TABLE IF NOT EXISTS savedata (" + columns + ")";
}

std::optional<std::string> DatabaseDialect::AddIdentity() const {
  if (kind != Kind::Access) return std::nullopt;
  return "ALTER TABLE savedata ADD COLUMN " + identity + " " + identityType;
}

// WHERE 1 = 0 returns no rows; the statement only tests whether the identity column can be
// selected.
std::string DatabaseDialect::Probe() const { return "SELECT " + identity + " FROM savedata WHERE 1 = 0"; }

SqlStatement DatabaseDialect::Insert() const {
  if (kind == Kind::Access)
    return {"INSERT INTO savedata (" + Fields(*this) + ") VALUES (" + Placeholders(6) + ")", FieldTypes()};
  // The SQLite ODBC driver keeps a statement compiled only when it reads like a query (it
  // begins with SELECT or WITH) and compiles any other at every execution, which cost a
  // download more than writing the row: the row is given as a common table expression
  // and inserted from it, the same insert compiled once.
  return {"WITH reading (" + Fields(*this) + ") AS (VALUES (" + Placeholders(6) + ")) INSERT INTO savedata (" +
              Fields(*this) + ") SELECT * FROM reading",
          FieldTypes()};
}

std::string DatabaseDialect::SelectAll() const {
  return "SELECT " + identity + ", " + Fields(*this) + " FROM savedata ORDER BY " + identity;
}

SqlStatement DatabaseDialect::SelectAfter() const {
  return {"SELECT " + identity + ", " + Fields(*this) + " FROM savedata WHERE " + identity + " > ? ORDER BY " + identity,
          {OdbcType::Integer}};
}

SqlStatement DatabaseDialect::UpdateIfUnchanged(const std::array<bool, 6>& oldNull) const {
  std::string set;
  for (const TableField& field : kTableFields) {
    if (!set.empty()) set += ", ";
    set += QuotedField(*this, std::string(field.name)) + " = ?";
  }
  std::vector<OdbcType> types = FieldTypes();
  // Parameters are bound in this order: the six new values, then the identity, then the non-NULL
  // old values in table order. With one old NULL, that makes 6 + 1 + 5 = 12 parameters.
  types.push_back(OdbcType::Integer);
  for (std::size_t i = 0; i < oldNull.size(); ++i) {
    if (!oldNull[i]) types.push_back(FieldTypes()[i]);
  }
  return {"UPDATE savedata SET " + set + " WHERE " + identity + " = ?" + Unchanged(*this, oldNull), types};
}

SqlStatement DatabaseDialect::DeleteIfUnchanged(const std::array<bool, 6>& oldNull) const {
  // The identity comes first here, followed by the non-NULL old values, matching the WHERE clause.
  std::vector<OdbcType> types = {OdbcType::Integer};
  for (std::size_t i = 0; i < oldNull.size(); ++i) {
    if (!oldNull[i]) types.push_back(FieldTypes()[i]);
  }
  return {"DELETE FROM savedata WHERE " + identity + " = ?" + Unchanged(*this, oldNull), types};
}

std::optional<std::string> DatabaseDialect::DataVersion() const {
  // Only a dialect whose dataVersion flag is set gets the statement.
  if (!dataVersion) return std::nullopt;
  return "PRAGMA data_version";
}

std::optional<std::string> DatabaseDialect::DatabaseFiles() const {
  // The list of database files is asked only of SQLite.
  if (kind != Kind::SQLite) return std::nullopt;
  return "PRAGMA database_list";
}

DatabaseDialect DialectFor(const std::string& dbmsName) {
  std::string name;
  // The name is upper-cased so that "PostgreSQL" matches "POSTGRES" regardless of letter case.
  for (const char c : dbmsName) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name.find("POSTGRES") != std::string::npos) {
    // No rowid and no data version: savedata there would get an identity column of its
    // own, as on Access.
    DatabaseDialect postgres;
    postgres.kind = DatabaseDialect::Kind::PostgreSQL;
    postgres.identity = "kid";
    postgres.identityType = "BIGSERIAL";
    postgres.insertedIdentity = "SELECT lastval()";
    postgres.dataVersion = false;
    postgres.integerType = "BIGINT";
    postgres.realType = "DOUBLE PRECISION";
    postgres.recordIdType = "BIGSERIAL PRIMARY KEY";
    postgres.insertReturnsId = true;
    postgres.insertAsQuery = false;
    return postgres;
  }
  // A name containing neither POSTGRES nor ACCESS gets the default-constructed dialect.
  if (name.find("ACCESS") == std::string::npos) return {};
  DatabaseDialect access;
  access.kind = DatabaseDialect::Kind::Access;
  access.identity = "kid";
  access.identityType = "COUNTER";
  access.insertedIdentity = "SELECT @@IDENTITY";
  access.dataVersion = false;
  access.realType = "DOUBLE";
  access.timeType = "DATETIME";
  access.longTextType = "MEMO";
  access.recordIdType = "COUNTER PRIMARY KEY";
  access.createIfNotExists = false;
  // Access inserts one row per statement.
  access.rowsPerInsert = 1;
  access.insertAsQuery = false;
  return access;
}

DatabaseDialect AccessDialectOnSQLite() {
  DatabaseDialect dialect = DialectFor("ACCESS");
  // Keeps the Access layout (bracketed names and the "kid" identity column) while using SQLite's
  // types and last_insert_rowid to read the inserted identity.
  dialect.identityType = "INTEGER PRIMARY KEY AUTOINCREMENT";
  dialect.recordIdType = "INTEGER PRIMARY KEY";
  dialect.insertedIdentity = "SELECT last_insert_rowid()";
  return dialect;
}

}  // namespace kelvatrix
