/*
 * Draws a run's printed record: the asset, the test conditions, the figures at 15 s, 30 s, 60 s
 * and 10 min, each limit with its outcome, the verdict, a curve of resistance over time, the notes
 * and the signature lines. RenderRecordPage lays the sections out from the top through a
 * PageWriter, each section moving its Y position down. The signatures and the foot are then drawn
 * at fixed distances from the page's bottom. A run is shown with the limits kept with it, or, when
 * none were kept, against its asset's current profile. When a history of the same asset with at
 * least two runs up to this one is given, a history page follows, and the page count is returned.
 */
#include "records/record_page.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "records/history_page.h"
#include "records/insulation_assessment.h"
#include "records/page_writer.h"
#include "records/profile.h"
#include "records/record_summary.h"
#include "records/run_record.h"
#include "views/log_scale.h"

namespace kelvatrix {
namespace {

using namespace record_page;

// Signs the offset and splits its size into hours and minutes: -330 gives UTC-05:30 and 60 gives
// UTC+01:00.
std::string OffsetText(int minutes) {
  const int size = std::abs(minutes);
  char text[16];
  std::snprintf(text, sizeof text, "UTC%c%02d:%02d", minutes < 0 ? '-' : '+', size / 60, size % 60);
  return text;
}

// 1, 2 or 5 times a power of ten, the step that makes about `ticks` intervals of `span`.
double NiceStep(double span, int ticks) {
  // Worked: a span of 600 over 8 intervals gives raw 75 and power 10; 10, 20 and 50 all fall
  // short, so 100 is returned. The span must be above 0, or log10 gives minus infinity.
  const double raw = span / ticks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= raw) return factor * power;
  }
  return 10 * power;
}

