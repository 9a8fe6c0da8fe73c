/*
 * Builds a logarithmic scale over whole decades from a set of values, then maps values onto it and
 * lists the decade labels; Spanning is the only way to make one.
 */
#include "views/log_scale.h"

#include <algorithm>
#include <cmath>

namespace kelvatrix {

LogScale LogScale::Spanning(const std::vector<double>& values) {
  double low = 0;
  double high = 0;
  for (const double value : values) {
    // Zero, negative, NaN and infinite values are skipped; low == 0 means no value has been taken
    // yet.
    if (!(value > 0) || !std::isfinite(value)) continue;
    low = low == 0 ? value : std::min(low, value);
    high = std::max(high, value);
  }
  if (high == 0) return {0, 1};
  const int first = static_cast<int>(std::floor(std::log10(low)));
  const int last = static_cast<int>(std::ceil(std::log10(high)));
  // Values 150 to 800 give decades 2 to 3; a lone 100 gives 2 to 2, widened to 2 to 3.
  return {first, std::max(last, first + 1)};
}

double LogScale::Fraction(double value) const {
  if (!(value > 0)) return 0;
  // A value below the first decade clamps to 0.
  const double decade = std::max(std::log10(value), static_cast<double>(first_));
  return (decade - first_) / (last_ - first_);
}

std::vector<double> LogScale::Decades() const {
  std::vector<double> decades;
  for (int decade = first_; decade <= last_; ++decade) decades.push_back(std::pow(10.0, decade));
  return decades;
}

std::vector<LogScale::Label> LogScale::Labels() const {
  std::vector<Label> labels;
  for (int decade = first_; decade <= last_; ++decade) {
    const double value = std::pow(10.0, decade);
    // A decade of 10^-2 labels 0.01 and needs 2 decimals.
    const int decimals = std::max(0, -decade);
    labels.push_back({value, decimals});
    if (last_ - first_ == 1 && decade < last_) {
      labels.push_back({2 * value, decimals});
      labels.push_back({5 * value, decimals});
    }
  }
  return labels;
}

}  // namespace kelvatrix
