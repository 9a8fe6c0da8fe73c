// Known folders first: the program's guard against ANSI calls would refuse names in them.
#include <windows.h>
#include <shlobj.h>

#include "platform/windows_api.h"

#include "platform/user_settings.h"
#include "platform/wide_text.h"

namespace kelvatrix {

std::string UserSettingsFile() {
  PWSTR folder = nullptr;
  std::string path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder))) {
    path = Utf8(folder) + "\\Kelvatrix\\kelvatrix.ini";
  }
  CoTaskMemFree(folder);
  return path;
}

bool UserSettingsPrivate(const std::string& file) { return !file.empty(); }

}  // namespace kelvatrix