// The resistance over time, M ohm on a logarithmic axis, in `area`.
void DrawResistanceCurve(PageWriter& page, const RectF& area, const TestRun& run, const NumberFormat& numbers) {
  Canvas& c = page.Drawing();
  // A 15 mm column left of the plot holds the M ohm labels, and a 5 mm band at the plot's top
  // holds the over-range marks; the log axis runs from under the band down to the plot's bottom.
  const double labelWidth = page.Mm(15);
  const double bandHeight = page.Mm(5);
  const RectF plot = RectF::FromEdges(area.left + labelWidth, area.top, area.Right() - page.Mm(2),
                                      area.Bottom() - page.Mm(9));
  const double logTop = plot.top + bandHeight;

  // Starting at 1 keeps the time span above 0 for NiceStep, even with no readings or only a
  // reading at 0 s.
  int lastSecond = 1;
  bool anyOver = false;
  std::vector<double> megaOhms;
  for (const RecordedReading& reading : run.readings) {
    lastSecond = std::max(lastSecond, reading.seconds);
    if (reading.megaOhm) megaOhms.push_back(*reading.megaOhm);
    anyOver = anyOver || !reading.megaOhm;
  }
  // Only in-range values shape the scale; an over-range reading has no value and is marked in the
  // band instead.
  const LogScale scale = LogScale::Spanning(megaOhms);
  const int firstDecade = scale.FirstDecade();
  const int lastDecade = scale.LastDecade();
  const double xStep = NiceStep(lastSecond, 8);
  // Rounds the last second up to a whole step, so the last grid line is at or beyond the last
  // reading: 65 s with a step of 10 gives 70.
  const double xMax = std::ceil(lastSecond / xStep) * xStep;

  const auto xOf = [&](double seconds) { return plot.left + seconds / xMax * plot.width; };
  // Maps the scale's fraction from the plot's bottom up towards the band's lower edge, so higher
  // resistances sit higher.
  const auto yOf = [&](double megaOhm) { return plot.Bottom() - scale.Fraction(megaOhm) * (plot.Bottom() - logTop); };

  // Grid: each decade, and its 2 and 5, fainter; the times.
  c.SetFont(Small());
  const double smallHeight = c.Metrics(Small()).height;
  for (int decade = firstDecade; decade <= lastDecade; ++decade) {
    const double value = std::pow(10.0, decade);
    c.SetPen({kLightGrey, page.Mm(0.15), LineStyle::Dot});
    for (const double minor : {2.0, 5.0}) {
      // The 2 and 5 lines are left out for the last decade, so none is drawn above its line.
      if (decade < lastDecade) c.DrawLine({plot.left, yOf(value * minor)}, {plot.Right(), yOf(value * minor)});
    }
    c.SetPen({kGrey, page.Mm(0.15), LineStyle::Dot});
    c.DrawLine({plot.left, yOf(value)}, {plot.Right(), yOf(value)});
  }
  c.SetPen({kBlack});
  for (const LogScale::Label& label : scale.Labels()) {
    c.DrawText(RectF{area.left, yOf(label.value) - smallHeight / 2, labelWidth - page.Mm(1.5), smallHeight},
               align::kRight | align::kVCenter, FormatGrouped(label.value, label.decimals, numbers));
  }
  // Half a step of slack lets the line at xMax be drawn even when the repeated additions round
  // just past it.
  for (double second = 0; second <= xMax + xStep / 2; second += xStep) {
    c.SetPen({kLightGrey, page.Mm(0.15), LineStyle::Dot});
    c.DrawLine({xOf(second), logTop}, {xOf(second), plot.Bottom()});
    c.SetPen({kBlack});
    c.DrawText(RectF{xOf(second) - page.Mm(8), plot.Bottom() + page.Mm(0.8), page.Mm(16), smallHeight},
               align::kCenter, FormatGrouped(second, 0, numbers));
  }
  c.DrawText(RectF{plot.left, plot.Bottom() + page.Mm(0.8) + smallHeight, plot.width, smallHeight}, align::kCenter,
             "Time (s)");
  c.DrawTextUpwards({area.left + smallHeight / 2, (logTop + plot.Bottom()) / 2}, "R (M ohm)");

  // The band over the axis holds the readings over range.
  c.FillRect(RectF{plot.left, plot.top, plot.width, bandHeight}, {246, 236, 236});
  c.SetPen({kOverRange});
  c.DrawText(RectF{plot.left + page.Mm(1), plot.top, plot.width, bandHeight}, align::kLeft | align::kVCenter,
             anyOver ? "over range" : "over range: none");
  c.SetPen({kBlack, page.Mm(0.2)});
  c.DrawRect(plot);
  c.DrawLine({plot.left, logTop}, {plot.Right(), logTop});

  // The curve, broken where a reading was over range; those marked in the band.
  c.SetClip(plot);
  // Consecutive in-range readings gather into one stretch, and an over-range reading flushes it,
  // so the curve breaks at that reading instead of joining across the gap.
  std::vector<PointF> stretch;
  const auto flush = [&] {
    c.SetPen({kCurve, page.Mm(0.35)});
    if (stretch.size() > 1) c.DrawPolyline(stretch);
    // A stretch of a single reading, as between two over-range ones, is drawn as a small dot so it
    // still shows.
    if (stretch.size() == 1) c.DrawEllipse({stretch[0].x - 1, stretch[0].y - 1, 2, 2});
    stretch.clear();
  };
  const double mark = bandHeight * 0.3;
  for (const RecordedReading& reading : run.readings) {
    if (reading.megaOhm) {
      stretch.push_back({xOf(reading.seconds), yOf(*reading.megaOhm)});
      continue;
    }
    flush();
    c.SetPen({kOverRange, page.Mm(0.35)});
    const double x = xOf(reading.seconds);
    c.DrawLine({x, plot.top + bandHeight / 2 - mark}, {x, plot.top + bandHeight / 2 + mark});
  }
  // Draws the stretch left after the last reading.
  flush();
  c.ClearClip();
}

std::string ResistanceFigure(const std::optional<double>& value, const TestRun& run, int seconds,
                             const NumberFormat& numbers) {
  // A missing figure is told apart: "over range" when the reading at that second was over range,
  // otherwise "not available".
  if (value) return MegaOhmText(value, numbers);
  return OverRangeAt(run, seconds) ? "over range" : "not available";
}

std::string CheckText(const LimitCheck& check) {
  switch (check.outcome) {
    case LimitCheck::Outcome::Passed:
      return "passed";
    case LimitCheck::Outcome::Failed:
      return "FAILED";
    case LimitCheck::Outcome::Waived: {
      // A waived PI's reason may already begin with this prefix, and stripping it avoids "not
      // assessed: PI not assessed: ...". rfind at position 0 tests for a leading match only.
      const std::string prefix = "PI not assessed: ";
      return "not assessed: " + (check.reason.rfind(prefix, 0) == 0 ? check.reason.substr(prefix.size()) : check.reason);
    }
    case LimitCheck::Outcome::NotAssessed:
      break;
  }
  // NotAssessed, and any value outside the enum, read as not assessed followed by the reason.
  return "not assessed: " + check.reason;
}

}  // namespace

PageSetup RecordPageSetup() { return {PageSetup::Paper::A4, false, {15, 15, 15, 15}}; }

std::string RecordJobTitle(const TestRun& run, const std::optional<Asset>& asset) {
  return "Record " + std::to_string(run.id) + (asset ? " " + asset->tag : std::string());
}

