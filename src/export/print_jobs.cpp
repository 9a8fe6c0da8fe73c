#include "export/print_jobs.h"

#include <cctype>

namespace kelvatrix {

namespace {

// Windows' device names, which no file may have, whatever its extension.
bool ReservedName(const std::string& name) {
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && stem[3] >= '1' &&
         stem[3] <= '9';
}

}  // namespace

std::string PrintFileName(const std::string& title) {
  std::string name = title;
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 32 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
      c = '_';
  }
  // Windows drops dots and spaces at a name's end: "Run." would be written as "Run".
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.back() = '_';
  if (name.empty() || ReservedName(name)) name = std::string(1, '_') + name;
  return name;
}

}  // namespace kelvatrix
