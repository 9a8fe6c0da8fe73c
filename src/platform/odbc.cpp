#include "platform/odbc.h"

#ifdef _WIN32
#include "platform/windows_api.h"
// After the ODBC headers' own windows.h.
#include <odbcinst.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cctype>
#include <cstring>
#include <mutex>

#include "platform/connection_string.h"
#include "platform/database_error.h"
#include "platform/module_loader.h"
#ifdef _WIN32
#include "platform/wide_text.h"
// Text crosses to Windows' driver manager as UTF-16 only: the ANSI functions would read
// the program's UTF-8 in the system's code page.
#pragma GCC poison SQLDriverConnectA SQLPrepareA SQLGetDiagRecA SQLGetInfoA SQLExecDirectA SQLDescribeColA
#endif

namespace kelvatrix {
namespace {

// Text as the driver manager takes it, and the calls that carry text: on Windows UTF-16
// through the wide (W) functions; elsewhere the program's own UTF-8.
#ifdef _WIN32
using DriverText = std::wstring;
constexpr SQLSMALLINT kCText = SQL_C_WCHAR;
constexpr SQLSMALLINT kSqlText = SQL_WVARCHAR;
constexpr SQLSMALLINT kSqlLongText = SQL_WLONGVARCHAR;
DriverText ToDriver(const std::string& text) { return Wide(text); }
std::string FromDriver(const DriverText& text) { return Utf8(text); }
SQLWCHAR* Chars(DriverText& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }
SQLRETURN DriverConnect(SQLHDBC connection, DriverText text) {
  SQLWCHAR out[1024];
  SQLSMALLINT outLength = 0;
  return SQLDriverConnectW(connection, nullptr, Chars(text), SQL_NTS, out, 1024, &outLength, SQL_DRIVER_NOPROMPT);
}
SQLRETURN Prepare(SQLHSTMT statement, DriverText text) { return SQLPrepareW(statement, Chars(text), SQL_NTS); }
SQLRETURN DiagRecord(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, DriverText& state, SQLINTEGER& native,
                     DriverText& message) {
  state.assign(6, L'\0');
  message.assign(1024, L'\0');
  SQLSMALLINT length = 0;
  return SQLGetDiagRecW(type, handle, record, Chars(state), &native, Chars(message), 1024, &length);
}
SQLRETURN InfoText(SQLHDBC connection, SQLUSMALLINT info, DriverText& text) {
  text.assign(128, L'\0');
  SQLSMALLINT length = 0;
  return SQLGetInfoW(connection, info, Chars(text), static_cast<SQLSMALLINT>(128 * sizeof(wchar_t)), &length);
}
#else
using DriverText = std::string;
constexpr SQLSMALLINT kCText = SQL_C_CHAR;
constexpr SQLSMALLINT kSqlText = SQL_VARCHAR;
constexpr SQLSMALLINT kSqlLongText = SQL_LONGVARCHAR;
DriverText ToDriver(const std::string& text) { return text; }
std::string FromDriver(const DriverText& text) { return text; }
SQLCHAR* Chars(DriverText& text) { return reinterpret_cast<SQLCHAR*>(text.data()); }
SQLRETURN DriverConnect(SQLHDBC connection, DriverText text) {
  SQLCHAR out[1024];
  SQLSMALLINT outLength = 0;
  return SQLDriverConnect(connection, nullptr, Chars(text), SQL_NTS, out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
}
SQLRETURN Prepare(SQLHSTMT statement, DriverText text) { return SQLPrepare(statement, Chars(text), SQL_NTS); }
SQLRETURN DiagRecord(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, DriverText& state, SQLINTEGER& native,
                     DriverText& message) {
  state.assign(6, '\0');
  message.assign(1024, '\0');
  SQLSMALLINT length = 0;
  return SQLGetDiagRec(type, handle, record, Chars(state), &native, Chars(message), 1024, &length);
}
SQLRETURN InfoText(SQLHDBC connection, SQLUSMALLINT info, DriverText& text) {
  text.assign(128, '\0');
  SQLSMALLINT length = 0;
  return SQLGetInfo(connection, info, Chars(text), 128, &length);
}
#endif
using DriverUnit = DriverText::value_type;

// A text a driver ended with a NUL somewhere in its buffer.
std::string UpToNul(DriverText text) {
  text.resize(std::char_traits<DriverUnit>::length(text.c_str()));
  return FromDriver(text);
}

// Another client's lock, as the drivers report it: SQLite's "database is locked"
// (SQLITE_BUSY, SQLITE_LOCKED), the Access driver's "Could not update; currently locked",
// "Could not lock table" and "file already in use" (a database opened exclusively), and
// the SQLSTATE of a lock timeout.
bool IsBusy(const std::string& state, SQLINTEGER native, const std::string& text) {
  static const char* const kLockTexts[] = {"database is locked", "database table is locked", "currently locked",
                                           "Could not lock", "could not lock", "file already in use"};
  if (native == 5 || native == 6 || state == "HYT00" || state == "HYT01") return true;
  for (const char* lock : kLockTexts) {
    if (text.find(lock) != std::string::npos) return true;
  }
  return false;
}

// What a driver says, on one line for a message box or a log: psqlodbc breaks its texts
// with newlines and tabs (and ends some with one), and the program ends each sentence
// with its own full stop.
std::string OneLine(const std::string& said) {
  std::string line;
  for (const char c : said) {
    const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (!space) {
      if (c == ';' && !line.empty() && line.back() == ' ') line.pop_back();
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  while (!line.empty() && (line.back() == ' ' || line.back() == '.')) line.pop_back();
  return line;
}

// Raises what the driver says went wrong with `handle`.
[[noreturn]] void Fail(SQLSMALLINT type, SQLHANDLE handle, const std::string& what) {
  std::string text;
  bool busy = false;
  for (SQLSMALLINT record = 1;; ++record) {
    DriverText state;
    DriverText message;
    SQLINTEGER native = 0;
    const SQLRETURN result = DiagRecord(type, handle, record, state, native, message);
    if (result != SQL_SUCCESS && result != SQL_SUCCESS_WITH_INFO) break;
    const std::string said = UpToNul(message);
    const std::string code = UpToNul(state);
    busy = busy || IsBusy(code, native, said);
    const std::string line = OneLine(said);
    if (line.empty()) continue;
    if (!text.empty()) text += "; ";
    text += line;
  }
  if (text.empty()) text = what + " failed";
  if (busy) throw DatabaseBusy(text);
  throw DatabaseError(text);
}

bool Succeeded(SQLRETURN result) { return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO; }

// A number parameter's text ("-5", "2.5", "1e+06"), read whatever the locale.
double RealOf(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    throw DatabaseError("'" + text + "' is not a valid number");
  return value;
}

// A time parameter's text, "YYYY-MM-DD HH:MM:SS".
SQL_TIMESTAMP_STRUCT TimestampOf(const std::string& text) {
  SQL_TIMESTAMP_STRUCT time{};
  const auto part = [&](std::size_t at, std::size_t digits, int low, int high) {
    int value = 0;
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, first + digits, value);
    if (error != std::errc() || end != first + digits || value < low || value > high)
      throw DatabaseError("'" + text + "' is not a valid time (YYYY-MM-DD HH:MM:SS)");
    return value;
  };
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
    throw DatabaseError("'" + text + "' is not a valid time (YYYY-MM-DD HH:MM:SS)");
  time.year = static_cast<SQLSMALLINT>(part(0, 4, 1, 9999));
  time.month = static_cast<SQLUSMALLINT>(part(5, 2, 1, 12));
  time.day = static_cast<SQLUSMALLINT>(part(8, 2, 1, 31));
  time.hour = static_cast<SQLUSMALLINT>(part(11, 2, 0, 23));
  time.minute = static_cast<SQLUSMALLINT>(part(14, 2, 0, 59));
  time.second = static_cast<SQLUSMALLINT>(part(17, 2, 0, 59));
  return time;
}

// Drivers may set the process's locale while they connect (psqlodbc does), which is not
// safe beside another connection being made: connections are made one at a time.
std::mutex connecting;

constexpr SQLULEN kLoginTimeoutSeconds = 15;

}  // namespace

namespace {

std::string PrivateProfile(const std::string& section, const std::string& key, const char* file) {
#ifdef _WIN32
  wchar_t value[512] = {};
  const int length =
      SQLGetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), L"", value, 512, Wide(file).c_str());
  return length > 0 ? Utf8(std::wstring(value, static_cast<std::size_t>(length))) : std::string();
#else
  // unixODBC's installer library, loaded for the question only, as a driver loads it: one
  // that stayed loaded would keep its copy of odbc.ini for the life of the process, and a
  // data source changed after would connect where it was before.
  using GetProfile = int (*)(const char*, const char*, const char*, char*, int, const char*);
  ModuleHandle library = nullptr;
  std::string found;
  if (ModuleOpen(library, "libodbcinst.so.2")) {
    if (const auto get = reinterpret_cast<GetProfile>(ModuleSymbol(library, "SQLGetPrivateProfileString"))) {
      char value[512] = {};
      const int length = get(section.c_str(), key.c_str(), "", value, sizeof value, file);
      if (length > 0) found.assign(value, static_cast<std::size_t>(std::min<int>(length, sizeof value - 1)));
    }
    ModuleClose(library);
  }
  return found;
#endif
}

}  // namespace

std::string OdbcIniValue(const std::string& dataSource, const std::string& key) {
  return PrivateProfile(dataSource, key, "odbc.ini");
}

std::string OdbcInstIniValue(const std::string& driver, const std::string& key) {
  return PrivateProfile(driver, key, "odbcinst.ini");
}

OdbcConnection::OdbcConnection(const std::string& connectionString) {
  SQLHENV environment = SQL_NULL_HENV;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
    throw DatabaseError("the ODBC driver manager cannot be used");
  environment_ = environment;
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHDBC connection = SQL_NULL_HDBC;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection))) {
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    throw DatabaseError("the ODBC driver manager cannot make a connection");
  }
  // A server that takes the connection and never answers fails it after a while, with
  // the driver's words, instead of holding the program (and every other connection
  // waiting to be made) for ever. Drivers without a login timeout ignore it.
  SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
  SQLRETURN result = SQL_ERROR;
  const std::string given = WithoutDriverLogs(connectionString, OdbcIniValue);
  quietLogs_ = DriverLogsTurnedOff(connectionString, given);
  {
    const std::lock_guard<std::mutex> oneAtATime(connecting);
    result = DriverConnect(connection, ToDriver(given));
  }
  if (!Succeeded(result)) {
    try {
      Fail(SQL_HANDLE_DBC, connection, "connecting to " + WithoutPasswords(connectionString));
    } catch (...) {
      SQLFreeHandle(SQL_HANDLE_DBC, connection);
      SQLFreeHandle(SQL_HANDLE_ENV, environment);
      throw;
    }
  }
  connection_ = connection;
}

