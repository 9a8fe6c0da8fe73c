#pragma once
// How a test run is judged: its one-minute resistance corrected to a base temperature, the
// limits its asset's profile and the asset's own limits set, and the verdict. Standard
// library only.
//
// The criteria are a profile's (records/profile.h). IEEE 43-2013's, for rotating machines:
//  - temperature: R at the base temperature = R x 0.5^((base - T) / 10), the resistance
//    halving with every 10 degC the winding is warmer (base 40 degC);
//  - the minimum of R(1 min) at 40 degC by winding: kV + 1 M ohm for windings built before
//    about 1970, field windings and windings of a kind not known; 100 M ohm for form-wound
//    windings built after; 5 M ohm for random-wound windings and form-wound ones rated
//    below 1 kV;
//  - the minimum polarisation index by insulation class: 1.5 for class A, 2.0 for B, F
//    and H; not assessed where R(1 min) at 40 degC is above 5,000 M ohm, where the
//    standard holds the index not meaningful.
// Other profiles set a minimum by rated voltage (with the DC test voltage it holds for), a
// fixed one or kV + 1. A plant's own limits for an asset (minimum resistance at the
// asset's base temperature, minimum PI, minimum DAR) take the place of the profile's one by
// one.

#include <optional>
#include <string>
#include <vector>

#include "export/insulation_indices.h"
#include "records/profile.h"
#include "records/temperature_correction.h"
#include "store/test_record.h"

namespace kelvatrix {

// A limit that applies to a run, and where it comes from.
struct Limit {
  using Of = LimitFigure;
  Of of = Of::Resistance;
  double minimum = 0;
  double atC = 40;  // a resistance limit's temperature
  LimitSource source = LimitSource::Standard;
  std::string basis;  // "IEEE 43-2013, form-wound winding built after 1970", "the asset's own"
};

// The DC test voltage the profile's minimums hold for, for the asset's rating.
struct TestVoltageNeed {
  double ratedVolts = 0;
  double minimumVolts = 0;
};

// The limits for an asset; where one cannot be set, `missing` says why.
struct Limits {
  std::vector<Limit> limits;
  std::vector<std::string> missing;
  std::optional<TestVoltageNeed> testVoltage;  // nothing: the profile sets none for this rating
};
Limits LimitsFor(const Profile& profile, const AssetRating& asset);

// The built-in profile an asset's rating names, or its kind's default.
const Profile& BuiltInProfileFor(const AssetRating& asset);
// The temperature an asset's R(60 s) is shown at and its own minimum holds at: its own
// base, else its profile's.
double BaseOf(const AssetRating& asset, const Profile& profile);

// DAR as the profile defines it: R(60 s)/R(30 s), or R(60 s)/R(15 s).
Figure AbsorptionRatioOf(const Profile& profile, const InsulationIndices& figures);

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
  std::string profile;                  // the profile it was judged by, and its version
  int profileVersion = 0;
};

// The run's verdict by `profile`. No asset, no winding temperature, a figure a limit needs
// that is not available, or a test voltage below the profile's for the asset's rating:
// Not assessed, with why; but a limit that fails fails the run whatever else is missing.
// A resistance over the meter's range passes any minimum.
Verdict Judge(const Profile& profile, const std::optional<AssetRating>& asset, std::optional<double> windingC,
              const InsulationIndices& figures);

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
