#pragma once
// The plant's own figures for what its records say beyond a verdict, kept in the records
// (table `plant_setting`, a row a figure) so that every bench of the plant uses the same:
// the test interval an asset has unless it names its own, and the falls that make a run a
// Watch. Standard library only.

#include <optional>
#include <string>

namespace kelvatrix {

struct PlantSettings {
  int intervalMonths = 12;  // an asset's test interval unless it has its own
  double watchFall = 0.5;   // R(60 s) fallen by this part of the previous comparable run's
  double piFall = 0.25;     // PI fallen below the first recorded by more than this part of it
};

// A test interval in whole months, 1 to 240 (twenty years); nothing for any other figure,
// typed or found in the records.
std::optional<int> TestIntervalMonths(std::optional<double> months);

// What is wrong with the figures, in words; nothing: they may be kept.
std::optional<std::string> PlantSettingsProblem(const PlantSettings& plant);

// The names the figures are kept under.
inline constexpr const char* kIntervalSetting = "test_interval_months";
inline constexpr const char* kWatchFallSetting = "watch_fall";
inline constexpr const char* kPiFallSetting = "pi_fall";

}  // namespace kelvatrix
