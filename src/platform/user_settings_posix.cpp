/*
 * Finds the settings file under XDG_CONFIG_HOME, else HOME, else the user's password entry, each
 * taken only when it is an absolute path, and checks the file's ownership and permissions.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/user_settings.h"

namespace kelvatrix {

std::string UserSettingsFile() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
    return std::string(config) + "/kelvatrix/kelvatrix.conf";
  }
  std::string home;
  if (const char* fromEnvironment = std::getenv("HOME"); fromEnvironment && *fromEnvironment == '/') {
    home = fromEnvironment;
  } else {
    passwd entry{};
    passwd* user = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &user) == 0 && user && user->pw_dir) {
      home = user->pw_dir;
    }
  }
  return home.empty() ? std::string() : home + "/.config/kelvatrix/kelvatrix.conf";
}

bool UserSettingsPrivate(const std::string& file) {
  if (file.empty()) return false;
  struct stat status {};
  // A file not yet there counts as private; any other stat failure does not.
  if (stat(file.c_str(), &status) != 0) return errno == ENOENT;
  // Owned by this user with no group or other bits: 0600 passes, 0644 fails.
  return status.st_uid == geteuid() && (status.st_mode & 077) == 0;
}

}  // namespace kelvatrix
