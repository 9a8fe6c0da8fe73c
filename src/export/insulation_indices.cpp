/*
 * Derives an insulation test's figures from a run's readings: the voltage held, the resistance at
 * 15, 30, 60 and 600 s, and the ratios DAR (R60 over R30) and PI (R600 over R60). Grid rows and
 * recorded readings are first turned into samples in mega-ohm; the sample version then keeps only
 * the last run and reads each figure from it. A figure holds either a value or the reason it has
 * none, and the Format functions print either one. DescribeIndices joins them into one line whose
 * number format does not change with the machine.
 */
#include "export/insulation_indices.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "export/number_text.h"

namespace kelvatrix {
namespace {

// How far before the time asked for a reading may lie and still count as the reading at
// that time (a meter that records every other second).
constexpr int kReadingSlackSeconds = 2;

// Takes the latest reading no more than two seconds before `seconds`, so asking for 60 s with
// readings at 58 and 59 s gives the one at 59. Among readings with the same time, the later one
// wins.
Figure ResistanceAt(const std::vector<IndexSample>& run, int seconds, int duration) {
  const IndexSample* found = nullptr;
  int foundTime = 0;
  for (const IndexSample& sample : run) {
    const std::optional<int> time = sample.seconds;
    if (time && *time <= seconds && *time >= seconds - kReadingSlackSeconds && *time >= foundTime) {
      found = &sample;
      foundTime = *time;
    }
  }
  // With nothing found, a run shorter than the time asked for is reported as having ended, not as
  // having a gap.
  if (!found) {
    if (duration < seconds)
      return {std::nullopt, "the readings end at " + std::to_string(duration) + " s"};
    return {std::nullopt, "no reading at " + std::to_string(seconds) + " s"};
  }
  // The third member marks the figure as over range, so callers can tell that case from a missing
  // reading.
  if (found->overRange) return {std::nullopt, "over range at " + std::to_string(foundTime) + " s", true};
  // A text of 300 digits is a number, but in G ohm past what a double holds.
  if (!found->megaOhm || !std::isfinite(*found->megaOhm))
    return {std::nullopt, "unreadable reading at " + std::to_string(foundTime) + " s"};
  return {*found->megaOhm, {}};
}

std::string Unavailable(const Figure& figure) {
  return "not available (" + figure.unavailable + ")";
}

}  // namespace

Figure RatioOf(const Figure& over, const char* overName, const Figure& under, const char* underName) {
  if (!over.value) return {std::nullopt, std::string(overName) + " is not available"};
  if (!under.value) return {std::nullopt, std::string(underName) + " is not available"};
  // A negative divisor is refused here too, so a ratio is never taken over zero or a negative
  // value.
  if (*under.value <= 0) return {std::nullopt, std::string(underName) + " is 0"};
  const double ratio = *over.value / *under.value;
  // A huge resistance over a tiny one can overflow to infinity.
  if (!std::isfinite(ratio)) return {std::nullopt, std::string(overName) + " is too large"};
  return {ratio, {}};
}

InsulationIndices ComputeIndices(const std::vector<IndexSample>& samples) {
  InsulationIndices indices;
  if (samples.empty()) {
    indices.testVoltage = {std::nullopt, "no readings"};
    indices.r15 = indices.r30 = indices.r60 = indices.r600 = indices.dar =
        indices.pi = {std::nullopt, "no readings"};
    return indices;
  }
  indices.hasRun = true;
  // The last run starts at the last reading whose time is 1 (a run start), else at the top.
  for (std::size_t i = samples.size(); i-- > 0;) {
    if (samples[i].seconds == 1) {
      indices.firstRow = static_cast<int>(i);
      break;
    }
  }
  const std::vector<IndexSample> run(samples.begin() + indices.firstRow, samples.end());
  indices.rows = static_cast<int>(run.size());
  // The duration is the largest time in the run; a reading with no time counts as 0.
  for (const IndexSample& sample : run) indices.durationSeconds = std::max(indices.durationSeconds, sample.seconds.value_or(0));

  // The voltage held most often: the ramp at the start and its wobble do not count.
  std::map<double, int> held;
  for (const IndexSample& sample : run) {
    if (sample.volts) ++held[*sample.volts];
  }
  if (held.empty()) {
    indices.testVoltage = {std::nullopt, "no voltage readings"};
  } else {
    // When counts tie, the higher voltage wins: three readings at 500 V and three at 1000 V give
    // 1000 V.
    const auto most = std::max_element(held.begin(), held.end(), [](const auto& a, const auto& b) {
      return a.second < b.second || (a.second == b.second && a.first < b.first);
    });
    indices.testVoltage = {most->first, {}};
  }

  indices.r15 = ResistanceAt(run, 15, indices.durationSeconds);
  indices.r30 = ResistanceAt(run, 30, indices.durationSeconds);
  indices.r60 = ResistanceAt(run, 60, indices.durationSeconds);
  indices.r600 = ResistanceAt(run, 600, indices.durationSeconds);
  indices.dar = RatioOf(indices.r60, "R(60 s)", indices.r30, "R(30 s)");
  indices.pi = RatioOf(indices.r600, "R(600 s)", indices.r60, "R(60 s)");
  return indices;
}

InsulationIndices ComputeIndices(const std::vector<RunRow>& rows) {
  std::vector<IndexSample> samples;
  samples.reserve(rows.size());
  for (const RunRow& row : rows) {
    IndexSample sample;
    sample.seconds = RowSeconds(row.times);
    sample.volts = RowNumber(row.voltage);
    sample.overRange = row.resistance == "----";
    // Only M ohm and G ohm give a value. Any other unit leaves it empty, and the reading then
    // counts as unreadable.
    if (!sample.overRange && (row.unit == "M ohm" || row.unit == "G ohm")) {
      sample.megaOhm = RowNumber(row.resistance);
      // G ohm is scaled to mega-ohm: 1.5 G ohm gives 1500.
      if (sample.megaOhm && row.unit == "G ohm") *sample.megaOhm *= 1000;
    }
    samples.push_back(sample);
  }
  return ComputeIndices(samples);
}

InsulationIndices ComputeIndices(const std::vector<RecordedReading>& readings) {
  std::vector<IndexSample> samples;
  samples.reserve(readings.size());
  for (const RecordedReading& reading : readings)
    samples.push_back({reading.seconds, reading.volts, reading.megaOhm, !reading.megaOhm});
  return ComputeIndices(samples);
}

std::optional<double> RowNumber(std::string text) {
  // A comma decimal separator is accepted: "84,5" is read as 84.5.
  std::replace(text.begin(), text.end(), ',', '.');
  return ParseDecimal(text);
}

std::optional<int> RowSeconds(const std::string& text) {
  // At most nine digits, so std::stoi cannot overflow an int. Signs, spaces and an empty text give
  // no time.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoi(text);
}

std::vector<RunRow> RunRowsOf(DataSet& data) {
  std::vector<RunRow> rows;
  // A negative record count is treated as zero for the reservation.
  rows.reserve(static_cast<std::size_t>(std::max(0, data.RecordCount())));
  DataSetField& times = data.FieldByName("times");
  DataSetField& voltage = data.FieldByName("voltage");
  // The resistance is stored in field "register" and its unit in "unitr".
  DataSetField& resistance = data.FieldByName("register");
  DataSetField& unit = data.FieldByName("unitr");
  const auto text = [](DataSetField& field) {
    return field.IsNull() ? std::string() : field.AsString();
  };
  ForEachRecord(data, [&] {
    rows.push_back({text(times), text(voltage), text(resistance), text(unit)});
  });
  return rows;
}

std::string FormatVoltage(const Figure& volts, const NumberFormat& numbers) {
  return volts.value ? FormatGrouped(*volts.value, 0, numbers) + " V" : Unavailable(volts);
}

int MegaOhmDecimals(double megaOhm) {
  // The meter's own precision: ten bits of digits, so four figures, three decimals at most.
  const double size = std::fabs(megaOhm);
  // For example, 84.5 takes 2 decimals, 1234 takes 0 and 0.5 takes 3.
  return size >= 1000 ? 0 : size >= 100 ? 1 : size >= 10 ? 2 : 3;
}

std::string MegaOhmDigits(double megaOhm, const NumberFormat& numbers, int decimals) {
  std::string text = FormatGrouped(megaOhm, std::max(decimals, MegaOhmDecimals(megaOhm)), numbers);
  // Without the zeros that say nothing: "3", "84.5", "1.023".
  const std::size_t point = text.rfind(numbers.decimal);
  // When the caller asks for decimals, the text is kept as it is, so columns line up.
  if (decimals > 0 || point == std::string::npos) return text;
  std::size_t end = text.find_last_not_of('0') + 1;
  // When only zeros follow the separator, the separator goes too: "3.000" becomes "3" and "84.50"
  // becomes "84.5".
  if (end == point + numbers.decimal.size()) end = point;
  text.erase(std::max(end, point));
  return text;
}

int DecimalsShowingBelow(double value, double limit, int decimals) {
  // Returns the fewest decimals, starting from `decimals`, at which the rounded value still shows
  // below `limit`. For 0.996 with a limit of 1, 2 decimals round it to 1.00, so 3 is returned. The
  // result is 12 when no count up to 11 works.
  for (int d = decimals; d < 12; ++d) {
    const double scale = std::pow(10.0, d);
    if (std::round(value * scale) / scale < limit) return d;
  }
  return 12;
}

std::string FormatResistance(const Figure& megaOhm, const NumberFormat& numbers) {
  if (!megaOhm.value) return Unavailable(megaOhm);
  return MegaOhmDigits(*megaOhm.value, numbers) + " M ohm";
}

std::string FormatRatio(const Figure& ratio, const NumberFormat& numbers) {
  return ratio.value ? FormatGrouped(*ratio.value, 2, numbers) : Unavailable(ratio);
}

std::string DescribeIndices(const InsulationIndices& indices) {
  if (!indices.hasRun) return "no readings";
  // The same on every machine, whatever its locale: a line for scripts.
  const NumberFormat numbers;
  const auto FormatVoltage = [&](const Figure& f) { return kelvatrix::FormatVoltage(f, numbers); };
  const auto FormatResistance = [&](const Figure& f) { return kelvatrix::FormatResistance(f, numbers); };
  const auto FormatRatio = [&](const Figure& f) { return kelvatrix::FormatRatio(f, numbers); };
  return FormatVoltage(indices.testVoltage) + " for " + std::to_string(indices.durationSeconds) +
         " s; R(15 s) " + FormatResistance(indices.r15) + ", R(30 s) " +
         FormatResistance(indices.r30) + ", R(60 s) " + FormatResistance(indices.r60) +
         ", R(600 s) " + FormatResistance(indices.r600) + "; DAR " + FormatRatio(indices.dar) +
         ", PI " + FormatRatio(indices.pi);
}

}  // namespace kelvatrix