OdbcConnection::~OdbcConnection() {
  if (connection_) {
    SQLDisconnect(static_cast<SQLHDBC>(connection_));
    SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(connection_));
  }
  if (environment_) SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(environment_));
  // The first closing's line made the driver's file; once removed, the driver writes on
  // to it unseen.
  static std::once_flag leftoverRemoved;
  if (quietLogs_ && connection_) std::call_once(leftoverRemoved, RemoveDriverLogLeftover);
}

std::string OdbcConnection::DbmsName() const {
  DriverText name;
  if (!Succeeded(InfoText(static_cast<SQLHDBC>(connection_), SQL_DBMS_NAME, name))) return {};
  return UpToNul(name);
}

void OdbcConnection::Execute(const std::string& sql) {
  OdbcStatement statement(*this, sql);
  statement.Execute();
  statement.Close();
}

void OdbcConnection::Begin() {
  const auto connection = static_cast<SQLHDBC>(connection_);
  if (!Succeeded(SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
    Fail(SQL_HANDLE_DBC, connection, "starting a transaction");
}

void OdbcConnection::Commit() {
  const auto connection = static_cast<SQLHDBC>(connection_);
  if (!Succeeded(SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT))) Fail(SQL_HANDLE_DBC, connection, "committing");
  SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
}

void OdbcConnection::Rollback() noexcept {
  const auto connection = static_cast<SQLHDBC>(connection_);
  SQLEndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK);
  SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
}

