#pragma once
// The figures insulation testing judges a run by, from the rows of its last run: the test
// voltage, the duration, the resistance after 15 s, 30 s, 1 min and 10 min, the dielectric
// absorption ratio DAR = R(60 s) / R(30 s) and the polarisation index PI = R(10 min) /
// R(1 min). Standard library only.
//
// The rows are those of savedata, as texts: `times` counts the seconds of a run (a run
// starts again at 1), `register` is the resistance in the unit of `unitr` ("M ohm" or
// "G ohm") or "----" when the reading was over range. A figure whose readings are missing
// or over range is not available, with the reason; it is never made up.

#include <optional>
#include <string>
#include <vector>

#include "platform/number_format.h"
#include "store/data_set.h"
#include "store/test_record.h"

namespace kelvatrix {

struct RunRow {
  std::string times;
  std::string voltage;
  std::string resistance;
  std::string unit;
};

// A figure, or the reason there is none.
struct Figure {
  std::optional<double> value;
  std::string unavailable;
  bool overRange = false;  // no value: the reading was above the meter's range
};

// `over` / `under` as a figure, or why it is not available ("R(30 s) is 0").
Figure RatioOf(const Figure& over, const char* overName, const Figure& under, const char* underName);

struct InsulationIndices {
  bool hasRun = false;         // false: no rows at all
  int firstRow = 0;            // the last run's first row in the table
  int rows = 0;                // and how many rows it has
  Figure testVoltage;          // volts: the voltage the run held most often
  int durationSeconds = 0;     // the last reading's time
  Figure r15, r30, r60, r600;  // M ohm
  Figure dar, pi;
};

// One reading as the figures read it: its time, voltage and resistance in M ohm, or over
// the meter's range; without a resistance and not over range, it is unreadable.
struct IndexSample {
  std::optional<int> seconds;
  std::optional<double> volts;
  std::optional<double> megaOhm;
  bool overRange = false;
};
InsulationIndices ComputeIndices(const std::vector<IndexSample>& samples);
// From savedata's texts, and from a kept run's numbers.
InsulationIndices ComputeIndices(const std::vector<RunRow>& rows);
InsulationIndices ComputeIndices(const std::vector<RecordedReading>& readings);

// A row's number as the download writes it, digits and a decimal point; a comma in its
// place (as an operator under a decimal-comma locale types it into the grid) is read as
// well. Nothing for any other text.
std::optional<double> RowNumber(std::string text);
// A row's time in whole seconds; nothing for any other text.
std::optional<int> RowSeconds(const std::string& text);

// The rows of a data set that has the fields of savedata (times, voltage, register, unitr).
std::vector<RunRow> RunRowsOf(DataSet& data);

// The one way a resistance in M ohm is written for people: to the meter's four figures,
// without zeros that say nothing ("11,200", "502.3", "84.5", "1.023", "3"), or with
// `decimals` decimals where more are asked for.
std::string MegaOhmDigits(double megaOhm, const NumberFormat& numbers, int decimals = 0);
// The decimals MegaOhmDigits writes `megaOhm` with, of itself.
int MegaOhmDecimals(double megaOhm);
// The fewest decimals from `decimals` up (12 at most) at which `value`, rounded, reads
// below `limit`: a figure is never shown equal to the limit it failed.
int DecimalsShowingBelow(double value, double limit, int decimals);

// "5,000 V", "12,300 M ohm", "1.46" (in English); or "not available (<reason>)".
std::string FormatVoltage(const Figure& volts, const NumberFormat& numbers);
std::string FormatResistance(const Figure& megaOhm, const NumberFormat& numbers);
std::string FormatRatio(const Figure& ratio, const NumberFormat& numbers);

// All of it on one line, for --batch: written the same whatever the locale.
std::string DescribeIndices(const InsulationIndices& indices);

}  // namespace kelvatrix
