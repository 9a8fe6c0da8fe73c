// The test records against every database the program keeps them in: SQLite (the
// program's own data source), PostgreSQL (a server the tests start, as a plant's), and the
// Access dialect's statements run by SQLite (one row an insert, no IF NOT EXISTS). One
// table of cases, each backend. PostgreSQL's run in a test program of their own
// (KELVATRIX_RECORDS_ON_POSTGRES): a connection to it fills unixODBC's cache of odbc.ini,
// which then hands the next test the previous test's data source.
#include "store/record_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "odbc_test_source.h"
#include "platform/database_error.h"
#include "platform/random_identity.h"
#ifdef KELVATRIX_RECORDS_ON_POSTGRES
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "postgres_test_server.h"
#include "silent_server.h"
#endif

namespace kelvatrix {
namespace {

struct Backend {
  const char* name;
  // The connection string of a new, empty records database, and the dialect to force.
  std::function<std::string()> database;
  std::optional<DatabaseDialect> dialect;
  // What another client reads of a kept run's numbers and time: their stored types.
  const char* typeQuery;
  const char* types;
};

const Backend kSqlite{"SQLite", [] { return std::string("DSN=kelvatrix"); }, std::nullopt,
                      "SELECT typeof(r60_mohm), typeof(duration_s), typeof(taken_at) FROM testrun", "real|integer|text"};
const Backend kAccessOnSqlite{"AccessOnSQLite", [] { return std::string("DSN=kelvatrix"); }, AccessDialectOnSQLite(),
                              "SELECT typeof(r60_mohm), typeof(duration_s), typeof(taken_at) FROM testrun",
                              "real|integer|text"};
#ifdef KELVATRIX_RECORDS_ON_POSTGRES
const Backend kPostgres{"PostgreSQL", [] { return test::FreshPostgresDatabase(); }, std::nullopt,
                        "SELECT pg_typeof(r60_mohm), pg_typeof(duration_s), pg_typeof(taken_at) FROM testrun",
                        "double precision|bigint|timestamp without time zone"};
#endif

class RecordStoreTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override { connection_ = GetParam().database(); }
  std::unique_ptr<RecordStore> Open() { return std::make_unique<RecordStore>(connection_, GetParam().dialect); }
  std::vector<std::vector<OdbcText>> Query(const std::string& sql) {
    OdbcConnection other(connection_);
    OdbcStatement statement(other, sql);
    statement.Execute();
    std::vector<std::vector<OdbcText>> rows;
    while (auto row = statement.Fetch()) rows.push_back(*row);
    return rows;
  }

