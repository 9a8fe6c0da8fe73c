// A plant's own profiles in the records: one row each, its tables of factors and voltage
// classes as text in the row, so that every bench of the plant reads the same criteria.
#include <algorithm>

#include "platform/database_error.h"
#include "store/record_store.h"
#include "store/record_values.h"

namespace kelvatrix {
namespace {

// The values follow the order of ProfileColumns without its id column, 19 for the 20 columns, as
// the insert and UpdateRow bind them; a column added to that list needs its value here at the same
// place. The rule of thumb is kept as 1 or 0.
std::vector<OdbcText> ProfileValues(const Profile& p) {
  const TemperatureCorrection& c = p.correction;
  return {p.name,
          Integer(p.version),
          KindName(p.apparatus),
          p.source,
          Number(p.baseC),
          CorrectionKindName(c.kind),
          Number(c.halvingC),
          FactorsText(c.factors),
          Integer(c.ruleOfThumb ? 1 : 0),
          c.source,
          ResistanceRuleName(p.resistance),
          Number(p.fixedMegaOhm),
          VoltageRowsText(p.rows),
          PolarisationRuleName(p.polarisation),
          Number(p.piMinimum),
          Number(p.darMinimum),
          AbsorptionRatioName(p.dar),
          Number(p.piWaivedAboveMegaOhm),
          Integer(p.testIntervalMonths)};
}

// A stored profile; one whose texts no release wrote is refused with its name, never
// judged by half.
Profile ProfileOf(const std::vector<OdbcText>& row) {
  // The row is read with its id first (ColumnList with the id), so each index is one past its
  // place in ProfileValues: row[8] is the factors, ProfileValues' value at index 7. Every text
  // that must be known is parsed and checked before any of them is set, and a throw returns no
  // profile. An unknown apparatus is not refused but read as Other. Empty numbers take defaults: a
  // base of 20, halving 10, the fixed and PI minima 0, while the DAR minimum and the PI waiver
  // stay empty.
  Profile p;
  p.name = TextOf(row[1]);
  // Captures the profile by reference, so each message names the profile read just above.
  const auto bad = [&](const char* what) {
    return DatabaseError("The profile \"" + p.name + "\" in the records has " + what + " no release writes");
  };
  p.version = static_cast<int>(IntegerOf(row[2]));
  p.apparatus = KindNamed(TextOf(row[3])).value_or(AssetKind::Other);
  p.source = TextOf(row[4]);
  p.baseC = NumberOf(row[5]).value_or(20);
  TemperatureCorrection& c = p.correction;
  const auto kind = CorrectionKindNamed(TextOf(row[6]));
  const auto factors = FactorsOfText(TextOf(row[8]));
  const auto resistance = ResistanceRuleNamed(TextOf(row[11]));
  const auto rows = VoltageRowsOfText(TextOf(row[13]));
  const auto polarisation = PolarisationRuleNamed(TextOf(row[14]));
  const auto dar = AbsorptionRatioNamed(TextOf(row[17]));
  if (!kind) throw bad("a correction");
  if (!factors) throw bad("a factor table");
  if (!resistance) throw bad("a resistance rule");
  if (!rows) throw bad("voltage classes");
  if (!polarisation) throw bad("a PI rule");
  if (!dar) throw bad("a DAR ratio");
  c.kind = *kind;
  c.halvingC = NumberOf(row[7]).value_or(10);
  c.factors = *factors;
  c.ruleOfThumb = IntegerOf(row[9]) != 0;
  c.source = TextOf(row[10]);
  p.resistance = *resistance;
  p.fixedMegaOhm = NumberOf(row[12]).value_or(0);
  p.rows = *rows;
  p.polarisation = *polarisation;
  p.piMinimum = NumberOf(row[15]).value_or(0);
  p.darMinimum = NumberOf(row[16]);
  p.dar = *dar;
  p.piWaivedAboveMegaOhm = NumberOf(row[18]);
  p.testIntervalMonths = TestIntervalMonths(NumberOf(row[19]));
  return p;
}

}  // namespace

// Ordered by name; one row that ProfileOf refuses throws, and no list is returned.
std::vector<Profile> RecordStore::Profiles() {
  OdbcStatement query(connection_, "SELECT " + ColumnList(dialect_, ProfileColumns(), true) + " FROM profile ORDER BY " +
                                       QuotedField(dialect_, "name"));
  query.Execute();
  std::vector<Profile> profiles;
  while (auto row = query.Fetch()) profiles.push_back(ProfileOf(*row));
  return profiles;
}

std::optional<Profile> RecordStore::ProfileNamed(const std::string& name) {
  OdbcStatement query(connection_,
                      "SELECT " + ColumnList(dialect_, ProfileColumns(), true) + " FROM profile WHERE " +
                          QuotedField(dialect_, "name") + " = ?",
                      {OdbcType::Text});
  query.Execute({name});
  // At most one row can come, the name being unique in the table; the statement is closed before
  // the row is parsed.
  auto row = query.Fetch();
  query.Close();
  if (!row) return std::nullopt;
  return ProfileOf(*row);
}

// An empty name is refused before the transaction opens. `was` is the name the profile is stored
// under now: the new one unless renaming. The clash check runs only on a rename, since keeping a
// profile under its own name is its update. The version counts on from the stored one, so a stored
// version 3 is kept as 4; where `was` is not found, renaming or not, the profile is inserted as
// version 1 under its new name.
Profile RecordStore::SaveProfile(const Profile& profile, const std::string& renamedFrom) {
  if (profile.name.empty()) throw DatabaseError("A profile needs a name");
  OdbcTransaction transaction(connection_);
  const std::string was = renamedFrom.empty() ? profile.name : renamedFrom;
  const std::optional<Profile> before = ProfileNamed(was);
  if (was != profile.name && ProfileNamed(profile.name))
    throw DatabaseError("A profile named \"" + profile.name + "\" is there already");
  Profile kept = profile;
  kept.builtIn = false;
  kept.version = before ? before->version + 1 : 1;
  std::vector<OdbcText> values = ProfileValues(kept);
  if (before) {
    // UpdateRow works by id, so the id is looked up by the stored name; a row gone since
    // ProfileNamed read it throws before Commit.
    OdbcStatement find(connection_, "SELECT " + QuotedField(dialect_, "id") + " FROM profile WHERE " +
                                        QuotedField(dialect_, "name") + " = ?",
                       {OdbcType::Text});
    find.Execute({was});
    const auto id = find.Fetch();
    find.Close();
    if (!id || !UpdateRow("profile", ProfileColumns(), values, IntegerOf((*id)[0])))
      throw DatabaseError("The profile \"" + was + "\" is no longer in the records");
    if (was != profile.name) {
      // Its assets follow it to its new name.
      OdbcStatement follow(connection_, "UPDATE asset SET " + QuotedField(dialect_, "profile") + " = ? WHERE " +
                                            QuotedField(dialect_, "profile") + " = ?",
                           {OdbcType::Text, OdbcType::Text});
      follow.Execute({profile.name, was});
    }
  } else {
    // The lengths of the texts are checked against their columns before the insert runs; the new
    // id is not used here.
    const SqlStatement insert = InsertRecordRows(dialect_, "profile", ProfileColumns(), 1);
    CheckLengths(ProfileColumns(), values);
    OdbcStatement statement(connection_, insert.text, insert.parameters);
    statement.Execute(values);
    NewId(statement);
  }
  transaction.Commit();
  return kept;
}

// The count and the delete run in one transaction. Three assets give "judges 3 assets; give them
// another first", one gives "judges 1 asset; give it another first". A name with no row throws as
// well.
void RecordStore::DeleteProfile(const std::string& name) {
  OdbcTransaction transaction(connection_);
  OdbcStatement users(connection_, "SELECT COUNT(*) FROM asset WHERE " + QuotedField(dialect_, "profile") + " = ?",
                      {OdbcType::Text});
  users.Execute({name});
  const auto count = users.Fetch();
  users.Close();
  const std::int64_t assets = count ? IntegerOf((*count)[0]) : 0;
  if (assets > 0)
    throw DatabaseError("The profile \"" + name + "\" judges " + std::to_string(assets) +
                        (assets == 1 ? " asset" : " assets") + "; give " + (assets == 1 ? "it" : "them") +
                        " another first");
  OdbcStatement remove(connection_, "DELETE FROM profile WHERE " + QuotedField(dialect_, "name") + " = ?",
                       {OdbcType::Text});
  remove.Execute({name});
  if (remove.RowsChanged() == 0) throw DatabaseError("The profile \"" + name + "\" is no longer in the records");
  transaction.Commit();
}

}  // namespace kelvatrix
