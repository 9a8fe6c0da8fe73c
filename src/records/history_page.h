#pragma once
// The second page of a run's printed record: its asset's history as it stood when the run
// was taken. The trend of R(60 s) at the base temperature, PI and DAR against the limits,
// with the line fitted through R(60 s) and the date it crosses the minimum; whether the
// run is a Watch and why; the asset's last runs in a small table, the printed one marked.

#include <string>

#include "records/asset_history.h"

namespace kelvatrix {

// The runs a record of `run` shows: the history up to and including it.
AssetHistory HistoryUpTo(const AssetHistory& history, const TestRun& run);

// Draws the page on the current page of `pages`.
void RenderHistoryPage(PageCanvas& pages, const TestRun& run, const AssetHistory& history, const std::string& printedAt,
                       const std::string& programTitle, const NumberFormat& numbers = {});

}  // namespace kelvatrix