  test::OdbcTestSource source_;  // the SQLite data source, for the SQLite backends
  std::string connection_;
};

Asset Motor(const std::string& tag) {
  Asset asset;
  asset.tag = tag;
  asset.description = "Kühlwasserpumpe 3, Мотор";
  asset.location = "Halle B";
  asset.rating.ratedKv = 6.6;
  asset.rating.insulation = InsulationClass::F;
  asset.rating.winding = WindingForm::FormWound;
  asset.rating.era = WindingEra::From1970;
  asset.rating.own.minPolarisationIndex = 2.5;
  asset.rating.own.minAbsorptionRatio = 1.25;
  asset.rating.baseTemperatureC = 35;
  return asset;
}

TestRun TenMinutes(std::optional<std::int64_t> asset, const std::string& when) {
  TestRun run;
  run.assetId = asset;
  run.takenAt = when;
  run.utcOffsetMinutes = 60;
  run.operatorName = "Jürgen Ø";
  run.windingC = -5.5;
  run.humidityPercent = 62;
  run.notes = "after the rewind; \"quoted\" and 'single' ✓";
  run.host = "bench-2";
  run.testVolts = 5000;
  run.durationSeconds = 600;
  run.r15 = 3050;
  run.r30 = 6010;
  run.r60 = 11200;
  run.r600 = 38600;
  run.dar = 11200.0 / 6010;
  run.pi = 38600.0 / 11200;
  run.r60Corrected = 11200 * 0.0441941738;
  run.baseC = 41;
  run.correctionFactor = 0.0441941738;
  run.correctionMethod = "IEEE 43-2013: R x 0.5^((40 - -5.5) / 10)";
  run.verdict = VerdictKind::Fail;
  run.verdictText = std::string(300, 'v') + " (longer than a short text)";
  for (int t = 1; t <= 600; ++t)
    run.readings.push_back({t, t < 10 ? 500.0 * t : 5000.0,
                            t % 97 == 0 ? std::nullopt : std::optional<double>(t * 64.333333333333)});
  return run;
}

// The same number, or both none. The SQLite driver stores a double whole but reads it
// back through its text of 15 significant digits.
bool Same(std::optional<double> read, std::optional<double> kept) {
  if (!read || !kept) return !read && !kept;
  return std::abs(*read - *kept) <= 1e-14 * std::abs(*kept);
}

TEST_P(RecordStoreTest, AKeptRunComesBackWithEveryFigureAndReading) {
  auto store = Open();
  const std::int64_t asset = store->AddAsset(Motor("M-101"));
  TestRun kept = TenMinutes(asset, "2026-12-13 08:15:42");
  kept.uuid = "3f2a6c1e-8b4d-4e7a-9c15-0d2e4f6a8b9c";
  kept.endedEarly = "the program stopped";
  kept.limits = {{LimitFigure::Resistance, 100, 40, LimitSource::Standard, "IEEE 43-2013, form-wound winding",
                  LimitOutcome::Failed, 99.98, ""},
                 {LimitFigure::PolarisationIndex, 2.5, 40, LimitSource::Asset, "the asset's own", LimitOutcome::Waived,
                  std::nullopt, "PI not assessed: above 5,000 M ohm"}};
  const std::int64_t id = store->KeepRun(kept);
  EXPECT_EQ(store->KeepRun(kept), id) << "a run is kept once by its identity";
  EXPECT_EQ(*Query("SELECT COUNT(*) FROM testrun")[0][0], "1");
  EXPECT_EQ(store->RunByIdentity(kept.uuid)->id, id);
  EXPECT_FALSE(store->RunByIdentity("00000000-0000-4000-8000-000000000000"));

  const std::optional<TestRun> run = Open()->Run(id);  // another program's connection
  ASSERT_TRUE(run);
  EXPECT_EQ(run->id, id);
  EXPECT_EQ(run->assetId, asset);
  EXPECT_EQ(run->takenAt, kept.takenAt);
  EXPECT_EQ(run->utcOffsetMinutes, 60);
  EXPECT_EQ(run->operatorName, kept.operatorName);
  EXPECT_EQ(run->windingC, -5.5);
  EXPECT_EQ(run->humidityPercent, 62);
  EXPECT_EQ(run->notes, kept.notes);
  EXPECT_EQ(run->host, "bench-2");
  EXPECT_EQ(run->durationSeconds, 600);
  EXPECT_EQ(run->testVolts, 5000);
  EXPECT_EQ(run->r15, 3050);
  EXPECT_EQ(run->r30, 6010);
  EXPECT_EQ(run->r60, 11200);
  EXPECT_EQ(run->r600, 38600);
  EXPECT_EQ(run->baseC, 41);
  EXPECT_TRUE(Same(run->correctionFactor, kept.correctionFactor));
  EXPECT_EQ(run->verdictText, kept.verdictText);
  EXPECT_TRUE(Same(run->dar, kept.dar));
  EXPECT_TRUE(Same(run->pi, kept.pi));
  EXPECT_TRUE(Same(run->r60Corrected, kept.r60Corrected));
  EXPECT_EQ(run->correctionMethod, kept.correctionMethod);
  EXPECT_EQ(run->verdict, VerdictKind::Fail);
  EXPECT_EQ(run->uuid, kept.uuid);
  EXPECT_EQ(run->endedEarly, "the program stopped");
  ASSERT_EQ(run->limits.size(), 2u);
  EXPECT_EQ(run->limits[0].figure, LimitFigure::Resistance);
  EXPECT_EQ(run->limits[0].minimum, 100);
  EXPECT_EQ(run->limits[0].outcome, LimitOutcome::Failed);
  EXPECT_EQ(run->limits[0].value, 99.98);
  EXPECT_EQ(run->limits[0].basis, "IEEE 43-2013, form-wound winding");
  EXPECT_EQ(run->limits[1].source, LimitSource::Asset);
  EXPECT_EQ(run->limits[1].outcome, LimitOutcome::Waived);
  EXPECT_FALSE(run->limits[1].value);
  EXPECT_EQ(run->limits[1].reason, "PI not assessed: above 5,000 M ohm");
  EXPECT_EQ(store->RunsOf(asset).at(0).limits.size(), 2u) << "a list of runs carries their limits";
  ASSERT_EQ(run->readings.size(), 600u);
  for (std::size_t i = 0; i < 600; ++i) {
    EXPECT_EQ(run->readings[i].seconds, kept.readings[i].seconds);
    EXPECT_EQ(run->readings[i].volts, kept.readings[i].volts);
    EXPECT_TRUE(Same(run->readings[i].megaOhm, kept.readings[i].megaOhm)) << "reading " << i + 1;
  }

  const std::optional<Asset> motor = store->AssetByTag("M-101");
  ASSERT_TRUE(motor);
  EXPECT_EQ(motor->id, asset);
  EXPECT_EQ(motor->description, "Kühlwasserpumpe 3, Мотор");
  EXPECT_EQ(motor->rating.ratedKv, 6.6);
  EXPECT_EQ(motor->rating.insulation, InsulationClass::F);
  EXPECT_EQ(motor->rating.winding, WindingForm::FormWound);
  EXPECT_EQ(motor->rating.era, WindingEra::From1970);
  EXPECT_EQ(motor->rating.own.minPolarisationIndex, 2.5);
  EXPECT_EQ(motor->rating.own.minAbsorptionRatio, 1.25);
  EXPECT_EQ(motor->rating.baseTemperatureC, 35);
  EXPECT_FALSE(motor->rating.own.minResistanceMegaOhm);

  // Each figure in its own column, as another client reads them.
  const auto figures = Query("SELECT r15_mohm, r30_mohm, r60_mohm, r600_mohm FROM testrun");
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(std::stod(*figures[0][0]), 3050);
  EXPECT_EQ(std::stod(*figures[0][1]), 6010);
  EXPECT_EQ(std::stod(*figures[0][2]), 11200);
  EXPECT_EQ(std::stod(*figures[0][3]), 38600);

  const auto types = Query(GetParam().typeQuery);
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(*types[0][0] + "|" + *types[0][1] + "|" + *types[0][2], GetParam().types);
}

TEST_P(RecordStoreTest, RunsAreListedPerAssetByTimeAndTagsAreUnique) {
  auto store = Open();
  const std::int64_t pump = store->AddAsset(Motor("P-7"));
  const std::int64_t fan = store->AddAsset(Motor("F-2"));
  EXPECT_NE(pump, fan);
  try {
    store->AddAsset(Motor("P-7"));
    FAIL() << "a tag was taken twice";
  } catch (const DatabaseError& error) {
    EXPECT_STREQ(error.what(), "An asset tagged \"P-7\" is there already");
  }
  TestRun later = TenMinutes(pump, "2026-06-01 10:00:00");
  later.readings.resize(3);
  TestRun earlier = later;
  earlier.takenAt = "2025-06-01 10:00:00";
  TestRun loose = later;
  loose.assetId.reset();
  const std::int64_t a = store->KeepRun(later);
  const std::int64_t b = store->KeepRun(earlier);
  const std::int64_t c = store->KeepRun(loose);
  EXPECT_EQ(std::set<std::int64_t>({a, b, c}).size(), 3u);
  const auto runs = store->RunsOf(pump);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].id, b);
  EXPECT_EQ(runs[1].id, a);
  EXPECT_TRUE(runs[0].readings.empty()) << "a list of runs does not carry their readings";
  EXPECT_TRUE(store->RunsOf(fan).empty());
  ASSERT_EQ(store->RunsOf(std::nullopt).size(), 1u);
  EXPECT_EQ(store->RunsOf(std::nullopt)[0].id, c);
  const auto assets = store->Assets();
  ASSERT_EQ(assets.size(), 2u);
  EXPECT_EQ(assets[0].tag, "F-2");

  Asset changed = *store->AssetByTag("F-2");
  changed.rating.kind = AssetKind::Cable;
  changed.rating.baseTemperatureC = 20;
  changed.location = "Feeder 4";
  store->UpdateAsset(changed);
  const Asset cable = *store->AssetById(fan);
  EXPECT_EQ(cable.rating.kind, AssetKind::Cable);
  EXPECT_EQ(cable.rating.baseTemperatureC, 20);
  EXPECT_EQ(cable.location, "Feeder 4");
}

