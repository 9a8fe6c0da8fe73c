#pragma once
// R(60 s) brought from the temperature it was measured at to a base temperature, by a
// profile's correction: halving for every so many degC warmer, or a table of factors
// interpolated on a logarithmic scale between its temperatures and refused outside them.
// Standard library only.

#include <optional>
#include <string>

#include "export/insulation_indices.h"
#include "records/profile.h"

namespace kelvatrix {

// R(60 s) at a base temperature, with how it was made: kept with the run, so that a record
// printed years later shows it.
struct CorrectedResistance {
  std::optional<double> megaOhm;  // nothing: not corrected
  double baseC = 40;
  std::optional<double> factor;   // what R(60 s) was multiplied by
  std::string method;             // "IEEE 43-2013: R x 0.5^((40 - 30) / 10)", or why not corrected
};

// What a resistance at `fromC` is multiplied by to give it at `toC`, or why it cannot be.
struct CorrectionFactor {
  std::optional<double> factor;
  std::string refused;  // "5 °C is outside the oil-immersed insulation factors (10 to 50 °C)"
};
CorrectionFactor FactorBetween(const TemperatureCorrection& correction, double fromC, double toC);

// The largest factor any winding temperature could give towards `toC`: how far a reading
// taken at an unknown temperature could rise when corrected.
double LargestFactorTo(const TemperatureCorrection& correction, double toC);

// The correction of `r60` measured at `windingC` to `baseC`.
CorrectedResistance CorrectToBase(const TemperatureCorrection& correction, const Figure& r60,
                                  std::optional<double> windingC, double baseC);

// A number in a method text or a limit: as short as it is exact ("40", "2.5", "1,000").
std::string PlainNumber(double value, const NumberFormat& numbers = {"", "."});

}  // namespace kelvatrix
