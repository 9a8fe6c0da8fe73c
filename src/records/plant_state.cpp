/*
 * Builds the plant's state and writes it as delimited text. Runs are grouped by asset id. Each
 * asset's outlook comes from its runs, its profile and its minimum resistance at the temperature
 * its runs are shown at, and the outlooks are sorted most urgent first. ReadPlantState gathers
 * settings, assets, run figures and profiles from the store, then PlantStateOf does the work.
 */
#include "records/plant_state.h"

#include <algorithm>
#include <map>

#include "records/insulation_assessment.h"
#include "records/run_record.h"
#include "records/temperature_correction.h"
#include "views/calendar.h"

namespace kelvatrix {
namespace {

// A lower number is more urgent, so overdue assets lead and never-tested assets come last.
int Urgency(AssetOutlook::State state) {
  switch (state) {
    case AssetOutlook::State::Overdue: return 0;
    case AssetOutlook::State::DueSoon: return 1;
    case AssetOutlook::State::Watch: return 2;
    case AssetOutlook::State::Fine: return 3;
    case AssetOutlook::State::NeverTested: return 4;
  }
  return 5;
}

// With a comma separator, a field is quoted only when it holds a comma, a quote or a line end, and
// each quote is doubled: a"b becomes "a""b". With any other separator, tabs and line ends become
// spaces and nothing is quoted.
std::string Field(const std::string& text, char separator) {
  if (separator != ',') {
    std::string plain = text;
    std::replace_if(plain.begin(), plain.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return plain;
  }
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

// Takes the first resistance limit LimitsFor gives and moves its minimum to baseC with the
// profile's correction. Example: if the factor from the limit's temperature to baseC were 2, 100 M
// ohm would become 200. A limit with no factor is passed over, and no resistance limit at all
// gives nothing.
std::optional<double> MinimumResistanceAt(const Profile& profile, const AssetRating& rating, double baseC) {
  for (const Limit& limit : LimitsFor(profile, rating).limits) {
    if (limit.of != Limit::Of::Resistance) continue;
    if (limit.atC == baseC) return limit.minimum;
    if (const std::optional<double> factor = FactorBetween(profile.correction, limit.atC, baseC).factor)
      return limit.minimum * *factor;
  }
  return std::nullopt;
}

PlantState PlantStateOf(const PlantSettings& plant, const std::vector<Asset>& assets,
                        const std::vector<TestRun>& runsByAsset, const std::vector<Profile>& profiles, double today,
                        const NumberFormat& numbers) {
  PlantState state{plant, {}};
  std::map<std::int64_t, std::vector<TestRun>> runsOf;
  for (const TestRun& run : runsByAsset) {
    // Runs without an asset are dropped. The rest keep their order within each asset.
    if (run.assetId) runsOf[*run.assetId].push_back(run);
  }
  for (const Asset& asset : assets) {
    // operator[] gives an asset with no runs an empty list.
    const std::vector<TestRun>& runs = runsOf[asset.id];
    const Profile& profile = ProfileAmong(asset.rating, profiles);
    // The last run's base temperature takes precedence over the rating's, so the minimum matches
    // the temperature that run is shown at.
    const double base = runs.empty() ? BaseOf(asset.rating, profile) : runs.back().baseC;
    state.assets.push_back(
        OutlookOf(asset, runs, MinimumResistanceAt(profile, asset.rating, base), plant, today, numbers,
                  profile.testIntervalMonths));
  }
  // The sort is stable, so assets equal in urgency and due day keep their input order. A missing
  // due day sorts as day 0, ahead of any dated one.
  std::stable_sort(state.assets.begin(), state.assets.end(), [](const AssetOutlook& a, const AssetOutlook& b) {
    if (Urgency(a.state) != Urgency(b.state)) return Urgency(a.state) < Urgency(b.state);
    return a.dueDay.value_or(0) < b.dueDay.value_or(0);
  });
  return state;
}

PlantState ReadPlantState(RecordStore& store, double today, const NumberFormat& numbers) {
  const PlantSettings plant = store.Plant();
  const std::vector<Asset> assets = store.Assets();
  const std::vector<TestRun> runs = store.RunFigures();
  return PlantStateOf(plant, assets, runs, AllProfiles(store), today, numbers);
}

std::string PlantStateText(const PlantState& state, char separator) {
  const std::vector<std::string> titles{"tag",      "state",    "last_test", "last_verdict", "next_due",
                                        "interval_months", "runs", "watch", "forecast"};
  std::string text;
  for (std::size_t i = 0; i < titles.size(); ++i) text += (i ? std::string(1, separator) : "") + titles[i];
  // Comma output ends each line with CR LF; any other separator uses LF alone.
  text += separator == ',' ? "\r\n" : "\n";
  for (const AssetOutlook& a : state.assets) {
    const std::vector<std::string> fields{a.asset.tag,
                                          StateName(a.state),
                                          a.lastDay ? DateOfDay(*a.lastDay) : "",
                                          a.runs ? VerdictName(a.lastVerdict) : "",
                                          a.dueDay ? DateOfDay(*a.dueDay) : "",
                                          std::to_string(a.intervalMonths),
                                          std::to_string(a.runs),
                                          a.watched ? a.watchReason : "",
                                          a.forecast.text};
    for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? std::string(1, separator) : "") + Field(fields[i], separator);
    text += separator == ',' ? "\r\n" : "\n";
  }
  return text;
}

}  // namespace kelvatrix
