#include "records/run_record.h"

#include <cmath>

#include "records/insulation_assessment.h"

namespace kelvatrix {
void TakeConditions(TestRun& run, const RunConditions& conditions, const std::optional<Asset>& asset) {
  run.assetId = asset ? std::optional(asset->id) : std::nullopt;
  run.operatorName = conditions.operatorName;
  run.windingC = conditions.windingC;
  run.humidityPercent = conditions.humidityPercent;
  run.notes = conditions.notes;
  AssessRun(run, asset);
}

void AssessRun(TestRun& run, const std::optional<Asset>& asset) {
  const InsulationIndices figures = ComputeIndices(run.readings);
  run.testVolts = figures.testVoltage.value;
  run.durationSeconds = figures.durationSeconds;
  run.r15 = figures.r15.value;
  run.r30 = figures.r30.value;
  run.r60 = figures.r60.value;
  run.r600 = figures.r600.value;
  run.dar = figures.dar.value;
  run.pi = figures.pi.value;
  run.assetId = asset ? std::optional<std::int64_t>(asset->id) : std::nullopt;
  const double base = asset ? asset->rating.baseTemperatureC : 40;
  const CorrectedResistance corrected = CorrectToBase(figures.r60, run.windingC, base);
  run.r60Corrected = corrected.megaOhm;
  run.baseC = base;
  run.correctionFactor = corrected.factor;
  run.correctionMethod = corrected.method;
  const Verdict verdict =
      Judge(asset ? std::optional<AssetRating>(asset->rating) : std::nullopt, run.windingC, figures);
  run.verdict = verdict.kind;
  run.verdictText = DescribeVerdict(verdict);
  run.verdictReason = DescribeVerdictReason(verdict);
  run.limits = JudgedLimits(verdict);
}

std::vector<TestRun> RecordsOfDownload(const std::vector<RunRow>& rows, const std::optional<Asset>& asset,
                                       const RunConditions& conditions, const LocalTime& when, const std::string& host) {
  std::vector<TestRun> runs;
  for (const RunRow& row : rows) {
    const std::optional<int> seconds = RowSeconds(row.times);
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
    // A row the grid left without a time, or with a resistance that is neither a number
    // in a known unit nor over range, cannot be kept as numbers: it stays in savedata only.
    // A voltage that is not a number is kept as none.
    std::optional<double> value = row.resistance == "----" ? std::nullopt : RowNumber(row.resistance);
    if (value && row.unit == "G ohm") *value *= 1000;
    const bool unitKnown = row.unit == "M ohm" || row.unit == "G ohm";
    if (!seconds || (row.resistance != "----" && (!value || !unitKnown || !std::isfinite(*value)))) continue;
    RecordedReading reading;
    reading.seconds = *seconds;
    reading.volts = RowNumber(row.voltage);
    if (row.resistance != "----") reading.megaOhm = value;
    runs.back().readings.push_back(reading);
  }
  std::erase_if(runs, [](const TestRun& run) { return run.readings.empty(); });
  for (TestRun& run : runs) AssessRun(run, asset);
  return runs;
}

}  // namespace kelvatrix
