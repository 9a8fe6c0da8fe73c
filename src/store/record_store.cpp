/*
 * Keeps assets, test runs, their readings and their judged limits in a database reached through
 * ODBC, and builds its SQL for the dialect it was opened with. The constructor makes any table
 * that is missing and adds any column a table lacks, giving identities to runs that had none. Rows
 * go out through AssetValues, RunValues and LimitValues and come back through AssetOf, RunOf and
 * LimitOf. The order of their values has to follow AssetColumns, RunColumns and LimitColumns. A
 * write that spans several rows or tables runs in one transaction. Where another program may make
 * the same row at the same moment, a failure is read again, and the row being there counts as
 * success.
 */
#include "store/record_store.h"

#include <algorithm>
#include <cmath>
#include <cctype>

#include "platform/database_error.h"
#include "platform/random_identity.h"
#include "store/profile_record.h"
#include "store/record_tables.h"
#include "store/record_values.h"

namespace kelvatrix {
namespace {

// Values in the order of AssetColumns(): inserts and UpdateRow bind them by position, and
// CheckLengths checks them against the same columns.
std::vector<OdbcText> AssetValues(const Asset& asset) {
  const AssetRating& r = asset.rating;
  return {asset.tag, asset.description, asset.location, KindName(r.kind), Number(r.ratedKv), ClassName(r.insulation),
          FormName(r.winding), EraName(r.era), Number(r.baseTemperatureC), Number(r.own.minResistanceMegaOhm),
          Number(r.own.minPolarisationIndex), Number(r.own.minAbsorptionRatio), TextOrNull(r.profile),
          Integer(r.testIntervalMonths)};
}

// row[0] is the id, then the columns in AssetValues's order. A name not known falls back to Other
// or NotKnown rather than failing. The interval goes through TestIntervalMonths, so a kept figure
// outside 1 to 240 months reads as none.
Asset AssetOf(const std::vector<OdbcText>& row) {
  Asset asset;
  asset.id = IntegerOf(row[0]);
  asset.tag = TextOf(row[1]);
  asset.description = TextOf(row[2]);
  asset.location = TextOf(row[3]);
  AssetRating& r = asset.rating;
  r.kind = KindNamed(TextOf(row[4])).value_or(AssetKind::Other);
  r.ratedKv = NumberOf(row[5]);
  r.insulation = ClassNamed(TextOf(row[6])).value_or(InsulationClass::NotKnown);
  r.winding = FormNamed(TextOf(row[7])).value_or(WindingForm::NotKnown);
  r.era = EraNamed(TextOf(row[8])).value_or(WindingEra::NotKnown);
  r.baseTemperatureC = NumberOf(row[9]);
  r.own.minResistanceMegaOhm = NumberOf(row[10]);
  r.own.minPolarisationIndex = NumberOf(row[11]);
  r.own.minAbsorptionRatio = NumberOf(row[12]);
  r.profile = TextOf(row[13]);
  r.testIntervalMonths = TestIntervalMonths(NumberOf(row[14]));
  return asset;
}

// Values in the order of RunColumns(). The profile version is kept as null when the run names no
// profile.
std::vector<OdbcText> RunValues(const TestRun& run) {
  return {Integer(run.assetId), run.takenAt, Integer(run.utcOffsetMinutes), run.operatorName, Number(run.windingC),
          Number(run.humidityPercent), run.notes, run.host, Number(run.testVolts), Integer(run.durationSeconds),
          Number(run.r15), Number(run.r30), Number(run.r60), Number(run.r600), Number(run.dar), Number(run.pi),
          Number(run.r60Corrected), Number(run.baseC), Number(run.correctionFactor), run.correctionMethod,
          VerdictName(run.verdict), run.verdictText, TextOrNull(run.uuid), TextOrNull(run.endedEarly),
          TextOrNull(run.profile), run.profile.empty() ? OdbcText() : Integer(run.profileVersion),
          AbsorptionRatioName(run.darRatio)};
}

// `seq` is the limit's place in the run, counted from 1 by InsertLimits. The source is kept as
// "asset" or "standard" only.
std::vector<OdbcText> LimitValues(std::int64_t runId, std::size_t seq, const JudgedLimit& limit) {
  return {Integer(runId), Integer(static_cast<std::int64_t>(seq)), LimitFigureName(limit.figure), Number(limit.minimum),
          Number(limit.atC), limit.source == LimitSource::Asset ? "asset" : "standard", limit.basis,
          LimitOutcomeName(limit.outcome), Number(limit.value), limit.reason};
}

// Anything missing or not known reads as a default: the Resistance figure, a minimum of 0, 40
// degC, the standard as source, and not assessed.
JudgedLimit LimitOf(const std::vector<OdbcText>& row) {
  // row: run_id, seq, then the columns in order.
  JudgedLimit limit;
  limit.figure = LimitFigureNamed(TextOf(row[2])).value_or(LimitFigure::Resistance);
  limit.minimum = NumberOf(row[3]).value_or(0);
  limit.atC = NumberOf(row[4]).value_or(40);
  limit.source = TextOf(row[5]) == "asset" ? LimitSource::Asset : LimitSource::Standard;
  limit.basis = TextOf(row[6]);
  limit.outcome = LimitOutcomeNamed(TextOf(row[7])).value_or(LimitOutcome::NotAssessed);
  limit.value = NumberOf(row[8]);
  limit.reason = TextOf(row[9]);
  return limit;
}

// The figures a run can have; another is what a broken program or a hand in the database
// left there, and is kept out of the run.
constexpr double kMostMegaOhm = 1e15;  // a meter's range of 1 T ohm, corrected from 250 degC
constexpr double kMostRatio = 1e6;
constexpr double kMostVolts = 1e6;

// A figure of a run as read: nothing where it is none, and where it lies outside
// [low, high] (or is no finite number: "inf" reads as one) it is said in `impossible`.
std::optional<double> Plausible(const OdbcText& text, double low, double high, const char* figure,
                                std::vector<std::string>& impossible) {
  const std::optional<double> value = NumberOf(text);
  // A missing figure is none and is not complained of. Humidity kept as "120" gives none and adds
  // "humidity 120" to `impossible`.
  if (!value || (std::isfinite(*value) && *value >= low && *value <= high)) return value;
  impossible.push_back(std::string(figure) + " " + *text);
  return std::nullopt;
}

// row[0] is the id, then the columns in RunValues's order. A figure out of its range is left as
// none and named in run.impossible, so the run can still be shown.
TestRun RunOf(const std::vector<OdbcText>& row) {
  TestRun run;
  run.id = IntegerOf(row[0]);
  // A null asset leaves assetId unset: the run is kept without an asset.
  if (row[1]) run.assetId = IntegerOf(row[1]);
  run.takenAt = TimeOf(row[2]);
  run.utcOffsetMinutes = static_cast<int>(IntegerOf(row[3]));
  run.operatorName = TextOf(row[4]);
  std::vector<std::string>& bad = run.impossible;
  run.windingC = Plausible(row[5], -273.15, 1000, "winding temperature", bad);
  run.humidityPercent = Plausible(row[6], 0, 100, "humidity", bad);
  run.notes = TextOf(row[7]);
  run.host = TextOf(row[8]);
  run.testVolts = Plausible(row[9], 0, kMostVolts, "test voltage", bad);
  run.durationSeconds = static_cast<int>(IntegerOf(row[10]));
  run.r15 = Plausible(row[11], 0, kMostMegaOhm, "R(15 s)", bad);
  run.r30 = Plausible(row[12], 0, kMostMegaOhm, "R(30 s)", bad);
  run.r60 = Plausible(row[13], 0, kMostMegaOhm, "R(60 s)", bad);
  run.r600 = Plausible(row[14], 0, kMostMegaOhm, "R(600 s)", bad);
  run.dar = Plausible(row[15], 0, kMostRatio, "DAR", bad);
  run.pi = Plausible(row[16], 0, kMostRatio, "PI", bad);
  run.r60Corrected = Plausible(row[17], 0, kMostMegaOhm, "corrected R(60 s)", bad);
  // A missing or impossible base temperature reads as 40 degC.
  run.baseC = Plausible(row[18], -273.15, 1000, "base temperature", bad).value_or(40);
  run.correctionFactor = Plausible(row[19], 0, kMostMegaOhm, "correction factor", bad);
  run.correctionMethod = TextOf(row[20]);
  run.verdict = VerdictNamed(TextOf(row[21])).value_or(VerdictKind::NotAssessed);
  run.verdictText = TextOf(row[22]);
  // The sentence is the kind, then what it rests on.
  const std::string kind = VerdictName(run.verdict) + ": ";
  // Only where the text starts with the verdict's own name and ": " is the rest taken as the
  // reason; any other text leaves the reason empty.
  if (run.verdictText.rfind(kind, 0) == 0) run.verdictReason = run.verdictText.substr(kind.size());
  run.uuid = TextOf(row[23]);
  run.endedEarly = TextOf(row[24]);
  // Runs kept before profiles were judged by IEEE 43-2013 with DAR as R(60 s)/R(30 s).
  run.profile = TextOf(row[25]);
  run.profileVersion = static_cast<int>(IntegerOf(row[26]));
  run.darRatio = AbsorptionRatioNamed(TextOf(row[27])).value_or(AbsorptionRatio::R60ToR30);
  return run;
}

}  // namespace

// A dialect given is used as it is. Otherwise it is taken from the name the database reports. That
// relies on connection_ being declared before dialect_, since members are initialised in
// declaration order.
RecordStore::RecordStore(const std::string& connectionString, std::optional<DatabaseDialect> dialect)
    : connection_(connectionString), dialect_(dialect ? *dialect : DialectFor(connection_.DbmsName())) {
  if (!dialect) {
    // Any other database would be taken for SQLite and fail with a syntax error of its own.
    const std::string name = connection_.DbmsName();
    std::string upper;
    for (const char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Matched in upper case, anywhere in the name: "PostgreSQL" holds "POSTGRES".
    if (upper.find("SQLITE") == std::string::npos && upper.find("POSTGRES") == std::string::npos &&
        upper.find("ACCESS") == std::string::npos)
      throw DatabaseError("Test records are kept in SQLite, PostgreSQL or Access, not in " + name);
  }
  // Each table on its own: a database without transactional DDL (Access) may hold some of
  // them after a start that failed half way.
  for (const RecordTable& table : RecordTables(dialect_)) {
    // Looked for first everywhere: a query costs less than a CREATE ... IF NOT EXISTS, which
    // a server answers with a notice and a transaction of its own (the records window's
    // first opening on PostgreSQL waited for three of them).
    if (std::optional<std::vector<std::string>> columns = TableColumns(table.name)) {
      AddMissingColumns(table, *columns);
      continue;
    }
    try {
      // A table's statements run in their order. A failure is forgiven only when the table can be
      // read afterwards.
      for (const std::string& create : table.create) connection_.Execute(create);
    } catch (const DatabaseError&) {
      // Another program made it at the same moment: what counts is that it is there.
      if (!TableColumns(table.name)) throw;
    }
  }
}

// The table's column names, or nothing when probing it fails for any reason, which is taken to
// mean the table is not there. The names are lowered, so a database that reports them in upper
// case still matches the lower-case names.
std::optional<std::vector<std::string>> RecordStore::TableColumns(const std::string& table) {
  try {
    OdbcStatement probe(connection_, ProbeRecordTable(table));
    probe.Execute();
    std::vector<std::string> names = probe.ColumnNames();
    probe.Close();
    for (std::string& name : names) {
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return names;
  } catch (const DatabaseError&) {
    return std::nullopt;
  }
}

// Each column the table lacks is added. After that come the identities, where the column is
// `uuid`, and then the table's statements tied to that column. A failed ALTER is forgiven only
// when the column is there when read again.
void RecordStore::AddMissingColumns(const RecordTable& table, const std::vector<std::string>& present) {
  for (const RecordColumn& column : *table.columns) {
    if (std::find(present.begin(), present.end(), column.name) != present.end()) continue;
    try {
      connection_.Execute(AddRecordColumn(dialect_, table.name, column));
    } catch (const DatabaseError&) {
      // Another program of this release added it at the same moment.
      const std::optional<std::vector<std::string>> now = TableColumns(table.name);
      if (!now || std::find(now->begin(), now->end(), column.name) == now->end()) throw;
    }
    // Also reached when another program added the column, so runs still without an identity get
    // one either way.
    if (std::string(column.name) == "uuid") GiveRunsIdentities();
    for (const auto& [added, statement] : table.afterAdding) {
      if (added != column.name) continue;
      try {
        connection_.Execute(statement);
      } catch (const DatabaseError&) {
        // Made by another program at the same moment, where the database has no IF NOT
        // EXISTS (Access).
      }
    }
  }
}

void RecordStore::GiveRunsIdentities() {
  // Runs kept before runs had an identity get one now, so that every run can go to
  // another database without clashing.
  std::vector<std::int64_t> ids;
  {
    // The select ends with its block, before the transaction and the updates begin.
    OdbcStatement without(connection_, "SELECT " + QuotedField(dialect_, "id") + " FROM testrun WHERE " +
                                           QuotedField(dialect_, "uuid") + " IS NULL");
    without.Execute();
    while (auto row = without.Fetch()) ids.push_back(IntegerOf((*row)[0]));
  }
  if (ids.empty()) return;
  OdbcTransaction transaction(connection_);
  // "AND uuid IS NULL" keeps an identity that another program gave the run in the meantime.
  OdbcStatement give(connection_,
                     "UPDATE testrun SET " + QuotedField(dialect_, "uuid") + " = ? WHERE " +
                         QuotedField(dialect_, "id") + " = ? AND " + QuotedField(dialect_, "uuid") + " IS NULL",
                     {OdbcType::Text, OdbcType::Integer});
  for (const std::int64_t id : ids) give.Execute({NewUuid(), Integer(id)});
  transaction.Commit();
}

RecordStore::~RecordStore() = default;

// The id of the row `insert` just made. It comes either from the insert's own RETURNING row, or
// from the dialect's identity query on the same connection. The identity query only answers for
// the last insert, so this has to follow it directly.
std::int64_t RecordStore::NewId(OdbcStatement& insert) {
  if (dialect_.insertReturnsId) {
    const auto row = insert.Fetch();
    insert.Close();
    if (!row || row->empty()) throw DatabaseError("the database gave no id for the new row");
    return IntegerOf((*row)[0]);
  }
  OdbcStatement identity(connection_, dialect_.InsertedIdentity());
  identity.Execute();
  const auto row = identity.Fetch();
  identity.Close();
  if (!row || row->empty() || !(*row)[0]) throw DatabaseError("the database gave no id for the new row");
  return IntegerOf((*row)[0]);
}

// The tag must be present and free. Lengths are checked before the transaction opens, so an
// overlong value opens none.
std::int64_t RecordStore::AddAsset(const Asset& asset) {
  if (asset.tag.empty()) throw DatabaseError("An asset needs a tag");
  if (AssetByTag(asset.tag)) throw DatabaseError("An asset tagged \"" + asset.tag + "\" is there already");
  const SqlStatement insert = InsertRecordRows(dialect_, "asset", AssetColumns(), 1);
  const std::vector<OdbcText> values = AssetValues(asset);
  CheckLengths(AssetColumns(), values);
  OdbcTransaction transaction(connection_);
  OdbcStatement statement(connection_, insert.text, insert.parameters);
  statement.Execute(values);
  const std::int64_t id = NewId(statement);
  transaction.Commit();
  return id;
}

// Sets every column of the row `id` of `table` but its id; false when there is no such row.
bool RecordStore::UpdateRow(const char* table, const std::vector<RecordColumn>& columns, std::vector<OdbcText> values,
                            std::int64_t id) {
  // The id column is left out of SET. The parameter types of a one-row insert of the same columns
  // line up with this list, and the id's type is added last for the WHERE.
  std::string set;
  for (const RecordColumn& column : columns) {
    if (column.type == RecordColumn::Type::Id) continue;
    set += (set.empty() ? "" : ", ") + QuotedField(dialect_, column.name) + " = ?";
  }
  std::vector<OdbcType> types = InsertRecordRows(dialect_, table, columns, 1).parameters;
  types.push_back(OdbcType::Integer);
  OdbcStatement update(connection_,
                       std::string("UPDATE ") + table + " SET " + set + " WHERE " + QuotedField(dialect_, "id") + " = ?",
                       types);
  CheckLengths(columns, values);
  values.push_back(Integer(id));
  update.Execute(values);
  return update.RowsChanged() > 0;
}

void RecordStore::UpdateAsset(const Asset& asset) {
  if (asset.tag.empty()) throw DatabaseError("An asset needs a tag");
  // An asset keeps its own tag, but one that another asset holds is refused.
  if (const std::optional<Asset> tagged = AssetByTag(asset.tag); tagged && tagged->id != asset.id) {
    throw DatabaseError("An asset tagged \"" + asset.tag + "\" is there already");
  }
  if (!UpdateRow("asset", AssetColumns(), AssetValues(asset), asset.id)) {
    throw DatabaseError("The asset \"" + asset.tag + "\" is no longer in the records");
  }
}

void RecordStore::UpdateRun(const TestRun& run) {
  OdbcTransaction transaction(connection_);
  if (!ReplaceRun(run)) throw DatabaseError("Run " + std::to_string(run.id) + " is no longer in the records");
  transaction.Commit();
}

// The caller holds the transaction. The run's limits are deleted and inserted again, so afterwards
// they are exactly run.limits, numbered from 1. Its readings are not touched.
bool RecordStore::ReplaceRun(const TestRun& run) {
  if (!UpdateRow("testrun", RunColumns(), RunValues(run), run.id)) return false;
  OdbcStatement old(connection_, "DELETE FROM testlimit WHERE " + QuotedField(dialect_, "run_id") + " = ?",
                    {OdbcType::Integer});
  old.Execute({Integer(run.id)});
  InsertLimits(run.id, run.limits);
  return true;
}

// The statement is prepared once and run for each limit. Any RETURNING is cut, since a limit's id
// is never read, and that keeps a row from staying unfetched.
void RecordStore::InsertLimits(std::int64_t runId, const std::vector<JudgedLimit>& limits) {
  if (limits.empty()) return;
  const SqlStatement insert = InsertRecordRows(dialect_, "testlimit", LimitColumns(), 1);
  std::string text = insert.text;
  if (dialect_.insertReturnsId) text.erase(text.rfind(" RETURNING "));
  OdbcStatement statement(connection_, text, insert.parameters);
  for (std::size_t i = 0; i < limits.size(); ++i) {
    const std::vector<OdbcText> values = LimitValues(runId, i + 1, limits[i]);
    CheckLengths(LimitColumns(), values);
    statement.Execute(values);
  }
}

// `runs` must be in ascending order of id, as the query gives rows by run_id then seq. The two are
// walked together once. A row whose run is not in `runs` is passed over.
void RecordStore::ReadLimits(std::vector<TestRun>& runs, const std::string& where,
                             const std::vector<OdbcText>& parameters) {
  if (runs.empty()) return;
  OdbcStatement query(connection_,
                      "SELECT " + ColumnList(dialect_, LimitColumns(), false) + " FROM testlimit WHERE " +
                          QuotedField(dialect_, "run_id") + " " + where + " ORDER BY " +
                          QuotedField(dialect_, "run_id") + ", " + QuotedField(dialect_, "seq"),
                      std::vector<OdbcType>(parameters.size(), OdbcType::Integer));
  query.Execute(parameters);
  std::size_t at = 0;
  while (auto row = query.Fetch()) {
    const std::int64_t runId = IntegerOf((*row)[0]);
    // Both in order of the run's id: one pass, whatever the number of runs.
    while (at < runs.size() && runs[at].id < runId) ++at;
    if (at < runs.size() && runs[at].id == runId) runs[at].limits.push_back(LimitOf(*row));
  }
}

// Readings and limits go before the run that they point to. No run row means a throw before the
// commit.
void RecordStore::DeleteRun(std::int64_t id) {
  OdbcTransaction transaction(connection_);
  OdbcStatement readings(connection_, "DELETE FROM testreading WHERE " + QuotedField(dialect_, "run_id") + " = ?",
                         {OdbcType::Integer});
  readings.Execute({Integer(id)});
  OdbcStatement limits(connection_, "DELETE FROM testlimit WHERE " + QuotedField(dialect_, "run_id") + " = ?",
                       {OdbcType::Integer});
  limits.Execute({Integer(id)});
  OdbcStatement run(connection_, "DELETE FROM testrun WHERE " + QuotedField(dialect_, "id") + " = ?",
                    {OdbcType::Integer});
  run.Execute({Integer(id)});
  if (run.RowsChanged() == 0) throw DatabaseError("Run " + std::to_string(id) + " is no longer in the records");
  transaction.Commit();
}

std::vector<AssetSummary> RecordStore::AssetSummaries() {
  std::vector<AssetSummary> summaries;
  // An asset without runs keeps 0 runs and no last time or verdict.
  for (Asset& asset : Assets()) summaries.push_back({std::move(asset), 0, {}, {}});
  const auto find = [&](std::int64_t id) -> AssetSummary* {
    for (AssetSummary& summary : summaries) {
      if (summary.asset.id == id) return &summary;
    }
    return nullptr;
  };
  const std::string asset = QuotedField(dialect_, "asset_id");
  const std::string taken = QuotedField(dialect_, "taken_at");
  // Each asset's runs counted and its last time in one pass, and the last run's verdict
  // found through the index on the asset and the time.
  OdbcStatement last(connection_,
                     "SELECT r." + asset + ", m.runs, r." + taken + ", r." + QuotedField(dialect_, "verdict") + ", r." +
                         QuotedField(dialect_, "id") + " FROM testrun r INNER JOIN (SELECT " + asset +
                         ", COUNT(*) AS runs, MAX(" + taken + ") AS lastrun FROM testrun WHERE " + asset +
                         " IS NOT NULL GROUP BY " + asset + ") m ON r." + asset + " = m." + asset + " AND r." + taken +
                         " = m.lastrun");
  last.Execute();
  std::vector<std::int64_t> lastIds(summaries.size(), 0);
  while (auto row = last.Fetch()) {
    // The search through the summaries is linear, once for each row.
    AssetSummary* summary = find(IntegerOf((*row)[0]));
    if (!summary) continue;
    summary->runs = static_cast<int>(IntegerOf((*row)[1]));
    // Two runs of the same second: the later kept is the last.
    std::int64_t& lastId = lastIds[static_cast<std::size_t>(summary - summaries.data())];
    const std::int64_t id = IntegerOf((*row)[4]);
    // The join gives a row for each run at an asset's latest time. Runs 41 and 42 at one second
    // give run 42's verdict, whichever row comes first.
    if (id < lastId) continue;
    lastId = id;
    summary->lastTakenAt = TimeOf((*row)[2]);
    summary->lastVerdict = VerdictNamed(TextOf((*row)[3])).value_or(VerdictKind::NotAssessed);
  }
  last.Close();
  // The runs kept without an asset, so that they can be reached, filed and deleted.
  OdbcStatement loose(connection_, "SELECT COUNT(*), MAX(" + taken + ") FROM testrun WHERE " + asset + " IS NULL");
  loose.Execute();
  const auto row = loose.Fetch();
  loose.Close();
  // No run without an asset: no "(no asset)" entry.
  if (!row || IntegerOf((*row)[0]) == 0) return summaries;
  AssetSummary none;
  none.asset.id = kNoAsset;
  none.asset.tag = "(no asset)";
  none.asset.description = "runs kept without an asset";
  none.runs = static_cast<int>(IntegerOf((*row)[0]));
  none.lastTakenAt = TimeOf((*row)[1]);
  OdbcStatement verdict(connection_,
                        "SELECT " + QuotedField(dialect_, "verdict") + ", " + QuotedField(dialect_, "id") +
                            " FROM testrun WHERE " + asset + " IS NULL AND " + taken + " = ?",
                        {OdbcType::Timestamp});
  verdict.Execute({none.lastTakenAt});
  std::int64_t lastId = 0;
  // Of the runs without an asset at the latest time, the verdict of the highest id is kept.
  while (const auto last = verdict.Fetch()) {
    if (IntegerOf((*last)[1]) < lastId) continue;
    lastId = IntegerOf((*last)[1]);
    none.lastVerdict = VerdictNamed(TextOf((*last)[0])).value_or(VerdictKind::NotAssessed);
  }
  summaries.push_back(std::move(none));
  return summaries;
}

// The asset and all its runs are changed in one transaction, so either all of it is kept or none.
void RecordStore::ChangeAssetAndRuns(const Asset& asset, const std::vector<TestRun>& runs) {
  if (asset.tag.empty()) throw DatabaseError("An asset needs a tag");
  if (const std::optional<Asset> tagged = AssetByTag(asset.tag); tagged && tagged->id != asset.id) {
    throw DatabaseError("An asset tagged \"" + asset.tag + "\" is there already");
  }
  OdbcTransaction transaction(connection_);
  if (!UpdateRow("asset", AssetColumns(), AssetValues(asset), asset.id)) {
    throw DatabaseError("The asset \"" + asset.tag + "\" is no longer in the records");
  }
  for (const TestRun& run : runs) ReplaceRun(run);  // one deleted meanwhile is passed over
  transaction.Commit();
}

// Only the first row is read; `column` is one of the fixed names the callers pass.
std::optional<Asset> RecordStore::AssetWhere(const char* column, const OdbcText& value, OdbcType type) {
  OdbcStatement query(connection_,
                      "SELECT " + ColumnList(dialect_, AssetColumns(), true) + " FROM asset WHERE " +
                          QuotedField(dialect_, column) + " = ?",
                      {type});
  query.Execute({value});
  auto row = query.Fetch();
  query.Close();
  if (!row) return std::nullopt;
  return AssetOf(*row);
}

std::optional<Asset> RecordStore::AssetByTag(const std::string& tag) { return AssetWhere("tag", tag, OdbcType::Text); }

std::optional<Asset> RecordStore::AssetById(std::int64_t id) { return AssetWhere("id", Integer(id), OdbcType::Integer); }

std::vector<Asset> RecordStore::Assets() {
  OdbcStatement query(connection_, "SELECT " + ColumnList(dialect_, AssetColumns(), true) + " FROM asset ORDER BY " +
                                       QuotedField(dialect_, "tag"));
  query.Execute();
  std::vector<Asset> assets;
  while (auto row = query.Fetch()) assets.push_back(AssetOf(*row));
  return assets;
}

OdbcStatement& RecordStore::ReadingInsert(int rows) {
  // Two statements are kept. One is for a full batch of rowsPerInsert readings, the other for the
  // smaller last batch, and it is made again only when that size changes. With 50 a batch, 120
  // readings use the full one twice, then make one for 20.
  const bool full = rows == dialect_.rowsPerInsert;
  std::unique_ptr<OdbcStatement>& statement = full ? insertReadings_ : insertRest_;
  if (!statement || (!full && restRows_ != rows)) {
    const SqlStatement insert = InsertRecordRows(dialect_, "testreading", ReadingColumns(), rows);
    // Not RETURNING: a reading has no id of its own.
    std::string text = insert.text;
    if (dialect_.insertReturnsId) text.erase(text.rfind(" RETURNING "));
    statement = std::make_unique<OdbcStatement>(connection_, text, insert.parameters);
    if (!full) restRows_ = rows;
  }
  return *statement;
}

std::optional<std::int64_t> RecordStore::RunIdOf(const std::string& uuid) {
  OdbcStatement query(connection_,
                      "SELECT " + QuotedField(dialect_, "id") + " FROM testrun WHERE " + QuotedField(dialect_, "uuid") +
                          " = ?",
                      {OdbcType::Text});
  query.Execute({uuid});
  const auto row = query.Fetch();
  query.Close();
  if (!row) return std::nullopt;
  return IntegerOf((*row)[0]);
}

std::optional<TestRun> RecordStore::RunByIdentity(const std::string& uuid) {
  const std::optional<std::int64_t> id = RunIdOf(uuid);
  return id ? Run(*id) : std::nullopt;
}

// A run without an identity is always inserted. One with an identity is looked for before the
// insert and again after a failed one.
std::int64_t RecordStore::KeepRun(const TestRun& run) {
  // Kept once by its identity: a keep repeated after a crash between the commit and the
  // journal's removal finds the run there already.
  if (!run.uuid.empty()) {
    if (const std::optional<std::int64_t> kept = RunIdOf(run.uuid)) return *kept;
  }
  try {
    return InsertRun(run);
  } catch (const DatabaseError&) {
    // Another program kept the same run at the same moment (its identity is unique).
    if (!run.uuid.empty()) {
      if (const std::optional<std::int64_t> kept = RunIdOf(run.uuid)) return *kept;
    }
    throw;
  }
}

std::int64_t RecordStore::InsertRun(const TestRun& run) {
  // The run's insert is prepared once and kept for every later run.
  if (!insertRun_) {
    const SqlStatement insert = InsertRecordRows(dialect_, "testrun", RunColumns(), 1);
    insertRun_ = std::make_unique<OdbcStatement>(connection_, insert.text, insert.parameters);
  }
  const std::vector<OdbcText> runValues = RunValues(run);
  CheckLengths(RunColumns(), runValues);
  OdbcTransaction transaction(connection_);
  insertRun_->Execute(runValues);
  const std::int64_t id = NewId(*insertRun_);
  // A dialect giving no rows a batch is taken as one row each.
  const int perInsert = std::max(1, dialect_.rowsPerInsert);
  std::vector<OdbcText> values;
  for (std::size_t first = 0; first < run.readings.size(); first += static_cast<std::size_t>(perInsert)) {
    const std::size_t count = std::min(run.readings.size() - first, static_cast<std::size_t>(perInsert));
    values.clear();
    for (std::size_t i = first; i < first + count; ++i) {
      const RecordedReading& reading = run.readings[i];
      // The last value is 1 where the reading has no resistance, 0 otherwise; `seq` counts from 1.
      values.insert(values.end(), {Integer(id), Integer(static_cast<std::int64_t>(i + 1)), Integer(reading.seconds),
                                   Number(reading.volts), Number(reading.megaOhm), Integer(reading.megaOhm ? 0 : 1)});
    }
    ReadingInsert(static_cast<int>(count)).Execute(values);
  }
  // The run row, its readings and its limits are committed together, or none of them.
  InsertLimits(id, run.limits);
  transaction.Commit();
  return id;
}

std::optional<TestRun> RecordStore::Run(std::int64_t id) {
  OdbcStatement query(connection_,
                      "SELECT " + ColumnList(dialect_, RunColumns(), true) + " FROM testrun WHERE " +
                          QuotedField(dialect_, "id") + " = ?",
                      {OdbcType::Integer});
  query.Execute({Integer(id)});
  auto row = query.Fetch();
  query.Close();
  if (!row) return std::nullopt;
  TestRun run = RunOf(*row);
  OdbcStatement readings(connection_,
                         "SELECT " + QuotedField(dialect_, "time_s") + ", " + QuotedField(dialect_, "voltage_v") + ", " +
                             QuotedField(dialect_, "resistance_mohm") + " FROM testreading WHERE " +
                             QuotedField(dialect_, "run_id") + " = ? ORDER BY " + QuotedField(dialect_, "seq"),
                         {OdbcType::Integer});
  readings.Execute({Integer(id)});
  // A reading with an impossible voltage or resistance is dropped. Only the first figure named is
  // added to impossible, and only where that text is not there already.
  while (auto reading = readings.Fetch()) {
    // A reading no meter gives is left out, said once.
    std::vector<std::string> bad;
    const std::optional<double> volts = Plausible((*reading)[1], 0, kMostVolts, "a reading's voltage", bad);
    const std::optional<double> megaOhm = Plausible((*reading)[2], 0, kMostMegaOhm, "a reading's resistance", bad);
    if (!bad.empty()) {
      if (std::find(run.impossible.begin(), run.impossible.end(), bad.front()) == run.impossible.end())
        run.impossible.push_back(bad.front());
      continue;
    }
    run.readings.push_back({static_cast<int>(IntegerOf((*reading)[0])), volts, megaOhm});
  }
  std::vector<TestRun> one{std::move(run)};
  // ReadLimits takes a vector, so the one run goes in one.
  ReadLimits(one, "= ?", {Integer(id)});
  return std::move(one.front());
}

// Without an asset id, the runs kept without an asset. Runs are returned in time order, then id.
std::vector<TestRun> RecordStore::RunsOf(std::optional<std::int64_t> assetId) {
  const std::string asset = QuotedField(dialect_, "asset_id");
  OdbcStatement query(connection_,
                      "SELECT " + ColumnList(dialect_, RunColumns(), true) + " FROM testrun WHERE " + asset +
                          (assetId ? " = ?" : " IS NULL") + " ORDER BY " + QuotedField(dialect_, "taken_at") + ", " +
                          QuotedField(dialect_, "id"),
                      {OdbcType::Integer});
  const std::vector<OdbcText> parameters = assetId ? std::vector<OdbcText>{Integer(*assetId)} : std::vector<OdbcText>{};
  query.Execute(parameters);
  std::vector<TestRun> runs;
  while (auto row = query.Fetch()) runs.push_back(RunOf(*row));
  // Their limits in one query, matched by id.
  std::vector<TestRun*> byId;
  for (TestRun& run : runs) byId.push_back(&run);
  // ReadLimits needs them in order of id, so they are moved into an id-sorted vector, filled, and
  // moved back through the pointers. That keeps the time order.
  std::sort(byId.begin(), byId.end(), [](const TestRun* a, const TestRun* b) { return a->id < b->id; });
  std::vector<TestRun> sorted;
  for (TestRun* run : byId) sorted.push_back(std::move(*run));
  // The subquery repeats the runs' filter, so only the limits of these runs come back.
  ReadLimits(sorted, "IN (SELECT " + QuotedField(dialect_, "id") + " FROM testrun WHERE " + asset +
                         (assetId ? " = ?)" : " IS NULL)"),
             parameters);
  for (std::size_t i = 0; i < byId.size(); ++i) *byId[i] = std::move(sorted[i]);
  return runs;
}

// Every run with an asset, grouped by asset and in time order, without readings or limits.
std::vector<TestRun> RecordStore::RunFigures() {
  OdbcStatement query(connection_, "SELECT " + ColumnList(dialect_, RunColumns(), true) + " FROM testrun WHERE " +
                                       QuotedField(dialect_, "asset_id") + " IS NOT NULL ORDER BY " +
                                       QuotedField(dialect_, "asset_id") + ", " + QuotedField(dialect_, "taken_at") +
                                       ", " + QuotedField(dialect_, "id"));
  query.Execute();
  std::vector<TestRun> runs;
  while (auto row = query.Fetch()) runs.push_back(RunOf(*row));
  return runs;
}

// The asset with `made`'s tag. When there is none it is added, and the copy returned carries the
// new id.
Asset RecordStore::AssetTagged(const Asset& made) {
  const std::string& tag = made.tag;
  if (std::optional<Asset> there = AssetByTag(tag)) return *there;
  Asset asset = made;
  try {
    asset.id = AddAsset(asset);
  } catch (const DatabaseError&) {
    // Another bench made it at the same moment: it is the one.
    if (std::optional<Asset> there = AssetByTag(tag)) return *there;
    throw;
  }
  return asset;
}

}  // namespace kelvatrix