int RenderRecordPage(PageCanvas& pages, const TestRun& run, const std::optional<Asset>& asset,
                     const std::string& printedAt, const std::string& programTitle, const NumberFormat& numbers,
                     const Profile* assetsProfile, const AssetHistory* history) {
  Canvas& c = pages.Drawing();
  const SizeF size = pages.PageSize();
  // Divides the resolution by 25.4 mm to the inch, giving the device units per millimetre that
  // page.Mm uses.
  PageWriter page(c, size, pages.Resolution() / 25.4);

  page.Text(0, Title(), kRecordPageTitle);
  c.SetFont(Title());
  c.SetPen({kBlack});
  c.DrawText(RectF{0, 0, size.width, page.LineHeight(Title())}, align::kRight | align::kVCenter,
             "Run " + std::to_string(run.id));
  // The run number shares the title's line on the right. Skip takes millimetres, hence the
  // division by Mm(1).
  page.Skip(page.LineHeight(Title()) / page.Mm(1));

  page.Heading("Asset");
  if (asset) {
    const AssetRating& rating = asset->rating;
    page.Pairs({{"Tag", asset->tag}, {"Description", Or(asset->description, "-")}, {"Location", Or(asset->location, "-")},
                {"Kind", KindName(rating.kind)}},
               {{"Rated voltage", rating.ratedKv ? FormatGrouped(*rating.ratedKv, 2, numbers) + " kV" : "not known"},
                {"Insulation class", Or(ClassName(rating.insulation), "not known")},
                {"Winding", Or(FormName(rating.winding), "not known") +
                                (rating.era == WindingEra::NotKnown ? "" : ", built " + EraName(rating.era))},
                {"Base temperature", CelsiusText(run.baseC, numbers) + (rating.baseTemperatureC ? "" : " (its profile's)")}});
  } else {
    page.Wrapped(Body(), "This run was kept without an asset.", 1);
  }

  page.Heading("Test");
  page.Pairs({{"Date and time", run.takenAt + " " + OffsetText(run.utcOffsetMinutes)},
              {"Operator", Or(run.operatorName, "-")},
              {"Computer", Or(run.host, "-")}},
             {{"Winding temperature", CelsiusText(run.windingC, numbers)},
              {"Relative humidity",
               run.humidityPercent ? FormatGrouped(*run.humidityPercent, 0, numbers) + " %" : "not given"},
              {"Test voltage", run.testVolts ? FormatGrouped(*run.testVolts, 0, numbers) + " V" : "not available"},
              {"Duration", FormatGrouped(run.durationSeconds, 0, numbers) + " s, " +
                               std::to_string(run.readings.size()) + " readings"}});

  page.Heading("Figures");
  page.Pairs({{"R(15 s)", ResistanceFigure(run.r15, run, 15, numbers)},
              {"R(30 s)", ResistanceFigure(run.r30, run, 30, numbers)},
              {"R(60 s)", ResistanceFigure(run.r60, run, 60, numbers)},
              {"R(10 min)", ResistanceFigure(run.r600, run, 600, numbers)}},
             {{"R(60 s) at " + CelsiusText(run.baseC, numbers), RunFigureText(run, LimitFigure::Resistance, numbers)},
              {"Correction factor", run.correctionFactor ? FormatGrouped(*run.correctionFactor, 3, numbers) : "-"},
              {"DAR = " + AbsorptionRatioName(run.darRatio), RunFigureText(run, LimitFigure::AbsorptionRatio, numbers)},
              {"PI = R(10 min) / R(60 s)", RunFigureText(run, LimitFigure::PolarisationIndex, numbers)}});
  page.Wrapped(Small(), "Correction: " + Or(run.correctionMethod, "none"), 1);
  page.Wrapped(Small(), "Judged by: " + ProfileOfRunText(run) + "; DAR = " + AbsorptionRatioName(run.darRatio), 2);

  page.Heading("Limits and verdict");
  // What the run was judged on when it was kept or last changed; a run kept before the
  // records kept that is shown against its asset as it is now, saying so.
  const InsulationIndices figures = ComputeIndices(run.readings);
  // An asset that names a profile other than a built-in one has its own profile, which only the
  // caller can supply, as assetsProfile.
  const bool ownProfile = asset && !asset->rating.profile.empty() && !BuiltInProfile(asset->rating.profile);
  const Profile* judge = assetsProfile;
  // Without a supplied profile, a run is judged by the built-in profile for its asset's rating, or
  // by the rotating-machine default when it has no asset. An own profile that was not supplied
  // leaves judge null and the current verdict empty.
  if (!judge && !ownProfile) judge = asset ? &BuiltInProfileFor(asset->rating) : &DefaultProfile(AssetKind::RotatingMachine);
  const Verdict now = judge ? Judge(*judge, asset ? std::optional<AssetRating>(asset->rating) : std::nullopt,
                                    run.windingC, figures)
                            : Verdict{};
  std::vector<LimitCheck> checks;
  // The limits kept with the run are used first; the current checks replace them only when none
  // were kept, with a line saying so.
  for (const JudgedLimit& judged : run.limits) checks.push_back(CheckOf(judged));
  if (run.limits.empty() && !now.checks.empty()) {
    page.Wrapped(Small(), "The limits this run was judged on were not kept; those of its asset as it is now:", 1);
    checks = now.checks;
  }
  if (checks.empty()) page.Wrapped(Body(), "No limit applied to this run.", 1);
  for (const LimitCheck& check : checks) {
    std::string line = DescribeLimit(check.limit, numbers);
    if (check.value) {
      // The minimum goes into the figure's text only for a failed check.
      line += ": " + LimitedFigureText(check.limit.of, *check.value,
                                       check.outcome == LimitOutcome::Failed ? std::optional(check.limit.minimum)
                                                                             : std::nullopt,
                                       numbers);
    }
    page.Wrapped(Body(), line + ", " + CheckText(check), 2);
  }
  page.Skip(1);
  // Pass and Fail take their own colours; any other verdict is grey.
  const Rgb verdictColour = run.verdict == VerdictKind::Pass ? kPass : run.verdict == VerdictKind::Fail ? kFail : kGrey;
  page.Text(0, HeadingFont(), "Verdict: " + VerdictName(run.verdict), verdictColour);
  page.Skip(page.LineHeight(HeadingFont()) / page.Mm(1));
  // Only a verdict other than Pass has its kept text printed below it.
  if (run.verdict != VerdictKind::Pass) page.Wrapped(Body(), run.verdictText, 3);
  // An asset changed since (its kind, rating or own limits) may judge the run otherwise.
  if (judge && !run.limits.empty() && DescribeVerdict(now) != run.verdictText) {
    // Reached only for a run with kept limits and a profile to judge it by now, and only when the
    // current verdict's text differs from the kept one.
    page.Wrapped(Small(), "Against its asset as it is now the run would be judged: " + DescribeVerdict(now, numbers), 3);
  }

  page.Heading("Resistance over time");
  // What is left above the notes, the signatures and the foot goes to the curve.
  const double below = page.Mm(62);
  // Leaves 62 mm for the notes, the signatures and the foot, but never makes the curve less than
  // 50 mm high, even when that pushes the notes further down.
  const double chartHeight = std::max(page.Mm(50), size.height - page.Y() - below);
  DrawResistanceCurve(page, RectF{0, page.Y(), size.width, chartHeight}, run, numbers);
  page.Skip(chartHeight / page.Mm(1));

  page.Heading("Notes");
  page.Wrapped(Body(), Or(run.notes, "-"), 4);

  // Signatures at the foot of the page, whatever came above.
  const double lineY = size.height - page.Mm(14);
  c.SetPen({kBlack, page.Mm(0.2)});
  const double half = size.width / 2;
  // Two columns, the second starting 5 mm right of the middle. Each has a name line ending 30 mm
  // short of half the page's width and a 20 mm date line after it.
  for (const auto& [x, who] : {std::pair{0.0, "Tested by"}, std::pair{half + page.Mm(5), "Witnessed by"}}) {
    c.DrawLine({x, lineY}, {x + half - page.Mm(30), lineY});
    c.DrawLine({x + half - page.Mm(25), lineY}, {x + half - page.Mm(5), lineY});
    c.SetFont(Small());
    c.SetPen({kGrey});
    c.DrawText(PointF{x, lineY + page.Mm(0.8)}, std::string(who) + " (name, signature)");
    c.DrawText(PointF{x + half - page.Mm(25), lineY + page.Mm(0.8)}, "Date");
    c.SetPen({kBlack, page.Mm(0.2)});
  }
  c.SetFont(Small());
  c.SetPen({kGrey});
  c.DrawText(RectF{0, size.height - page.Mm(4), size.width, page.Mm(4)}, align::kLeft | align::kVCenter,
             programTitle + " - printed " + printedAt);
  // The history page needs a history of this very asset; otherwise only the record page was drawn.
  if (!history || !asset || history->asset.id != asset->id) return 1;
  const AssetHistory upTo = HistoryUpTo(*history, run);
  // HistoryUpTo keeps the runs up to this one, and fewer than two give no history page.
  if (upTo.runs.size() < 2) return 1;
  pages.NewPage();
  RenderHistoryPage(pages, run, upTo, printedAt, programTitle, numbers);
  return 2;
}

}  // namespace kelvatrix
