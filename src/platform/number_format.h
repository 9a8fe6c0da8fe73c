#pragma once
// How the user writes numbers (the digit-group separator and the decimal separator of the
// user's locale), as the front end reads it from the system. What people read in the
// window, the charts, the printed pages and the message boxes is written this way; the
// table's texts and --batch's lines keep a point before the decimals whatever the locale.

#include <optional>
#include <string>
#include <string_view>

namespace kelvatrix {

struct NumberFormat {
  std::string group = ",";
  std::string decimal = ".";
};

// `value` with exactly `decimals` decimals and its digits grouped by threes: "12,300.5" in
// English, "12.300,5" in German.
std::string FormatGrouped(double value, int decimals, const NumberFormat& format);

// A number the user typed with the locale's decimal separator ("12,5" in German, a sign
// allowed, no digit groups) in the form the table keeps ("12.5"); nothing for any other
// text, a number with a point among them.
std::optional<std::string> PointForm(std::string_view text, const NumberFormat& format);

}  // namespace kelvatrix
