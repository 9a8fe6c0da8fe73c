/*
 * Builds the one-line texts that show a kept run, from the fields the run already holds; nothing
 * is recomputed from its readings. RunFigureText is the shared core: it picks the corrected R(60
 * s), PI or DAR and hands LimitedFigureText the minimum of a limit that figure failed, so the
 * digits show the shortfall. DescribeRun adds the verdict to DescribeRunFigures, which chains
 * RunSubject, MegaOhmText and CelsiusText. DescribeRunBriefly and BriefVerdictReason give shorter
 * forms of the same figures and verdict.
 */
#include "records/record_summary.h"

#include <cmath>

#include "export/insulation_indices.h"
#include "records/insulation_assessment.h"

namespace kelvatrix {

std::string RunSubject(const TestRun& run, const std::optional<Asset>& asset) {
  return "run " + std::to_string(run.id) + (asset ? " of " + asset->tag : std::string(" without an asset"));
}

std::string RatioText(const std::optional<double>& ratio, const NumberFormat& numbers) {
  return ratio ? FormatGrouped(*ratio, 2, numbers) : std::string("not available");
}

// A reading counts as over range when it has no M ohm value. Where several readings share
// `seconds`, the last one decides, and no reading at that time gives false.
bool OverRangeAt(const TestRun& run, int seconds) {
  bool over = false;
  for (const RecordedReading& reading : run.readings) {
    if (reading.seconds == seconds) over = !reading.megaOhm;
  }
  return over;
}

std::string MegaOhmText(const std::optional<double>& megaOhm, const NumberFormat& numbers) {
  return megaOhm ? MegaOhmDigits(*megaOhm, numbers) + " M ohm" : std::string("over range");
}

std::string RunFigureText(const TestRun& run, LimitFigure figure, const NumberFormat& numbers) {
  // Any figure other than Resistance and PolarisationIndex falls through to the DAR.
  const std::optional<double> value = figure == LimitFigure::Resistance          ? run.r60Corrected
                                      : figure == LimitFigure::PolarisationIndex ? run.pi
                                                                                 : run.dar;
  // For Resistance, a missing value means the R(60 s) could not be corrected, so the text says
  // that rather than "not available".
  if (!value) return figure == LimitFigure::Resistance ? "not corrected" : "not available";
  std::optional<double> failed;
  // If several limits failed for the same figure, the last one's minimum is the one passed on.
  for (const JudgedLimit& limit : run.limits) {
    // A resistance limit at another temperature than the run's base was held against
    // another figure than this one.
    if (limit.figure == figure && limit.outcome == LimitOutcome::Failed &&
        (figure != LimitFigure::Resistance || limit.atC == run.baseC))
      failed = limit.minimum;
  }
  return LimitedFigureText(figure, *value, failed, numbers);
}

std::string CelsiusText(const std::optional<double>& celsius, const NumberFormat& numbers) {
  if (!celsius) return "not given";
  // Whole degrees as such ("30 °C"), a tenth where it was given ("31.5 °C").
  const bool whole = std::fabs(*celsius - std::round(*celsius)) < 0.05;
  return FormatGrouped(*celsius, whole ? 0 : 1, numbers) + " \u00b0C";
}

std::string DescribeRunFigures(const TestRun& run, const std::optional<Asset>& asset, const NumberFormat& numbers) {
  std::string text = RunSubject(run, asset) + ": R(60 s) ";
  // No R(60 s) is over range only where the reading at 60 s says so.
  if (!run.r60 && !OverRangeAt(run, 60)) {
    text += "not available";
  } else {
    text += MegaOhmText(run.r60, numbers);
    if (run.windingC) text += " at " + CelsiusText(run.windingC, numbers);
    if (run.r60Corrected) {
      text += ", " + RunFigureText(run, LimitFigure::Resistance, numbers) + " at " + CelsiusText(run.baseC, numbers);
      if (run.correctionFactor) text += " (x " + FormatGrouped(*run.correctionFactor, 3, numbers) + ")";
    } else if (run.r60) {
      // The missing winding temperature is named as the reason only when it is absent. Otherwise
      // the correction was refused for another reason, which this short text leaves out.
      text += ", not corrected to " + CelsiusText(run.baseC, numbers) + (run.windingC ? "" : ": no winding temperature");
    }
  }
  text += "; DAR " + RunFigureText(run, LimitFigure::AbsorptionRatio, numbers) +
          "; PI " + RunFigureText(run, LimitFigure::PolarisationIndex, numbers);
  return text;
}

std::string DescribeRunBriefly(const TestRun& run, const NumberFormat& numbers) {
  std::string text;
  if (run.r60Corrected) {
    text = "R(60 s) at " + CelsiusText(run.baseC, numbers) + " " + RunFigureText(run, LimitFigure::Resistance, numbers);
  } else if (run.r60) {
    text = "R(60 s) " + MegaOhmText(run.r60, numbers) + ", not corrected";
  } else {
    text = OverRangeAt(run, 60) ? "R(60 s) over range" : "R(60 s) not available";
  }
  if (run.pi) text += ", PI " + RunFigureText(run, LimitFigure::PolarisationIndex, numbers);
  if (run.dar) text += ", DAR " + RunFigureText(run, LimitFigure::AbsorptionRatio, numbers);
  return text;
}

std::string BriefVerdictReason(const TestRun& run, const NumberFormat& numbers) {
  // A Pass has no reason, so the result is empty.
  if (run.verdict == VerdictKind::Pass) return {};
  std::string text;
  for (const JudgedLimit& limit : run.limits) {
    if (limit.outcome != LimitOutcome::Failed || !limit.value) continue;
    // A Limit is rebuilt from the judged limit so that LimitSubject and LimitMinimumText can word
    // it as the profile's limits are worded.
    const Limit limited{limit.figure, limit.minimum, limit.atC, limit.source, limit.basis};
    text += (text.empty() ? "" : "; ") + LimitSubject(limited, numbers) + " " +
            LimitedFigureText(limit.figure, *limit.value, limit.minimum, numbers) + " is below " +
            LimitMinimumText(limited, numbers);
  }
  if (!text.empty()) return text;
  // Not assessed, or failed before the limits were kept: the first of the reasons.
  const std::size_t end = run.verdictReason.find("; ");
  return run.verdictReason.substr(0, end);
}

std::string DescribeRun(const TestRun& run, const std::optional<Asset>& asset, const NumberFormat& numbers) {
  // A stored verdict text takes precedence, and VerdictName is used only when it is empty.
  return DescribeRunFigures(run, asset, numbers) + "; " + (run.verdictText.empty() ? VerdictName(run.verdict) : run.verdictText);
}

}  // namespace kelvatrix
