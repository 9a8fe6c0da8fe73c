#include "records/insulation_assessment.h"

#include <cmath>

namespace kelvatrix {
namespace {

constexpr double kIeeeBaseC = 40;
// Above this R(1 min) at 40 degC, IEEE 43 holds the polarisation index not meaningful.
constexpr double kPiWaiverMegaOhm = 5000;
constexpr const char* kStandard = "IEEE 43-2013";

// A number in a method text or a limit's basis: as short as it is exact ("40", "2.5").
std::string Plain(double value) {
  std::string text = FormatGrouped(value, 3, {"", "."});
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// IEEE 43's minimum R(1 min) at 40 degC for a machine's winding, or why there is none.
std::optional<Limit> StandardResistanceLimit(const AssetRating& asset, std::vector<std::string>& missing) {
  Limit limit;
  limit.of = Limit::Of::Resistance;
  limit.atC = kIeeeBaseC;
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
    if (asset.era == WindingEra::From1970) {
      limit.minimum = 100;
      limit.basis = std::string(kStandard) + ", form-wound winding built after about 1970";
      return limit;
    }
    return kvPlusOne("a form-wound winding whose age is not known");
  }
  return kvPlusOne("a winding of a kind not known");
}

constexpr const char* kClassNotKnown = "the insulation class is not known (the PI limit depends on it)";

std::optional<Limit> StandardPiLimit(const AssetRating& asset, std::vector<std::string>& missing) {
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

const char* FigureName(Limit::Of of) {
  switch (of) {
    case Limit::Of::PolarisationIndex: return "PI";
    case Limit::Of::AbsorptionRatio: return "DAR";
    case Limit::Of::Resistance: break;
  }
  return "R(60 s)";
}

std::string Resistance(double megaOhm, const NumberFormat& numbers) {
  return FormatResistance(Figure{megaOhm, {}}, numbers);
}

std::string FigureText(Limit::Of of, double value, const NumberFormat& numbers) {
  return of == Limit::Of::Resistance ? Resistance(value, numbers) : FormatGrouped(value, 2, numbers);
}

std::string Subject(const Limit& limit, const NumberFormat& numbers) {
  if (limit.of != Limit::Of::Resistance) return FigureName(limit.of);
  return std::string("R(60 s) at ") + FormatGrouped(limit.atC, 0, numbers) + " \u00B0C";
}

LimitCheck Check(const Limit& limit, std::optional<double> windingC, const InsulationIndices& figures) {
  LimitCheck check;
  check.limit = limit;
  const Figure* figure = limit.of == Limit::Of::PolarisationIndex ? &figures.pi
                         : limit.of == Limit::Of::AbsorptionRatio ? &figures.dar
                                                                  : &figures.r60;
  if (limit.of == Limit::Of::Resistance) {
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
    const CorrectedResistance corrected = CorrectToBase(figures.r60, windingC, limit.atC);
    check.value = corrected.megaOhm;
  } else {
    if (!figure->value) {
      check.reason = std::string(FigureName(limit.of)) + " is not available (" + figure->unavailable + ")";
      return check;
    }
    check.value = figure->value;
  }
  check.outcome = *check.value < limit.minimum ? LimitCheck::Outcome::Failed : LimitCheck::Outcome::Passed;
  return check;
}

}  // namespace

CorrectedResistance CorrectToBase(const Figure& r60, std::optional<double> windingC, double baseC) {
  CorrectedResistance corrected;
  corrected.baseC = baseC;
  if (!r60.value) {
    corrected.method = "not corrected: R(60 s) is not available (" + r60.unavailable + ")";
    return corrected;
  }
  if (!windingC) {
    corrected.method = "not corrected: no winding temperature";
    return corrected;
  }
  corrected.factor = std::pow(0.5, (baseC - *windingC) / 10);
  corrected.megaOhm = *r60.value * *corrected.factor;
  corrected.method = std::string(kStandard) + ": R x 0.5^((" + Plain(baseC) + " - " + Plain(*windingC) + ") / 10)";
  return corrected;
}

Limits LimitsFor(const AssetRating& asset) {
  Limits result;
  const bool machine = asset.kind == AssetKind::RotatingMachine;
  if (asset.own.minResistanceMegaOhm) {
    result.limits.push_back({Limit::Of::Resistance, *asset.own.minResistanceMegaOhm, asset.baseTemperatureC, "the asset's own"});
  } else if (machine) {
    if (auto limit = StandardResistanceLimit(asset, result.missing)) result.limits.push_back(*limit);
  }
  if (asset.own.minPolarisationIndex) {
    result.limits.push_back({Limit::Of::PolarisationIndex, *asset.own.minPolarisationIndex, kIeeeBaseC, "the asset's own"});
  } else if (machine) {
    if (auto limit = StandardPiLimit(asset, result.missing)) result.limits.push_back(*limit);
  }
  if (asset.own.minAbsorptionRatio)
    result.limits.push_back({Limit::Of::AbsorptionRatio, *asset.own.minAbsorptionRatio, kIeeeBaseC, "the asset's own"});
  if (!machine && result.limits.empty())
    result.missing.push_back(std::string(kStandard) + " sets no limits for " +
                             (asset.kind == AssetKind::Other ? std::string("this kind of asset") : "a " + KindName(asset.kind)) +
                             ", and the asset has none of its own");
  return result;
}

Verdict Judge(const std::optional<AssetRating>& asset, std::optional<double> windingC, const InsulationIndices& figures) {
  Verdict verdict;
  if (!asset) {
    verdict.unassessed.push_back("no asset");
    return verdict;
  }
  const Limits limits = LimitsFor(*asset);
  verdict.unassessed = limits.missing;
  // Where R(1 min) at 40 degC is known to be above 5,000 M ohm, the standard's PI limit
  // is waived (a plant's own PI limit is not).
  // A reading over the meter's range (about 1 T ohm) is above it whatever the temperature.
  const CorrectedResistance at40 = CorrectToBase(figures.r60, windingC, kIeeeBaseC);
  const bool piWaived = figures.r60.overRange || (at40.megaOhm && *at40.megaOhm > kPiWaiverMegaOhm);
  // Without a winding temperature the waiver is not known where R(60 s) would be above
  // 5,000 M ohm at 40 degC at some temperature a winding is tested at: the PI limit is
  // then neither applied nor waived.
  const bool waiverUnknown =
      !piWaived && !windingC && figures.r60.value &&
      *figures.r60.value * std::pow(0.5, (kIeeeBaseC - kHighestWindingC) / 10) > kPiWaiverMegaOhm;
  // Nor is a PI limit missing then: the class it would depend on does not matter.
  if (piWaived || waiverUnknown) std::erase(verdict.unassessed, std::string(kClassNotKnown));
  bool failed = false;
  for (const Limit& limit : limits.limits) {
    LimitCheck check = Check(limit, windingC, figures);
    if (limit.of == Limit::Of::PolarisationIndex && piWaived && limit.basis != "the asset's own") {
      check.outcome = LimitCheck::Outcome::Waived;
      check.reason = "PI not assessed: R(60 s) at 40 \u00B0C is above 5,000 M ohm";
    } else if (limit.of == Limit::Of::PolarisationIndex && waiverUnknown && limit.basis != "the asset's own") {
      check.outcome = LimitCheck::Outcome::NotAssessed;
      check.value.reset();
      check.reason = "PI not assessed: without a winding temperature it is not known whether R(60 s) at 40 \u00B0C "
                     "is above 5,000 M ohm, where the PI limit does not apply";
    }
    if (check.outcome == LimitCheck::Outcome::Failed) failed = true;
    if (check.outcome == LimitCheck::Outcome::NotAssessed) verdict.unassessed.push_back(check.reason);
    verdict.checks.push_back(std::move(check));
  }
  if (failed) {
    verdict.kind = Verdict::Kind::Fail;
  } else if (verdict.unassessed.empty() && !verdict.checks.empty()) {
    verdict.kind = Verdict::Kind::Pass;
  }
  return verdict;
}

std::string DescribeLimit(const Limit& limit, const NumberFormat& numbers) {
  return Subject(limit, numbers) + " at least " + FigureText(limit.of, limit.minimum, numbers) + " (" + limit.basis + ")";
}

std::string DescribeVerdict(const Verdict& verdict, const NumberFormat& numbers) {
  std::string text;
  const auto add = [&](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
  switch (verdict.kind) {
    case Verdict::Kind::Pass:
      return "Pass";
    case Verdict::Kind::Fail:
      for (const LimitCheck& check : verdict.checks) {
        if (check.outcome != LimitCheck::Outcome::Failed) continue;
        add(Subject(check.limit, numbers) + " " + FigureText(check.limit.of, *check.value, numbers) + " is below " +
            FigureText(check.limit.of, check.limit.minimum, numbers) + " (" + check.limit.basis + ")");
      }
      return "Fail: " + text;
    case Verdict::Kind::NotAssessed:
      break;
  }
  for (const std::string& reason : verdict.unassessed) add(reason);
  return "Not assessed: " + (text.empty() ? std::string("no limit applies") : text);
}

}  // namespace kelvatrix
