#pragma once
// Dates as day numbers: days since 1970-01-01 of the local date a run was taken, as the
// trend draws them and the test intervals count them. Standard library only.

#include <optional>
#include <string>

namespace kelvatrix {

// Days since 1970-01-01 of a civil date (Howard Hinnant's algorithm), and back.
long DaysFromCivil(int year, unsigned month, unsigned day);
void CivilFromDays(long days, int& year, unsigned& month, unsigned& day);

// The day (with its time as a fraction) of a local time "YYYY-MM-DD[ HH:MM:SS]"; nothing
// for text that is no date.
std::optional<double> DayOfLocalTime(const std::string& localTime);
// "2026-12-16" of a day number.
std::string DateOfDay(double day);
// The same day `months` later; the month's last day where it is shorter (31 Jan + 1
// month: 28 or 29 Feb).
double AddMonths(double day, int months);

}  // namespace kelvatrix
