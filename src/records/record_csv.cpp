#include "records/record_csv.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "records/profile.h"

namespace kelvatrix {
namespace {

// The shortest text that reads back as the same double, as spreadsheets read it.
std::string Number(std::optional<double> value) {
  if (!value) return {};
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, *value);
  return error == std::errc() ? std::string(text, end) : std::string();
}

// A text as a spreadsheet shows it: quoted where it must be, and one that a spreadsheet
// would take for a formula (=, +, -, @ first) with an apostrophe before it.
std::string Text(const std::string& text) {
  std::string cell = text;
  if (!cell.empty() && std::string_view("=+-@").find(cell.front()) != std::string_view::npos) cell.insert(0, "'");
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (const char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// UTF-8 with its byte-order mark, which spreadsheets read as UTF-8 (the degree sign of a
// verdict, a name with umlauts) rather than in the system's code page.
constexpr const char* kBom = "\xEF\xBB\xBF";

}  // namespace

std::string RunCsv(const TestRun& run, const std::optional<Asset>& asset) {
  const auto line = [](const char* name, const std::string& value) { return std::string(name) + "," + value + "\r\n"; };
  std::string csv = std::string(kBom) + line("run", std::to_string(run.id));
  csv += line("asset", Text(asset ? asset->tag : std::string()));
  csv += line("asset_description", Text(asset ? asset->description : std::string()));
  csv += line("taken_at", run.takenAt) + line("utc_offset_min", std::to_string(run.utcOffsetMinutes));
  csv += line("operator", Text(run.operatorName)) + line("host", Text(run.host));
  csv += line("winding_c", Number(run.windingC)) + line("humidity_pct", Number(run.humidityPercent));
  csv += line("test_voltage_v", Number(run.testVolts)) + line("duration_s", std::to_string(run.durationSeconds));
  csv += line("r60_mohm", Number(run.r60)) + line("r60_corrected_mohm", Number(run.r60Corrected));
  csv += line("base_temperature_c", Number(run.baseC)) + line("correction", Text(run.correctionMethod));
  csv += line("dar", Number(run.dar)) + line("dar_ratio", Text(AbsorptionRatioName(run.darRatio))) + line("pi", Number(run.pi));
  csv += line("profile", Text(ProfileOfRunText(run)));
  csv += line("verdict", Text(VerdictName(run.verdict))) + line("verdict_text", Text(run.verdictText));
  csv += line("notes", Text(run.notes));
  csv += "\r\ntime_s,voltage_v,resistance_mohm,over_range\r\n";
  for (const RecordedReading& reading : run.readings) {
    csv += std::to_string(reading.seconds) + "," + Number(reading.volts) + "," + Number(reading.megaOhm) + "," +
           (reading.megaOhm ? "0" : "1") + "\r\n";
  }
  return csv;
}

std::string RunCsvFileName(const TestRun& run, const std::optional<Asset>& asset) {
  std::string name = "run-" + std::to_string(run.id);
  if (asset) name += "-" + asset->tag;
  if (run.takenAt.size() >= 10) name += "-" + run.takenAt.substr(0, 10);
  // What Windows refuses in a name, and what a shell would read otherwise.
  for (char& c : name) {
    if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20)
      c = '_';
  }
  return name + ".csv";
}

std::string HistoryCsv(const std::vector<TestRun>& runs) {
  std::string csv =
      std::string(kBom) +
      "run,taken_at,utc_offset_min,operator,winding_c,humidity_pct,test_voltage_v,duration_s,r15_mohm,r30_mohm,"
      "r60_mohm,r600_mohm,dar,pi,r60_corrected_mohm,base_temperature_c,verdict,verdict_text,host,notes,profile,"
      "correction,dar_ratio\r\n";
  for (const TestRun& run : runs) {
    csv += std::to_string(run.id) + "," + run.takenAt + "," + std::to_string(run.utcOffsetMinutes) + "," +
           Text(run.operatorName) + "," + Number(run.windingC) + "," + Number(run.humidityPercent) + "," +
           Number(run.testVolts) + "," + std::to_string(run.durationSeconds) + "," + Number(run.r15) + "," +
           Number(run.r30) + "," + Number(run.r60) + "," + Number(run.r600) + "," + Number(run.dar) + "," +
           Number(run.pi) + "," + Number(run.r60Corrected) + "," + Number(run.baseC) + "," + Text(VerdictName(run.verdict)) + "," +
           Text(run.verdictText) + "," + Text(run.host) + "," + Text(run.notes) + "," + Text(ProfileOfRunText(run)) +
           "," + Text(run.correctionMethod) + "," + Text(AbsorptionRatioName(run.darRatio)) + "\r\n";
  }
  return csv;
}

}  // namespace kelvatrix
