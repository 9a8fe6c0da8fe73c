#pragma once
// The computer's own: the local time now with its offset from UTC, and its name. What a
// test record notes of when and where it was taken.

#include <string>

namespace kelvatrix {

struct LocalTime {
  std::string text;           // "YYYY-MM-DD HH:MM:SS"
  int utcOffsetMinutes = 0;   // east of UTC positive
};

LocalTime LocalTimeNow();
// The computer's name on its network, or "" where it cannot be read.
std::string HostName();

}  // namespace kelvatrix
