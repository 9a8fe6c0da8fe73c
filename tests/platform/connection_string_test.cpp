/*
 * Checks two rewrites of ODBC connection strings: masking password values for display, and adding
 * settings that turn a PostgreSQL driver's logs off.
 */
#include "platform/connection_string.h"

#include <gtest/gtest.h>

#include <map>

namespace kelvatrix {
namespace {

TEST(ConnectionStringTest, PasswordsAreNeverShown) {
  const struct {
    const char* connection;
    const char* shown;
    // Password keys match in any case, a braced value like {a;b=c} is masked whole, empty segments
    // and a trailing semicolon are dropped, and an empty value is masked yet counts as no
    // password.
    bool password;
  } cases[] = {
      {"DSN=plant", "DSN=plant", false},
      {"Driver=PostgreSQL Unicode;UID=bench;PWD=s3cret-pw", "Driver=PostgreSQL Unicode;UID=bench;PWD=...", true},
      {"DSN=plant;password={a;b=c};UID=x", "DSN=plant;password=...;UID=x", true},
      {"DSN=plant;PWD=", "DSN=plant;PWD=...", false},
      {"DSN=plant;;Pwd=x;", "DSN=plant;Pwd=...", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithoutPasswords(c.connection), c.shown) << c.connection;
    EXPECT_EQ(HasPassword(c.connection), c.password) << c.connection;
  }
}

TEST(ConnectionStringTest, ThePostgresDriversLogsAreTurnedOffUnlessTheUserAsksForThem) {
  const std::map<std::string, std::map<std::string, std::string>> entries = {
      {"plant", {{"Driver", "PostgreSQL Unicode"}}},
      {"logged", {{"Driver", "PostgreSQL Unicode"}, {"CommLog", "1"}}},
      {"kelvatrix", {{"Driver", "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"}}},
  };
  // Answers for the DSN settings: an unknown source or key gives an empty string.
  const DataSourceEntry entry = [&](const std::string& source, const std::string& key) -> std::string {
    const auto found = entries.find(source);
    if (found == entries.end()) return {};
    const auto value = found->second.find(key);
    return value == found->second.end() ? std::string() : value->second;
  };
  const struct {
    const char* connection;
    // CommLog=0;Debug=0 is appended only for a PostgreSQL driver, named directly or through its
    // DSN, when neither the string nor the DSN sets CommLog; the B3 case is also left as given.
    const char* given;
  } cases[] = {
      {"DSN=plant", "DSN=plant;CommLog=0;Debug=0"},
      {"DSN=logged", "DSN=logged"},
      {"DSN=kelvatrix", "DSN=kelvatrix"},
      {"DSN=unknown", "DSN=unknown"},
      {"Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so;Servername=/tmp/x;", "Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so;Servername=/tmp/x;CommLog=0;Debug=0"},
      {"Driver={PostgreSQL ANSI};CommLog=1", "Driver={PostgreSQL ANSI};CommLog=1"},
      {"DSN=plant;B3=1", "DSN=plant;B3=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutDriverLogs(c.connection, entry), c.given) << c.connection;
}

}  // namespace
}  // namespace kelvatrix
