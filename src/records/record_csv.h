#pragma once
// Records as CSV for spreadsheets (RFC 4180: comma-separated, CR LF line ends, a text with
// a comma, a quote or a line break in double quotes, its quotes doubled; UTF-8 with its
// byte-order mark; a text that would read as a formula led by an apostrophe): a run's
// readings, and an asset's history, one line a run. Numbers in one unit with a point
// before the decimals whatever the locale; a figure that is not available is empty.

#include <optional>
#include <string>
#include <vector>

#include "store/test_record.h"

namespace kelvatrix {

// A run as instruments write their runs: a few lines of what it is ("asset,M-101",
// "taken_at,2026-12-13 08:15:00", the conditions, the figures and the verdict), a blank
// line, then "time_s,voltage_v,resistance_mohm,over_range" and a line a reading.
std::string RunCsv(const TestRun& run, const std::optional<Asset>& asset);
// The file name a run's CSV is offered under: "run-12-M-101-2026-12-13.csv", with any
// character a file name may not hold left out.
std::string RunCsvFileName(const TestRun& run, const std::optional<Asset>& asset);
// The runs of an asset (as RecordStore::RunsOf gives them), a line each, oldest first.
std::string HistoryCsv(const std::vector<TestRun>& runs);

}  // namespace kelvatrix
