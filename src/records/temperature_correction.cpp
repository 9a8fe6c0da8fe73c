/*
 * Computes the factors that bring a resistance from one temperature to another, and the method
 * text kept with a run. FactorBetween is the core: a halving correction gives 0.5^((to - from) /
 * halvingC), and a table correction reads the factor at each temperature through TableFactor and
 * divides them. CorrectToBase applies FactorBetween to R(60 s), or records why it cannot.
 * LargestFactorTo bounds the factor over every possible winding temperature. PlainNumber writes
 * the numbers that appear in these texts.
 */
#include "records/temperature_correction.h"

#include <algorithm>
#include <cmath>

namespace kelvatrix {
namespace {

std::string Celsius(double value) { return PlainNumber(value) + " \u00B0C"; }

// The table's factor at `celsius`, between two of its temperatures on a logarithmic scale.
std::optional<double> TableFactor(const TemperatureCorrection& correction, double celsius) {
  const auto& table = correction.factors;
  // The table's front and back are taken as its lowest and highest temperatures, so it must be in
  // ascending temperature order. A temperature outside that range has no factor.
  if (table.empty() || celsius < table.front().celsius || celsius > table.back().celsius) return std::nullopt;
  for (std::size_t i = 0; i + 1 < table.size(); ++i) {
    const TemperatureFactor& low = table[i];
    const TemperatureFactor& high = table[i + 1];
    // Intervals that lie wholly below `celsius` are skipped.
    if (celsius > high.celsius) continue;
    const double along = (celsius - low.celsius) / (high.celsius - low.celsius);
    // Interpolates the logarithm of the factor. Between 20 °C (factor 1) and 30 °C (factor 4), 25
    // °C gives along = 0.5 and exp(0.5 × log 4) = 2.
    return std::exp(std::log(low.factor) + along * (std::log(high.factor) - std::log(low.factor)));
  }
  // Reached only with a one-entry table, where the range check leaves just that entry's own
  // temperature.
  return table.back().factor;
}

}  // namespace

std::string PlainNumber(double value, const NumberFormat& numbers) {
  std::string text = FormatGrouped(value, 3, numbers);
  const std::size_t point = text.rfind(numbers.decimal);
  if (point == std::string::npos) return text;
  // Trailing zeros are trimmed. When only the decimal sign remains, it is cut too: "2.500" gives
  // "2.5" and "40.000" gives "40".
  std::size_t end = text.find_last_not_of('0') + 1;
  if (end == point + numbers.decimal.size()) end = point;
  // std::max keeps the cut from reaching into the integer digits before the decimal sign.
  text.erase(std::max(end, point));
  return text;
}

CorrectionFactor FactorBetween(const TemperatureCorrection& correction, double fromC, double toC) {
  if (correction.kind == TemperatureCorrection::Kind::Halving)
    return {std::pow(0.5, (toC - fromC) / correction.halvingC), {}};
  const auto outside = [&](double celsius) {
    return Celsius(celsius) + " is outside the " + correction.source + " (" + PlainNumber(correction.factors.front().celsius) +
           " to " + Celsius(correction.factors.back().celsius) + ")";
  };
  const std::optional<double> from = TableFactor(correction, fromC);
  if (!from) return {std::nullopt, outside(fromC)};
  const std::optional<double> to = TableFactor(correction, toC);
  if (!to) return {std::nullopt, outside(toC)};
  // The factor at the measured temperature divided by the factor at the target temperature.
  return {*from / *to, {}};
}

double LargestFactorTo(const TemperatureCorrection& correction, double toC) {
  // A halving factor grows as the winding temperature rises, so the largest factor comes from the
  // hottest allowed winding, kHighestWindingC.
  if (correction.kind == TemperatureCorrection::Kind::Halving)
    return std::pow(0.5, (toC - kHighestWindingC) / correction.halvingC);
  double largest = 0;
  // Each table temperature is tried as the starting point. A refused factor counts as 0, so a
  // `toC` outside the table gives 0.
  for (const TemperatureFactor& point : correction.factors)
    largest = std::max(largest, FactorBetween(correction, point.celsius, toC).factor.value_or(0));
  return largest;
}

CorrectedResistance CorrectToBase(const TemperatureCorrection& correction, const Figure& r60,
                                  std::optional<double> windingC, double baseC) {
  CorrectedResistance corrected;
  corrected.baseC = baseC;
  // The refusals are checked in order: no R(60 s), then no winding temperature, then no factor.
  // Each leaves megaOhm and factor empty and explains why in the method text.
  if (!r60.value) {
    corrected.method = "not corrected: R(60 s) is not available (" + r60.unavailable + ")";
    return corrected;
  }
  if (!windingC) {
    corrected.method = "not corrected: no winding temperature";
    return corrected;
  }
  const CorrectionFactor factor = FactorBetween(correction, *windingC, baseC);
  if (!factor.factor) {
    corrected.method = "not corrected: " + factor.refused;
    return corrected;
  }
  corrected.factor = factor.factor;
  corrected.megaOhm = *r60.value * *factor.factor;
  const std::string source = correction.source + (correction.ruleOfThumb ? ", a rule of thumb" : "");
  // A halving correction records its formula with the actual temperatures, and a table correction
  // records the interpolated factor.
  if (correction.kind == TemperatureCorrection::Kind::Halving) {
    corrected.method = source + ": R x 0.5^((" + PlainNumber(baseC) + " - " + PlainNumber(*windingC) + ") / " +
                       PlainNumber(correction.halvingC) + ")";
  } else {
    corrected.method = source + ": R x " + PlainNumber(*factor.factor) + " (" + Celsius(*windingC) + " to " + Celsius(baseC) + ")";
  }
  return corrected;
}

}  // namespace kelvatrix
