#include "platform/windows_api.h"

#include <optional>
#include <string>

#include "platform/data_source_registration.h"
#include "platform/wide_text.h"

namespace kelvatrix {
namespace {

constexpr DWORD kDirectoryBuffer = 254;  // terminator included

// The Access driver a process of this build can load: the 32-bit Jet driver, or the
// 64-bit Access Database Engine's driver (a 64-bit process cannot load odbcjt32.dll).
#ifdef _WIN64
constexpr const char* kAccessDriver = "Microsoft Access Driver (*.mdb, *.accdb)";
constexpr const char* kWhereTheDriverComesFrom =
    "64-bit Windows has it with Microsoft's Access Database Engine (64-bit); the 32-bit Kelvatrix needs none, it uses "
    "the Access driver every Windows has";
#else
constexpr const char* kAccessDriver = "Microsoft Access Driver (*.mdb)";
constexpr const char* kWhereTheDriverComesFrom = "it comes with Windows (see ODBC Data Sources (32-bit))";
#endif

class RegistryKey {
 public:
  RegistryKey(HKEY root, const char* path) {
    if (RegCreateKeyExW(root, Wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key_,
                        nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
    }
  }
  ~RegistryKey() {
    if (key_) RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  explicit operator bool() const { return key_ != nullptr; }

  // Text values are written with their terminating zero.
  void Text(const char* name, const std::string& value) {
    const std::wstring wide = Wide(value);
    Set(name, REG_SZ, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
  }
  void Number(const char* name, DWORD value) { Set(name, REG_DWORD, &value, sizeof value); }
  void Byte(const char* name, BYTE value) { Set(name, REG_BINARY, &value, 1); }

 private:
  void Set(const char* name, DWORD type, const void* data, DWORD size) {
    if (RegSetValueExW(key_, Wide(name).c_str(), 0, type, static_cast<const BYTE*>(data), size) != ERROR_SUCCESS) {
      throw RegistrationValueError(std::string("Failed to set data for '") + name + "'");
    }
  }
  HKEY key_ = nullptr;
};

bool ReportFailure(Dialogs& dialogs) {
  dialogs.MessageBox(kRegistrationFailedText, kRegistrationFailedCaption, box::kError);
  return false;
}

// A directory as the system returns it, or nothing when it does not fit the buffer:
// a cut-off directory would name a file the system never returned.
std::optional<std::string> Directory(UINT (*get)(wchar_t*, UINT)) {
  wchar_t buffer[kDirectoryBuffer] = {};
  const UINT length = get(buffer, kDirectoryBuffer);
  if (length == 0 || length >= kDirectoryBuffer) return std::nullopt;
  return Utf8(std::wstring_view(buffer, length));
}

UINT CurrentDirectory(wchar_t* buffer, UINT size) { return GetCurrentDirectoryW(size, buffer); }
UINT SystemDirectory(wchar_t* buffer, UINT size) { return GetSystemDirectoryW(buffer, size); }

// Where the driver manager finds the Access driver's library: as the driver's own entry
// names it, else odbcjt32.dll in the system folder (the 32-bit driver's place).
std::optional<std::string> AccessDriverLibrary() {
  wchar_t path[MAX_PATH] = {};
  DWORD size = sizeof path;
  const std::wstring key = L"Software\\ODBC\\ODBCINST.INI\\" + Wide(kAccessDriver);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"Driver", RRF_RT_REG_SZ, nullptr, path, &size) == ERROR_SUCCESS)
    return Utf8(path);
  const auto system = Directory(SystemDirectory);
  if (!system) return std::nullopt;
  return *system + "\\odbcjt32.dll";
}

}  // namespace

DataSourceSettings DefaultDataSourceSettings() {
  DataSourceSettings settings;
  if (auto directory = Directory(CurrentDirectory)) settings.currentDirectory = *directory;
  return settings;
}

std::string UserOdbcIniPath() { return {}; }

std::string DatabaseFilePath(const DataSourceSettings& settings) {
  return settings.currentDirectory + "\\kelvatrix.mdb";
}

namespace {

// The entries under `root`; false when a key cannot be made there.
bool WriteEntries(HKEY root, const DataSourceSettings& settings) {
  {
    RegistryKey sources(root, "Software\\ODBC\\ODBC.INI\\ODBC Data Sources");
    if (!sources) return false;
    sources.Text(kDataSourceName, kAccessDriver);
  }
  {
    RegistryKey source(root, "Software\\ODBC\\ODBC.INI\\kelvatrix");
    if (!source) return false;
    // Used as the system returns it: a root such as D:\ gives D:\\kelvatrix.mdb.
    source.Text("DBQ", settings.currentDirectory + "\\kelvatrix.mdb");
    source.Text("Description", "Orvendel Data Source");
    const auto driver = AccessDriverLibrary();
    if (!driver) return false;
    source.Text("Driver", *driver);
    source.Number("DriverId", 25);
    source.Text("FIL", "MS Access;");
    source.Number("SafeTransaction", 0);
    source.Text("UID", "");
    source.Byte("Exclusive", 0);
    source.Byte("ReadOnly", 0);
  }
  {
    RegistryKey jet(root, "Software\\ODBC\\ODBC.INI\\kelvatrix\\Engines\\Jet");
    if (!jet) return false;
    jet.Text("ImplicitCommitSync", "YES");
    jet.Number("MaxBufferSize", 512);
    jet.Number("PageTimeout", 10);
    jet.Number("Threads", 3);
    jet.Text("UserCommitSync", "YES");
  }
  return true;
}

// The Access driver opens only a database file that exists: a missing one is made empty
// (the driver's CREATE_DB), and the store makes its table. Where the driver is not
// installed (Wine hands ODBC to the host's driver manager) nothing is made, and opening
// the table says what is wrong.
// Returns why the file could not be made, or nothing.
std::string CreateMissingDatabase(const DataSourceSettings& settings) {
  const std::wstring file = Wide(DatabaseFilePath(settings));
  if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) return {};
  HKEY driver = nullptr;
  const std::wstring entry = L"Software\\ODBC\\ODBCINST.INI\\" + Wide(kAccessDriver);
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, entry.c_str(), 0, KEY_READ, &driver) != ERROR_SUCCESS) {
    return "the " + std::string(kAccessDriver) + " is not installed: " + kWhereTheDriverComesFrom;
  }
  RegCloseKey(driver);
  // Attributes: each ended by a NUL, the list by a second one.
  std::wstring attributes = L"CREATE_DB=\"" + file + L"\" General";
  attributes.push_back(L'\0');
  if (SQLConfigDataSourceW(nullptr, ODBC_ADD_DSN, Wide(kAccessDriver).c_str(), attributes.c_str())) return {};
  DWORD code = 0;
  wchar_t message[512] = {};
  WORD length = 0;
  if (SQLInstallerErrorW(1, &code, message, 512, &length) == SQL_SUCCESS && length > 0)
    return "the " + std::string(kAccessDriver) + " could not make it: " + Utf8(std::wstring_view(message, length));
  return "the " + std::string(kAccessDriver) + " could not make it (is it installed?)";
}

}  // namespace

bool RegisterDataSource(const DataSourceSettings& settings, Dialogs& dialogs, std::string* databaseProblem) {
  if (settings.currentDirectory.empty()) return ReportFailure(dialogs);
  // A standard user may not write the machine's entries: then they go to the user's own,
  // which the driver manager reads first.
  if (!WriteEntries(HKEY_LOCAL_MACHINE, settings) && !WriteEntries(HKEY_CURRENT_USER, settings))
    return ReportFailure(dialogs);
  const std::string problem = CreateMissingDatabase(settings);
  if (databaseProblem) *databaseProblem = problem;
  return true;
}

}  // namespace kelvatrix
