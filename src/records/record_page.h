#pragma once
// A test run's record on a page, as a plant files it or hands it to a customer: the
// asset and its identification, when and under what conditions it was tested, the
// figures as measured and corrected (and how), the limits and the verdict, the resistance
// over time on a logarithmic axis (readings over the meter's range marked along its top,
// not stretching it), the notes, and lines for the tester's and the witness's signatures.
// Drawn on the canvas, so both front ends print it.

#include <optional>
#include <string>

#include "draw/canvas.h"
#include "export/print_jobs.h"
#include "platform/number_format.h"
#include "records/asset_history.h"
#include "store/profile_record.h"
#include "store/test_record.h"

namespace kelvatrix {

inline constexpr const char* kRecordPageTitle = "Insulation resistance test record";

// The page's paper: A4 portrait, 15 mm margins.
PageSetup RecordPageSetup();

// Draws `run` (with its readings) of `asset` on the current page of `pages`; returns 1, the
// number of pages. `printedAt` is the time of printing as the user writes it. Where the
// asset as it is now would judge the run otherwise, the page says so: by `assetsProfile`,
// the profile the asset names as the records hold it (needed for a plant's own; without
// it such a run is not judged again here). With `history`, the asset's, and other runs
// before this one, a second page shows them (history_page.h); returns 2 then.
int RenderRecordPage(PageCanvas& pages, const TestRun& run, const std::optional<Asset>& asset,
                     const std::string& printedAt, const std::string& programTitle, const NumberFormat& numbers = {},
                     const Profile* assetsProfile = nullptr, const AssetHistory* history = nullptr);

// The run's job title, as print files are named after it: "Record 12 M-101".
std::string RecordJobTitle(const TestRun& run, const std::optional<Asset>& asset);

}  // namespace kelvatrix
