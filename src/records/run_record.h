#pragma once
// A download made into test records: each run the meter recorded (a run starts where its
// time starts again at 1 s) becomes a record with its readings in V, M ohm and s, its
// figures, its R(60 s) corrected to the asset's base temperature and its verdict, under
// the conditions the operator gave. Standard library only.

#include <optional>
#include <string>
#include <vector>

#include "export/insulation_indices.h"
#include "platform/local_time.h"
#include "records/profile.h"
#include "store/record_store.h"
#include "store/test_record.h"

namespace kelvatrix {

// What the operator says of a run: its asset (by tag; empty: none yet) and its conditions.
struct RunConditions {
  std::string assetTag;
  std::optional<double> windingC;
  std::optional<double> humidityPercent;
  std::string operatorName;
  std::string notes;
};

// What in a run's conditions no records database would take (a tag or an operator's name
// longer than its column), or nothing.
struct ConditionsProblem {
  enum class Field { None, Asset, Operator };
  Field field = Field::None;
  std::string text;  // "a tag has 64 characters at most"
  explicit operator bool() const { return field != Field::None; }
};
ConditionsProblem CheckConditions(const RunConditions& conditions);

// The readings of savedata's rows as numbers, a list a run (a run starts where its time is
// 1 again). A row without a time, or with a resistance that is neither a number in a known
// unit nor over range, stays in savedata only; a voltage that is no number is none.
std::vector<std::vector<RecordedReading>> ReadingsOfRows(const std::vector<RunRow>& rows);

// The runs in `rows` (savedata's, in order), each a record under `asset` (nothing: none).
std::vector<TestRun> RecordsOfDownload(const std::vector<RunRow>& rows, const std::optional<Asset>& asset,
                                       const RunConditions& conditions, const LocalTime& when, const std::string& host);

// A record's figures, correction and verdict made again from its readings, its asset and
// its conditions (after any of them changed).
// By the asset's built-in profile (or its kind's default), or by `profile`.
void AssessRun(TestRun& run, const std::optional<Asset>& asset);
void AssessRun(TestRun& run, const std::optional<Asset>& asset, const Profile& profile);

// A kept run given its asset (nothing: none) and the operator's conditions (their tag
// aside: the asset is the one given), its figures, correction and verdict made again, by
// the asset's built-in profile or by `profile`.
void TakeConditions(TestRun& run, const RunConditions& conditions, const std::optional<Asset>& asset);
void TakeConditions(TestRun& run, const RunConditions& conditions, const std::optional<Asset>& asset,
                    const Profile& profile);

// The profile the runs of `asset` are judged by: a built-in one by its name, else the
// plant's own of that name in `store`, else (no name) its kind's default. A plant's own
// profile no longer in the records raises DatabaseError: no run is judged by criteria
// nobody chose.
Profile ProfileFor(RecordStore& store, const std::optional<Asset>& asset);

// Every profile a run may be judged by: the built-in ones, then the plant's own by name.
std::vector<Profile> AllProfiles(RecordStore& store);
std::vector<std::string> ProfileNames(const std::vector<Profile>& profiles);
// The profile named `name`, built in or the plant's own; nothing where there is none.
std::optional<Profile> AnyProfileNamed(RecordStore& store, const std::string& name);
// The profile an asset is judged by among `profiles` as last read; its kind's default
// where they have none of its name (a window shows its trend by it until read again).
const Profile& ProfileAmong(const AssetRating& rating, const std::vector<Profile>& profiles);

// Why an asset may not name `name` as its profile (no such profile, built in or in
// `store`), in words; nothing where it may.
std::optional<std::string> UnknownProfile(RecordStore& store, const std::string& name);

}  // namespace kelvatrix
