// How a run is judged, against figures worked out by hand: the temperature correction
// (IEEE 43's own example: 1,000 M ohm at 20 degC is 250 M ohm at 40 degC), the limit for
// each kind of winding, the PI limit by class and its waiver above 5,000 M ohm, a plant's
// own limits, and why a run is not assessed.
#include "records/insulation_assessment.h"

#include <gtest/gtest.h>

namespace kelvatrix {
namespace {

// The default profile for rotating machines. The correction test takes its correction from here,
// and so does every Judge case that has no asset.
const Profile& Ieee() { return DefaultProfile(AssetKind::RotatingMachine); }

// CorrectToBase multiplies R by 0.5^((base - winding) / 10). For example, 1,000 M ohm at 20 degC
// to a base of 40 gives (40 - 20) / 10 = 2 and 0.5^2 = 0.25, so 250. A winding warmer than the
// base gives a factor above 1: at 50 degC, 0.5^-1 = 2. The method text repeats the temperatures as
// given, so -5 is written as "40 - -5".
TEST(CorrectToBase, HalvesTheResistanceForEveryTenDegreesWarmer) {
  const struct {
    double megaOhm, windingC, baseC, factor, corrected;
    const char* method;
  } cases[] = {
      {1000, 20, 40, 0.25, 250, "IEEE 43-2013: R x 0.5^((40 - 20) / 10)"},
      {100, 40, 40, 1, 100, "IEEE 43-2013: R x 0.5^((40 - 40) / 10)"},
      {100, 50, 40, 2, 200, "IEEE 43-2013: R x 0.5^((40 - 50) / 10)"},
      {100, 25, 20, 1.4142136, 141.42136, "IEEE 43-2013: R x 0.5^((20 - 25) / 10)"},    // a cable's base
      {100, -5, 40, 0.0441942, 4.41942, "IEEE 43-2013: R x 0.5^((40 - -5) / 10)"},     // a frosty morning
      {80, 32.5, 40, 0.5946036, 47.56829, "IEEE 43-2013: R x 0.5^((40 - 32.5) / 10)"},
  };
  for (const auto& c : cases) {
    // A Figure is a value and a reason; a present value carries an empty reason.
    const CorrectedResistance r = CorrectToBase(Ieee().correction, {c.megaOhm, {}}, c.windingC, c.baseC);
    // This is an ASSERT, not an EXPECT, because the optionals are dereferenced on the next lines.
    ASSERT_TRUE(r.megaOhm) << c.method;
    EXPECT_NEAR(*r.factor, c.factor, 1e-6) << c.method;
    EXPECT_NEAR(*r.megaOhm, c.corrected, 1e-4) << c.method;
    // The method text must match the case's formula exactly, digits included.
    EXPECT_EQ(r.method, c.method);
  }
  // With no winding temperature there is no corrected figure, and the method says why instead of
  // naming a formula.
  const CorrectedResistance noTemperature = CorrectToBase(Ieee().correction, {100.0, {}}, std::nullopt, 40);
  EXPECT_FALSE(noTemperature.megaOhm);
  EXPECT_EQ(noTemperature.method, "not corrected: no winding temperature");
  // When R(60 s) itself is missing, its reason is carried into the method text in parentheses.
  const CorrectedResistance noFigure =
      CorrectToBase(Ieee().correction, {std::nullopt, "the readings end at 45 s"}, 30.0, 40);
  EXPECT_FALSE(noFigure.megaOhm);
  EXPECT_EQ(noFigure.method, "not corrected: R(60 s) is not available (the readings end at 45 s)");
}

// Sets only the rated voltage, the winding form, the era and the insulation class. The kind and
// the asset's own limits stay as AssetRating leaves them.
AssetRating Machine(std::optional<double> kv, WindingForm winding, WindingEra era, InsulationClass insulation) {
  AssetRating asset;
  asset.ratedKv = kv;
  asset.winding = winding;
  asset.era = era;
  asset.insulation = insulation;
  return asset;
}

// Marks the indices as coming from a real run. The DAR defaults to 1.5, so cases that are not
// about the DAR need not give one; only the case with its own DAR minimum passes a different
// value.
InsulationIndices Figures(Figure r60, Figure pi, Figure dar = {1.5, {}}) {
  InsulationIndices figures;
  figures.hasRun = true;
  figures.r60 = std::move(r60);
  figures.pi = std::move(pi);
  figures.dar = std::move(dar);
  return figures;
}

// Each case is judged by the built-in profile for its asset, or by the rotating-machine default
// when there is no asset, and the whole verdict text is compared. For example, 150 M ohm at 30
// degC is multiplied by 0.5^((40 - 30) / 10) = 0.5, giving 75, which is below the 100 M ohm of a
// form-wound winding built after 1970.
TEST(Judge, VerdictsWorkedOutByHand) {
  using F = WindingForm;
  using E = WindingEra;
  using C = InsulationClass;
  // A cable with no rated voltage, so the NETA table row that sets its limit cannot be chosen.
  AssetRating cable;
  cable.kind = AssetKind::Cable;
  // Its own base of 20 degC and own minimum of 1,000 M ohm take the place of the profile's. For
  // example, 800 at 25 degC is multiplied by 0.5^((20 - 25) / 10) = 1.414, giving 1,131, which
  // passes.
  AssetRating cableWithOwn = cable;
  cableWithOwn.baseTemperatureC = 20;
  cableWithOwn.own.minResistanceMegaOhm = 1000;
  // Own limits replace the standard's resistance and PI limits. At 30 degC, 500 becomes 250, below
  // 300, and PI 2.5 is below 3.0; both failures appear, joined by "; ".
  AssetRating strict = Machine(6.6, F::FormWound, E::From1970, C::F);
  strict.own.minResistanceMegaOhm = 300;
  strict.own.minPolarisationIndex = 3.0;
  // Only an own DAR minimum; the standard's other limits still apply.
  AssetRating darLimit = Machine(6.6, F::FormWound, E::From1970, C::F);
  darLimit.own.minAbsorptionRatio = 1.4;
  // No value, a reason, and true in the third field, which marks an over-range reading. The cases
  // show it passing the resistance limit and waiving the PI.
  const Figure over{std::nullopt, "over range at 60 s", true};
  const struct {
    const char* name;
    // An empty asset gives "Not assessed: no asset" whatever the figures are.
    std::optional<AssetRating> asset;
    // Without a temperature the PI is still judged when R(60 s) is too low for any correction to
    // bring it past 5,000 M ohm, as the 0.002 M ohm case shows.
    std::optional<double> windingC;
    InsulationIndices figures;
    const char* verdict;
  } cases[] = {
      {"form-wound after 1970, 6.6 kV: 500 at 30 degC is 250 at 40", Machine(6.6, F::FormWound, E::From1970, C::F), 30,
       Figures({500.0, {}}, {2.5, {}}), "Pass"},
      {"the same winding, 150 at 30 degC is 75 at 40", Machine(6.6, F::FormWound, E::From1970, C::F), 30,
       Figures({150.0, {}}, {2.5, {}}),
       "Fail: R(60 s) at 40 \u00B0C 75 M ohm is below 100 M ohm (IEEE 43-2013, form-wound winding built after about 1970)"},
      {"built before 1970, 4.16 kV: 8 at 50 degC is 16, above 5.16; PI 1.8 of class B", Machine(4.16, F::NotKnown, E::Before1970, C::B),
       50, Figures({8.0, {}}, {1.8, {}}), "Fail: PI 1.80 is below 2.00 (IEEE 43-2013, class B)"},
      {"random-wound: 3 at 20 degC is 0.75", Machine(0.4, F::RandomWound, E::From1970, C::A), 20, Figures({3.0, {}}, {1.6, {}}),
       "Fail: R(60 s) at 40 \u00B0C 0.75 M ohm is below 5 M ohm (IEEE 43-2013, random-wound winding)"},
      {"form-wound below 1 kV takes 5 M ohm", Machine(0.69, F::FormWound, E::From1970, C::F), 40, Figures({20.0, {}}, {2.1, {}}),
       "Pass"},
      {"field winding of 0.25 kV: 1.25 M ohm", Machine(0.25, F::Field, E::From1970, C::B), 40, Figures({2.0, {}}, {2.2, {}}), "Pass"},
      {"above 5,000 M ohm at 40 degC the PI is waived", Machine(13.8, F::FormWound, E::From1970, C::F), 40,
       Figures({24000.0, {}}, {1.2, {}}), "Pass"},
      {"over the meter's range (about 1 T ohm) passes the resistance limit and waives the PI",
       Machine(6.6, F::FormWound, E::From1970, C::F), 30, Figures(over, {std::nullopt, "R(60 s) is not available"}), "Pass"},
      {"3,000 at 50 degC is 6,000 at 40: the PI is waived", Machine(6.6, F::FormWound, E::From1970, C::F), 50,
       Figures({3000.0, {}}, {1.2, {}}), "Pass"},
      {"8,000 at 30 degC is 4,000 at 40: the PI counts", Machine(6.6, F::FormWound, E::From1970, C::F), 30,
       Figures({8000.0, {}}, {1.2, {}}), "Fail: PI 1.20 is below 2.00 (IEEE 43-2013, class F)"},
      {"a plant's own PI limit is not waived", strict, 40, Figures({24000.0, {}}, {2.5, {}}),
       "Fail: PI 2.50 is below 3.00 (the asset's own)"},
      {"form-wound below 1 kV of an age not known takes 5 M ohm", Machine(0.69, F::FormWound, E::NotKnown, C::F), 40,
       Figures({3.0, {}}, {2.5, {}}),
       "Fail: R(60 s) at 40 \u00B0C 3 M ohm is below 5 M ohm (IEEE 43-2013, form-wound winding below 1 kV)"},
      {"form-wound of 6.6 kV of an age not known takes kV + 1", Machine(6.6, F::FormWound, E::NotKnown, C::F), 40,
       Figures({7.0, {}}, {2.5, {}}),
       "Fail: R(60 s) at 40 \u00B0C 7 M ohm is below 7.6 M ohm (IEEE 43-2013, kV + 1 for a form-wound winding whose age "
       "is not known)"},
      {"no asset", std::nullopt, 30, Figures({500.0, {}}, {2.5, {}}), "Not assessed: no asset"},
      {"no winding temperature", Machine(6.6, F::FormWound, E::From1970, C::F), std::nullopt, Figures({500.0, {}}, {2.5, {}}),
       "Not assessed: no winding temperature (R(60 s) is not corrected); PI not assessed: without a winding temperature it "
       "is not known whether R(60 s) at 40 \u00B0C is above 5,000 M ohm, where the PI limit does not apply"},
      {"500 G ohm, PI 1.8 of class F, no temperature: the PI may be waived", Machine(6.6, F::FormWound, E::From1970, C::F),
       std::nullopt, Figures({500000.0, {}}, {1.8, {}}),
       "Not assessed: no winding temperature (R(60 s) is not corrected); PI not assessed: without a winding temperature it "
       "is not known whether R(60 s) at 40 \u00B0C is above 5,000 M ohm, where the PI limit does not apply"},
      {"no temperature, R(60 s) so low no winding's heat lifts it past 5,000: the PI counts",
       Machine(6.6, F::FormWound, E::From1970, C::F), std::nullopt, Figures({0.002, {}}, {1.8, {}}),
       "Fail: PI 1.80 is below 2.00 (IEEE 43-2013, class F)"},
      {"built before 1970, 6.6 kV: 7.3 at 40 degC is above kV but below kV + 1", Machine(6.6, F::NotKnown, E::Before1970, C::B),
       40, Figures({7.3, {}}, {2.5, {}}),
       "Fail: R(60 s) at 40 \u00B0C 7.3 M ohm is below 7.6 M ohm (IEEE 43-2013, kV + 1 for a winding built before about 1970)"},
      {"a field winding of 0.25 kV: 1.1 at 40 degC is above kV but below kV + 1", Machine(0.25, F::Field, E::From1970, C::B),
       40, Figures({1.1, {}}, {2.5, {}}),
       "Fail: R(60 s) at 40 \u00B0C 1.1 M ohm is below 1.25 M ohm (IEEE 43-2013, kV + 1 for a field winding)"},
      {"a spot test of 90 s has no PI", Machine(6.6, F::FormWound, E::From1970, C::F), 30,
       Figures({500.0, {}}, {std::nullopt, "R(600 s) is not available"}),
       "Not assessed: PI is not available (R(600 s) is not available)"},
      {"a failed limit fails the run whatever is missing", Machine(6.6, F::FormWound, E::From1970, C::F), 30,
       Figures({50.0, {}}, {std::nullopt, "R(600 s) is not available"}),
       "Fail: R(60 s) at 40 \u00B0C 25 M ohm is below 100 M ohm (IEEE 43-2013, form-wound winding built after about 1970)"},
      {"the rated voltage missing where the limit is kV + 1", Machine(std::nullopt, F::NotKnown, E::Before1970, C::B), 40,
       Figures({500.0, {}}, {2.5, {}}),
       "Not assessed: the rated voltage is not known (the limit for a winding built before about 1970 is kV + 1 M ohm)"},
      {"the insulation class missing", Machine(6.6, F::FormWound, E::From1970, C::NotKnown), 40, Figures({500.0, {}}, {2.5, {}}),
       "Not assessed: the insulation class is not known (the PI limit depends on it)"},
      {"the insulation class missing where the PI is waived: 11,200 at 30 degC is 5,600 at 40",
       Machine(6.6, F::FormWound, E::From1970, C::NotKnown), 30, Figures({11200.0, {}}, {3.45, {}}), "Pass"},
      {"a cable without a rated voltage, by its kind's profile", cable, 20, Figures({500.0, {}}, {2.5, {}}),
       "Not assessed: the rated voltage is not known (the limit of ANSI/NETA MTS-2019 Table 100.1 depends on it)"},
      {"a cable's own limit at 20 degC: 800 at 25 degC is 1,131", cableWithOwn, 25, Figures({800.0, {}}, {1.1, {}}), "Pass"},
      {"a plant's own limits take the place of the standard's", strict, 30, Figures({500.0, {}}, {2.5, {}}),
       "Fail: R(60 s) at 40 \u00B0C 250 M ohm is below 300 M ohm (the asset's own); PI 2.50 is below 3.00 (the asset's own)"},
      {"a plant's own DAR limit", darLimit, 30, Figures({500.0, {}}, {2.5, {}}, {1.2, {}}),
       "Fail: DAR 1.20 is below 1.40 (the asset's own)"},
      // A figure just below its limit is shown with the digits that put it below.
      {"PI 1.998 of class F: not 2.00", Machine(6.6, F::FormWound, E::From1970, C::F), 40,
       Figures({996.0, {}}, {1.998, {}}), "Fail: PI 1.998 is below 2.00 (IEEE 43-2013, class F)"},
      {"99.996 at 40 degC: not 100", Machine(6.6, F::FormWound, E::From1970, C::F), 40, Figures({99.996, {}}, {2.5, {}}),
       "Fail: R(60 s) at 40 \u00B0C 99.996 M ohm is below 100 M ohm (IEEE 43-2013, form-wound winding built after "
       "about 1970)"},
      {"99.9999999 at 40 degC", Machine(6.6, F::FormWound, E::From1970, C::F), 40, Figures({99.9999999, {}}, {2.5, {}}),
       "Fail: R(60 s) at 40 \u00B0C 99.9999999 M ohm is below 100 M ohm (IEEE 43-2013, form-wound winding built after "
       "about 1970)"},
  };
  for (const auto& c : cases) {
    // The profile must match the asset's kind; the cable cases would otherwise be judged by IEEE
    // 43.
    const Profile& profile = c.asset ? BuiltInProfileFor(*c.asset) : Ieee();
    // With no separators given, DescribeVerdict writes numbers as the expected texts do, for
    // example "5,000" and "2.00".
    EXPECT_EQ(DescribeVerdict(Judge(profile, c.asset, c.windingC, c.figures)), c.verdict) << c.name;
  }
}

// What people read follows their locale: German groups thousands with a point and
// writes a decimal comma.
TEST(Judge, TheVerdictIsWrittenInTheReadersNumbers) {
  // Class B sets a PI limit of 2.00.
  const AssetRating asset = Machine(6.6, WindingForm::FormWound, WindingEra::From1970, InsulationClass::B);
  // At 40 degC the factor is 1, so R(60 s) stays at 1,500. That passes 100 M ohm but is below
  // 5,000, so the PI limit of 2.00 counts and PI 1.5 fails it.
  const Verdict verdict = Judge(Ieee(), asset, 40, Figures({1500.0, {}}, {1.5, {}}));
  // The separators are passed grouping first, then decimal, so 1.5 is written "1,50".
  EXPECT_EQ(DescribeVerdict(verdict, {".", ","}), "Fail: PI 1,50 is below 2,00 (IEEE 43-2013, class B)");
  // Both the resistance limit and the PI limit are listed for this asset; the first entry is the
  // resistance limit, as the next check shows.
  const Limits limits = LimitsFor(Ieee(), asset);
  ASSERT_EQ(limits.limits.size(), 2u);
  EXPECT_EQ(DescribeLimit(limits.limits[0], {".", ","}),
            "R(60 s) at 40 \u00B0C at least 100 M ohm (IEEE 43-2013, form-wound winding built after about 1970)");
}

}  // namespace
}  // namespace kelvatrix
