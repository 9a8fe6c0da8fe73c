#pragma once
// A logarithmic scale over the whole decades that hold a set of values (resistances in
// M ohm over a run, or over the years): where a value lies between the first decade's
// bottom and the last decade's top, and the decades' labels. Values at or below zero
// lie at the bottom. Standard library only.

#include <vector>

namespace kelvatrix {

class LogScale {
 public:
  // The decades from the smallest positive value's to the largest's, at least one; 1 to
  // 10 when no value is positive.
  static LogScale Spanning(const std::vector<double>& values);

  int FirstDecade() const { return first_; }
  int LastDecade() const { return last_; }
  // 0 at 10^FirstDecade and below, 1 at 10^LastDecade.
  double Fraction(double value) const;
  // 10^d for each decade, first to last.
  std::vector<double> Decades() const;
  // The values an axis labels, smallest first, with the decimals their labels need: each
  // decade, and its 2 and 5 where one decade is all there is (an axis from 100 to 1,000
  // labelled only at its ends tells little).
  struct Label {
    double value;
    int decimals;
  };
  std::vector<Label> Labels() const;

 private:
  LogScale(int first, int last) : first_(first), last_(last) {}
  int first_;
  int last_;
};

}  // namespace kelvatrix
