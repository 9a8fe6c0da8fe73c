#pragma once
// The ODBC API itself, thinly: a connection to a data source and statements over it,
// every text in and out as UTF-8 (on Windows it crosses as UTF-16, through the wide
// calls), every failure raised as DatabaseError (or DatabaseBusy while another client
// holds a lock) with the driver's own text.
// Statements go before their connection: the SQLite driver refuses to close a connection
// with statements still open.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvatrix {

using OdbcText = std::optional<std::string>;  // nothing: SQL NULL

// How a parameter is bound: as text, or as the column's type with its text read as one
// (an integer, a number written with a point, a time "YYYY-MM-DD HH:MM:SS"), so that a
// comparison with an integer column compares integers (the Access driver refuses a text
// there: "Data type mismatch in criteria expression") and a number is stored as a number.
enum class OdbcType { Text, Integer, Real, Timestamp };

class OdbcConnection {
 public:
  // Connects to `connectionString` ("DSN=kelvatrix"). Raises DatabaseError.
  explicit OdbcConnection(const std::string& connectionString);
  ~OdbcConnection();
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  // The database's name as its driver gives it ("SQLite", "ACCESS").
  std::string DbmsName() const;
  // Runs `sql` once, without parameters; the rows it gives are dropped.
  void Execute(const std::string& sql);
  // Starts a transaction (the connection stops committing each statement), and ends it.
  void Begin();
  void Commit();
  void Rollback() noexcept;

  void* Handle() const { return connection_; }

 private:
  void* environment_ = nullptr;
  void* connection_ = nullptr;
  bool quietLogs_ = false;  // the driver's logs were turned off for this connection
};

// A transaction that is taken back unless committed: statements that belong together are
// stored together or not at all.
class OdbcTransaction {
 public:
  explicit OdbcTransaction(OdbcConnection& connection) : connection_(connection) { connection_.Begin(); }
  ~OdbcTransaction() {
    if (!committed_) connection_.Rollback();
  }
  OdbcTransaction(const OdbcTransaction&) = delete;
  OdbcTransaction& operator=(const OdbcTransaction&) = delete;
  void Commit() {
    connection_.Commit();
    committed_ = true;
  }

 private:
  OdbcConnection& connection_;
  bool committed_ = false;
};

class OdbcStatement {
 public:
  // Prepares `sql` on `connection`; its parameters are bound as `parameterTypes` says,
  // those past its end as text. Raises DatabaseError.
  OdbcStatement(OdbcConnection& connection, const std::string& sql, std::vector<OdbcType> parameterTypes = {});
  ~OdbcStatement();
  OdbcStatement(const OdbcStatement&) = delete;
  OdbcStatement& operator=(const OdbcStatement&) = delete;

  // Runs the statement with `parameters` for its "?" in order (NULL for an empty one).
  void Execute(const std::vector<OdbcText>& parameters = {});
  // The next row of a query's result, each column as text; nothing past the last row, and
  // the result is closed then.
  std::optional<std::vector<OdbcText>> Fetch();
  // The names of an executed query's columns, as the database gives them.
  std::vector<std::string> ColumnNames();
  // Closes the result of a query read only in part.
  void Close();
  // The rows an update or delete changed.
  std::int64_t RowsChanged();

 private:
  struct Bound;  // the parameters' texts and lengths, which the driver reads at execution

  void* statement_ = nullptr;
  std::string sql_;
  std::vector<OdbcType> types_;
  std::unique_ptr<Bound> bound_;
  short columns_ = -1;
};

}  // namespace kelvatrix
