#pragma once
// A profile as the records keep it: the criteria a kind of apparatus is judged by, as data
// a plant can copy and change. It names its source (printed with each verdict), the
// temperature its limits hold at and how a reading is corrected to it, the minimum
// R(60 s) (a fixed figure, kV + 1, a table by rated voltage, or IEEE 43's rule by
// winding), the minimum DC test voltage by rated voltage, the PI and DAR minimums, which
// ratio DAR is, and where the PI limit is waived. Standard library only.

#include <optional>
#include <string>
#include <vector>

#include "store/test_record.h"

namespace kelvatrix {

// The winding temperatures a run is taken at (and a base temperature is set to), degC:
// outdoor equipment in winter to a machine just stopped.
inline constexpr double kLowestWindingC = -50;
inline constexpr double kHighestWindingC = 250;

// A factor a reading at `celsius` is multiplied by to give it at the table's base.
struct TemperatureFactor {
  double celsius = 20;
  double factor = 1;
};

// How R(60 s) at the winding's temperature is brought to a base temperature.
struct TemperatureCorrection {
  enum class Kind { Halving, FactorTable };
  Kind kind = Kind::Halving;
  double halvingC = 10;                    // Halving: the resistance halves for every so many degC warmer
  std::vector<TemperatureFactor> factors;  // FactorTable: ascending by temperature
  bool ruleOfThumb = false;                // said with the method: not a published figure
  std::string source;                      // "IEEE 43-2013", "oil-immersed insulation factors"
};

// One row of a table by rated voltage: equipment rated up to `ratedVolts` (and above the
// row before) is tested at `testVolts` or more and needs `megaOhm` at the base temperature.
struct VoltageClassRow {
  double ratedVolts = 0;
  std::optional<double> testVolts;
  std::optional<double> megaOhm;
};

enum class ResistanceRule { None, Fixed, KvPlusOne, ByRatedVoltage, IeeeWinding };
enum class PolarisationRule { None, Fixed, IeeeClass };

struct Profile {
  std::string name;  // unique among the profiles: "IEEE 43-2013"
  int version = 1;   // counts its changes; a run keeps the version it was judged with
  bool builtIn = false;
  AssetKind apparatus = AssetKind::RotatingMachine;
  std::string source;  // "ANSI/NETA MTS-2019 Table 100.1"
  double baseC = 40;
  TemperatureCorrection correction;
  ResistanceRule resistance = ResistanceRule::None;
  double fixedMegaOhm = 0;            // Fixed
  std::vector<VoltageClassRow> rows;  // ByRatedVoltage's minimums, and the test voltages
  PolarisationRule polarisation = PolarisationRule::None;
  double piMinimum = 0;  // Fixed
  std::optional<double> darMinimum;
  AbsorptionRatio dar = AbsorptionRatio::R60ToR30;
  std::optional<double> piWaivedAboveMegaOhm;  // R(60 s) at the base above it: PI not assessed
  // The test interval of the assets it judges that have none of their own; none: the plant's.
  std::optional<int> testIntervalMonths;
};

// Names kept in the tables for the profile's choices.
std::string CorrectionKindName(TemperatureCorrection::Kind kind);  // "halving", "factor table"
std::string ResistanceRuleName(ResistanceRule rule);              // "none", "fixed", "kV + 1", ...
std::string PolarisationRuleName(PolarisationRule rule);
std::string AbsorptionRatioName(AbsorptionRatio ratio);  // "R(60 s)/R(30 s)"
std::optional<TemperatureCorrection::Kind> CorrectionKindNamed(const std::string& name);
std::optional<ResistanceRule> ResistanceRuleNamed(const std::string& name);
std::optional<PolarisationRule> PolarisationRuleNamed(const std::string& name);
std::optional<AbsorptionRatio> AbsorptionRatioNamed(const std::string& name);

// A profile's number as kept and listed: whole figures in full ("100000"), others as short
// as they read back the same ("1.98").
std::string ProfileNumberText(double value);

// A table's factors as kept: "10:0.5;20:1"; and its voltage classes: "250:500:25;600:1000:100"
// (rating, test voltage, minimum; an empty place: none). Nothing where the text is not one.
std::string FactorsText(const std::vector<TemperatureFactor>& factors);
std::optional<std::vector<TemperatureFactor>> FactorsOfText(const std::string& text);
std::string VoltageRowsText(const std::vector<VoltageClassRow>& rows);
std::optional<std::vector<VoltageClassRow>> VoltageRowsOfText(const std::string& text);

}  // namespace kelvatrix
