// Profiles against figures worked out by hand: the voltage classes of apparatus other
// than rotating machines (the next row up between two), the oil-immersed factors
// interpolated on a logarithmic scale and refused outside their table, a test voltage too
// low for the rating, DAR from the 15-s reading, and what a profile cannot be.
#include "records/profile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "records/insulation_assessment.h"

namespace kelvatrix {
namespace {

// Looks up a built-in profile by its exact name; the EXPECT reports the name when the lookup
// fails.
const Profile& Named(const char* name) {
  const Profile* profile = BuiltInProfile(name);
  EXPECT_NE(profile, nullptr) << name;
  return *profile;
}

// Only the kind and the rated voltage are set, so each profile picks its limit from its voltage
// classes.
AssetRating Rated(AssetKind kind, double kv) {
  AssetRating asset;
  asset.kind = kind;
  asset.ratedKv = kv;
  return asset;
}

// R(30 s) is left unread, so the DAR formed here from R(60 s)/R(30 s) has no value and the PI is
// unavailable. A failed check can then come only from the resistance limit, a profile's own DAR,
// or the test voltage. With a plant DAR of R(60 s)/R(15 s), the verdicts show R(15 s) being used.
InsulationIndices Figures(double volts, Figure r60, std::optional<double> r15 = std::nullopt) {
  InsulationIndices figures;
  figures.hasRun = true;
  figures.testVoltage = {volts, {}};
  figures.r60 = std::move(r60);
  if (r15) figures.r15 = {*r15, {}};
  figures.r30 = {std::nullopt, "not read"};
  figures.dar = RatioOf(figures.r60, "R(60 s)", figures.r30, "R(30 s)");
  figures.pi = {std::nullopt, "R(600 s) is not available"};
  return figures;
}

// Each kind's default is a built-in profile, and every built-in must pass ProfileProblem with no
// problem at all.
TEST(Profiles, BuiltInsAreTheKindsDefaultsAndSound) {
  EXPECT_EQ(DefaultProfile(AssetKind::RotatingMachine).name, "IEEE 43-2013");
  EXPECT_EQ(DefaultProfile(AssetKind::Cable).name, "NETA MTS-2019, solid insulation");
  EXPECT_EQ(DefaultProfile(AssetKind::Transformer).name, "NETA MTS-2019, oil-immersed");
  EXPECT_EQ(DefaultProfile(AssetKind::Other).name, "NETA MTS-2019, solid insulation");
  for (const Profile& profile : BuiltInProfiles()) {
    EXPECT_TRUE(profile.builtIn);
    EXPECT_EQ(ProfileProblem(profile), std::nullopt) << profile.name;
  }
}

// A rating equal to a row's takes that row: 1,000 V gives 100 M ohm. A rating just above takes the
// next row up: 1,001 V gives 500. A rating between two rows takes the higher one: 480 V gives 100.
// A rating beyond the last row, such as 69,000 V, still gets the last row of 100,000 M ohm.
TEST(Profiles, EquipmentBetweenTwoRatingsTakesTheNextRowUp) {
  const auto& rows = Named("NETA MTS-2019, solid insulation").rows;
  const struct {
    double ratedVolts, testVolts, megaOhm;
  } cases[] = {{120, 500, 25},      {250, 500, 25},     {480, 1000, 100},      {1000, 1000, 100},
               {1001, 1000, 500},   {4160, 2500, 1500}, {13800, 2500, 5000},   {34000, 5000, 100000},
               {69000, 5000, 100000}};
  for (const auto& c : cases) {
    // This is an ASSERT because the row is dereferenced below.
    const VoltageClassRow* row = RowForRating(rows, c.ratedVolts);
    ASSERT_NE(row, nullptr) << c.ratedVolts;
    EXPECT_EQ(row->testVolts, c.testVolts) << c.ratedVolts;
    EXPECT_EQ(row->megaOhm, c.megaOhm) << c.ratedVolts;
  }
}

// Between two table points the factor is interpolated on a log scale: f = f1 x (f2 / f1)^fraction.
// For example, 27 degC is 2/5 of the way from 25 to 30, so 1.40 x (1.98 / 1.40)^0.4. To a base
// other than the table's own, the factor is one entry divided by the other.
TEST(Profiles, OilFactorsAreInterpolatedOnALogScaleAndRefusedOutsideTheTable) {
  const TemperatureCorrection& oil = Named("NETA MTS-2019, oil-immersed").correction;
  const struct {
    double fromC, toC, factor;
  } cases[] = {
      {30, 20, 1.98},                                      // a point of the table
      {27, 20, 1.40 * std::pow(1.98 / 1.40, 0.4)},        // 2/5 of the way from 25 to 30 degC
      {10, 20, 0.50},  {50, 20, 7.85},                     // its ends
      {30, 40, 1.98 / 3.95},                               // to a base other than the table's
  };
  for (const auto& c : cases) {
    // A CorrectionFactor holds either a factor or a refusal text; the refusal is printed when the
    // factor is missing.
    const CorrectionFactor factor = FactorBetween(oil, c.fromC, c.toC);
    ASSERT_TRUE(factor.factor) << c.fromC << " " << factor.refused;
    EXPECT_NEAR(*factor.factor, c.factor, 1e-9) << c.fromC;
  }
  // A temperature outside 10 to 50 degC is refused whether it is the reading's or the base's, and
  // the message names the one that is out.
  EXPECT_EQ(FactorBetween(oil, 5, 20).refused, "5 \u00B0C is outside the oil-immersed insulation factors (10 to 50 \u00B0C)");
  EXPECT_EQ(FactorBetween(oil, 30, 60).refused, "60 \u00B0C is outside the oil-immersed insulation factors (10 to 50 \u00B0C)");
  // The oil method names the factor and both temperatures, for example 3,000 x 1.98 for 30 to 20
  // degC.
  const CorrectedResistance corrected = CorrectToBase(oil, {3000.0, {}}, 30, 20);
  EXPECT_EQ(corrected.method, "oil-immersed insulation factors: R x 1.98 (30 \u00B0C to 20 \u00B0C)");
  // The solid profile uses the halving rule, and its method text calls it a rule of thumb.
  const TemperatureCorrection& solid = Named("NETA MTS-2019, solid insulation").correction;
  EXPECT_EQ(CorrectToBase(solid, {100.0, {}}, 30, 20).method,
            "solid insulation, a rule of thumb: R x 0.5^((20 - 30) / 10)");
}

// The plant profile is a copy of the solid one with its own name, not built-in, using R(60 s)/R(15
// s) as the DAR with a minimum of 1.6. For example, 600 / 400 = 1.50 fails it, and the source name
// appears in the verdict.
TEST(Profiles, VerdictsWorkedOutByHand) {
  Profile plant = Named("NETA MTS-2019, solid insulation");
  plant.name = "Plant cables";
  plant.builtIn = false;
  plant.source = "Plant cables";
  plant.dar = AbsorptionRatio::R60ToR15;
  plant.darMinimum = 1.6;
  // An over-range figure passes only when the test voltage suits the rating, as the two cases that
  // use it show.
  const Figure over{std::nullopt, "over range at 60 s", true};
  const struct {
    const char* name;
    // This is held by reference: the built-in profiles come from Named, and the plant copy lives
    // for the whole test.
    const Profile& profile;
    AssetRating asset;
    double windingC;
    InsulationIndices figures;
    const char* verdict;
  } cases[] = {
      {"a 480 V cable at 20 degC with 80 M ohm fails the 600 V row", Named("NETA MTS-2019, solid insulation"),
       Rated(AssetKind::Cable, 0.48), 20, Figures(1000, {80.0, {}}),
       "Fail: R(60 s) at 20 \u00B0C 80 M ohm is below 100 M ohm (ANSI/NETA MTS-2019 Table 100.1, equipment rated up "
       "to 600 V)"},
      {"a 13.8 kV transformer at 30 degC: 3,000 x 1.98 = 5,940 passes 5,000", Named("NETA MTS-2019, oil-immersed"),
       Rated(AssetKind::Transformer, 13.8), 30, Figures(2500, {3000.0, {}}), "Pass"},
      {"the same tested at 1,000 V is not held against the minimum", Named("NETA MTS-2019, oil-immersed"),
       Rated(AssetKind::Transformer, 13.8), 30, Figures(1000, {3000.0, {}}),
       "Not assessed: tested at 1,000 V; equipment rated 13,800 V is tested at 2,500 V or more"},
      {"the same at 5 degC, outside the oil factors", Named("NETA MTS-2019, oil-immersed"),
       Rated(AssetKind::Transformer, 13.8), 5, Figures(2500, {3000.0, {}}),
       "Not assessed: R(60 s) is not corrected: 5 \u00B0C is outside the oil-immersed insulation factors (10 to 50 "
       "\u00B0C)"},
      {"a 69 kV bushing is above the last row", Named("NETA MTS-2019, solid insulation"), Rated(AssetKind::Other, 69),
       20, Figures(5000, {90000.0, {}}),
       "Fail: R(60 s) at 20 \u00B0C 90,000 M ohm is below 100,000 M ohm (ANSI/NETA MTS-2019 Table 100.1, equipment "
       "rated above 34,000 V)"},
      {"over the meter's range at the right voltage passes", Named("NETA MTS-2019, solid insulation"),
       Rated(AssetKind::Cable, 4.16), 20, Figures(2500, over), "Pass"},
      {"over range at too low a voltage is not judged", Named("NETA MTS-2019, solid insulation"),
       Rated(AssetKind::Cable, 4.16), 20, Figures(1000, over),
       "Not assessed: tested at 1,000 V; equipment rated 4,160 V is tested at 2,500 V or more"},
      {"a plant's own DAR is R(60 s)/R(15 s): 600 / 400 = 1.50", plant, Rated(AssetKind::Cable, 0.48), 20,
       Figures(1000, {600.0, {}}, 400.0), "Fail: DAR 1.50 is below 1.60 (Plant cables)"},
      {"without the 15-s reading", plant, Rated(AssetKind::Cable, 0.48), 20, Figures(1000, {600.0, {}}),
       "Not assessed: DAR is not available (R(15 s) is not available)"},
  };
  for (const auto& c : cases) {
    const Verdict verdict = Judge(c.profile, c.asset, c.windingC, c.figures);
    EXPECT_EQ(DescribeVerdict(verdict), c.verdict) << c.name;
    // A verdict records the name of the profile that judged it.
    EXPECT_EQ(verdict.profile, c.profile.name) << c.name;
  }
  // 3,000 x 1.98 = 5,940, against the 5,000 M ohm of the row for 13.8 kV.
  const Verdict transformer = Judge(Named("NETA MTS-2019, oil-immersed"), Rated(AssetKind::Transformer, 13.8), 30,
                                    Figures(2500, {3000.0, {}}));
  // The resistance check is the only one recorded for this run.
  ASSERT_EQ(transformer.checks.size(), 1u);
  EXPECT_NEAR(*transformer.checks[0].value, 5940, 1e-9);
  EXPECT_EQ(transformer.checks[0].limit.minimum, 5000);
}

// ProfileProblem returns one problem as text. Each case breaks a single rule in a copy of the
// sound oil profile and expects that rule's message.
TEST(Profiles, WhatNoJudgementCouldUseIsRefusedInWords) {
  const Profile oil = Named("NETA MTS-2019, oil-immersed");
  const struct {
    const char* name;
    void (*change)(Profile&);
    const char* problem;
  } cases[] = {
      {"no name", [](Profile& p) { p.name = " "; }, "a profile needs a name"},
      {"factors out of order", [](Profile& p) { std::swap(p.correction.factors[1], p.correction.factors[2]); },
       "the factor table must list each temperature once, from the lowest up"},
      {"a factor of 0", [](Profile& p) { p.correction.factors[3].factor = 0; }, "every factor must be above 0"},
      {"the base outside the table", [](Profile& p) { p.baseC = 60; }, "the base temperature is outside the factor table"},
      {"a rating twice", [](Profile& p) { p.rows[2].ratedVolts = p.rows[1].ratedVolts; },
       "the voltage classes must list each rating once, from the lowest up"},
      {"a class without its minimum", [](Profile& p) { p.rows[0].megaOhm.reset(); },
       "every voltage class needs its minimum resistance"},
      {"halving per 0 degC",
       [](Profile& p) {
         // Switching the kind to halving makes halvingC the figure that is checked.
         p.correction.kind = TemperatureCorrection::Kind::Halving;
         p.correction.halvingC = 0;
       },
       "the resistance halves for every so many degrees: that figure must be above 0"},
      {"a DAR minimum of -1", [](Profile& p) { p.darMinimum = -1; }, "the minimum DAR must be above 0"},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh copy, so each change is tested alone.
    Profile profile = oil;
    c.change(profile);
    // The text must match exactly; returning no problem would fail every case.
    EXPECT_EQ(ProfileProblem(profile), std::optional<std::string>(c.problem)) << c.name;
  }
}

}  // namespace
}  // namespace kelvatrix
