#include "store/record_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/database_error.h"

namespace kelvatrix {

OdbcText Number(std::optional<double> value) {
  if (!value) return std::nullopt;
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, *value);
  return std::string(text, error == std::errc() ? end : text);
}

OdbcText Integer(std::optional<std::int64_t> value) {
  if (!value) return std::nullopt;
  return std::to_string(*value);
}

// A number as a driver writes it: all of it read ("6.6", "1e+06"), a decimal comma taken
// for the point (the Access driver may follow the regional settings).
std::optional<double> NumberOf(const OdbcText& text) {
  if (!text || text->empty()) return std::nullopt;
  std::string plain = *text;
  if (plain.find('.') == std::string::npos) std::replace(plain.begin(), plain.end(), ',', '.');
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc() || end != plain.data() + plain.size())
    throw DatabaseError("'" + *text + "' in the records is not a number");
  return value;
}

std::int64_t IntegerOf(const OdbcText& text) {
  if (!text || text->empty()) return 0;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error == std::errc() && end == text->data() + text->size()) return value;
  // A driver that writes an integer column as a number with decimals ("12.0").
  const std::optional<double> number = NumberOf(text);
  if (!number || *number != std::floor(*number) || std::abs(*number) > 9.0e15)
    throw DatabaseError("'" + *text + "' in the records is not an integer");
  return static_cast<std::int64_t>(*number);
}

std::string TextOf(const OdbcText& text) { return text.value_or(std::string()); }

std::string TimeOf(const OdbcText& text) { return TextOf(text).substr(0, 19); }

// Texts no longer than their columns, counted in characters: SQLite takes any length,
// PostgreSQL and Access refuse what is longer, and a run kept on one is kept on all.
void CheckLengths(const std::vector<RecordColumn>& columns, const std::vector<OdbcText>& values) {
  std::size_t value = 0;
  for (const RecordColumn& column : columns) {
    if (column.type == RecordColumn::Type::Id) continue;
    const OdbcText& text = values.at(value++);
    if (column.type != RecordColumn::Type::Text || !text) continue;
    const auto characters = static_cast<std::size_t>(
        std::count_if(text->begin(), text->end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    if (characters > static_cast<std::size_t>(column.size)) {
      std::string name = column.name;
      std::replace(name.begin(), name.end(), '_', ' ');
      throw DatabaseError("The " + name + " \"" + *text + "\" is longer than " + std::to_string(column.size) +
                          " characters");
    }
  }
}

OdbcText TextOrNull(const std::string& text) { return text.empty() ? OdbcText() : OdbcText(text); }

}  // namespace kelvatrix
