/*
 * Draws several runs of resistance over time on one chart. It first lays out a plot that leaves
 * room for the resistance labels, a title line, the time labels and one key line per run. It then
 * builds a LogScale from every reading that has a value and a time axis from 0 to the latest
 * second, at least 60. The grid and labels are drawn first, then each run's curve clipped to the
 * plot, then the key.
 */
#include "views/run_comparison.h"

#include <algorithm>
#include <cmath>

#include "views/log_scale.h"

namespace kelvatrix {
namespace {

constexpr Rgb kAxis{64, 64, 68};
constexpr Rgb kGrid{226, 226, 226};
constexpr Rgb kColours[] = {{0, 128, 0},   {0, 70, 190},  {200, 120, 0}, {150, 0, 150},
                             {0, 150, 160}, {120, 80, 40}, {220, 0, 90},  {90, 90, 90}};

// A step of 1, 2 or 5 times a power of ten giving about five ticks over `span`.
double TimeStep(double span) {
  // A span of 60 gives a rough step of 12 and a power of 10; 10 is too small and 20 is taken, so
  // ticks fall at 0, 20, 40 and 60.
  const double rough = span / 5;
  const double power = std::pow(10, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 5.0}) {
    if (m * power >= rough) return m * power;
  }
  return 10 * power;
}

}  // namespace

// Colours repeat after the eight in kColours.
Rgb ComparedColour(std::size_t index) { return kColours[index % std::size(kColours)]; }

void DrawComparison(Canvas& canvas, const RectF& area, const std::vector<ComparedRun>& runs, const Font& font,
                    const NumberFormat& numbers) {
  const double line = canvas.Metrics(font).lineSpacing;
  canvas.SetFont(font);
  // The label column is as wide as the sample text "100,000" plus padding.
  const double labelWidth = canvas.Advance(font, "100,000") + 8;
  // One key line is reserved even when no run is given.
  const double keyHeight = line * static_cast<double>(std::max<std::size_t>(runs.size(), 1));
  const RectF plot = RectF::FromEdges(area.left + line + labelWidth, area.top + line * 1.5, area.Right() - 10,
                                      area.Bottom() - 2.5 * line - keyHeight);
  // An area too small for a plot draws nothing.
  if (plot.Empty()) return;

  std::vector<double> values;
  // The time axis spans at least 60 seconds.
  double lastSecond = 60;
  for (const ComparedRun& run : runs) {
    for (const RecordedReading& r : run.readings) {
      // Over-range readings add nothing to the resistance scale, but their seconds still lengthen
      // the time axis.
      if (r.megaOhm) values.push_back(*r.megaOhm);
      lastSecond = std::max(lastSecond, static_cast<double>(r.seconds));
    }
  }
  const LogScale scale = LogScale::Spanning(values);
  const auto xOf = [&](double s) { return plot.left + s / lastSecond * plot.width; };
  const auto yOf = [&](double megaOhm) { return plot.Bottom() - scale.Fraction(megaOhm) * plot.height; };

  for (const LogScale::Label& label : scale.Labels()) {
    canvas.SetPen({kGrid});
    canvas.DrawLine({plot.left, yOf(label.value)}, {plot.Right(), yOf(label.value)});
    canvas.SetPen({kAxis});
    canvas.DrawText(RectF{area.left + line, yOf(label.value) - line / 2, labelWidth - 4, line},
                    align::kRight | align::kVCenter, FormatGrouped(label.value, label.decimals, numbers));
  }
  const double step = TimeStep(lastSecond);
  // The small tolerance keeps the last tick, at lastSecond, when repeated addition lands just past
  // it.
  for (double s = 0; s <= lastSecond + step / 1000; s += step) {
    canvas.SetPen({kGrid});
    canvas.DrawLine({xOf(s), plot.top}, {xOf(s), plot.Bottom()});
    canvas.SetPen({kAxis});
    const std::string text = FormatGrouped(s, 0, numbers);
    const double width = canvas.Advance(font, text) + 4;
    canvas.DrawText(RectF{xOf(s) - width / 2, plot.Bottom() + 2, width, line}, align::kCenter, text);
  }
  canvas.SetPen({kAxis});
  canvas.DrawRect(plot);
  canvas.DrawText(RectF{plot.left, area.top, plot.width, line}, align::kLeft | align::kVCenter, "Resistance, M ohm");
  canvas.DrawText(RectF{plot.left, plot.Bottom() + line + 2, plot.width, line}, align::kCenter, "Time, s");

  // Each run's curve, broken where a reading is over range; its key below.
  canvas.SetClip(plot);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    canvas.SetPen({ComparedColour(i), 2});
    std::vector<PointF> path;
    // Only pieces of two or more points are drawn, so a single reading between two over-range ones
    // leaves no mark.
    const auto flush = [&] {
      if (path.size() > 1) canvas.DrawPolyline(path);
      path.clear();
    };
    for (const RecordedReading& r : runs[i].readings) {
      if (!r.megaOhm) {
        flush();
        continue;
      }
      path.push_back({xOf(r.seconds), yOf(*r.megaOhm)});
    }
    flush();
  }
  canvas.ClearClip();
  // The key starts below the time labels and the time axis title.
  double keyTop = plot.Bottom() + 2.2 * line;
  for (std::size_t i = 0; i < runs.size(); ++i, keyTop += line) {
    canvas.SetPen({ComparedColour(i), 3});
    canvas.DrawLine({plot.left, keyTop + line / 2}, {plot.left + 24, keyTop + line / 2});
    canvas.SetPen({kAxis});
    canvas.DrawText(RectF{plot.left + 30, keyTop, plot.width - 30, line}, align::kLeft | align::kVCenter,
                    runs[i].label);
  }
}

}  // namespace kelvatrix
