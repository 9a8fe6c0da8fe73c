#pragma once
// How a test run is judged: its one-minute resistance corrected to a base temperature, the
// limits that apply to its asset, and the verdict. Standard library only.
//
// The engineering is IEEE 43-2013's, for rotating machines:
//  - temperature: R at the base temperature = R x 0.5^((base - T) / 10), the resistance
//    halving with every 10 degC the winding is warmer (base 40 degC unless the asset says
//    otherwise; 20 degC is usual for cables);
//  - the minimum of R(1 min) at 40 degC by winding: kV + 1 M ohm for windings built before
//    about 1970, field windings and windings of a kind not known; 100 M ohm for form-wound
//    windings built after; 5 M ohm for random-wound windings and form-wound ones rated
//    below 1 kV;
//  - the minimum polarisation index by insulation class: 1.5 for class A, 2.0 for B, F
//    and H; not assessed where R(1 min) at 40 degC is above 5,000 M ohm, where the
//    standard holds the index not meaningful.
// A plant's own limits for an asset (minimum resistance at the asset's base temperature,
// minimum PI, minimum DAR) take the place of these one by one. Cables, transformers and
// other equipment have only the plant's own limits.

#include <optional>
#include <string>
#include <vector>

#include "export/insulation_indices.h"
#include "store/test_record.h"

namespace kelvatrix {

// The winding temperatures a run is taken at (and a base temperature is set to), degC:
// outdoor equipment in winter to a machine just stopped.
inline constexpr double kLowestWindingC = -50;
inline constexpr double kHighestWindingC = 250;

// R(60 s) at a base temperature, with how it was made: kept with the run, so that a record
// printed years later shows it.
struct CorrectedResistance {
  std::optional<double> megaOhm;  // nothing: not corrected
  double baseC = 40;
  std::optional<double> factor;   // what R(60 s) was multiplied by
  std::string method;             // "IEEE 43-2013: R x 0.5^((40 - 30) / 10)", or why not corrected
};

// The correction of `r60` measured at `windingC` to `baseC`.
CorrectedResistance CorrectToBase(const Figure& r60, std::optional<double> windingC, double baseC);

// A limit that applies to a run, and where it comes from.
struct Limit {
  using Of = LimitFigure;
  Of of = Of::Resistance;
  double minimum = 0;
  double atC = 40;  // a resistance limit's temperature
  LimitSource source = LimitSource::Standard;
  std::string basis;  // "IEEE 43-2013, form-wound winding built after 1970", "the asset's own"
};

// The limits for an asset; where one cannot be set, `missing` says why.
struct Limits {
  std::vector<Limit> limits;
  std::vector<std::string> missing;
};
Limits LimitsFor(const AssetRating& asset);

// One limit held against the run.
struct LimitCheck {
  using Outcome = LimitOutcome;
  Limit limit;
  Outcome outcome = Outcome::NotAssessed;
  std::optional<double> value;  // the figure compared (R corrected to the limit's temperature)
  std::string reason;           // why not assessed or waived
};

struct Verdict {
  using Kind = VerdictKind;
  Kind kind = Kind::NotAssessed;
  std::vector<LimitCheck> checks;
  std::vector<std::string> unassessed;  // why the run could not be judged, each reason
};

// The run's verdict. No asset, no winding temperature, or a figure a limit needs that is
// not available: Not assessed, with why; but a limit that fails fails the run whatever
// else is missing. A resistance over the meter's range passes any minimum.
Verdict Judge(const std::optional<AssetRating>& asset, std::optional<double> windingC, const InsulationIndices& figures);

// "Pass", "Fail: R(60 s) at 40 °C 75.0 M ohm is below 100 M ohm (IEEE 43-2013, ...)",
// "Not assessed: no asset", with numbers as `numbers` writes them. A failed figure has as
// many decimals as show it below its limit ("PI 1.998 is below 2.00").
std::string DescribeVerdict(const Verdict& verdict, const NumberFormat& numbers = {});
// What follows the verdict's kind: the failed limits, or why it was not assessed; empty
// for a Pass.
std::string DescribeVerdictReason(const Verdict& verdict, const NumberFormat& numbers = {});
std::string DescribeLimit(const Limit& limit, const NumberFormat& numbers = {});
// What a limit limits, "R(60 s) at 40 °C", "PI"; and its minimum as written, "100 M ohm", "2.00".
std::string LimitSubject(const Limit& limit, const NumberFormat& numbers = {});
std::string LimitMinimumText(const Limit& limit, const NumberFormat& numbers = {});

// The limits as the run keeps them.
std::vector<JudgedLimit> JudgedLimits(const Verdict& verdict);
// A kept limit as the judgement held it, for describing it again.
LimitCheck CheckOf(const JudgedLimit& judged);

// A figure as a verdict writes it: a resistance with its unit, a ratio with 2 decimals,
// and where `limit` is given and the figure is below it, as many decimals as show that.
std::string LimitedFigureText(LimitFigure figure, double value, std::optional<double> limit,
                              const NumberFormat& numbers);
}  // namespace kelvatrix
