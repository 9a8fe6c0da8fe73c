#pragma once
// Runs of one asset compared: each run's resistance over its time, overlaid on a
// logarithmic resistance axis over the seconds, a colour a run and a key naming each.
// Readings over the meter's range break a curve (they have no value to draw).

#include <optional>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "platform/number_format.h"
#include "store/test_record.h"

namespace kelvatrix {

struct ComparedRun {
  std::string label;  // "run 12, 2025-03-01"
  std::vector<RecordedReading> readings;
};

// The colour of the `index`th run compared.
Rgb ComparedColour(std::size_t index);

void DrawComparison(Canvas& canvas, const RectF& area, const std::vector<ComparedRun>& runs, const Font& font,
                    const NumberFormat& numbers = {});

}  // namespace kelvatrix
