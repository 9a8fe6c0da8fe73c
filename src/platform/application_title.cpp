/*
 * Derives the window title from the running program's path: ExecutablePath asks the platform for
 * that path, and ApplicationTitle reduces any path to its file name's first part.
 */
#include "platform/application_title.h"

#include <cctype>
#include <filesystem>

#ifdef _WIN32
#include "platform/wide_text.h"
#include "platform/windows_api.h"
#endif

namespace kelvatrix {

std::string ApplicationTitle(std::string_view executablePath) {
  const auto slash = executablePath.find_last_of("/\\");
  std::string_view name =
      slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
  // Cuts at the first dot, then lowers every character but the first: "/opt/bin/KELVATRIX.bin"
  // gives "KELVATRIX", then "Kelvatrix".
  name = name.substr(0, name.find('.'));
  std::string title(name);
  for (std::size_t i = 1; i < title.size(); ++i) {
    title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
  }
  return title;
}

std::string ExecutablePath() {
#ifdef _WIN32
  std::wstring buffer(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  buffer.resize(length);
  return Utf8(buffer);
#else
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
#endif
}

}  // namespace kelvatrix
