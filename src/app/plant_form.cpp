/*
 * Turns the plant's settings into a three-field form and back: the falls are shown as the stored
 * fraction times 100 and read back divided by 100, and each figure is checked against its
 * inclusive range. Reading stops at the first problem, which names its field so the form can point
 * at it.
 */
#include "app/plant_form.h"

namespace kelvatrix {
namespace {

// A figure the form holds, or the problem with it in `read`.
std::optional<double> PlantFigure(const Form& form, const char* label, double low, double high, const std::string& range,
                             const NumberFormat& numbers, PlantRead& read) {
  // Once a problem is held, later figures are not read, so the first problem found is the one
  // reported and the rest return nothing.
  if (!read.problem.empty()) return std::nullopt;
  const TypedNumber typed = ReadTypedNumber(form.Field(label).value, numbers);
  std::string problem = typed.problem;
  if (problem.empty() && !typed.value) problem = "it is needed";
  // Bounds are inclusive: for the falls, 1 and 99 pass while 0.5 or 100 is refused as "1 to 99 %".
  if (problem.empty() && (*typed.value < low || *typed.value > high)) problem = "it is " + range;
  if (problem.empty()) return typed.value;
  read.problem = std::string(label) + ": " + problem + ".";
  read.field = label;
  return std::nullopt;
}

}  // namespace

Form PlantForm(const PlantSettings& plant, const NumberFormat& numbers) {
  using K = FormField::Kind;
  return Form{"The plant's figures",
              {{plant_field::kInterval, K::Number, std::to_string(plant.intervalMonths), {}},
               {plant_field::kWatchFall, K::Number, UserNumberText(plant.watchFall * 100, numbers), {}},
               {plant_field::kPiFall, K::Number, UserNumberText(plant.piFall * 100, numbers), {}}},
              {}};
}

PlantRead ReadPlantForm(const Form& form, const NumberFormat& numbers) {
  PlantRead read;
  const std::optional<double> typed =
      PlantFigure(form, plant_field::kInterval, 1, 240, "1 to 240 whole months", numbers, read);
  const std::optional<int> months = TestIntervalMonths(typed);
  // A figure inside 1 to 240 that TestIntervalMonths will not take is still refused, and since the
  // problem is now set, both falls below are skipped.
  if (typed && !months) {
    read.problem = std::string(plant_field::kInterval) + ": it is 1 to 240 whole months.";
    read.field = plant_field::kInterval;
  }
  const std::optional<double> watch = PlantFigure(form, plant_field::kWatchFall, 1, 99, "1 to 99 %", numbers, read);
  const std::optional<double> pi = PlantFigure(form, plant_field::kPiFall, 1, 99, "1 to 99 %", numbers, read);
  if (!read.problem.empty()) return read;
  read.plant = {*months, *watch / 100, *pi / 100};
  return read;
}

std::string PlantSettingsText(const PlantSettings& plant, const NumberFormat& numbers) {
  return "test interval " + std::to_string(plant.intervalMonths) + " months; Watch at a fall of R(60 s) of " +
         UserNumberText(plant.watchFall * 100, numbers) + " % or more against the previous comparable run, or of PI of more than " +
         UserNumberText(plant.piFall * 100, numbers) + " % below the first recorded";
}

}  // namespace kelvatrix
