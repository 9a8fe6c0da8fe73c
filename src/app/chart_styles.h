#pragma once
// How the two charts of a run look, in the main window and in a kept run's window alike.

#include "protocol/download.h"
#include "views/line_chart.h"

namespace kelvatrix {

inline LineChartStyle VoltageChartStyle() { return {"Voltage", {255, 0, 0}, "UNIT V", 0, 6000, 100}; }

inline LineChartStyle ResistanceChartStyle() {
  return {"Resistance", {0, 128, 0}, "UNIT M ohm", 0, Download::kInitialResistanceAxis, 1};
}

}  // namespace kelvatrix