struct OdbcStatement::Bound {
  std::vector<DriverText> texts;
  std::vector<long long> integers;
  std::vector<std::int32_t> smalls;  // the integers that fit in four bytes
  std::vector<double> reals;
  std::vector<SQL_TIMESTAMP_STRUCT> times;
  std::vector<SQLLEN> lengths;
};

OdbcStatement::OdbcStatement(OdbcConnection& connection, const std::string& sql, std::vector<OdbcType> parameterTypes)
    : sql_(sql), types_(std::move(parameterTypes)), bound_(std::make_unique<Bound>()) {
  SQLHSTMT statement = SQL_NULL_HSTMT;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(connection.Handle()), &statement)))
    Fail(SQL_HANDLE_DBC, static_cast<SQLHDBC>(connection.Handle()), "a statement");
  statement_ = statement;
  if (!Succeeded(Prepare(statement, ToDriver(sql_)))) {
    try {
      Fail(SQL_HANDLE_STMT, statement, sql_);
    } catch (...) {
      SQLFreeHandle(SQL_HANDLE_STMT, statement);
      statement_ = nullptr;
      throw;
    }
  }
}

OdbcStatement::~OdbcStatement() {
  if (statement_) SQLFreeHandle(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(statement_));
}

void OdbcStatement::Execute(const std::vector<OdbcText>& parameters) {
  const auto statement = static_cast<SQLHSTMT>(statement_);
  Close();
  Bound& bound = *bound_;
  bound.texts.assign(parameters.size(), DriverText());
  bound.integers.assign(parameters.size(), 0);
  bound.smalls.assign(parameters.size(), 0);
  bound.reals.assign(parameters.size(), 0);
  bound.times.assign(parameters.size(), SQL_TIMESTAMP_STRUCT{});
  bound.lengths.assign(parameters.size(), 0);
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const auto number = static_cast<SQLUSMALLINT>(i + 1);
    const OdbcType type = i < types_.size() ? types_[i] : OdbcType::Text;
    SQLRETURN bind = SQL_SUCCESS;
    if (type == OdbcType::Real) {
      if (parameters[i]) bound.reals[i] = RealOf(*parameters[i]);
      bound.lengths[i] = parameters[i] ? 0 : SQL_NULL_DATA;
      bind = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &bound.reals[i], 0,
                              &bound.lengths[i]);
    } else if (type == OdbcType::Timestamp) {
      if (parameters[i]) bound.times[i] = TimestampOf(*parameters[i]);
      bound.lengths[i] = parameters[i] ? 0 : SQL_NULL_DATA;
      bind = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0,
                              &bound.times[i], 0, &bound.lengths[i]);
    } else if (type == OdbcType::Integer) {
      if (parameters[i]) {
        const std::string& text = *parameters[i];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bound.integers[i]);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
          throw DatabaseError("'" + text + "' is not a valid integer value");
      }
      bound.lengths[i] = parameters[i] ? 0 : SQL_NULL_DATA;
      // Four bytes where the value fits: not every driver takes a 64-bit integer.
      const bool small = bound.integers[i] >= INT32_MIN && bound.integers[i] <= INT32_MAX;
      bound.smalls[i] = small ? static_cast<std::int32_t>(bound.integers[i]) : 0;
      void* value = small ? static_cast<void*>(&bound.smalls[i]) : static_cast<void*>(&bound.integers[i]);
      bind = SQLBindParameter(statement, number, SQL_PARAM_INPUT, small ? SQL_C_SLONG : SQL_C_SBIGINT,
                              small ? SQL_INTEGER : SQL_BIGINT, 0, 0, value, 0, &bound.lengths[i]);
    } else {
      DriverText& text = bound.texts[i];
      if (parameters[i]) text = ToDriver(*parameters[i]);
      const auto bytes = static_cast<SQLLEN>(text.size() * sizeof(DriverUnit));
      bound.lengths[i] = parameters[i] ? bytes : SQL_NULL_DATA;
      const SQLULEN size = text.empty() ? 1 : text.size();
      // The Access driver refuses a text parameter of more than 255 characters as a
      // VARCHAR ("Invalid precision value"), even for a long-text column.
      const SQLSMALLINT sqlType = size > 255 ? kSqlLongText : kSqlText;
      bind = SQLBindParameter(statement, number, SQL_PARAM_INPUT, kCText, sqlType, size, 0, Chars(text),
                              bytes + static_cast<SQLLEN>(sizeof(DriverUnit)), &bound.lengths[i]);
    }
    if (!Succeeded(bind)) Fail(SQL_HANDLE_STMT, statement, sql_);
  }
  const SQLRETURN result = SQLExecute(statement);
  if (!Succeeded(result) && result != SQL_NO_DATA) Fail(SQL_HANDLE_STMT, statement, sql_);
  columns_ = -1;
}

