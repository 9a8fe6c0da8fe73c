#pragma once
// A record's values as the ODBC layer passes them: numbers written with a point and read
// back whatever the driver wrote, integers, texts and times, and texts held to their
// columns' lengths.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/odbc.h"
#include "store/record_tables.h"

namespace kelvatrix {

OdbcText Number(std::optional<double> value);
OdbcText Integer(std::optional<std::int64_t> value);
OdbcText TextOrNull(const std::string& text);  // an empty text is none
// Raise DatabaseError where the text is no number (integer) at all.
std::optional<double> NumberOf(const OdbcText& text);
std::int64_t IntegerOf(const OdbcText& text);
std::string TextOf(const OdbcText& text);
// A time as the drivers give it back ("2026-12-13 08:15:00", "... 08:15:00.000"): to the second.
std::string TimeOf(const OdbcText& text);
// Texts no longer than their columns, counted in characters: SQLite takes any length,
// PostgreSQL and Access refuse what is longer, and a run kept on one is kept on all.
// Raises DatabaseError naming the column.
void CheckLengths(const std::vector<RecordColumn>& columns, const std::vector<OdbcText>& values);

}  // namespace kelvatrix
