#pragma once
// A plant's test records after years of testing, made for the benchmarks and for trying
// the records window by hand: ASSETS motors, generators and cables, each tested every few
// weeks between 2017 and 2026 (some stopped earlier) with a 600-reading run whose figures, correction and
// verdict are worked out as a download's are. Some windings age and end below their
// limits; the winding temperature varies with the season.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "records/run_record.h"
#include "store/record_store.h"

namespace plant {

inline kelvatrix::Asset AssetNumber(int index) {
  static const char* const kDescriptions[] = {"Boiler feed pump motor", "Cooling water pump 3", "Induced draft fan",
                                              "Generator 2 stator",     "Coal mill motor",      "Feeder cable 11 kV"};
  kelvatrix::Asset asset;
  asset.tag = (index % 6 == 5 ? "C-" : index % 6 == 3 ? "G-" : "M-") + std::to_string(101 + index);
  asset.description = kDescriptions[index % 6];
  asset.location = "Unit " + std::to_string(1 + index % 3);
  kelvatrix::AssetRating& rating = asset.rating;
  rating.ratedKv = index % 6 == 3 ? 11.0 : 6.6;
  rating.insulation = kelvatrix::InsulationClass::F;
  rating.winding = kelvatrix::WindingForm::FormWound;
  rating.era = kelvatrix::WindingEra::From1970;
  if (index % 6 == 5) {
    // A cable: no standard limit; the plant's own at 20 degC.
    rating.kind = kelvatrix::AssetKind::Cable;
    rating.baseTemperatureC = 20;
    rating.own.minResistanceMegaOhm = 1000;
  }
  return asset;
}

// The `number`th of `count` runs of asset `index` (its id `asset.id`).
inline kelvatrix::TestRun RunNumber(const kelvatrix::Asset& asset, int index, int number, int count) {
  // From 2017-01-02 to late 2026, or up to a year and a quarter before: some assets are
  // due, some overdue.
  const double span = (9.8 - 0.3 * (index % 5)) * 365;
  const int day = static_cast<int>(span * number / std::max(count, 1));
  const double years = day / 365.0;
  // Ageing: most windings lose a little a year; every seventh falls fast and fails late.
  const double ageing = index % 7 == 3 ? std::exp(-years * 0.95) : std::exp(-years * 0.05);
  const double season = std::sin(day / 365.0 * 6.2832);
  const double windingC = 28 + 12 * season + (number % 5);
  const double temperature = std::pow(0.5, (windingC - 30) / 10);  // colder reads higher
  const double top = 38600 * ageing * temperature * (0.9 + 0.02 * (index % 10));
  // A dry, clean winding keeps absorbing current for minutes (PI about 2.6); an aged one
  // settles sooner.
  const double absorption = 0.55 + 0.3 * std::sqrt(ageing);
  std::vector<kelvatrix::RunRow> rows;
  char text[32];
  for (int t = 1; t <= 600; ++t) {
    std::snprintf(text, sizeof text, "%.*f", top < 100 ? 3 : 1, top * (1 - absorption * std::exp(-t / 200.0)));
    rows.push_back({std::to_string(t), "5000", text, "M ohm"});
  }
  int y = 2017, m = 1, d = 2 + day;
  static const int kMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (;;) {
    const int length = kMonth[m - 1] + (m == 2 && y % 4 == 0 ? 1 : 0);
    if (d <= length) break;
    d -= length;
    if (++m > 12) m = 1, ++y;
  }
  char when[48];
  std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:00", y, m, d, 7 + number % 9, number % 60);
  kelvatrix::RunConditions conditions{asset.tag, std::round(windingC), 40 + number % 30,
                                      number % 3 ? "A. Novak" : "J. Okafor", ""};
  return kelvatrix::RecordsOfDownload(rows, asset, conditions, {when, 60}, number % 2 ? "bench-1" : "bench-2")[0];
}

// Fills `store` with `runs` runs over `assets` assets; returns the assets' ids.
inline std::vector<std::int64_t> Fill(kelvatrix::RecordStore& store, int runs, int assets) {
  std::vector<kelvatrix::Asset> made;
  for (int a = 0; a < assets; ++a) {
    kelvatrix::Asset asset = AssetNumber(a);
    // An asset a download made already keeps its runs; the generator's join them.
    const std::optional<kelvatrix::Asset> there = store.AssetByTag(asset.tag);
    asset.id = there ? there->id : store.AddAsset(asset);
    made.push_back(asset);
  }
  for (int r = 0; r < runs; ++r) {
    const int a = r % assets;
    store.KeepRun(RunNumber(made[static_cast<std::size_t>(a)], a, r / assets, (runs + assets - 1) / assets));
  }
  std::vector<std::int64_t> ids;
  for (const kelvatrix::Asset& asset : made) ids.push_back(asset.id);
  return ids;
}

}  // namespace plant
