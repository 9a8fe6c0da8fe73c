/*
 * Turns doubles into text for people and their typed text back into numbers. FormatGrouped writes
 * fixed digits with to_chars and regroups them; PointForm and ReadTypedNumber trim the text, swap
 * the separator for a point and parse with from_chars in fixed notation, so neither depends on the
 * C locale. PointForm yields the text to keep, ReadTypedNumber the value or a sentence saying why
 * it is refused.
 */
#include "platform/number_format.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace kelvatrix {

std::string FormatGrouped(double value, int decimals, const NumberFormat& format) {
  char text[400];  // the longest double in fixed notation has 309 digits before the point
  const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return "?";
  const std::string_view digits(text, static_cast<std::size_t>(end - text));
  const std::size_t sign = !digits.empty() && digits.front() == '-' ? 1 : 0;
  const std::size_t point = digits.find('.');
  const std::size_t whole = point == std::string_view::npos ? digits.size() : point;
  std::string grouped(digits.substr(0, sign));
  for (std::size_t i = sign; i < whole; ++i) {
    // A separator goes before each whole digit that has a multiple of three digits after it: -1234
    // has sign 1 and whole 5, so one goes before index 2, giving -1,234.
    if (i > sign && (whole - i) % 3 == 0) grouped += format.group;
    grouped += digits[i];
  }
  if (point != std::string_view::npos) grouped.append(format.decimal).append(digits.substr(point + 1));
  return grouped;
}

std::optional<std::string> PointForm(std::string_view text, const NumberFormat& format) {
  // Under a point there is nothing to convert, and an empty separator would match everywhere.
  if (format.decimal == "." || format.decimal.empty()) return std::nullopt;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const std::size_t at = text.find(format.decimal);
  // The separator must occur exactly once: "1,2,3" is refused.
  if (at == std::string_view::npos || text.find(format.decimal, at + 1) != std::string_view::npos) return std::nullopt;
  std::string number(text.substr(0, at));
  number.append(".").append(text.substr(at + format.decimal.size()));
  // Digits on at least one side of the point, a sign only in front.
  const std::size_t first = number.front() == '-' || number.front() == '+' ? 1 : 0;
  if (number.size() <= first + 1 || number.find_first_not_of("0123456789.", first) != std::string::npos)
    return std::nullopt;
  double value = 0;
  const char* begin = number.data() + first;
  const auto [end, error] = std::from_chars(begin, number.data() + number.size(), value, std::chars_format::fixed);
  // The parse also refuses German "1.000,5": its '.' becomes a second point, where from_chars
  // stops short of the end.
  if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
  if (number.front() == '+') number.erase(0, 1);
  return number;
}

TypedNumber ReadTypedNumber(std::string_view text, const NumberFormat& format) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return {};
  const std::string quoted = "\"" + std::string(text) + "\"";
  // Any decimal separator but a comma is taken as a point.
  const char decimal = format.decimal == "," ? ',' : '.';
  std::string_view digits = text;
  const bool negative = digits.front() == '-';
  if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
  std::size_t separators = 0;
  std::size_t at = std::string_view::npos;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (digits[i] == '.' || digits[i] == ',') {
      ++separators;
      at = i;
    } else if (digits[i] < '0' || digits[i] > '9') {
      return {std::nullopt, quoted + " is not a number"};
    }
  }
  // A bare sign or separators without a digit, such as "-" or ",", are refused.
  if (digits.empty() || digits.size() == separators) return {std::nullopt, quoted + " is not a number"};
  std::string plain(digits);
  if (separators > 1) {
    return {std::nullopt, quoted + " could mean more than one number: write it without digit groups, with \"" +
                              std::string(1, decimal) + "\" before the decimals"};
  }
  if (separators == 1) {
    const std::size_t before = at;
    const std::size_t after = digits.size() - at - 1;
    // Under a point, "20,000" has two digits before and three after the comma, so it is refused as
    // 20.000 or 20000; "22,5" and "0,500" pass and read 22.5 and 0.5.
    if (digits[at] != decimal && after == 3 && before >= 1 && before <= 3 && digits[0] != '0') {
      std::string whole(digits.substr(0, at));
      whole.append(digits.substr(at + 1));
      std::string fraction(digits);
      fraction[at] = decimal;
      return {std::nullopt, quoted + " could be " + (negative ? "-" : "") + fraction + " or " + (negative ? "-" : "") +
                                whole + ": write it without digit groups, with \"" + std::string(1, decimal) +
                                "\" before the decimals"};
    }
    plain[at] = '.';
  }
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
    return {std::nullopt, quoted + " is not a number"};
  // The sign was taken off before parsing, so a leading '+' is simply dropped.
  return {negative ? -value : value, {}};
}

}  // namespace kelvatrix
