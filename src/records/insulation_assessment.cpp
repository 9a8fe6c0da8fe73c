#include "records/insulation_assessment.h"

#include <cmath>

namespace kelvatrix {
namespace {

constexpr double kIeeeBaseC = 40;
// Above this R(1 min) at 40 degC, IEEE 43 holds the polarisation index not meaningful.
constexpr double kPiWaiverMegaOhm = 5000;
constexpr const char* kStandard = "IEEE 43-2013";
constexpr const char* kOwn = "the asset's own";

// A number in a method text or a limit: as short as it is exact ("40", "2.5", "1,000").
std::string Plain(double value, const NumberFormat& numbers = {"", "."}) {
  std::string text = FormatGrouped(value, 3, numbers);
  const std::size_t point = text.rfind(numbers.decimal);
  if (point == std::string::npos) return text;
  std::size_t end = text.find_last_not_of('0') + 1;
  if (end == point + numbers.decimal.size()) end = point;
  text.erase(std::max(end, point));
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

std::string LimitText(Limit::Of of, double minimum, const NumberFormat& numbers) {
  return of == Limit::Of::Resistance ? Plain(minimum, numbers) + " M ohm" : FormatGrouped(minimum, 2, numbers);
}

std::string Subject(const Limit& limit, const NumberFormat& numbers) {
  if (limit.of != Limit::Of::Resistance) return LimitFigureName(limit.of);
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
      check.reason = LimitFigureName(limit.of) + " is not available (" + figure->unavailable + ")";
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
    result.limits.push_back(
        {Limit::Of::Resistance, *asset.own.minResistanceMegaOhm, asset.baseTemperatureC, LimitSource::Asset, kOwn});
  } else if (machine) {
    if (auto limit = StandardResistanceLimit(asset, result.missing)) result.limits.push_back(*limit);
  }
  if (asset.own.minPolarisationIndex) {
    result.limits.push_back(
        {Limit::Of::PolarisationIndex, *asset.own.minPolarisationIndex, kIeeeBaseC, LimitSource::Asset, kOwn});
  } else if (machine) {
    if (auto limit = StandardPiLimit(asset, result.missing)) result.limits.push_back(*limit);
  }
  if (asset.own.minAbsorptionRatio)
    result.limits.push_back(
        {Limit::Of::AbsorptionRatio, *asset.own.minAbsorptionRatio, kIeeeBaseC, LimitSource::Asset, kOwn});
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
    if (limit.of == Limit::Of::PolarisationIndex && piWaived && limit.source != LimitSource::Asset) {
      check.outcome = LimitCheck::Outcome::Waived;
      check.reason = "PI not assessed: R(60 s) at 40 \u00B0C is above 5,000 M ohm";
    } else if (limit.of == Limit::Of::PolarisationIndex && waiverUnknown && limit.source != LimitSource::Asset) {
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

std::string LimitedFigureText(LimitFigure figure, double value, std::optional<double> limit,
                              const NumberFormat& numbers) {
  const bool resistance = figure == LimitFigure::Resistance;
  const int decimals = resistance ? MegaOhmDecimals(value) : 2;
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

std::string DescribeVerdictReason(const Verdict& verdict, const NumberFormat& numbers) {
  std::string text;
  const auto add = [&](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
  switch (verdict.kind) {
    case Verdict::Kind::Pass:
      return {};
    case Verdict::Kind::Fail:
      for (const LimitCheck& check : verdict.checks) {
        if (check.outcome != LimitCheck::Outcome::Failed) continue;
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
