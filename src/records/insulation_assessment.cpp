/*
 * Sets the limits a run is held to and judges the run against them. LimitsFor gathers up to one
 * resistance, one PI and one DAR limit. Each comes from the asset's own minimum where one is
 * given, and otherwise from the profile's rule: IEEE 43 by winding or class, a fixed figure, kV +
 * 1, or a rated-voltage row. Each limit it cannot set gets a reason in words. Judge runs Check on
 * each limit, lets a high resistance waive a profile's PI limit, and folds the outcomes into Pass,
 * Fail or Not assessed. The Describe functions turn verdicts and limits into text, and
 * JudgedLimits and CheckOf move checks into and out of the form a run keeps.
 */
#include "records/insulation_assessment.h"

#include <cmath>

namespace kelvatrix {
namespace {

constexpr const char* kStandard = "IEEE 43-2013";
constexpr const char* kOwn = "the asset's own";

// IEEE 43's minimum R(1 min) at 40 degC for a machine's winding, or why there is none.
std::optional<Limit> IeeeResistanceLimit(const AssetRating& asset, double atC, std::vector<std::string>& missing) {
  // Every branch fills in this one limit, already a resistance minimum at `atC`. A branch that
  // cannot set a minimum appends its reason to `missing` and returns nothing. Field windings and
  // pre-1970 windings take kV + 1 before the winding form is looked at, so the form-wound branch
  // only sees later or unknown eras. Example: a form-wound winding rated 6.6 kV of unknown era
  // gets 7.6 M ohm.
  Limit limit;
  limit.of = Limit::Of::Resistance;
  limit.atC = atC;
  // Shared by every kV + 1 case. `which` names the case in both the basis and the reason, and the
  // lambda returns a copy of the captured limit.
  const auto kvPlusOne = [&](const char* which) -> std::optional<Limit> {
    if (!asset.ratedKv) {
      missing.push_back(std::string("the rated voltage is not known (the limit for ") + which + " is kV + 1 M ohm)");
      return std::nullopt;
    }
    limit.minimum = *asset.ratedKv + 1;
    limit.basis = std::string(kStandard) + ", kV + 1 for " + which;
    return limit;
  };
  if (asset.winding == WindingForm::Field) return kvPlusOne("a field winding");
  if (asset.era == WindingEra::Before1970) return kvPlusOne("a winding built before about 1970");
  if (asset.winding == WindingForm::RandomWound) {
    limit.minimum = 5;
    limit.basis = std::string(kStandard) + ", random-wound winding";
    return limit;
  }
  if (asset.winding == WindingForm::FormWound) {
    if (!asset.ratedKv) {
      missing.push_back("the rated voltage is not known (the limit for a form-wound winding depends on it)");
      return std::nullopt;
    }
    // Below 1 kV the limit is 5 M ohm whenever it was built (before 1970 is ruled out above).
    if (*asset.ratedKv < 1) {
      limit.minimum = 5;
      limit.basis = std::string(kStandard) + ", form-wound winding below 1 kV";
      return limit;
    }
    // A winding rated 1 kV or more needs a known era from 1970 on for 100 M ohm. With the era
    // unknown it falls through to kV + 1.
    if (asset.era == WindingEra::From1970) {
      limit.minimum = 100;
      limit.basis = std::string(kStandard) + ", form-wound winding built after about 1970";
      return limit;
    }
    return kvPlusOne("a form-wound winding whose age is not known");
  }
  // Any other winding form ends here, including one that is not known.
  return kvPlusOne("a winding of a kind not known");
}

// Judge erases this exact text from the unassessed reasons when the PI limit is waived or
// undecided, so both uses must stay the same string.
constexpr const char* kClassNotKnown = "the insulation class is not known (the PI limit depends on it)";

// One fixed minimum for each insulation class. An unknown class records its reason and gives no
// limit, and atC keeps Limit's default because PI has no temperature.
std::optional<Limit> IeeePiLimit(const AssetRating& asset, std::vector<std::string>& missing) {
  Limit limit;
  limit.of = Limit::Of::PolarisationIndex;
  switch (asset.insulation) {
    case InsulationClass::A: limit.minimum = 1.5; limit.basis = std::string(kStandard) + ", class A"; return limit;
    case InsulationClass::B: limit.minimum = 2.0; limit.basis = std::string(kStandard) + ", class B"; return limit;
    case InsulationClass::F: limit.minimum = 2.0; limit.basis = std::string(kStandard) + ", class F"; return limit;
    case InsulationClass::H: limit.minimum = 2.0; limit.basis = std::string(kStandard) + ", class H"; return limit;
    case InsulationClass::NotKnown: break;
  }
  missing.push_back(kClassNotKnown);
  return std::nullopt;
}

std::string LimitText(Limit::Of of, double minimum, const NumberFormat& numbers) {
  return of == Limit::Of::Resistance ? PlainNumber(minimum, numbers) + " M ohm" : FormatGrouped(minimum, 2, numbers);
}

// Only a resistance subject names a temperature, and that temperature is written with no decimals.
std::string Subject(const Limit& limit, const NumberFormat& numbers) {
  if (limit.of != Limit::Of::Resistance) return LimitFigureName(limit.of);
  return std::string("R(60 s) at ") + FormatGrouped(limit.atC, 0, numbers) + " \u00B0C";
}

// The test voltage below the profile's for the asset's rating, in words; nothing where it
// is enough or the profile sets none.
std::optional<std::string> TestVoltageShort(const std::optional<TestVoltageNeed>& need, const Figure& testVoltage);

// A resistance limit goes through its checks in a fixed order: test voltage too low, over range,
// no reading, no winding temperature, failed correction. Each early return leaves the outcome Not
// assessed with a reason, except over range, which passes without a value. The final comparison
// runs only once a value is found.
LimitCheck Check(const Limit& limit, const Profile& profile, std::optional<double> windingC,
                 const InsulationIndices& figures, const std::optional<TestVoltageNeed>& testVoltage) {
  LimitCheck check;
  check.limit = limit;
  if (limit.of == Limit::Of::Resistance) {
    // A resistance measured below the voltage its minimum holds for is not held against it.
    if (auto shortOf = TestVoltageShort(testVoltage, figures.testVoltage)) {
      check.reason = *shortOf;
      return check;
    }
    if (figures.r60.overRange) {
      check.outcome = LimitCheck::Outcome::Passed;
      check.reason = "R(60 s) is over the meter's range";
      return check;
    }
    if (!figures.r60.value) {
      check.reason = "R(60 s) is not available (" + figures.r60.unavailable + ")";
      return check;
    }
    if (!windingC) {
      check.reason = "no winding temperature (R(60 s) is not corrected)";
      return check;
    }
    // The reading is corrected to the limit's own temperature, not to the profile's base. An
    // asset's own limit, held at the asset's base, is therefore compared at that same temperature.
    const CorrectedResistance corrected = CorrectToBase(profile.correction, figures.r60, windingC, limit.atC);
    if (!corrected.megaOhm) {
      check.reason = "R(60 s) is " + corrected.method;
      return check;
    }
    check.value = corrected.megaOhm;
  } else {
    // PI is taken straight from the figures. DAR goes through AbsorptionRatioOf, so it is the
    // ratio this profile defines.
    const Figure figure = limit.of == Limit::Of::PolarisationIndex ? figures.pi : AbsorptionRatioOf(profile, figures);
    if (!figure.value) {
      check.reason = LimitFigureName(limit.of) + " is not available (" + figure.unavailable + ")";
      return check;
    }
    check.value = figure.value;
  }
  // A value equal to the minimum passes. Example: 75 M ohm corrected against 100 M ohm fails, and
  // exactly 100 passes.
  check.outcome = *check.value < limit.minimum ? LimitCheck::Outcome::Failed : LimitCheck::Outcome::Passed;
  return check;
}

// Always uses the separators given here, not the caller's NumberFormat.
std::string Volts(double volts) { return PlainNumber(volts, {",", "."}) + " V"; }

// With no need there is nothing short, and a test voltage equal to the minimum is enough. An
// unknown test voltage counts as short. Example: a need of 2,500 V met by a run tested at 1,000 V
// gives a reason naming both voltages.
std::optional<std::string> TestVoltageShort(const std::optional<TestVoltageNeed>& need, const Figure& testVoltage) {
  if (!need) return std::nullopt;
  const std::string wanted =
      "equipment rated " + Volts(need->ratedVolts) + " is tested at " + Volts(need->minimumVolts) + " or more";
  if (!testVoltage.value) return "the test voltage is not known (" + wanted + ")";
  if (*testVoltage.value >= need->minimumVolts) return std::nullopt;
  return "tested at " + Volts(*testVoltage.value) + "; " + wanted;
}

// The profile's minimum R(60 s) at its base temperature for the asset, or why there is none.
std::optional<Limit> ProfileResistanceLimit(const Profile& profile, const AssetRating& asset,
                                            std::vector<std::string>& missing) {
  // basis starts as the profile's source, and the Fixed case keeps it that way. atC is the
  // profile's base temperature. The None rule sets nothing and records no reason.
  Limit limit{Limit::Of::Resistance, 0, profile.baseC, LimitSource::Standard, profile.source};
  switch (profile.resistance) {
    case ResistanceRule::None:
      return std::nullopt;
    case ResistanceRule::IeeeWinding:
      return IeeeResistanceLimit(asset, profile.baseC, missing);
    case ResistanceRule::Fixed:
      limit.minimum = profile.fixedMegaOhm;
      return limit;
    case ResistanceRule::KvPlusOne:
      if (!asset.ratedKv) {
        missing.push_back("the rated voltage is not known (the limit of " + profile.source + " is kV + 1 M ohm)");
        return std::nullopt;
      }
      limit.minimum = *asset.ratedKv + 1;
      limit.basis = profile.source + ", kV + 1";
      return limit;
    case ResistanceRule::ByRatedVoltage: {
      if (!asset.ratedKv) {
        missing.push_back("the rated voltage is not known (the limit of " + profile.source + " depends on it)");
        return std::nullopt;
      }
      // The rating is in kV and the rows are in volts, hence the factor of 1000. A missing row, or
      // a row with no minimum, gives no limit and no reason.
      const VoltageClassRow* row = RowForRating(profile.rows, *asset.ratedKv * 1000);
      if (!row || !row->megaOhm) return std::nullopt;
      limit.minimum = *row->megaOhm;
      // Reads "above" only when the asset is rated higher than the last row, e.g. 6,600 V against
      // a last row of 5,000 V. Otherwise it reads "up to" the row's rating.
      limit.basis = profile.source + ", equipment rated " +
                    (row == &profile.rows.back() && *asset.ratedKv * 1000 > row->ratedVolts ? "above " : "up to ") +
                    Volts(row->ratedVolts);
      return limit;
    }
  }
  return std::nullopt;
}

// None gives nothing and no reason. Fixed stores the profile's base in atC, though Check never
// reads atC for PI.
std::optional<Limit> ProfilePiLimit(const Profile& profile, const AssetRating& asset, std::vector<std::string>& missing) {
  switch (profile.polarisation) {
    case PolarisationRule::None: return std::nullopt;
    case PolarisationRule::IeeeClass: return IeeePiLimit(asset, missing);
    case PolarisationRule::Fixed:
      return Limit{Limit::Of::PolarisationIndex, profile.piMinimum, profile.baseC, LimitSource::Standard, profile.source};
  }
  return std::nullopt;
}

}  // namespace

// When BuiltInProfile finds nothing for the name in the rating, the asset's kind chooses the
// default.
const Profile& BuiltInProfileFor(const AssetRating& asset) {
  if (const Profile* named = BuiltInProfile(asset.profile)) return *named;
  return DefaultProfile(asset.kind);
}

double BaseOf(const AssetRating& asset, const Profile& profile) {
  return asset.baseTemperatureC.value_or(profile.baseC);
}

// Only the R60ToR30 setting uses the stored DAR. Any other setting computes R(60 s)/R(15 s) from
// the two readings.
Figure AbsorptionRatioOf(const Profile& profile, const InsulationIndices& figures) {
  if (profile.dar == AbsorptionRatio::R60ToR30) return figures.dar;
  return RatioOf(figures.r60, "R(60 s)", figures.r15, "R(15 s)");
}

// For each of the three figures, the asset's own minimum takes precedence over the profile's. A
// profile rule that cannot apply adds its reason to `missing`; an own limit never does. The own
// resistance limit holds at BaseOf, while own PI and DAR limits carry the profile's base.
Limits LimitsFor(const Profile& profile, const AssetRating& asset) {
  Limits result;
  if (asset.own.minResistanceMegaOhm) {
    result.limits.push_back(
        {Limit::Of::Resistance, *asset.own.minResistanceMegaOhm, BaseOf(asset, profile), LimitSource::Asset, kOwn});
  } else if (auto limit = ProfileResistanceLimit(profile, asset, result.missing)) {
    result.limits.push_back(*limit);
  }
  if (asset.own.minPolarisationIndex) {
    result.limits.push_back(
        {Limit::Of::PolarisationIndex, *asset.own.minPolarisationIndex, profile.baseC, LimitSource::Asset, kOwn});
  } else if (auto limit = ProfilePiLimit(profile, asset, result.missing)) {
    result.limits.push_back(*limit);
  }
  if (asset.own.minAbsorptionRatio) {
    result.limits.push_back(
        {Limit::Of::AbsorptionRatio, *asset.own.minAbsorptionRatio, profile.baseC, LimitSource::Asset, kOwn});
  } else if (profile.darMinimum) {
    result.limits.push_back(
        {Limit::Of::AbsorptionRatio, *profile.darMinimum, profile.baseC, LimitSource::Standard, profile.source});
  }
  // The test voltage need is set only when the rating is known and its row names a test voltage.
  // Check then uses it to hold back a resistance that was tested too low.
  if (asset.ratedKv) {
    const VoltageClassRow* row = RowForRating(profile.rows, *asset.ratedKv * 1000);
    if (row && row->testVolts) result.testVoltage = TestVoltageNeed{*asset.ratedKv * 1000, *row->testVolts};
  }
  // With no limit and no reason, a Not assessed verdict would have nothing to say, so a sentence
  // naming the profile is added.
  if (result.limits.empty() && result.missing.empty())
    result.missing.push_back(profile.source + " sets no limits for " +
                             (asset.kind == AssetKind::Other ? std::string("this kind of asset") : "a " + KindName(asset.kind)) +
                             ", and the asset has none of its own");
  return result;
}

Verdict Judge(const Profile& profile, const std::optional<AssetRating>& asset, std::optional<double> windingC,
              const InsulationIndices& figures) {
  // The profile's name and version are recorded first, so even a verdict with no asset shows which
  // profile judged it.
  Verdict verdict;
  verdict.profile = profile.name;
  verdict.profileVersion = profile.version;
  if (!asset) {
    verdict.unassessed.push_back("no asset");
    return verdict;
  }
  const Limits limits = LimitsFor(profile, *asset);
  // Every reason LimitsFor could not set a limit counts as unassessed from the start, so a single
  // missing limit keeps the run from passing.
  verdict.unassessed = limits.missing;
  // Where R(60 s) at the base temperature is known to be above the profile's figure (IEEE
  // 43: 5,000 M ohm at 40 degC), the profile's PI limit is waived (a plant's own is not).
  // A reading over the meter's range (about 1 T ohm) is above it whatever the temperature.
  bool piWaived = false;
  bool waiverUnknown = false;
  std::string waiverText;
  if (const auto waiver = profile.piWaivedAboveMegaOhm) {
    // The waiver test is strictly above the figure. Example with IEEE 43's 5,000 M ohm: 6,000 M
    // ohm corrected to the base waives the profile's PI limit, but exactly 5,000 does not.
    const CorrectedResistance atBase = CorrectToBase(profile.correction, figures.r60, windingC, profile.baseC);
    piWaived = figures.r60.overRange || (atBase.megaOhm && *atBase.megaOhm > *waiver);
    // Without a winding temperature the waiver is not known where R(60 s) would be above
    // it at some temperature a winding is tested at: the PI limit is then neither applied
    // nor waived.
    waiverUnknown = !piWaived && !windingC && figures.r60.value &&
                    *figures.r60.value * LargestFactorTo(profile.correction, profile.baseC) > *waiver;
    // Example: if the largest factor to the base were 2, an uncorrected 3,000 M ohm could be 6,000
    // at the base, so the waiver is left undecided. This text serves both the waived and the
    // undecided reasons.
    waiverText = "R(60 s) at " + PlainNumber(profile.baseC, {",", "."}) + " \u00B0C is above " +
                 PlainNumber(*waiver, {",", "."}) + " M ohm";
  }
  // Nor is a PI limit missing then: the class it would depend on does not matter.
  if (piWaived || waiverUnknown) std::erase(verdict.unassessed, std::string(kClassNotKnown));
  bool failed = false;
  for (const Limit& limit : limits.limits) {
    // Each limit is checked normally first. Afterwards a profile's PI outcome may be replaced,
    // while an asset's own PI limit always stands.
    LimitCheck check = Check(limit, profile, windingC, figures, limits.testVoltage);
    const bool profilePi = limit.of == Limit::Of::PolarisationIndex && limit.source != LimitSource::Asset;
    if (profilePi && piWaived) {
      check.outcome = LimitCheck::Outcome::Waived;
      check.reason = "PI not assessed: " + waiverText;
    } else if (profilePi && waiverUnknown) {
      check.outcome = LimitCheck::Outcome::NotAssessed;
      // An undecided PI check carries no figure at all.
      check.value.reset();
      check.reason = "PI not assessed: without a winding temperature it is not known whether " + waiverText +
                     ", where the PI limit does not apply";
    }
    // A failure counts whatever else is missing. Each Not assessed check adds its reason, so a
    // resistance held back by its test voltage both blocks a Pass and says why. Waived checks add
    // nothing.
    if (check.outcome == LimitCheck::Outcome::Failed) failed = true;
    if (check.outcome == LimitCheck::Outcome::NotAssessed) verdict.unassessed.push_back(check.reason);
    verdict.checks.push_back(std::move(check));
  }
  // A Pass needs at least one check and no unassessed reason, and waived checks do not stand in
  // its way. Anything else stays Not assessed, Verdict's default.
  if (failed) {
    verdict.kind = Verdict::Kind::Fail;
  } else if (verdict.unassessed.empty() && !verdict.checks.empty()) {
    verdict.kind = Verdict::Kind::Pass;
  }
  return verdict;
}

std::string LimitedFigureText(LimitFigure figure, double value, std::optional<double> limit,
                              const NumberFormat& numbers) {
  const bool resistance = figure == LimitFigure::Resistance;
  const int decimals = resistance ? MegaOhmDecimals(value) : 2;
  // Only a value below its limit asks for extra digits. A ratio gets that count directly; a
  // resistance is passed it only when it exceeds the resistance's own decimals, and 0 otherwise.
  const int shown = limit && value < *limit ? DecimalsShowingBelow(value, *limit, decimals) : decimals;
  // A resistance's own digits unless more are needed to show it below its limit.
  return resistance ? MegaOhmDigits(value, numbers, shown > decimals ? shown : 0) + " M ohm"
                    : FormatGrouped(value, shown, numbers);
}

std::string LimitSubject(const Limit& limit, const NumberFormat& numbers) { return Subject(limit, numbers); }

std::string LimitMinimumText(const Limit& limit, const NumberFormat& numbers) {
  return LimitText(limit.of, limit.minimum, numbers);
}

std::string DescribeLimit(const Limit& limit, const NumberFormat& numbers) {
  return Subject(limit, numbers) + " at least " + LimitText(limit.of, limit.minimum, numbers) + " (" + limit.basis + ")";
}

// A Fail lists only its failed checks, joined by "; ", and ignores unassessed reasons. Not
// assessed lists each unassessed reason in order, and falls back to "no limit applies" when none
// was recorded.
std::string DescribeVerdictReason(const Verdict& verdict, const NumberFormat& numbers) {
  std::string text;
  const auto add = [&](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
  switch (verdict.kind) {
    case Verdict::Kind::Pass:
      return {};
    case Verdict::Kind::Fail:
      for (const LimitCheck& check : verdict.checks) {
        if (check.outcome != LimitCheck::Outcome::Failed) continue;
        // A failed check always has a value, because Check sets one before the comparison that
        // fails it.
        add(Subject(check.limit, numbers) + " " +
            LimitedFigureText(check.limit.of, *check.value, check.limit.minimum, numbers) + " is below " +
            LimitText(check.limit.of, check.limit.minimum, numbers) + " (" + check.limit.basis + ")");
      }
      return text;
    case Verdict::Kind::NotAssessed:
      break;
  }
  for (const std::string& reason : verdict.unassessed) add(reason);
  return text.empty() ? std::string("no limit applies") : text;
}

std::string DescribeVerdict(const Verdict& verdict, const NumberFormat& numbers) {
  const std::string reason = DescribeVerdictReason(verdict, numbers);
  return VerdictName(verdict.kind) + (reason.empty() ? "" : ": " + reason);
}

// Copies each check field by field. CheckOf rebuilds the same LimitCheck from these fields, so a
// kept verdict can be described again without the profile.
std::vector<JudgedLimit> JudgedLimits(const Verdict& verdict) {
  std::vector<JudgedLimit> judged;
  for (const LimitCheck& check : verdict.checks) {
    judged.push_back({check.limit.of, check.limit.minimum, check.limit.atC, check.limit.source, check.limit.basis,
                      check.outcome, check.value, check.reason});
  }
  return judged;
}

LimitCheck CheckOf(const JudgedLimit& judged) {
  return {{judged.figure, judged.minimum, judged.atC, judged.source, judged.basis}, judged.outcome, judged.value,
          judged.reason};
}

}  // namespace kelvatrix
