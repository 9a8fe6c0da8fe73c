/*
 * Reads and rewrites the settings file as name=value lines: a lookup takes the first line
 * beginning with the name and its equals sign, and a write rebuilds the whole text and replaces
 * the file through ReplacingFile.
 */
#include "platform/user_settings.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/replacing_file.h"

namespace kelvatrix {
namespace {

std::filesystem::path PathOf(const std::string& utf8) {
  // From a u8string, so the bytes are read as UTF-8.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::vector<std::string> Lines(const std::string& file) {
  std::vector<std::string> lines;
  // A missing file gives no lines; the '\r' of CRLF endings is dropped below.
  std::ifstream in(PathOf(file), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::optional<std::string> ReadUserSetting(const std::string& file, const std::string& name) {
  if (file.empty()) return std::nullopt;
  for (const std::string& line : Lines(file)) {
    if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
  }
  return std::nullopt;
}

bool WriteUserSetting(const std::string& file, const std::string& name, const std::string& value, std::string& error) {
  if (file.empty()) {
    error = "the user has no folder for settings";
    return false;
  }
  if (value.find_first_of("\r\n") != std::string::npos) {
    error = "a setting holds one line";
    return false;
  }
  std::string text;
  bool set = false;
  for (const std::string& line : Lines(file)) {
    // The first match takes the new value; later lines of the same name are dropped.
    if (line.rfind(name + "=", 0) == 0) {
      if (!set) text += name + "=" + value + "\n";
      set = true;
    } else {
      text += line + "\n";
    }
  }
  if (!set) text += name + "=" + value + "\n";
  std::error_code ignored;
  // Errors are ignored here: a missing folder makes Open fail with its own message.
  std::filesystem::create_directories(PathOf(file).parent_path(), ignored);
  ReplacingFile out(file, ReplacingFile::NewFile::Private);
  if (out.Open() && out.Write(text.data(), text.size()) && out.Commit()) return true;
  error = out.Error();
  return false;
}

}  // namespace kelvatrix
