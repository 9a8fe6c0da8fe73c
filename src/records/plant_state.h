#pragma once
// The plant's state: every asset with what its records say of it (overdue, due soon,
// Watch, the forecast of its trend), read in four queries whatever the number of runs,
// and listed most urgent first: overdue (longest first), due soon, Watch, the rest, the
// assets never tested last.

#include <optional>
#include <string>
#include <vector>

#include "platform/number_format.h"
#include "records/asset_outlook.h"
#include "store/record_store.h"

namespace kelvatrix {

struct PlantState {
  PlantSettings plant;
  std::vector<AssetOutlook> assets;
};

// `today`: a day number (days since 1970-01-01).
PlantState ReadPlantState(RecordStore& store, double today, const NumberFormat& numbers = {});
// The same, worked out from what was read.
PlantState PlantStateOf(const PlantSettings& plant, const std::vector<Asset>& assets,
                        const std::vector<TestRun>& runsByAsset, const std::vector<Profile>& profiles, double today,
                        const NumberFormat& numbers = {});

// The asset's minimum R(60 s) (its own, else its profile's) brought to `baseC` by the
// profile's correction; nothing where it has none or it cannot be brought there.
std::optional<double> MinimumResistanceAt(const Profile& profile, const AssetRating& rating, double baseC);

// The state as lines for the command line: a header, then an asset a line, the fields
// separated by `separator` ('\t', or ',' as CSV with its quotes).
std::string PlantStateText(const PlantState& state, char separator);

}  // namespace kelvatrix
