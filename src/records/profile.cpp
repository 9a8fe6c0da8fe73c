/*
 * Builds the three built-in profiles once and hands them out by position, by asset kind or by
 * name, and checks a plant's own profile before it is kept. MakeBuiltIns fixes their order as
 * IEEE, then solid, then oil, and DefaultProfile picks from that order by index. ProfileProblem
 * checks the fields in a fixed sequence and returns only the first problem it meets, as a
 * sentence, so a profile with several problems reports them one at a time. The rest turns a
 * profile, or the profile a run was judged by, into text: one line for a list, or CSV rows under a
 * header, with a field quoted only where it needs to be.
 */
#include "records/profile.h"

#include <algorithm>
#include <cmath>

#include "store/plant_settings.h"
#include "store/record_tables.h"

namespace kelvatrix {
namespace {

// The IEEE name serves as that profile's name, its source and its correction's source; the two
// NETA profiles have their own names but share one source.
constexpr const char* kIeee = "IEEE 43-2013";
constexpr const char* kNetaSolid = "NETA MTS-2019, solid insulation";
constexpr const char* kNetaOil = "NETA MTS-2019, oil-immersed";
constexpr const char* kNetaSource = "ANSI/NETA MTS-2019 Table 100.1";

// Representative minimums for apparatus other than rotating machines, at 20 degC.
std::vector<VoltageClassRow> NetaRows() {
  // Each row gives rated volts, test volts and minimum M ohm, the order DescribeProfile labels
  // "rated V:test V:M ohm". The ratings rise strictly, as ProfileProblem requires and RowForRating
  // relies on.
  return {{250, 500, 25},          {600, 1000, 100},        {1000, 1000, 100},
          {2500, 1000, 500},       {5000, 2500, 1500},      {8000, 2500, 2500},
          {15000, 2500, 5000},     {25000, 5000, 10000},    {34000, 5000, 100000}};
}

// This order is the order BuiltInProfiles lists, and the one DefaultProfile indexes: 0 is IEEE, 1
// is solid and 2 is oil.
std::vector<Profile> MakeBuiltIns() {
  Profile ieee;
  ieee.name = kIeee;
  ieee.builtIn = true;
  ieee.apparatus = AssetKind::RotatingMachine;
  ieee.source = kIeee;
  ieee.baseC = 40;
  // Corrects by halving per 10 degC to the 40 degC base; the false leaves it unmarked as a rule of
  // thumb, unlike the solid profile.
  ieee.correction = {TemperatureCorrection::Kind::Halving, 10, {}, false, kIeee};
  ieee.resistance = ResistanceRule::IeeeWinding;
  ieee.polarisation = PolarisationRule::IeeeClass;
  // Above 5000 M ohm the PI is not assessed, which DescribeProfile adds to the line.
  ieee.piWaivedAboveMegaOhm = 5000;

  Profile solid;
  solid.name = kNetaSolid;
  solid.builtIn = true;
  solid.apparatus = AssetKind::Cable;
  solid.source = kNetaSource;
  solid.baseC = 20;
  solid.correction = {TemperatureCorrection::Kind::Halving, 10, {}, true, "solid insulation"};
  solid.resistance = ResistanceRule::ByRatedVoltage;
  solid.rows = NetaRows();

  // Copied from solid, so the oil profile keeps its source, its 20 degC base, its by-voltage rule
  // and its rows; only the name, the apparatus and the correction change.
  Profile oil = solid;
  oil.name = kNetaOil;
  oil.apparatus = AssetKind::Transformer;
  // The table holds a factor of 1.00 at 20 degC, the base, and spans 10 to 50 degC, so
  // ProfileProblem's check that the base lies inside the table holds.
  oil.correction = {TemperatureCorrection::Kind::FactorTable,
                    10,
                    {{10, 0.50}, {20, 1.00}, {25, 1.40}, {30, 1.98}, {35, 2.80}, {40, 3.95}, {50, 7.85}},
                    false,
                    "oil-immersed insulation factors"};
  return {ieee, solid, oil};
}

// Refuses zero, negatives, NaN and infinities, so every "must be above 0" check below also refuses
// non-finite input.
bool Positive(double value) { return std::isfinite(value) && value > 0; }

}  // namespace

const std::vector<Profile>& BuiltInProfiles() {
  // Built on the first call only and kept for the program's life, so the references and pointers
  // handed out below stay valid.
  static const std::vector<Profile> profiles = MakeBuiltIns();
  return profiles;
}

const Profile& DefaultProfile(AssetKind kind) {
  const auto& profiles = BuiltInProfiles();
  switch (kind) {
    // The indices follow MakeBuiltIns' order; Cable, Other and any value outside the enum fall
    // through to the solid-insulation profile.
    case AssetKind::RotatingMachine: return profiles[0];
    case AssetKind::Transformer: return profiles[2];
    case AssetKind::Cable:
    case AssetKind::Other: break;
  }
  return profiles[1];
}

const Profile* BuiltInProfile(const std::string& name) {
  for (const Profile& profile : BuiltInProfiles())
    if (profile.name == name) return &profile;
  return nullptr;
}

// The first match is the nearest class up only because the rows ascend. With the NETA rows, 480 V
// passes 250 and stops at 600, and 40000 V matches no row and gets the last, 34000. An empty table
// gives nullptr.
const VoltageClassRow* RowForRating(const std::vector<VoltageClassRow>& rows, double ratedVolts) {
  if (rows.empty()) return nullptr;
  for (const VoltageClassRow& row : rows)
    if (ratedVolts <= row.ratedVolts) return &row;
  return &rows.back();
}

std::optional<std::string> ProfileProblem(const Profile& profile) {
  // A name made only of spaces and tabs counts as no name.
  if (profile.name.find_first_not_of(" \t") == std::string::npos) return "a profile needs a name";
  // Counts every byte that is not a UTF-8 continuation byte, so the limit is in characters:
  // "Müller" is 7 bytes but counts 6.
  const auto characters = std::count_if(profile.name.begin(), profile.name.end(),
                                        [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  if (characters > kProfileNameCharacters)
    return "a profile's name has " + std::to_string(kProfileNameCharacters) + " characters at most";
  // Only a plant's own profile is held to this, so the built-ins pass with their own names.
  if (!profile.builtIn && BuiltInProfile(profile.name)) return "\"" + profile.name + "\" is a built-in profile's name";
  // The range is negated so that a NaN base, for which both comparisons are false, is refused as
  // well.
  if (!(profile.baseC >= kLowestWindingC && profile.baseC <= kHighestWindingC))
    return "the base temperature is outside what a winding is tested at";
  const TemperatureCorrection& correction = profile.correction;
  if (correction.kind == TemperatureCorrection::Kind::Halving && !(Positive(correction.halvingC)))
    return "the resistance halves for every so many degrees: that figure must be above 0";
  // Each factor must be positive and the temperatures must rise strictly, so a repeated
  // temperature fails the ascending test.
  if (correction.kind == TemperatureCorrection::Kind::FactorTable) {
    if (correction.factors.size() < 2) return "the factor table needs at least two temperatures";
    for (std::size_t i = 0; i < correction.factors.size(); ++i) {
      if (!Positive(correction.factors[i].factor)) return "every factor must be above 0";
      if (i > 0 && !(correction.factors[i].celsius > correction.factors[i - 1].celsius))
        return "the factor table must list each temperature once, from the lowest up";
    }
    // The base must lie between the table's first and last temperatures; with oil's table, a base
    // outside 10 to 50 degC is refused here.
    if (profile.baseC < correction.factors.front().celsius || profile.baseC > correction.factors.back().celsius)
      return "the base temperature is outside the factor table";
  }
  // Rows are checked whatever the resistance rule, but only the by-voltage rule also requires each
  // row's minimum and at least one row.
  for (std::size_t i = 0; i < profile.rows.size(); ++i) {
    const VoltageClassRow& row = profile.rows[i];
    if (!Positive(row.ratedVolts) || (i > 0 && !(row.ratedVolts > profile.rows[i - 1].ratedVolts)))
      return "the voltage classes must list each rating once, from the lowest up";
    if ((row.testVolts && !Positive(*row.testVolts)) || (row.megaOhm && !Positive(*row.megaOhm)))
      return "a voltage class's test voltage and minimum must be above 0";
    if (profile.resistance == ResistanceRule::ByRatedVoltage && !row.megaOhm)
      return "every voltage class needs its minimum resistance";
  }
  if (profile.resistance == ResistanceRule::ByRatedVoltage && profile.rows.empty())
    return "a minimum by rated voltage needs the voltage classes";
  if (profile.resistance == ResistanceRule::Fixed && !Positive(profile.fixedMegaOhm))
    return "the minimum resistance must be above 0";
  if (profile.polarisation == PolarisationRule::Fixed && !Positive(profile.piMinimum))
    return "the minimum PI must be above 0";
  if (profile.darMinimum && !Positive(*profile.darMinimum)) return "the minimum DAR must be above 0";
  if (profile.piWaivedAboveMegaOhm && !Positive(*profile.piWaivedAboveMegaOhm))
    return "the resistance above which PI is not assessed must be above 0";
  // TestIntervalMonths decides what is allowed; the message gives the range as 1 to 240 whole
  // months.
  if (profile.testIntervalMonths && !TestIntervalMonths(*profile.testIntervalMonths))
    return "a test interval is 1 to 240 whole months";
  // No problem found: the profile can be used for judging.
  return std::nullopt;
}

std::string ProfileOfRunText(const TestRun& run) {
  // A run with no profile name was kept before profiles existed and was judged by IEEE 43-2013.
  if (run.profile.empty()) return "IEEE 43-2013 (before profiles)";
  return run.profile + ", version " + std::to_string(run.profileVersion);
}

namespace {

std::string Number(double value) { return ProfileNumberText(value); }

std::string CorrectionText(const TemperatureCorrection& c) {
  if (c.kind == TemperatureCorrection::Kind::Halving)
    return "halving per " + Number(c.halvingC) + " \u00B0C" + (c.ruleOfThumb ? " (a rule of thumb)" : "");
  // A factor table is described by its source followed by its factors.
  return c.source + " " + FactorsText(c.factors);
}

std::string ResistanceText(const Profile& p) {
  switch (p.resistance) {
    case ResistanceRule::Fixed: return "minimum R(60 s) " + Number(p.fixedMegaOhm) + " M ohm";
    case ResistanceRule::ByRatedVoltage: return "minimum R(60 s) by rated voltage";
    // Rules other than Fixed and ByRatedVoltage are shown by their name alone.
    default: return ResistanceRuleName(p.resistance);
  }
}

// Quotes a field only when it holds a comma, a quote, CR or LF, and doubles any quote inside: a"b
// becomes "a""b".
std::string CsvText(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

std::string DescribeProfile(const Profile& p) {
  // A built-in profile shows "built in" where a plant's own profile shows its version.
  std::string text = p.name + " (" + (p.builtIn ? std::string("built in") : "version " + std::to_string(p.version)) +
                     ", " + KindName(p.apparatus) + "): " + p.source + "; base " + Number(p.baseC) + " \u00B0C, " +
                     CorrectionText(p.correction) + "; " + ResistanceText(p);
  if (!p.rows.empty()) text += " (rated V:test V:M ohm " + VoltageRowsText(p.rows) + ")";
  if (p.polarisation == PolarisationRule::Fixed) text += "; minimum PI " + Number(p.piMinimum);
  if (p.polarisation == PolarisationRule::IeeeClass) text += "; minimum PI by insulation class";
  if (p.piWaivedAboveMegaOhm) text += ", not assessed above " + Number(*p.piWaivedAboveMegaOhm) + " M ohm";
  if (p.darMinimum) text += "; minimum DAR " + Number(*p.darMinimum);
  text += "; DAR = " + AbsorptionRatioName(p.dar);
  if (p.testIntervalMonths) text += "; tested every " + std::to_string(*p.testIntervalMonths) + " months";
  return text;
}

std::string ProfilesCsv(const std::vector<Profile>& profiles) {
  // Lines end in CR LF, and the columns named here must stay in the same order as the fields
  // appended for each row below.
  std::string csv = "\xEF\xBB\xBFname,version,built_in,apparatus,source,base_temperature_c,correction,halving_c,"
                    "factors,rule_of_thumb,resistance_rule,min_resistance_mohm,voltage_classes,pi_rule,min_pi,"
                    "pi_waived_above_mohm,dar_ratio,min_dar,test_interval_months\r\n";
  // A column that belongs to one rule, such as min_resistance_mohm for Fixed or min_pi for a fixed
  // PI, is left empty for the others; halving_c is written whatever the correction kind.
  for (const Profile& p : profiles) {
    const TemperatureCorrection& c = p.correction;
    csv += CsvText(p.name) + "," + std::to_string(p.version) + "," + (p.builtIn ? "1" : "0") + "," +
           CsvText(KindName(p.apparatus)) + "," + CsvText(p.source) + "," + Number(p.baseC) + "," +
           CsvText(CorrectionKindName(c.kind)) + "," + Number(c.halvingC) + "," + CsvText(FactorsText(c.factors)) + "," +
           (c.ruleOfThumb ? "1" : "0") + "," + CsvText(ResistanceRuleName(p.resistance)) + "," +
           (p.resistance == ResistanceRule::Fixed ? Number(p.fixedMegaOhm) : std::string()) + "," +
           CsvText(VoltageRowsText(p.rows)) + "," + CsvText(PolarisationRuleName(p.polarisation)) + "," +
           (p.polarisation == PolarisationRule::Fixed ? Number(p.piMinimum) : std::string()) + "," +
           (p.piWaivedAboveMegaOhm ? Number(*p.piWaivedAboveMegaOhm) : std::string()) + "," +
           CsvText(AbsorptionRatioName(p.dar)) + "," + (p.darMinimum ? Number(*p.darMinimum) : std::string()) + "," +
           (p.testIntervalMonths ? std::to_string(*p.testIntervalMonths) : std::string()) + "\r\n";
  }
  return csv;
}

}  // namespace kelvatrix
