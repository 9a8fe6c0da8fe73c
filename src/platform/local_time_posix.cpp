/*
 * POSIX versions: local time and UTC offset from localtime_r, host name from gethostname.
 */
#include "platform/local_time.h"

#include <unistd.h>

#include <climits>
#include <ctime>

namespace kelvatrix {

LocalTime LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return {text, static_cast<int>(local.tm_gmtoff / 60)};
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The last byte stays zero, so a truncated name still ends.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace kelvatrix