// A text longer than its column is refused on every database, with its name, not only
// where the database enforces the length: a run kept on SQLite is kept on a plant's server.
// A run changed and moved to another asset (taken under the wrong tag), one deleted with
// its readings; the assets listed with their runs counted and their last test.
TEST_P(RecordStoreTest, RunsAreChangedMovedAndDeletedAndTheAssetsSummed) {
  auto store = Open();
  Asset first = Motor("M-1");
  first.id = store->AddAsset(first);
  Asset second = Motor("M-2");
  second.id = store->AddAsset(second);
  store->AddAsset(Motor("M-3"));
  const std::int64_t older = store->KeepRun(TenMinutes(first.id, "2024-05-01 10:00:00"));
  const std::int64_t newer = store->KeepRun(TenMinutes(first.id, "2025-05-01 10:00:00"));

  TestRun moved = *store->Run(newer);
  moved.assetId = second.id;
  moved.notes = "taken under the wrong tag";
  moved.windingC = 25;
  moved.verdict = VerdictKind::Pass;
  store->UpdateRun(moved);
  const TestRun read = *store->Run(newer);
  EXPECT_EQ(read.assetId, second.id);
  EXPECT_EQ(read.notes, "taken under the wrong tag");
  EXPECT_EQ(read.windingC, 25);
  EXPECT_EQ(read.readings.size(), 600u) << "the readings stay with the run";

  const auto summed = [&] {
    std::vector<std::string> lines;
    for (const AssetSummary& summary : store->AssetSummaries()) {
      lines.push_back(summary.asset.tag + " " + std::to_string(summary.runs) + " " + summary.lastTakenAt + " " +
                      (summary.runs ? VerdictName(summary.lastVerdict) : ""));
    }
    return lines;
  };
  EXPECT_EQ(summed(), (std::vector<std::string>{"M-1 1 2024-05-01 10:00:00 Fail", "M-2 1 2025-05-01 10:00:00 Pass",
                                                "M-3 0  "}));

  store->DeleteRun(older);
  EXPECT_FALSE(store->Run(older));
  EXPECT_EQ(*Query("SELECT COUNT(*) FROM testreading WHERE run_id = " + std::to_string(older))[0][0], "0");
  EXPECT_EQ(summed()[0], "M-1 0  ");
  EXPECT_THROW(store->DeleteRun(older), DatabaseError);
  moved.id = older;
  EXPECT_THROW(store->UpdateRun(moved), DatabaseError);
  second.tag = "M-1";
  EXPECT_THROW(store->UpdateAsset(second), DatabaseError) << "a tag another asset has";
}

