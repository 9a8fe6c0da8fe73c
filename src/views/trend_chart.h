#pragma once
// An asset's trend over the years, drawn on a canvas: its runs' R(60 s) at the base
// temperature on a logarithmic axis above, their PI and DAR below, over the date; the
// asset's limits as dotted lines, a point per run, the failed ones marked red. Runs with
// no corrected figure leave no point in the upper part; a resistance over the meter's
// range is drawn at the top of its axis.

#include <optional>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "platform/number_format.h"

namespace kelvatrix {

struct TrendPoint {
  double day = 0;                     // days since 1970-01-01 (local date and time)
  std::optional<double> resistance;  // M ohm at the base temperature
  bool overRange = false;            // R(60 s) over the meter's range
  std::optional<double> pi;
  std::optional<double> dar;
  // The limits the run failed, each marked red on its own series.
  bool failedResistance = false;
  bool failedPi = false;
  bool failedDar = false;
};

struct TrendLimits {
  std::optional<double> resistance;  // M ohm at the base temperature
  std::optional<double> pi;
  std::optional<double> dar;
};

// Days since 1970-01-01 of "YYYY-MM-DD HH:MM:SS" (or of its date alone); nothing for
// another text.
std::optional<double> TrendDay(const std::string& localTime);

struct TrendStyle {
  Font font{"Arial", 11};
  std::string resistanceTitle = "R(60 s) at 40 \u00b0C, M ohm";
  // Said in the upper part when no run has a resistance to draw there.
  std::string noResistance = "No run has a winding temperature to correct its R(60 s) by.";
};

// The line fitted through the resistances (ln R = intercept + slope x (day - fromDay)),
// and the day it reaches the resistance limit, where it does.
struct TrendFit {
  double fromDay = 0;
  double toDay = 0;
  double intercept = 0;
  double slopePerDay = 0;
  std::optional<double> crossingDay;
};

// `fit`: drawn dashed over the runs and on to the crossing (the dates reach it, up to ten
// years past the last run), which is marked on the limit with its date.
void DrawTrend(Canvas& canvas, const RectF& area, const std::vector<TrendPoint>& points, const TrendLimits& limits,
               const TrendStyle& style, const NumberFormat& numbers = {}, const std::optional<TrendFit>& fit = {});

}  // namespace kelvatrix