std::vector<std::string> OdbcStatement::ColumnNames() {
  const auto statement = static_cast<SQLHSTMT>(statement_);
  SQLSMALLINT count = 0;
  if (!Succeeded(SQLNumResultCols(statement, &count))) Fail(SQL_HANDLE_STMT, statement, sql_);
  std::vector<std::string> names;
  for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(count); ++column) {
    DriverText name(256, DriverUnit{});
    SQLSMALLINT length = 0, type = 0, decimals = 0, nullable = 0;
    SQLULEN size = 0;
#ifdef _WIN32
    const SQLRETURN got = SQLDescribeColW(statement, column, Chars(name), 256, &length, &type, &size, &decimals, &nullable);
#else
    const SQLRETURN got = SQLDescribeCol(statement, column, Chars(name), 256, &length, &type, &size, &decimals, &nullable);
#endif
    if (!Succeeded(got)) Fail(SQL_HANDLE_STMT, statement, sql_);
    names.push_back(UpToNul(name));
  }
  return names;
}

std::optional<std::vector<OdbcText>> OdbcStatement::Fetch() {
  const auto statement = static_cast<SQLHSTMT>(statement_);
  if (columns_ < 0) {
    SQLSMALLINT count = 0;
    if (!Succeeded(SQLNumResultCols(statement, &count))) Fail(SQL_HANDLE_STMT, statement, sql_);
    columns_ = count;
  }
  if (columns_ == 0) return std::nullopt;
  const SQLRETURN fetched = SQLFetch(statement);
  if (fetched == SQL_NO_DATA) {
    Close();
    return std::nullopt;
  }
  if (!Succeeded(fetched)) Fail(SQL_HANDLE_STMT, statement, sql_);
  std::vector<OdbcText> row;
  row.reserve(static_cast<std::size_t>(columns_));
  for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns_); ++column) {
    DriverText text;
    DriverUnit part[256];
    SQLLEN length = 0;  // in bytes
    bool null = false;
    // A long text comes in parts; each part but the last fills the buffer, ended by a NUL.
    // The parts are joined before they are converted: a character may span two.
    for (;;) {
      const SQLRETURN got = SQLGetData(statement, column, kCText, part, sizeof part, &length);
      if (got == SQL_NO_DATA) break;
      if (!Succeeded(got)) Fail(SQL_HANDLE_STMT, statement, sql_);
      if (length == SQL_NULL_DATA) {
        null = true;
        break;
      }
      const std::size_t inPart = length == SQL_NO_TOTAL || length >= static_cast<SQLLEN>(sizeof part)
                                     ? std::size(part) - 1
                                     : static_cast<std::size_t>(length) / sizeof(DriverUnit);
      text.append(part, inPart);
      if (got == SQL_SUCCESS) break;
    }
    row.push_back(null ? OdbcText() : OdbcText(FromDriver(text)));
  }
  return row;
}

void OdbcStatement::Close() {
  if (statement_) SQLFreeStmt(static_cast<SQLHSTMT>(statement_), SQL_CLOSE);
  columns_ = -1;
}

std::int64_t OdbcStatement::RowsChanged() {
  SQLLEN rows = 0;
  if (!Succeeded(SQLRowCount(static_cast<SQLHSTMT>(statement_), &rows))) return -1;
  return rows;
}

}  // namespace kelvatrix