TEST_P(RecordStoreTest, ATextLongerThanItsColumnIsRefusedEverywhere) {
  auto store = Open();
  TestRun run = TenMinutes(std::nullopt, "2026-12-13 08:15:42");
  run.operatorName = std::string(100, 'x');
  EXPECT_NO_THROW(store->KeepRun(run)) << "100 characters fit";
  run.operatorName = std::string(99, 'x') + "\u00FC\u00FC";  // 101 characters, 103 bytes
  try {
    store->KeepRun(run);
    FAIL() << "an operator's name of 101 characters was kept";
  } catch (const DatabaseError& error) {
    EXPECT_NE(std::string(error.what()).find("The operator \"xxx"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("is longer than 100 characters"), std::string::npos) << error.what();
  }
  EXPECT_EQ(store->RunsOf(std::nullopt).size(), 1u);
}

// A plant's own criteria for its oil-filled transformers, every field set.
Profile PlantProfile(const std::string& name) {
  Profile profile;
  profile.name = name;
  profile.apparatus = AssetKind::Transformer;
  profile.source = "Works standard 7, Tab. 2";
  profile.baseC = 20;
  profile.correction = {TemperatureCorrection::Kind::FactorTable, 10, {{10, 0.5}, {20, 1}, {30, 1.98}, {40, 3.95}}, false,
                        "works factors"};
  profile.resistance = ResistanceRule::ByRatedVoltage;
  profile.fixedMegaOhm = 0;
  profile.rows = {{1000, 1000, 100}, {15000, 2500, std::nullopt}, {34000, std::nullopt, 100000}};
  profile.polarisation = PolarisationRule::Fixed;
  profile.piMinimum = 1.25;
  profile.darMinimum = 1.3;
  profile.dar = AbsorptionRatio::R60ToR15;
  profile.piWaivedAboveMegaOhm = 20000;
  return profile;
}

// A records database an earlier release made (runs without an identity, no limits kept)
// gains what is new without losing a run: every run is there, with an identity of its own.
TEST_P(RecordStoreTest, AnEarlierReleasesRecordsGainWhatIsNewAndLoseNothing) {
  if (GetParam().dialect) GTEST_SKIP() << "Access drops no column: the earlier tables on SQLite and PostgreSQL";
  Open();  // the tables as they are now, then made as the earlier release made them
  Query("DROP INDEX testrun_uuid");
  Query("DROP TABLE testlimit");
  Query("ALTER TABLE testrun DROP COLUMN uuid");
  Query("ALTER TABLE testrun DROP COLUMN ended_early");
  Query("DROP TABLE profile");
  Query("ALTER TABLE asset DROP COLUMN profile");
  for (const char* column : {"profile", "profile_version", "dar_ratio"})
    Query(std::string("ALTER TABLE testrun DROP COLUMN ") + column);
  Query("INSERT INTO asset (tag, kind, base_temperature_c) VALUES ('M-1', 'rotating machine', 40)");
  for (const char* when : {"2020-01-01 10:00:00", "2021-01-01 10:00:00"}) {
    Query(std::string("INSERT INTO testrun (asset_id, taken_at, utc_offset_min, r60_mohm, verdict, verdict_text, "
                      "base_temperature_c, duration_s) VALUES (1, '") +
          when + "', 0, 500, 'Fail', 'Fail: R(60 s) at 40 \u00b0C 75 M ohm is below 100 M ohm', 40, 60)");
  }
  Query("INSERT INTO testreading VALUES (1, 1, 1, 5000, 500, 0)");
  auto store = Open();
  const std::vector<TestRun> runs = store->RunsOf(1);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].verdict, VerdictKind::Fail);
  EXPECT_EQ(runs[0].verdictReason, "R(60 s) at 40 \u00b0C 75 M ohm is below 100 M ohm");
  EXPECT_TRUE(runs[0].limits.empty());
  EXPECT_EQ(store->Run(runs[0].id)->readings.size(), 1u);
  const std::set<std::string> identities{runs[0].uuid, runs[1].uuid};
  EXPECT_EQ(identities.size(), 2u);
  for (const std::string& uuid : identities) EXPECT_TRUE(IsUuid(uuid)) << uuid;
  // And what is new is there to use.
  TestRun next = TenMinutes(1, "2026-01-01 10:00:00");
  next.uuid = NewUuid();
  next.limits = {{LimitFigure::Resistance, 100, 40, LimitSource::Standard, "IEEE 43-2013", LimitOutcome::Passed, 500.0, ""}};
  EXPECT_EQ(Open()->Run(store->KeepRun(next))->limits.size(), 1u);
  EXPECT_EQ(Open()->RunsOf(1).size(), 3u) << "opened again: nothing added twice";
  // Runs kept before profiles say none, their DAR the one ratio there was; assets gain a
  // profile of their own and the records a table of profiles.
  EXPECT_EQ(runs[0].profile, "");
  EXPECT_EQ(runs[0].darRatio, AbsorptionRatio::R60ToR30);
  Asset motor = *store->AssetById(1);
  EXPECT_EQ(motor.rating.profile, "");
  store->SaveProfile(PlantProfile("Plant motors"));
  motor.rating.profile = "Plant motors";
  store->UpdateAsset(motor);
  EXPECT_EQ(Open()->AssetById(1)->rating.profile, "Plant motors");
}

