/*
 * Checks plant settings: the test interval must be a whole number of months from 1 to 240, and
 * each watched fall a fraction strictly between 0 and 1.
 */
#include "store/plant_settings.h"

#include <cmath>

namespace kelvatrix {

std::optional<int> TestIntervalMonths(std::optional<double> months) {
  if (!months || *months < 1 || *months > 240 || *months != std::floor(*months)) return std::nullopt;
  return static_cast<int>(*months);
}

std::optional<std::string> PlantSettingsProblem(const PlantSettings& plant) {
  if (!TestIntervalMonths(plant.intervalMonths)) return "a test interval is 1 to 240 months";
  // Written as a negation, so a NaN fall, which fails both comparisons, is rejected too.
  if (!(plant.watchFall > 0 && plant.watchFall < 1))
    return "the fall of R(60 s) watched is above 0 % and below 100 %";
  if (!(plant.piFall > 0 && plant.piFall < 1)) return "the fall of PI watched is above 0 % and below 100 %";
  return std::nullopt;
}

}  // namespace kelvatrix
