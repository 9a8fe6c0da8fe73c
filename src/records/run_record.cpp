#include "records/run_record.h"

#include <cstdio>

#include "export/number_text.h"
#include "records/insulation_assessment.h"

namespace kelvatrix {
namespace {

std::optional<int> Seconds(const std::string& text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoi(text);
}

std::optional<double> Decimal(std::string text) {
  for (char& c : text)
    if (c == ',') c = '.';
  return ParseDecimal(text);
}

// A number as the table keeps it: the shortest text that reads back the same.
std::string TableText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

const char* VerdictName(Verdict::Kind kind) {
  switch (kind) {
    case Verdict::Kind::Pass: return "Pass";
    case Verdict::Kind::Fail: return "Fail";
    case Verdict::Kind::NotAssessed: break;
  }
  return "Not assessed";
}

std::optional<double> ValueOf(const Figure& figure) { return figure.value; }

}  // namespace

std::vector<RunRow> RowsOfRun(const TestRun& run) {
  std::vector<RunRow> rows;
  rows.reserve(run.readings.size());
  for (const RecordedReading& reading : run.readings) {
    rows.push_back({std::to_string(reading.seconds), TableText(reading.volts),
                    reading.megaOhm ? TableText(*reading.megaOhm) : std::string("----"), "M ohm"});
  }
  return rows;
}

void AssessRun(TestRun& run, const std::optional<Asset>& asset) {
  const InsulationIndices figures = ComputeIndices(RowsOfRun(run));
  run.testVolts = ValueOf(figures.testVoltage);
  run.durationSeconds = figures.durationSeconds;
  run.r15 = ValueOf(figures.r15);
  run.r30 = ValueOf(figures.r30);
  run.r60 = ValueOf(figures.r60);
  run.r600 = ValueOf(figures.r600);
  run.dar = ValueOf(figures.dar);
  run.pi = ValueOf(figures.pi);
  run.assetId = asset ? std::optional<std::int64_t>(asset->id) : std::nullopt;
  const double base = asset ? asset->rating.baseTemperatureC : 40;
  const CorrectedResistance corrected = CorrectToBase(figures.r60, run.windingC, base);
  run.r60Corrected = corrected.megaOhm;
  run.baseC = base;
  run.correctionFactor = corrected.factor;
  run.correctionMethod = corrected.method;
  const Verdict verdict =
      Judge(asset ? std::optional<AssetRating>(asset->rating) : std::nullopt, run.windingC, figures);
  run.verdict = VerdictName(verdict.kind);
  run.verdictText = DescribeVerdict(verdict);
}

std::vector<TestRun> RecordsOfDownload(const std::vector<RunRow>& rows, const std::optional<Asset>& asset,
                                       const RunConditions& conditions, const LocalTime& when, const std::string& host) {
  std::vector<TestRun> runs;
  for (const RunRow& row : rows) {
    const std::optional<int> seconds = Seconds(row.times);
    if (runs.empty() || seconds == 1) {
      TestRun run;
      run.takenAt = when.text;
      run.utcOffsetMinutes = when.utcOffsetMinutes;
      run.operatorName = conditions.operatorName;
      run.windingC = conditions.windingC;
      run.humidityPercent = conditions.humidityPercent;
      run.notes = conditions.notes;
      run.host = host;
      runs.push_back(std::move(run));
    }
    // A row the grid left without a time, a voltage or a resistance that is a number (or
    // over range) cannot be kept as numbers; it stays in savedata only.
    const std::optional<double> volts = Decimal(row.voltage);
    const std::optional<double> value = row.resistance == "----" ? std::nullopt : Decimal(row.resistance);
    const bool unitKnown = row.unit == "M ohm" || row.unit == "G ohm";
    if (!seconds || !volts || (row.resistance != "----" && (!value || !unitKnown))) continue;
    RecordedReading reading;
    reading.seconds = *seconds;
    reading.volts = *volts;
    if (row.resistance != "----") reading.megaOhm = value.value_or(0) * (row.unit == "G ohm" ? 1000 : 1);
    runs.back().readings.push_back(reading);
  }
  std::erase_if(runs, [](const TestRun& run) { return run.readings.empty(); });
  for (TestRun& run : runs) AssessRun(run, asset);
  return runs;
}

}  // namespace kelvatrix
