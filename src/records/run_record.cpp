/*
 * Turns the meter's savedata rows into test records and judges them again when anything they
 * depend on changes. RecordsOfDownload splits the rows into runs through ReadingsOfRows, stamps
 * each run with its time and host, and passes it to TakeConditions. TakeConditions copies the
 * operator's conditions onto the run and then calls AssessRun, which recomputes the indices, the
 * correction to the base temperature and the verdict by a profile. The profile helpers resolve a
 * profile name with the built-in profiles first and the store's own second, so a built-in name
 * always shadows a plant's profile of the same name.
 */
#include "records/run_record.h"

#include <algorithm>
#include <cmath>

#include "platform/database_error.h"
#include "records/insulation_assessment.h"
#include "store/record_tables.h"

namespace kelvatrix {
namespace {

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so a two-byte "é" counts as
// one character.
std::size_t Characters(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

ConditionsProblem CheckConditions(const RunConditions& conditions) {
  // The tag is checked before the operator's name, so only the first problem is reported.
  if (Characters(conditions.assetTag) > kTagCharacters)
    return {ConditionsProblem::Field::Asset, "a tag has " + std::to_string(kTagCharacters) + " characters at most"};
  if (Characters(conditions.operatorName) > kOperatorCharacters)
    return {ConditionsProblem::Field::Operator,
            "a name has " + std::to_string(kOperatorCharacters) + " characters at most"};
  return {};
}

void TakeConditions(TestRun& run, const RunConditions& conditions, const std::optional<Asset>& asset) {
  TakeConditions(run, conditions, asset,
                 asset ? BuiltInProfileFor(asset->rating) : DefaultProfile(AssetKind::RotatingMachine));
}

void TakeConditions(TestRun& run, const RunConditions& conditions, const std::optional<Asset>& asset,
                    const Profile& profile) {
  run.assetId = asset ? std::optional(asset->id) : std::nullopt;
  run.operatorName = conditions.operatorName;
  run.windingC = conditions.windingC;
  run.humidityPercent = conditions.humidityPercent;
  run.notes = conditions.notes;
  // The conditions must be copied before assessing, because the correction and the verdict read
  // run.windingC.
  AssessRun(run, asset, profile);
}

Profile ProfileFor(RecordStore& store, const std::optional<Asset>& asset) {
  if (!asset) return DefaultProfile(AssetKind::RotatingMachine);
  const std::string& name = asset->rating.profile;
  // An empty name or a built-in name gives the built-in profile for the rating.
  if (name.empty() || BuiltInProfile(name)) return BuiltInProfileFor(asset->rating);
  if (std::optional<Profile> own = store.ProfileNamed(name)) return *own;
  // Throws rather than falling back, so a run is never judged silently by another profile.
  throw DatabaseError("the profile \"" + name + "\" that judges " + asset->tag + " is no longer in the test records");
}

void AssessRun(TestRun& run, const std::optional<Asset>& asset) {
  AssessRun(run, asset, asset ? BuiltInProfileFor(asset->rating) : DefaultProfile(AssetKind::RotatingMachine));
}

void AssessRun(TestRun& run, const std::optional<Asset>& asset, const Profile& profile) {
  const InsulationIndices figures = ComputeIndices(run.readings);
  run.testVolts = figures.testVoltage.value;
  run.durationSeconds = figures.durationSeconds;
  run.r15 = figures.r15.value;
  run.r30 = figures.r30.value;
  run.r60 = figures.r60.value;
  run.r600 = figures.r600.value;
  run.dar = AbsorptionRatioOf(profile, figures).value;
  run.pi = figures.pi.value;
  run.assetId = asset ? std::optional<std::int64_t>(asset->id) : std::nullopt;
  // Without an asset, the profile's own base temperature is used.
  const double base = asset ? BaseOf(asset->rating, profile) : profile.baseC;
  // CorrectToBase may leave the value and the factor empty, with the reason in the method text.
  // Both fields are overwritten every time, so no correction from an earlier assessment survives.
  const CorrectedResistance corrected = CorrectToBase(profile.correction, figures.r60, run.windingC, base);
  run.r60Corrected = corrected.megaOhm;
  run.baseC = base;
  run.correctionFactor = corrected.factor;
  run.correctionMethod = corrected.method;
  const Verdict verdict =
      Judge(profile, asset ? std::optional<AssetRating>(asset->rating) : std::nullopt, run.windingC, figures);
  run.verdict = verdict.kind;
  run.verdictText = DescribeVerdict(verdict);
  run.verdictReason = DescribeVerdictReason(verdict);
  run.limits = JudgedLimits(verdict);
  run.profile = verdict.profile;
  run.profileVersion = verdict.profileVersion;
  run.darRatio = profile.dar;
}

std::vector<Profile> AllProfiles(RecordStore& store) {
  std::vector<Profile> profiles = BuiltInProfiles();
  // Built-in profiles come first, then the store's in the order it returns them.
  for (Profile& own : store.Profiles()) profiles.push_back(std::move(own));
  return profiles;
}

std::optional<Profile> AnyProfileNamed(RecordStore& store, const std::string& name) {
  // A built-in profile wins over a stored one of the same name.
  if (const Profile* builtIn = BuiltInProfile(name)) return *builtIn;
  return store.ProfileNamed(name);
}

std::vector<std::string> ProfileNames(const std::vector<Profile>& profiles) {
  std::vector<std::string> names;
  for (const Profile& profile : profiles) names.push_back(profile.name);
  return names;
}

const Profile& ProfileAmong(const AssetRating& rating, const std::vector<Profile>& profiles) {
  // The result is a reference into `profiles` when a match is found, so it stays valid only while
  // that vector lives unchanged. An unmatched name falls back to the built-in profile for the
  // rating.
  if (!rating.profile.empty() && !BuiltInProfile(rating.profile)) {
    for (const Profile& profile : profiles) {
      if (profile.name == rating.profile) return profile;
    }
  }
  return BuiltInProfileFor(rating);
}

std::optional<std::string> UnknownProfile(RecordStore& store, const std::string& name) {
  // An empty name, a built-in name or a stored name is accepted.
  if (name.empty() || BuiltInProfile(name) || store.ProfileNamed(name)) return std::nullopt;
  std::string known;
  // The known names are listed in AllProfiles order, built-in ones first.
  for (const Profile& profile : AllProfiles(store)) known += (known.empty() ? "" : ", ") + profile.name;
  return "no profile is named \"" + name + "\" (there are: " + known + ")";
}

std::vector<std::vector<RecordedReading>> ReadingsOfRows(const std::vector<RunRow>& rows) {
  std::vector<std::vector<RecordedReading>> runs;
  for (const RunRow& row : rows) {
    const std::optional<int> seconds = RowSeconds(row.times);
    // A time of 1 s, or the very first row, opens a new run. This happens even if the row is
    // skipped below, so a bad 1 s row still ends the previous run.
    if (runs.empty() || seconds == 1) runs.emplace_back();
    // "----" marks an over-range reading. It is kept as a reading with no value.
    std::optional<double> value = row.resistance == "----" ? std::nullopt : RowNumber(row.resistance);
    // G ohm is converted to M ohm, so 1.23 G ohm becomes 1230 M ohm.
    if (value && row.unit == "G ohm") *value *= 1000;
    const bool unitKnown = row.unit == "M ohm" || row.unit == "G ohm";
    // Rows without a time are dropped. So are rows that are not over range but have an unparsable
    // number, an unknown unit or a non-finite value.
    if (!seconds || (row.resistance != "----" && (!value || !unitKnown || !std::isfinite(*value)))) continue;
    runs.back().push_back({*seconds, RowNumber(row.voltage), row.resistance == "----" ? std::nullopt : value});
  }
  // Runs whose rows were all dropped are removed.
  std::erase_if(runs, [](const std::vector<RecordedReading>& run) { return run.empty(); });
  return runs;
}

std::vector<TestRun> RecordsOfDownload(const std::vector<RunRow>& rows, const std::optional<Asset>& asset,
                                       const RunConditions& conditions, const LocalTime& when, const std::string& host) {
  std::vector<TestRun> runs;
  for (std::vector<RecordedReading>& readings : ReadingsOfRows(rows)) {
    TestRun run;
    run.takenAt = when.text;
    run.utcOffsetMinutes = when.utcOffsetMinutes;
    run.host = host;
    run.readings = std::move(readings);
    // Every run of the download gets the same asset and conditions, judged by the built-in profile
    // through the three-argument overload.
    TakeConditions(run, conditions, asset);
    runs.push_back(std::move(run));
  }
  return runs;
}

}  // namespace kelvatrix
