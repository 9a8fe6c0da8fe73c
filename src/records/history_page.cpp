/*
 * Draws the one-page history of an asset for a printed run: a title with the run's number, a line
 * on how many runs the records held, the forecast and Watch texts, the trend chart, a table of the
 * newest runs, and a footer. HistoryUpTo cuts a history down to the runs up to the printed one.
 * RenderHistoryPage draws whatever history it is handed, so the counts, the forecast and the table
 * reflect exactly the runs passed in.
 */
#include "records/history_page.h"

#include <algorithm>

#include "records/insulation_assessment.h"
#include "records/page_writer.h"
#include "records/record_summary.h"
#include "records/run_record.h"

namespace kelvatrix {
namespace {

using namespace record_page;

// The table shows the ten newest runs; the rest are only counted below it.
constexpr std::size_t kRunsInTable = 10;
// Must match the place of "Verdict" both in `columns` and in `texts`; moving a column without this
// shifts the colour onto another field.
constexpr std::size_t kVerdictOfRun = 6;  // the table's column in the verdict's colour

}  // namespace

AssetHistory HistoryUpTo(const AssetHistory& history, const TestRun& run) {
  AssetHistory upTo = history;
  // Runs are kept oldest first; those after the printed one are not its history.
  const auto at = std::find_if(upTo.runs.begin(), upTo.runs.end(), [&](const TestRun& r) { return r.id == run.id; });
  // A run id not in the history keeps every run.
  if (at != upTo.runs.end()) upTo.runs.erase(at + 1, upTo.runs.end());
  return upTo;
}

void RenderHistoryPage(PageCanvas& pages, const TestRun& run, const AssetHistory& history, const std::string& printedAt,
                       const std::string& programTitle, const NumberFormat& numbers) {
  Canvas& c = pages.Drawing();
  const SizeF size = pages.PageSize();
  // Resolution is per inch, so this is device units per millimetre, which page.Mm uses.
  PageWriter page(c, size, pages.Resolution() / 25.4);

  page.Text(0, Title(), "History of " + history.asset.tag);
  c.SetFont(Title());
  c.SetPen({kBlack});
  // Drawn in the title's own line rectangle, aligned right, so it shares the line with the asset
  // tag; the Skip after it moves past that line, converting the height to millimetres.
  c.DrawText(RectF{0, 0, size.width, page.LineHeight(Title())}, align::kRight | align::kVCenter,
             "Run " + std::to_string(run.id));
  page.Skip(page.LineHeight(Title()) / page.Mm(1));
  page.Wrapped(Small(), "As the records stood when the run was taken: " + std::to_string(history.runs.size()) +
                            (history.runs.size() == 1 ? " run" : " runs") + ", judged by " + history.profile.name + ".",
               1);

  const TrendLimits limits = TrendLimitsOf(history.profile, history.asset.rating);
  const Forecast forecast = ForecastOf(history.runs, limits.resistance, numbers);
  const RunWatch watch = WatchIn(history, run.id, numbers);
  page.Heading("Trend");
  page.Wrapped(Body(), "Forecast: " + forecast.text + ".", 2);
  page.Wrapped(Body(), watch.watched ? "Watch: " + watch.reason + "." : "Not a Watch by the plant's figures.", 3);
  const double chartHeight = page.Mm(120);
  TrendStyle style;
  style.font = Font{"Arial", 8, true};
  style.resistanceTitle =
      "R(60 s) at " + CelsiusText(BaseOf(history.asset.rating, history.profile), numbers) + ", M ohm";
  // The chart starts 2 mm below the current line, and the Skip after it moves 2 mm past its
  // bottom.
  DrawTrend(c, RectF{0, page.Y() + page.Mm(2), size.width, chartHeight}, TrendOf(history.runs, limits), limits, style,
            numbers, FitOf(forecast));
  page.Skip(chartHeight / page.Mm(1) + 2);

  page.Heading("Last runs");
  // Each column's left edge as a fraction of the page width.
  const std::vector<std::pair<std::string, double>> columns{
      {"Run", 0},       {"Date", 0.07},   {"Test voltage", 0.24}, {"R(60 s) corrected", 0.38},
      {"PI", 0.56},     {"DAR", 0.64},    {"Verdict", 0.72},      {"Watch", 0.86}};
  c.SetFont(Small());
  c.SetPen({kGrey});
  for (const auto& [title, at] : columns) c.DrawText(PointF{at * size.width, page.Y()}, title);
  page.Skip(page.LineHeight(Small()) / page.Mm(1) + 0.5);
  const std::size_t first = history.runs.size() > kRunsInTable ? history.runs.size() - kRunsInTable : 0;
  // Counts down from the newest run to `first`, so the table reads newest first.
  for (std::size_t i = history.runs.size(); i-- > first;) {
    const TestRun& r = history.runs[i];
    const bool printed = r.id == run.id;
    // The printed run's row gets its own font, its last argument set only for that row.
    const Font font{"Arial", 8.5, true, printed};
    const std::vector<std::string> texts{
        std::to_string(r.id),
        r.takenAt.substr(0, 16),
        r.testVolts ? FormatGrouped(*r.testVolts, 0, numbers) + " V" : "-",
        r.r60Corrected ? MegaOhmText(r.r60Corrected, numbers) : "-",
        r.pi ? RatioText(r.pi, numbers) : "-",
        r.dar ? RatioText(r.dar, numbers) : "-",
        VerdictName(r.verdict),
        WatchOf(history.runs, i, history.plant, numbers).watched ? "Watch" : ""};
    c.SetFont(font);
    for (std::size_t k = 0; k < texts.size(); ++k) {
      const Rgb colour = k == kVerdictOfRun ? (r.verdict == VerdictKind::Pass ? kPass : r.verdict == VerdictKind::Fail ? kFail : kGrey)
                                : kBlack;
      c.SetPen({colour});
      c.DrawText(PointF{columns[k].second * size.width, page.Y()}, texts[k]);
    }
    page.Skip(page.LineHeight(font) / page.Mm(1));
  }
  // Only where runs were left out of the table.
  if (first > 0) page.Wrapped(Small(), "and " + std::to_string(first) + " earlier runs.", 1);

  c.SetFont(Small());
  c.SetPen({kGrey});
  // The footer sits in the bottom 4 mm of the page, whatever the body above it has reached.
  c.DrawText(RectF{0, size.height - page.Mm(4), size.width, page.Mm(4)}, align::kLeft | align::kVCenter,
             programTitle + " - printed " + printedAt);
}

}  // namespace kelvatrix