// A profile kept comes back whole, counts its changes, follows a new name into its
// assets, and is not removed while an asset is judged by it.
TEST_P(RecordStoreTest, APlantsProfileIsKeptVersionedRenamedAndHeldWhileInUse) {
  auto store = Open();
  const Profile made = PlantProfile("Трансформаторы");
  EXPECT_EQ(store->SaveProfile(made).version, 1);
  const std::optional<Profile> back = Open()->ProfileNamed(made.name);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->version, 1);
  EXPECT_FALSE(back->builtIn);
  EXPECT_EQ(back->apparatus, made.apparatus);
  EXPECT_EQ(back->source, made.source);
  EXPECT_EQ(back->baseC, made.baseC);
  EXPECT_EQ(back->correction.kind, made.correction.kind);
  EXPECT_EQ(FactorsText(back->correction.factors), "10:0.5;20:1;30:1.98;40:3.95");
  EXPECT_EQ(back->correction.source, "works factors");
  EXPECT_EQ(back->resistance, made.resistance);
  EXPECT_EQ(VoltageRowsText(back->rows), "1000:1000:100;15000:2500:;34000::100000");
  EXPECT_EQ(back->polarisation, made.polarisation);
  EXPECT_EQ(back->piMinimum, 1.25);
  EXPECT_EQ(back->darMinimum, 1.3);
  EXPECT_EQ(back->dar, AbsorptionRatio::R60ToR15);
  EXPECT_EQ(back->piWaivedAboveMegaOhm, 20000);

  Profile changed = *back;
  changed.darMinimum.reset();
  EXPECT_EQ(store->SaveProfile(changed).version, 2);
  EXPECT_EQ(Open()->ProfileNamed(made.name)->darMinimum, std::nullopt);

  Asset transformer = Motor("T-1");
  transformer.rating.kind = AssetKind::Transformer;
  transformer.rating.profile = made.name;
  transformer.id = store->AddAsset(transformer);
  try {
    store->DeleteProfile(made.name);
    FAIL() << "a profile in use was removed";
  } catch (const DatabaseError& error) {
    EXPECT_NE(std::string(error.what()).find("judges 1 asset; give it another first"), std::string::npos) << error.what();
  }
  store->SaveProfile(PlantProfile("Other"));
  Profile renamed = changed;
  renamed.name = "Other";
  EXPECT_THROW(store->SaveProfile(renamed, made.name), DatabaseError) << "a name another profile has";
  renamed.name = "Oil, works standard 7";
  EXPECT_EQ(store->SaveProfile(renamed, made.name).version, 3);
  EXPECT_EQ(store->AssetById(transformer.id)->rating.profile, "Oil, works standard 7");
  EXPECT_FALSE(store->ProfileNamed(made.name));
  transformer = *store->AssetById(transformer.id);
  transformer.rating.profile.clear();
  store->UpdateAsset(transformer);
  store->DeleteProfile("Oil, works standard 7");
  store->DeleteProfile("Other");
  EXPECT_TRUE(Open()->Profiles().empty());
}

