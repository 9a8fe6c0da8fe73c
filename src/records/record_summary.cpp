#include "records/record_summary.h"

#include <cmath>

namespace kelvatrix {
namespace {

// As many decimals as a reader of the figure needs: none from 100 up, 2 below 10.
std::string Figure3(double value, const NumberFormat& numbers) {
  const double size = std::fabs(value);
  return FormatGrouped(value, size >= 100 ? 0 : size >= 10 ? 1 : size >= 1 ? 2 : 3, numbers);
}

}  // namespace

std::string RatioText(const std::optional<double>& ratio, const NumberFormat& numbers) {
  return ratio ? FormatGrouped(*ratio, 2, numbers) : std::string("not available");
}

bool OverRangeAt(const TestRun& run, int seconds) {
  bool over = false;
  for (const RecordedReading& reading : run.readings) {
    if (reading.seconds == seconds) over = !reading.megaOhm;
  }
  return over;
}

std::string MegaOhmText(const std::optional<double>& megaOhm, const NumberFormat& numbers) {
  return megaOhm ? Figure3(*megaOhm, numbers) + " M ohm" : std::string("over range");
}

std::string CelsiusText(const std::optional<double>& celsius, const NumberFormat& numbers) {
  if (!celsius) return "not given";
  // Whole degrees as such ("30 °C"), a tenth where it was given ("31.5 °C").
  const bool whole = std::fabs(*celsius - std::round(*celsius)) < 0.05;
  return FormatGrouped(*celsius, whole ? 0 : 1, numbers) + " \u00b0C";
}

std::string DescribeRunFigures(const TestRun& run, const std::optional<Asset>& asset, const NumberFormat& numbers) {
  std::string text = "run " + std::to_string(run.id) + (asset ? " of " + asset->tag : std::string(" without an asset"));
  text += ": R(60 s) ";
  // No R(60 s) is over range only where the reading at 60 s says so.
  if (!run.r60 && !OverRangeAt(run, 60)) {
    text += "not available";
  } else {
    text += MegaOhmText(run.r60, numbers);
    if (run.windingC) text += " at " + CelsiusText(run.windingC, numbers);
    if (run.r60Corrected) {
      text += ", " + MegaOhmText(run.r60Corrected, numbers) + " at " + CelsiusText(run.baseC, numbers);
      if (run.correctionFactor) text += " (x " + FormatGrouped(*run.correctionFactor, 3, numbers) + ")";
    } else if (run.r60) {
      text += ", not corrected to " + CelsiusText(run.baseC, numbers) + (run.windingC ? "" : ": no winding temperature");
    }
  }
  text += "; DAR " + RatioText(run.dar, numbers) + "; PI " + RatioText(run.pi, numbers);
  return text;
}

std::string DescribeRun(const TestRun& run, const std::optional<Asset>& asset, const NumberFormat& numbers) {
  return DescribeRunFigures(run, asset, numbers) + "; " + (run.verdictText.empty() ? run.verdict : run.verdictText);
}

}  // namespace kelvatrix
