#pragma once
// ODBC connection strings ("DSN=plant;UID=bench1;PWD=..."), as the program shows them and
// as it hands them to the driver manager. Standard library only.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kelvatrix {

// The attributes of `connection` in order, as key and value; a value in braces
// ("PWD={a;b}") keeps its semicolons, without the braces.
std::vector<std::pair<std::string, std::string>> ConnectionAttributes(const std::string& connection);

// `connection` as it may be shown or written to a log: every password left out.
std::string WithoutPasswords(const std::string& connection);
// Whether `connection` carries a password.
bool HasPassword(const std::string& connection);

// What a data source's own entry says of `key` ("Driver", "CommLog"); empty: nothing.
using DataSourceEntry = std::function<std::string(const std::string& dataSource, const std::string& key)>;

// `connection` with the PostgreSQL driver's communication and debug logs off, unless the
// connection string or its data source's entry sets them itself. Debian registers psqlodbc
// with its communication log on, so every connection would otherwise leave a log file
// in /tmp, readable by everyone, for as long as the bench runs.
std::string WithoutDriverLogs(const std::string& connection, const DataSourceEntry& entry);

// Whether WithoutDriverLogs turned the driver's logs off in `given` (for `connection`).
bool DriverLogsTurnedOff(const std::string& connection, const std::string& given);

// Even with its logs off a connection's, psqlodbc writes one line when it closes it, under
// the driver's global setting: a file of that line alone is left in its log folder. Removes
// this process's such file, if there is one (the driver keeps writing to it unseen).
void RemoveDriverLogLeftover();

// What unixODBC's or Windows' odbc.ini holds for the data source: DataSourceEntry for
// real connections. And what odbcinst.ini holds for a driver.
std::string OdbcIniValue(const std::string& dataSource, const std::string& key);
std::string OdbcInstIniValue(const std::string& driver, const std::string& key);

}  // namespace kelvatrix