// Two benches keeping the first run of the same new tag at once: both runs are kept, under
// the one asset.
// The plant's figures are its defaults until set, kept for every bench, and refused
// beyond reason; an asset's own test interval is kept with it. The plant's state reads
// every asset's runs in one query.
TEST_P(RecordStoreTest, ThePlantsFiguresAndAnAssetsIntervalAreKept) {
  auto store = Open();
  EXPECT_EQ(store->Plant().intervalMonths, 12);
  EXPECT_EQ(store->Plant().watchFall, 0.5);
  store->SavePlant({24, 0.4, 0.3});
  store->SavePlant({6, 0.4, 0.3});  // a figure set twice is changed, not added
  const PlantSettings plant = Open()->Plant();
  EXPECT_EQ(plant.intervalMonths, 6);
  EXPECT_EQ(plant.watchFall, 0.4);
  EXPECT_EQ(plant.piFall, 0.3);
  EXPECT_THROW(store->SavePlant({0, 0.5, 0.25}), DatabaseError);
  EXPECT_THROW(store->SavePlant({12, 1.5, 0.25}), DatabaseError);
  EXPECT_EQ(Open()->Plant().intervalMonths, 6);

  Asset motor{0, "M-9", "", "", {}};
  motor.rating.testIntervalMonths = 3;
  motor.id = store->AddAsset(motor);
  EXPECT_EQ(Open()->AssetById(motor.id)->rating.testIntervalMonths, 3);
  Asset cable{0, "C-9", "", "", {}};
  cable.id = store->AddAsset(cable);
  EXPECT_FALSE(Open()->AssetById(cable.id)->rating.testIntervalMonths);

  // A plant's own profile may give the assets it judges an interval.
  Profile own;
  own.name = "Plant motors";
  own.testIntervalMonths = 18;
  store->SaveProfile(own);
  EXPECT_EQ(Open()->ProfileNamed("Plant motors")->testIntervalMonths, 18);
  own.testIntervalMonths.reset();
  store->SaveProfile(own);
  EXPECT_FALSE(Open()->ProfileNamed("Plant motors")->testIntervalMonths);
}

