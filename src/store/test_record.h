#pragma once
// A test record as it is kept: the asset (the equipment a plant tests, under its tag), and
// each test run of it with its conditions, its figures, how its resistance was corrected,
// its verdict and every reading. Numbers are numbers in one unit (V, M ohm, s, degC, %);
// a figure that is not available is nothing. Standard library only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvatrix {

enum class AssetKind { RotatingMachine, Cable, Transformer, Other };
enum class InsulationClass { NotKnown, A, B, F, H };
enum class WindingForm { NotKnown, FormWound, RandomWound, Field };
enum class WindingEra { NotKnown, Before1970, From1970 };

// What a plant sets for an asset in place of the standard's limits.
struct OwnLimits {
  std::optional<double> minResistanceMegaOhm;  // at the asset's base temperature
  std::optional<double> minPolarisationIndex;
  std::optional<double> minAbsorptionRatio;
};

// What of an asset the judgement of its runs depends on.
struct AssetRating {
  AssetKind kind = AssetKind::RotatingMachine;
  std::optional<double> ratedKv;
  InsulationClass insulation = InsulationClass::NotKnown;
  WindingForm winding = WindingForm::NotKnown;
  WindingEra era = WindingEra::NotKnown;
  // The temperature its R(60 s) is shown and its own minimum holds at; empty: its profile's.
  std::optional<double> baseTemperatureC;
  OwnLimits own;
  std::string profile;  // the profile its runs are judged by; empty: its kind's default
  std::optional<int> testIntervalMonths;  // months between its tests; empty: the plant's
};

struct Asset {
  std::int64_t id = 0;  // given by the database
  std::string tag;      // the plant's own, unique
  std::string description;
  std::string location;
  AssetRating rating;
};

// Which ratio a run's DAR is.
enum class AbsorptionRatio { R60ToR30, R60ToR15 };

// A run's verdict: kept by its name ("Pass", "Fail", "Not assessed").
enum class VerdictKind { Pass, Fail, NotAssessed };

// A limit a run was judged against, as it was then: what it limits, its minimum, where it
// came from, and how the run's figure fared.
enum class LimitFigure { Resistance, PolarisationIndex, AbsorptionRatio };
enum class LimitSource { Standard, Asset };
enum class LimitOutcome { Passed, Failed, NotAssessed, Waived };
struct JudgedLimit {
  LimitFigure figure = LimitFigure::Resistance;
  double minimum = 0;
  double atC = 40;    // a resistance limit's temperature
  LimitSource source = LimitSource::Standard;
  std::string basis;  // "IEEE 43-2013, class F", "the asset's own"
  LimitOutcome outcome = LimitOutcome::NotAssessed;
  std::optional<double> value;  // the figure compared (R corrected to the limit's temperature)
  std::string reason;           // why not assessed or waived
};

struct RecordedReading {
  int seconds = 0;
  std::optional<double> volts;    // nothing: the row's voltage was not a number
  std::optional<double> megaOhm;  // nothing: over the meter's range
};

struct TestRun {
  std::int64_t id = 0;                 // given by the database
  std::string uuid;                    // the run's own identity, from its first reading
  std::optional<std::int64_t> assetId;  // nothing: not yet under an asset
  std::string takenAt;                 // local time, "YYYY-MM-DD HH:MM:SS"
  int utcOffsetMinutes = 0;            // of that local time
  std::string operatorName;
  std::optional<double> windingC;
  std::optional<double> humidityPercent;
  std::string notes;
  std::string host;  // the computer it was taken on
  std::string endedEarly;  // why the download ended before the meter's end of run; empty: it did not
  std::optional<double> testVolts;
  int durationSeconds = 0;
  std::optional<double> r15, r30, r60, r600, dar, pi;  // M ohm; ratios
  AbsorptionRatio darRatio = AbsorptionRatio::R60ToR30;
  std::optional<double> r60Corrected;                   // at baseC
  double baseC = 40;
  std::optional<double> correctionFactor;
  std::string correctionMethod;
  VerdictKind verdict = VerdictKind::NotAssessed;
  std::string verdictText;    // the whole sentence: "Fail: PI 1.998 is below 2.00 (...)"
  std::string verdictReason;  // the failed limits, or why not assessed: what follows the kind
  std::vector<JudgedLimit> limits;  // as judged; nothing for a run listed without its details
  std::string profile;              // the profile it was judged by ("IEEE 43-2013"), and its version
  int profileVersion = 0;
  std::vector<RecordedReading> readings;
  // Figures the database held that no run can have (a PI of 3e10, a negative resistance),
  // as read ("PI 3e+10"): left out of the run, so that nothing draws or judges them.
  std::vector<std::string> impossible;
};

// Whether `figure` ("R(60 s)", "PI") is among a run's impossible ones.
bool ImpossibleFigure(const TestRun& run, const std::string& figure);

// Names kept in the tables for the enumerations ("Pass", "rotating machine", "F",
// "form-wound").
std::string VerdictName(VerdictKind kind);
std::optional<VerdictKind> VerdictNamed(const std::string& name);
std::string LimitFigureName(LimitFigure figure);  // "R(60 s)", "PI", "DAR"
std::optional<LimitFigure> LimitFigureNamed(const std::string& name);
std::string LimitOutcomeName(LimitOutcome outcome);  // "passed", "failed", "not assessed", "waived"
std::optional<LimitOutcome> LimitOutcomeNamed(const std::string& name);
std::string KindName(AssetKind kind);
std::string ClassName(InsulationClass insulation);
std::string FormName(WindingForm form);
std::string EraName(WindingEra era);
std::optional<AssetKind> KindNamed(const std::string& name);
std::optional<InsulationClass> ClassNamed(const std::string& name);
std::optional<WindingForm> FormNamed(const std::string& name);
std::optional<WindingEra> EraNamed(const std::string& name);

}  // namespace kelvatrix
