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

// A number a person typed: the value, or why it is refused. One rule wherever numbers are
// typed, with the decimal separator of `format` (the user's locale in the window; a point
// on the command line): a sign in front, digits, and one separator at most. The other of
// point and comma is taken for the decimal separator too ("22,5" is 22.5 under a point),
// unless exactly three digits follow it after one to three others ("20,000"), where it
// may group digits: such text, and text with more than one separator ("1.000,5"), could
// mean two numbers, and is refused in words. Digit groups are not taken.
struct TypedNumber {
  std::optional<double> value;  // nothing: empty text, or refused
  std::string problem;          // why the text is refused: "\"20,000\" could be 20 or 20000 ..."
};
TypedNumber ReadTypedNumber(std::string_view text, const NumberFormat& format);

}  // namespace kelvatrix