TEST_P(RecordStoreTest, BenchesMakingTheSameNewAssetAtOnceShareIt) {
  Open();
  constexpr int kBenches = 4;
  std::vector<std::int64_t> assets(kBenches);
  std::vector<std::string> failures(kBenches);
  std::vector<std::thread> benches;
  for (int b = 0; b < kBenches; ++b) {
    benches.emplace_back([&, b] {
      try {
        auto store = Open();
        for (int round = 0; round < 5; ++round) {
          const Asset asset = store->AssetTagged(Motor("NEW-" + std::to_string(round)));
          if (round == 4) assets[b] = asset.id;
          TestRun run = TenMinutes(asset.id, "2026-12-13 08:15:42");
          run.readings.resize(3);
          store->KeepRun(run);
        }
      } catch (const std::exception& error) {
        failures[b] = error.what();
      }
    });
  }
  for (std::thread& bench : benches) bench.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
  EXPECT_EQ(std::set<std::int64_t>(assets.begin(), assets.end()).size(), 1u);
  EXPECT_EQ(*Query("SELECT COUNT(*) FROM asset")[0][0], "5");
  EXPECT_EQ(*Query("SELECT COUNT(*) FROM testrun")[0][0], std::to_string(5 * kBenches));
}

// A run whose readings cannot be stored is not kept at all: no run without its readings,
// not even by the same store's next keep, which a transaction left open would commit.
TEST_P(RecordStoreTest, ARunIsKeptWholeOrNotAtAll) {
  auto store = Open();
  Query("DROP TABLE testreading");
  EXPECT_THROW(store->KeepRun(TenMinutes(std::nullopt, "2026-12-13 08:15:42")), DatabaseError);
  EXPECT_EQ(*Query("SELECT COUNT(*) FROM testrun")[0][0], "0");
  Open();  // makes the table again
  const std::int64_t kept = store->KeepRun(TenMinutes(std::nullopt, "2026-12-13 09:00:00"));
  EXPECT_EQ(Query("SELECT id FROM testrun"), (std::vector<std::vector<OdbcText>>{{std::to_string(kept)}}));
}

// What another client reads of a kept run's readings: each over the meter's range marked
// so, the others not; a deleted run's readings go with it, another run's stay.
TEST_P(RecordStoreTest, AnotherClientReadsTheReadingsAsKept) {
  auto store = Open();
  const std::int64_t first = store->KeepRun(TenMinutes(std::nullopt, "2026-12-13 08:15:42"));
  const std::int64_t second = store->KeepRun(TenMinutes(std::nullopt, "2026-12-13 09:15:42"));
  const std::string run = " WHERE run_id = " + std::to_string(second);
  EXPECT_EQ(*Query("SELECT COUNT(*) FROM testreading" + run + " AND over_range = 1")[0][0], "6")
      << "600 s, over range at every 97th";
  EXPECT_EQ(*Query("SELECT COUNT(*) FROM testreading" + run + " AND over_range = 0 AND resistance_mohm > 0")[0][0],
            "594");
  store->DeleteRun(first);
  EXPECT_EQ(*Query("SELECT COUNT(*) FROM testreading")[0][0], "600");
  EXPECT_EQ(store->Run(second)->readings.size(), 600u);
  EXPECT_FALSE(store->Run(first));
}

// A figure no run can have, left in a shared database by another program or a hand: kept
// out of the run, which says it held it.
TEST_P(RecordStoreTest, ImpossibleFiguresAreLeftOutAndSaid) {
  auto store = Open();
  const std::int64_t id = store->KeepRun(TenMinutes(std::nullopt, "2026-12-13 08:15:42"));
  Query("UPDATE testrun SET pi = 30000000000, r60_mohm = -5, humidity_pct = 130");
  Query("UPDATE testreading SET resistance_mohm = -1 WHERE seq = 3");
  const std::optional<TestRun> run = store->Run(id);
  ASSERT_TRUE(run);
  EXPECT_FALSE(run->pi);
  EXPECT_FALSE(run->r60);
  EXPECT_FALSE(run->humidityPercent);
  EXPECT_TRUE(run->dar) << "the others are as kept";
  EXPECT_EQ(run->readings.size(), 599u);
  ASSERT_EQ(run->impossible.size(), 4u);
  EXPECT_TRUE(ImpossibleFigure(*run, "PI"));
  EXPECT_TRUE(ImpossibleFigure(*run, "R(60 s)"));
  EXPECT_TRUE(ImpossibleFigure(*run, "a reading's resistance"));
  EXPECT_FALSE(ImpossibleFigure(*run, "DAR"));
}

