/*
 * Deletes this process's psqlodbc log files that hold nothing but closing notes.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/connection_string.h"

namespace kelvatrix {
namespace {

// psqlodbc's folder for its logs: the driver's own Logdir, else /tmp.
std::filesystem::path DriverLogFolder() {
  // Tried in order; the first driver with a Logdir decides the folder.
  for (const char* driver : {"PostgreSQL Unicode", "PostgreSQL ANSI"}) {
    const std::string folder = OdbcInstIniValue(driver, "Logdir");
    if (!folder.empty()) return folder;
  }
  return "/tmp";
}

// Only the lines a closing connection writes: nothing the user could want.
bool OnlyClosingNotes(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // An empty file passes too, since the loop never runs.
    if (line.rfind("PQfinish:", 0) != 0) return false;
  }
  return true;
}

}  // namespace

void RemoveDriverLogLeftover() {
  const std::string ending = std::to_string(getpid()) + ".log";
  std::error_code error;
  // An unreadable or missing folder gives no entries; removal failures are ignored.
  for (const auto& entry : std::filesystem::directory_iterator(DriverLogFolder(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("psqlodbc_", 0) != 0 || name.size() < ending.size() ||
        name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
      continue;
    struct stat status {};
    // lstat skips links; only regular files owned by this effective user are removed.
    if (lstat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid()) continue;
    if (OnlyClosingNotes(entry.path())) std::filesystem::remove(entry.path(), error);
  }
}

}  // namespace kelvatrix
