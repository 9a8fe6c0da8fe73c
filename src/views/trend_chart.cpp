#include "views/trend_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "views/calendar.h"
#include "views/log_scale.h"

namespace kelvatrix {
namespace {

constexpr Rgb kTrendAxis{64, 64, 68};
constexpr Rgb kTrendGrid{226, 226, 226};
constexpr Rgb kResistance{0, 128, 0};
constexpr Rgb kPi{0, 70, 190};
constexpr Rgb kDar{200, 120, 0};
constexpr Rgb kFailed{200, 0, 0};
constexpr Rgb kLimit{200, 0, 0};

// The date axis's ticks: the first of a year over a long span, of a month over a shorter
// one, of a day over a few weeks; with their labels, no more than `most` of them, so that
// a narrow window does not write them over each other.
std::vector<std::pair<double, std::string>> DateTicks(double from, double to, int most) {
  std::vector<std::pair<double, std::string>> ticks;
  most = std::max(most, 2);
  int y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(static_cast<long>(std::floor(from)), y, m, d);
  const double span = to - from;
  char text[32];
  // The smallest of 1, 2, 5, 10, 20, 50... units that leaves at most `most` ticks.
  const auto stepFor = [&](double units) {
    for (long decade = 1;; decade *= 10) {
      for (const long step : {decade, 2 * decade, 5 * decade}) {
        if (units / static_cast<double>(step) <= most || step > 1000000) return step;
      }
    }
  };
  if (span > 3 * 365) {
    const long step = stepFor(span / 365.25);
    for (long year = (y / step + 1) * step; DaysFromCivil(static_cast<int>(year), 1, 1) <= to; year += step) {
      std::snprintf(text, sizeof text, "%ld", year);
      ticks.emplace_back(DaysFromCivil(static_cast<int>(year), 1, 1), text);
    }
  } else if (span > 60) {
    long step = stepFor(span / 30.4);
    for (const long fits : {1L, 2L, 3L, 6L, 12L}) {
      if (fits >= step) {
        step = fits;
        break;
      }
    }
    for (long day = DaysFromCivil(y, m, 1);; ) {
      int ty = 0;
      unsigned tm = 0, td = 0;
      CivilFromDays(day, ty, tm, td);
      tm += 1;
      if (tm > 12) tm = 1, ++ty;
      day = DaysFromCivil(ty, tm, 1);
      if (day > to) break;
      if ((tm - 1) % step) continue;
      std::snprintf(text, sizeof text, "%04d-%02u", ty, tm);
      ticks.emplace_back(day, text);
    }
  } else {
    const long step = span > 14 && stepFor(span) < 7 ? 7 : stepFor(span);
    for (long day = static_cast<long>(std::ceil(from)); day <= to; day += step) {
      int ty = 0;
      unsigned tm = 0, td = 0;
      CivilFromDays(day, ty, tm, td);
      std::snprintf(text, sizeof text, "%04d-%02u-%02u", ty, tm, td);
      ticks.emplace_back(day, text);
    }
  }
  return ticks;
}

void Marker(Canvas& canvas, PointF at, double size, Rgb colour, bool failed, bool dense) {
  if (failed) {
    canvas.FillRect({at.x - size, at.y - size, 2 * size, 2 * size}, kFailed);
    return;
  }
  // Runs closer than a marker's width: a dot each, which draws at a fraction of a ring's cost.
  if (dense) {
    canvas.FillRect({at.x - 1, at.y - 1, 2, 2}, colour);
    return;
  }
  canvas.SetPen({colour, 1.5});
  canvas.DrawEllipse({at.x - size, at.y - size, 2 * size, 2 * size});
}

}  // namespace

std::optional<double> TrendDay(const std::string& localTime) { return DayOfLocalTime(localTime); }

void DrawTrend(Canvas& canvas, const RectF& area, const std::vector<TrendPoint>& points, const TrendLimits& limits,
               const TrendStyle& style, const NumberFormat& numbers, const std::optional<TrendFit>& fit) {
  const FontMetrics metrics = canvas.Metrics(style.font);
  canvas.SetFont(style.font);
  const double line = metrics.lineSpacing;
  const double labelWidth = canvas.Advance(style.font, "100,000") + 8;
  const double left = area.left + line + labelWidth;
  const double right = area.Right() - 8;
  const double bottom = area.Bottom() - 1.5 * line;
  const double gap = line;
  const double upperTop = area.top + line;
  const double upperBottom = upperTop + (bottom - upperTop - gap) * 0.6;
  const RectF upper = RectF::FromEdges(left, upperTop, right, upperBottom);
  const RectF lower = RectF::FromEdges(left, upperBottom + gap + line, right, bottom);
  if (upper.Empty() || lower.Empty()) return;

  // The dates: a day either side of the runs, so the first and last show whole.
  double from = 0, to = 1;
  if (!points.empty()) {
    from = points.front().day;
    to = points.front().day;
    for (const TrendPoint& point : points) from = std::min(from, point.day), to = std::max(to, point.day);
  }
  // The fitted line runs on to where it reaches the limit, if that is within ten years.
  double fitEnd = fit ? fit->toDay : 0;
  if (fit && fit->crossingDay && *fit->crossingDay > fit->toDay && *fit->crossingDay < to + 3653) {
    fitEnd = *fit->crossingDay;
    to = std::max(to, fitEnd);
  }
  const double margin = std::max(1.0, (to - from) * 0.04);
  from -= margin;
  to += margin;
  const auto xOf = [&](double day) { return left + (day - from) / (to - from) * (right - left); };

  // Upper: the resistance on its decades; the limit among them.
  std::vector<double> resistances;
  for (const TrendPoint& point : points) {
    if (point.resistance) resistances.push_back(*point.resistance);
  }
  // The limit inside the decades, not on their frame: half of it is taken in too.
  if (limits.resistance) resistances.push_back(*limits.resistance), resistances.push_back(*limits.resistance / 2);
  const auto fitted = [&](double day) { return std::exp(fit->intercept + fit->slopePerDay * (day - fit->fromDay)); };
  if (fit) resistances.push_back(fitted(fit->fromDay)), resistances.push_back(fitted(fitEnd));
  const LogScale scale = LogScale::Spanning(resistances);
  const auto yUpper = [&](double megaOhm) { return upper.Bottom() - scale.Fraction(megaOhm) * upper.height; };
  canvas.SetPen({kTrendGrid});
  for (const LogScale::Label& label : scale.Labels()) {
    canvas.DrawLine({upper.left, yUpper(label.value)}, {upper.Right(), yUpper(label.value)});
  }
  canvas.SetPen({kTrendAxis});
  for (const LogScale::Label& label : scale.Labels()) {
    canvas.DrawText(RectF{area.left + line, yUpper(label.value) - line / 2, labelWidth - 4, line},
                    align::kRight | align::kVCenter, FormatGrouped(label.value, label.decimals, numbers));
  }
  canvas.DrawText(RectF{upper.left, area.top, upper.width, line}, align::kLeft | align::kVCenter, style.resistanceTitle);
  const bool anyResistance = std::any_of(points.begin(), points.end(),
                                         [](const TrendPoint& p) { return p.resistance || p.overRange; });
  if (!points.empty() && !anyResistance) {
    canvas.DrawText(upper, align::kCenter | align::kVCenter, style.noResistance);
  }

  // Lower: PI and DAR from 0 to a whole number above both, and their limits. Whatever the
  // figures, the axis has a handful of steps: a ratio of 3e10 read from a shared
  // database is drawn at its top, not counted up to.
  double ratioTop = 2;
  const auto plausible = [](const std::optional<double>& ratio) {
    return ratio && std::isfinite(*ratio) && *ratio >= 0 ? *ratio : 0.0;
  };
  for (const TrendPoint& point : points) ratioTop = std::max({ratioTop, plausible(point.pi), plausible(point.dar)});
  ratioTop = std::ceil(std::min(std::max({ratioTop, plausible(limits.pi), plausible(limits.dar)}), 1e6) + 0.001);
  const auto yLower = [&](double ratio) { return lower.Bottom() - std::min(ratio, ratioTop) / ratioTop * lower.height; };
  double ratioStep = 1;
  while (ratioTop / ratioStep > 10) ratioStep *= 2;
  for (double ratio = 0; ratio <= ratioTop; ratio += ratioStep) {
    canvas.SetPen({kTrendGrid});
    canvas.DrawLine({lower.left, yLower(ratio)}, {lower.Right(), yLower(ratio)});
    canvas.SetPen({kTrendAxis});
    canvas.DrawText(RectF{area.left + line, yLower(ratio) - line / 2, labelWidth - 4, line},
                    align::kRight | align::kVCenter, FormatGrouped(ratio, 0, numbers));
  }
  canvas.SetPen({kPi});
  canvas.DrawText(RectF{lower.left, lower.top - line, lower.width / 2, line}, align::kLeft | align::kVCenter, "PI");
  canvas.SetPen({kDar});
  canvas.DrawText(RectF{lower.left + canvas.Advance(style.font, "PI  "), lower.top - line, lower.width / 2, line},
                  align::kLeft | align::kVCenter, "DAR");

  // The dates under both.
  const int dateLabels = static_cast<int>((right - left) / (canvas.Advance(style.font, "2026-12-31") + 2 * line));
  double lastLabelRight = area.left;
  for (const auto& [day, text] : DateTicks(from, to, dateLabels)) {
    const double x = xOf(day);
    canvas.SetPen({kTrendGrid});
    canvas.DrawLine({x, upper.top}, {x, upper.Bottom()});
    canvas.DrawLine({x, lower.top}, {x, lower.Bottom()});
    canvas.SetPen({kTrendAxis});
    // A label at an end is moved in, whole, rather than cut by the window's edge.
    const double width = canvas.Advance(style.font, text) + 4;
    const double labelLeft = std::clamp(x - width / 2, area.left, std::max(area.left, area.Right() - width));
    if (labelLeft < lastLabelRight) continue;
    canvas.DrawText(RectF{labelLeft, bottom + 2, width, line}, align::kCenter, text);
    lastLabelRight = labelLeft + width;
  }
  canvas.SetPen({kTrendAxis});
  canvas.DrawRect(upper);
  canvas.DrawRect(lower);

  // The limits, dotted.
  canvas.SetPen({kLimit, 1, LineStyle::Dot});
  if (limits.resistance) {
    canvas.DrawLine({upper.left, yUpper(*limits.resistance)}, {upper.Right(), yUpper(*limits.resistance)});
  }
  if (limits.pi) canvas.DrawLine({lower.left, yLower(*limits.pi)}, {lower.Right(), yLower(*limits.pi)});
  if (limits.dar) canvas.DrawLine({lower.left, yLower(*limits.dar)}, {lower.Right(), yLower(*limits.dar)});

  // The fitted line, dotted in the resistance's colour, and the day it reaches the limit.
  if (fit) {
    std::vector<PointF> path;
    for (int step = 0; step <= 40; ++step) {
      const double day = fit->fromDay + (fitEnd - fit->fromDay) * step / 40;
      path.push_back({xOf(day), yUpper(fitted(day))});
    }
    canvas.SetPen({kResistance, 1, LineStyle::Dot});
    canvas.DrawPolyline(path);
    if (fit->crossingDay && limits.resistance && *fit->crossingDay <= to && *fit->crossingDay >= from) {
      const PointF at{xOf(*fit->crossingDay), yUpper(*limits.resistance)};
      canvas.SetPen({kLimit, 1});
      canvas.DrawLine({at.x, at.y - line / 2}, {at.x, at.y + line / 2});
      const bool past = *fit->crossingDay <= fit->toDay;
      const std::string text = (past ? "crossed about " : "forecast ") + DateOfDay(*fit->crossingDay);
      const double width = canvas.Advance(style.font, text) + 4;
      const double textLeft = std::clamp(at.x - width / 2, upper.left, std::max(upper.left, upper.Right() - width));
      canvas.DrawText(RectF{textLeft, at.y - 1.5 * line, width, line}, align::kCenter, text);
    }
  }

  // The runs: a line through each series, a marker a run, red squares for failed ones.
  const double size = std::max(2.5, line / 4);
  const auto series = [&](auto value, auto yOf, Rgb colour, auto failedOf) {
    std::vector<PointF> path;
    for (const TrendPoint& point : points) {
      if (const std::optional<double> v = value(point)) path.push_back({xOf(point.day), yOf(*v)});
    }
    canvas.SetPen({colour, 1});
    if (path.size() > 1) canvas.DrawPolyline(path);
    const bool dense = path.size() > 1 && (path.back().x - path.front().x) / static_cast<double>(path.size()) < 3 * size;
    std::size_t at = 0;
    for (const TrendPoint& point : points) {
      const bool failed = failedOf(point);
      if (value(point)) Marker(canvas, path[at++], dense && failed ? size * 0.6 : size, colour, failed, dense);
    }
  };
  const double top = std::pow(10.0, scale.LastDecade());
  series([&](const TrendPoint& p) { return p.overRange ? std::optional<double>(top) : p.resistance; }, yUpper,
         kResistance, [](const TrendPoint& p) { return p.failedResistance; });
  series([](const TrendPoint& p) { return p.pi; }, yLower, kPi, [](const TrendPoint& p) { return p.failedPi; });
  series([](const TrendPoint& p) { return p.dar; }, yLower, kDar, [](const TrendPoint& p) { return p.failedDar; });
}

}  // namespace kelvatrix