std::vector<Backend> Backends() {
#ifdef KELVATRIX_RECORDS_ON_POSTGRES
  return {kPostgres};
#else
  return {kSqlite, kAccessOnSqlite};
#endif
}

INSTANTIATE_TEST_SUITE_P(Databases, RecordStoreTest, ::testing::ValuesIn(Backends()),
                         [](const auto& info) { return std::string(info.param.name); });

#ifdef KELVATRIX_RECORDS_ON_POSTGRES
// Benches of a plant keeping runs into one server at once: every run and every reading is
// there, and no two runs share an id.
TEST(RecordStoreOnPostgres, ProgramsKeepingRunsAtOnceLoseNothing) {
  const std::string database = test::FreshPostgresDatabase();
  RecordStore(database).AddAsset(Motor("M-1"));
  constexpr int kPrograms = 4;
  constexpr int kRuns = 5;
  std::vector<std::vector<std::int64_t>> ids(kPrograms);
  std::vector<std::thread> programs;
  for (int p = 0; p < kPrograms; ++p) {
    programs.emplace_back([&, p] {
      RecordStore store(database);
      const std::int64_t asset = store.AssetByTag("M-1")->id;
      for (int r = 0; r < kRuns; ++r) ids[p].push_back(store.KeepRun(TenMinutes(asset, "2026-12-13 08:15:42")));
    });
  }
  for (std::thread& program : programs) program.join();
  std::set<std::int64_t> distinct;
  for (const auto& each : ids) distinct.insert(each.begin(), each.end());
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kPrograms * kRuns));
  OdbcConnection check(database);
  OdbcStatement count(check, "SELECT COUNT(*), COUNT(DISTINCT run_id) FROM testreading");
  count.Execute();
  const auto row = count.Fetch();
  ASSERT_TRUE(row);
  EXPECT_EQ(*(*row)[0], std::to_string(kPrograms * kRuns * 600));
  EXPECT_EQ(*(*row)[1], std::to_string(kPrograms * kRuns));
}

// A server that takes the connection and never answers (a machine that hangs, a
// firewall that swallows the replies): connecting fails after a while, saying why,
// instead of holding the program for ever.
TEST(RecordStoreOnPostgres, AServerThatNeverAnswersFailsTheConnectionInTime) {
  const test::SilentServer silent;
  const std::string server = test::FreshPostgresDatabase();
  const std::string driver = server.substr(0, server.find(';'));
  const auto start = std::chrono::steady_clock::now();
  try {
    RecordStore store(silent.PostgresConnection(driver));
    ADD_FAILURE() << "connected to a server that never answered";
  } catch (const DatabaseError& error) {
    EXPECT_NE(std::string(error.what()).find("timeout"), std::string::npos) << error.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(40));
}

// Debian registers psqlodbc with its communication log on: a bench that connects for
// years would leave a file in /tmp at every start.
TEST(RecordStoreOnPostgres, ConnectionsLeaveNoDriverLogBehind) {
  const std::string database = test::FreshPostgresDatabase();
  for (int i = 0; i < 2; ++i) RecordStore store(database);
  const std::string ending = std::to_string(getpid()) + ".log";
  for (const auto& entry : std::filesystem::directory_iterator("/tmp")) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.rfind("psqlodbc_", 0) == 0 && name.size() > ending.size() &&
                 name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
        << name;
  }
}

// psqlodbc says a server that is not there over several lines, with tabs; the program
// shows it in a message box after its own words and ends the sentence itself.
TEST(RecordStoreOnPostgres, AServerThatIsNotThereIsSaidOnOneLine) {
  const std::string server = test::FreshPostgresDatabase();
  const std::string driver = server.substr(0, server.find(';'));
  try {
    RecordStore store(driver + ";Servername=/nonexistent/kelvatrix;Port=5432;Database=postgres;Username=kelvatrix");
    ADD_FAILURE() << "connected to a server that is not there";
  } catch (const DatabaseError& error) {
    const std::string said = error.what();
    EXPECT_NE(said.find("/nonexistent/kelvatrix"), std::string::npos) << said;
    EXPECT_EQ(said.find_first_of("\n\t"), std::string::npos) << said;
    EXPECT_EQ(said.find("  "), std::string::npos) << said;
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said.back(), '.') << said;
    EXPECT_NE(said.back(), ' ') << said;
  }
}
#endif

}  // namespace
}  // namespace kelvatrix
