/*
 * Parses ODBC connection strings into ordered key and value pairs, which every other function here
 * builds on. Key names are compared without regard to case by lowering them first.
 * WithoutPasswords and HasPassword inspect the parsed pairs. WithoutDriverLogs may append settings
 * to the unchanged original text, and DriverLogsTurnedOff relies on that.
 */
#include "platform/connection_string.h"

#include <algorithm>
#include <cctype>

namespace kelvatrix {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Strips spaces only, not tabs; a key of spaces alone becomes empty.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsPasswordKey(const std::string& key) {
  const std::string lower = Lower(key);
  return lower == "pwd" || lower == "password";
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ConnectionAttributes(const std::string& connection) {
  std::vector<std::pair<std::string, std::string>> attributes;
  std::size_t at = 0;
  while (at < connection.size()) {
    const std::size_t equals = connection.find('=', at);
    const std::size_t semicolon = connection.find(';', at);
    // With no '=' left, or a ';' before it, the part up to that ';' is dropped.
    if (equals == std::string::npos || (semicolon != std::string::npos && semicolon < equals)) {
      // A part without a value ("DSN=a;;"): skipped as the driver manager skips it.
      if (semicolon == std::string::npos) break;
      at = semicolon + 1;
      continue;
    }
    std::string key = Trimmed(connection.substr(at, equals - at));
    std::size_t end = 0;
    std::string value;
    // In a braced value, any text between '}' and the next ';' is dropped: "PWD={a;b}x;UID=u"
    // yields "a;b". With no '}', the value runs to the end of the string.
    if (equals + 1 < connection.size() && connection[equals + 1] == '{') {
      const std::size_t close = connection.find('}', equals + 2);
      end = close == std::string::npos ? connection.size() : close + 1;
      value = connection.substr(equals + 2, (close == std::string::npos ? connection.size() : close) - equals - 2);
      end = std::min(connection.find(';', end), connection.size());
    } else {
      end = std::min(connection.find(';', equals + 1), connection.size());
      value = connection.substr(equals + 1, end - equals - 1);
    }
    attributes.emplace_back(std::move(key), std::move(value));
    // end may equal the size, so at passes it and the loop stops.
    at = end + 1;
  }
  return attributes;
}

// Rebuilt from the parsed pairs, so braces and empty parts are gone: "DSN=a;PWD={x;y}" becomes
// "DSN=a;PWD=...". The result is for display and may not parse back the same.
std::string WithoutPasswords(const std::string& connection) {
  std::string shown;
  for (const auto& [key, value] : ConnectionAttributes(connection)) {
    if (!shown.empty()) shown += ';';
    shown += key + "=" + (IsPasswordKey(key) ? std::string("...") : value);
  }
  return shown;
}

// An empty password value counts as no password.
bool HasPassword(const std::string& connection) {
  const auto attributes = ConnectionAttributes(connection);
  return std::any_of(attributes.begin(), attributes.end(),
                     [](const auto& attribute) { return IsPasswordKey(attribute.first) && !attribute.second.empty(); });
}

std::string WithoutDriverLogs(const std::string& connection, const DataSourceEntry& entry) {
  std::string driver;
  std::string dataSource;
  bool logsSet = false;
  for (const auto& [key, value] : ConnectionAttributes(connection)) {
    const std::string lower = Lower(key);
    if (lower == "driver") driver = value;
    if (lower == "dsn") dataSource = value;
    // psqlodbc's names for its two logs, and their short forms.
    if (lower == "commlog" || lower == "debug" || lower == "b3" || lower == "b2") logsSet = true;
  }
  // Any log key set in the string itself, even to on, leaves the string as given.
  if (logsSet) return connection;
  // The entry is consulted only when the string names a data source and no Driver; that data
  // source's CommLog or Debug keeps the string as given.
  if (driver.empty() && !dataSource.empty() && entry) {
    driver = entry(dataSource, "Driver");
    if (!entry(dataSource, "CommLog").empty() || !entry(dataSource, "Debug").empty()) return connection;
  }
  const std::string lower = Lower(driver);
  if (lower.find("psqlodbc") == std::string::npos && lower.find("postgres") == std::string::npos) return connection;
  std::string quiet = connection;
  // "DSN=pg" becomes "DSN=pg;CommLog=0;Debug=0".
  if (!quiet.empty() && quiet.back() != ';') quiet += ';';
  return quiet + "CommLog=0;Debug=0";
}

// WithoutDriverLogs returns the text unchanged unless it appends, so any difference means it
// appended.
bool DriverLogsTurnedOff(const std::string& connection, const std::string& given) { return given != connection; }

}  // namespace kelvatrix
