#pragma once
// The test records in an ODBC database: the program's own data source, or any the user
// names (a PostgreSQL server a plant's benches share). The tables are made where they are
// missing; a run is kept with its readings in one transaction, its statements prepared
// once; ids come from the database, so programs keeping runs at once get distinct ones.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/odbc.h"
#include "store/database_dialect.h"
#include "store/plant_settings.h"
#include "store/profile_record.h"
#include "store/record_tables.h"
#include "store/test_record.h"

namespace kelvatrix {

// The id of no asset: the runs kept without one, listed as an asset of their own.
inline constexpr std::int64_t kNoAsset = 0;

// An asset with the count of its runs and its last test, for a list of assets.
struct AssetSummary {
  Asset asset;
  int runs = 0;
  std::string lastTakenAt;  // "" without runs
  VerdictKind lastVerdict = VerdictKind::NotAssessed;
};

class RecordStore {
 public:
  // Connects to `connectionString` ("DSN=kelvatrix") and makes the tables where they are
  // missing. Raises DatabaseError. `dialect` overrides the one the driver's name gives.
  explicit RecordStore(const std::string& connectionString, std::optional<DatabaseDialect> dialect = std::nullopt);
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  const DatabaseDialect& Dialect() const { return dialect_; }

  // Stores a new asset and returns its id; a tag that is there already is refused.
  std::int64_t AddAsset(const Asset& asset);
  // Changes the asset of `asset.id`.
  void UpdateAsset(const Asset& asset);
  std::optional<Asset> AssetByTag(const std::string& tag);
  std::optional<Asset> AssetById(std::int64_t id);
  // Every asset, by tag.
  std::vector<Asset> Assets();

  // The asset tagged as `made` is, made so where there is none yet (or read, where another
  // program made it at the same moment).
  Asset AssetTagged(const Asset& made);

  // Keeps `run` with its readings and judged limits together, or nothing of them; returns
  // its id. A run whose identity (uuid) is kept already is not kept again: its id is given.
  std::int64_t KeepRun(const TestRun& run);
  // A run with its readings and limits, by its id or its identity.
  std::optional<TestRun> Run(std::int64_t id);
  std::optional<TestRun> RunByIdentity(const std::string& uuid);
  // An asset's runs (none: the runs without an asset), oldest first, with their limits
  // but without readings.
  std::vector<TestRun> RunsOf(std::optional<std::int64_t> assetId);
  // Every run kept under an asset, by asset and time, with its figures and verdict (not its
  // readings, nor the limits it was judged on): what the plant's state is worked out from.
  std::vector<TestRun> RunFigures();

  // Every asset by tag with its runs counted and its last test, in three queries whatever
  // the number of assets; then, where there are any, the runs without an asset, as an
  // asset of id kNoAsset tagged "(no asset)".
  std::vector<AssetSummary> AssetSummaries();
  // Changes an asset and its runs (judged anew) in one transaction.
  void ChangeAssetAndRuns(const Asset& asset, const std::vector<TestRun>& runs);
  // Changes what a kept run says of itself (its asset, conditions, figures, verdict and
  // limits; not its readings).
  void UpdateRun(const TestRun& run);
  // Removes a run and its readings together.
  void DeleteRun(std::int64_t id);

  // A plant's own profiles, by name (the built-in ones are the program's, not kept here).
  std::vector<Profile> Profiles();
  std::optional<Profile> ProfileNamed(const std::string& name);
  // Keeps `profile` under its name: a new one as version 1, one that is there with its
  // version counted up; returns it as kept. Raises DatabaseError for a name another
  // profile has (`renamedFrom` names the one being changed, where its name changes).
  Profile SaveProfile(const Profile& profile, const std::string& renamedFrom = {});
  // Removes a profile no asset is judged by; raises DatabaseError saying how many are.
  void DeleteProfile(const std::string& name);

  // The plant's figures (each its default until the plant sets it), and the plant's
  // figures kept; raises DatabaseError for figures PlantSettingsProblem refuses.
  PlantSettings Plant();
  void SavePlant(const PlantSettings& plant);

 private:
  // A table's columns, lower case; nothing where it is not there.
  std::optional<std::vector<std::string>> TableColumns(const std::string& table);
  // A table an older release made gains the columns added since.
  void AddMissingColumns(const RecordTable& table, const std::vector<std::string>& present);
  void GiveRunsIdentities();
  void InsertLimits(std::int64_t runId, const std::vector<JudgedLimit>& limits);
  // The judged limits of the runs `where` selects ("= ?" of a run, or an asset's runs),
  // by run.
  void ReadLimits(std::vector<TestRun>& runs, const std::string& where, const std::vector<OdbcText>& parameters);
  std::optional<std::int64_t> RunIdOf(const std::string& uuid);
  // Sets a run's row and its limits anew, in the caller's transaction; false where the run
  // is gone.
  bool ReplaceRun(const TestRun& run);
  std::int64_t InsertRun(const TestRun& run);
  std::int64_t NewId(OdbcStatement& insert);
  std::optional<Asset> AssetWhere(const char* column, const OdbcText& value, OdbcType type);
  bool UpdateRow(const char* table, const std::vector<RecordColumn>& columns, std::vector<OdbcText> values,
                 std::int64_t id);
  OdbcStatement& ReadingInsert(int rows);

  OdbcConnection connection_;
  DatabaseDialect dialect_;
  // Prepared once: a run's insert, and its readings' in chunks of the dialect's size and
  // of the rest.
  std::unique_ptr<OdbcStatement> insertRun_;
  std::unique_ptr<OdbcStatement> insertReadings_;
  std::unique_ptr<OdbcStatement> insertRest_;
  int restRows_ = 0;
};

}  // namespace kelvatrix
