/*
 * Gives a test its own data source in a new temporary folder: the constructor points ODBCINI and
 * XDG_RUNTIME_DIR into that folder and registers the data source with Settings, and the destructor
 * restores both variables and removes the folder.
 */
#include "odbc_test_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/scripted_dialogs.h"

namespace kelvatrix::test {
namespace {

// An unset variable gives nullopt, so Restore unsets it again rather than setting an empty value.
std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void Restore(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace

// Both variables are saved in the initializer list, before the body overwrites them.
OdbcTestSource::OdbcTestSource() : savedIni_(Environment("ODBCINI")), savedRuntime_(Environment("XDG_RUNTIME_DIR")) {
  const std::string pattern = (std::filesystem::temp_directory_path() / "kelvatrix-test-XXXXXX").string();
  // mkdtemp replaces XXXXXX in place, so it needs a writable, NUL-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) throw std::runtime_error("no temporary directory");
  dir_ = name.data();
  std::filesystem::create_directory(dir_ + "/run");
  chmod((dir_ + "/run").c_str(), 0700);
  setenv("ODBCINI", (dir_ + "/odbc.ini").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (dir_ + "/run").c_str(), 1);
  ScriptedDialogs dialogs;
  if (!RegisterDataSource(Settings(), dialogs)) throw std::runtime_error("registration failed");
}

OdbcTestSource::~OdbcTestSource() {
  Restore("ODBCINI", savedIni_);
  Restore("XDG_RUNTIME_DIR", savedRuntime_);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

DataSourceSettings OdbcTestSource::Settings() const {
  DataSourceSettings settings = DefaultDataSourceSettings();
  settings.currentDirectory = dir_;
  return settings;
}

}  // namespace kelvatrix::test
