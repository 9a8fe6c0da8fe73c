/*
 * Converts between civil dates and day numbers counted from 1970-01-01, negative before it, with
 * the time of day as a fraction. DaysFromCivil and CivilFromDays are inverses, and the other
 * functions go through them.
 */
#include "views/calendar.h"

#include <cmath>
#include <cstdio>

namespace kelvatrix {

// The year is counted from March, so January and February belong to the year before and the leap
// day ends it. Example: 1970-01-01 gives year 1969, era 4 and day of era 135080, and 4 × 146097 +
// 135080 − 719468 = 0.
long DaysFromCivil(int y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

void CivilFromDays(long z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yoe) + static_cast<int>(era) * 400 + (m <= 2);
}

// Example: "2026-12-13 08:15:00" adds 29700 / 86400 = 0.34375 to its day. If fewer than six fields
// are read, the whole time is zeroed, so "2026-12-13 08" counts as midnight.
std::optional<double> DayOfLocalTime(const std::string& localTime) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  const int read = std::sscanf(localTime.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  if (read < 3 || mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
  if (read < 6) h = mi = s = 0;
  return static_cast<double>(DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d))) +
         (h * 3600 + mi * 60 + s) / 86400.0;
}

// Flooring maps a day with a time fraction, including a negative one, to the date it falls on.
std::string DateOfDay(double day) {
  int y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(static_cast<long>(std::floor(day)), y, m, d);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", y, m, d);
  return text;
}

// Works on a count of months since year 0, so a step can cross years in either direction; the
// negative branch floors the division. Example: 2024-01-31 plus 1 gives month 2 of a leap year
// with last day 29, so 2024-02-29. The time fraction is kept.
double AddMonths(double day, int months) {
  const double whole = std::floor(day);
  int y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(static_cast<long>(whole), y, m, d);
  const int total = y * 12 + static_cast<int>(m) - 1 + months;
  const int year = total >= 0 ? total / 12 : (total - 11) / 12;
  const unsigned month = static_cast<unsigned>(total - year * 12 + 1);
  static const unsigned kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const unsigned last = kLength[month - 1] + (month == 2 && leap ? 1 : 0);
  return static_cast<double>(DaysFromCivil(year, month, d < last ? d : last)) + (day - whole);
}

}  // namespace kelvatrix
