// The private data source on Windows, under Wine: Wine's odbc32 hands every call to the
// host's unixODBC, which reads the data source from the odbc.ini that ODBCINI names. The
// stage gives each test program a folder of its own for it (KELVATRIX_WINE_ODBC_DIR, a
// host path, which Wine shows as drive Z:); each test starts with no database there.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "odbc_test_source.h"

namespace kelvatrix::test {
namespace {

#ifdef _WIN64
constexpr const char* kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
#else
constexpr const char* kSqliteDriver = "/usr/lib/i386-linux-gnu/odbc/libsqlite3odbc.so";
#endif

// The host folder as Windows names it under Wine.
std::string OnDriveZ(std::string hostPath) {
  for (char& c : hostPath) c = c == '/' ? '\\' : c;
  return "Z:" + hostPath;
}

void RemoveDatabase(const std::string& dir) {
  std::error_code ignored;
  for (const char* file : {"/kelvatrix.db", "/kelvatrix.db-wal", "/kelvatrix.db-shm", "/kelvatrix.db-journal"})
    std::filesystem::remove(dir + file, ignored);
}

}  // namespace

OdbcTestSource::OdbcTestSource() {
  const char* host = std::getenv("KELVATRIX_WINE_ODBC_DIR");
  const char* ini = std::getenv("ODBCINI");
  if (!host || !*host || !ini || !*ini)
    throw std::runtime_error("KELVATRIX_WINE_ODBC_DIR and ODBCINI name the test's data source folder under Wine");
  dir_ = OnDriveZ(host);
  std::filesystem::create_directories(dir_);
  RemoveDatabase(dir_);
  std::ofstream(OnDriveZ(ini), std::ios::binary | std::ios::trunc)
      << "[kelvatrix]\nDriver=" << kSqliteDriver << "\nDatabase=" << host
      << "/kelvatrix.db\nJournalMode=WAL\nSyncPragma=NORMAL\nTimeout=250\n";
}

OdbcTestSource::~OdbcTestSource() { RemoveDatabase(dir_); }

DataSourceSettings OdbcTestSource::Settings() const {
  DataSourceSettings settings;
  settings.currentDirectory = dir_;
  return settings;
}

}  // namespace kelvatrix::test
