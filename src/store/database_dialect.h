#pragma once
// What differs between the databases the data source may name, in one place: how a row is
// identified, how one is inserted and read back, and whether this connection can tell
// that another one wrote. SQLite (the SQLite ODBC driver, on Linux and in the tests) has
// its rowid and PRAGMA data_version; the Microsoft Access driver (Windows) has neither
// and no WITH, so its table gets an AutoNumber column of the program's own, and every
// refresh reads the rows after the last one read. The statements carry their parameters'
// types: Access compares an integer column only with an integer.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/odbc.h"

namespace kelvatrix {

// A statement's text and how each of its parameters is bound.
struct SqlStatement {
  std::string text;
  std::vector<OdbcType> parameters;
};

struct DatabaseDialect {
  enum class Kind { SQLite, PostgreSQL, Access };
  Kind kind = Kind::SQLite;

  // The column that identifies a row, never shown as a field: "rowid", or the column
  // "kid" that the program adds to an Access table, of `identityType`.
  std::string identity = "rowid";
  std::string identityType;
  // The identity the last insert of this connection was given.
  std::string insertedIdentity = "SELECT last_insert_rowid()";
  // Whether this connection can tell that another one wrote (PRAGMA data_version).
  bool dataVersion = true;

  // The test records' tables (store/record_tables.h): their columns' types, how an
  // insert gives back the id the database made, and how many rows one insert carries.
  std::string integerType = "INTEGER";
  std::string realType = "REAL";
  std::string timeType = "TIMESTAMP";
  std::string longTextType = "TEXT";
  std::string recordIdType = "INTEGER PRIMARY KEY";
  bool insertReturnsId = false;  // INSERT ... RETURNING id; else InsertedIdentity() after it
  bool createIfNotExists = true;
  int rowsPerInsert = 50;
  // The SQLite driver compiles a statement once only when it reads like a query: its
  // inserts are written as WITH ... SELECT.
  bool insertAsQuery = true;

  // Makes the table when it is missing.
  std::string CreateTable() const;
  // Adds the identity column to a table made without it (Access); nothing for SQLite.
  std::optional<std::string> AddIdentity() const;
  // Answers with no rows when the table and its identity exist, fails otherwise.
  std::string Probe() const;

  // The six fields in table order as parameters.
  SqlStatement Insert() const;
  std::string InsertedIdentity() const { return insertedIdentity; }
  // Every row, or those after an identity (one parameter), the identity first, in order.
  std::string SelectAll() const;
  SqlStatement SelectAfter() const;
  // Change (the six new values as parameters, then the identity) or delete (the identity)
  // the row only while it holds what the program last read of it: each field's old value
  // follows as a parameter, but for those that were NULL (`oldNull`).
  SqlStatement UpdateIfUnchanged(const std::array<bool, 6>& oldNull) const;
  SqlStatement DeleteIfUnchanged(const std::array<bool, 6>& oldNull) const;
  // Counts other connections' commits; nothing where the database cannot tell.
  std::optional<std::string> DataVersion() const;
  // SQLite names the file it opened; an empty name is a database in memory.
  std::optional<std::string> DatabaseFiles() const;
};

// A field's name as the dialect quotes it.
std::string QuotedField(const DatabaseDialect& dialect, const std::string& name);

// The dialect of the database a driver names with SQL_DBMS_NAME.
DatabaseDialect DialectFor(const std::string& dbmsName);

// The Access dialect's statements as SQLite runs them (it reads [quoted] names, and makes
// the identity column as an INTEGER PRIMARY KEY): the identity-column path, with no data
// version, exercised where no Access driver is.
DatabaseDialect AccessDialectOnSQLite();

}  // namespace kelvatrix
