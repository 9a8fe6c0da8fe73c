#pragma once
// The form the plant's figures are changed in: the test interval an asset has unless it
// names its own, and the falls that make a run a Watch, typed as percentages in the
// user's numbers. What the records would refuse is refused here, in its field.

#include <string>

#include "app/record_forms.h"
#include "store/plant_settings.h"

namespace kelvatrix {

namespace plant_field {
inline constexpr const char* kInterval = "Test interval, months";
inline constexpr const char* kWatchFall = "Watch a fall of R(60 s) of, %";
// Below the first PI recorded.
inline constexpr const char* kPiFall = "Watch a fall of PI of over, %";
}  // namespace plant_field

Form PlantForm(const PlantSettings& plant, const NumberFormat& numbers);

struct PlantRead {
  PlantSettings plant;
  std::string problem;
  std::string field;  // the field the problem is in
};
PlantRead ReadPlantForm(const Form& form, const NumberFormat& numbers);

// The figures in one sentence, as every reason and listing names them.
std::string PlantSettingsText(const PlantSettings& plant, const NumberFormat& numbers = {});

}  // namespace kelvatrix
