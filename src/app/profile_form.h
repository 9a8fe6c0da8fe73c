#pragma once
// The form a plant's own profile is made and changed in: its name and apparatus, the base
// temperature and how a reading is brought to it, the minimum R(60 s), the voltage classes,
// the PI and DAR minimums, which ratio DAR is, and where PI is waived. Tables are typed as
// rows separated by ";" and places by ":" ("10: 0,5; 20: 1" under a decimal comma),
// numbers as the user writes them. What no judgement could use is refused in the words
// the records refuse it with, in the field it is in.

#include <string>

#include "app/record_forms.h"
#include "store/profile_record.h"

namespace kelvatrix {

namespace profile_field {
inline constexpr const char* kName = "Name";
inline constexpr const char* kFor = "For";
inline constexpr const char* kSource = "Source";
inline constexpr const char* kBase = "Base temperature, \u00b0C";
inline constexpr const char* kCorrection = "Corrected by";
inline constexpr const char* kHalving = "Halves every, \u00b0C";
inline constexpr const char* kFactors = "Factors (\u00b0C: factor; ...)";
inline constexpr const char* kRuleOfThumb = "The correction is";
inline constexpr const char* kCorrectionSource = "Correction's source";
inline constexpr const char* kResistance = "Minimum R(60 s)";
inline constexpr const char* kFixed = "Fixed minimum R(60 s), M ohm";
inline constexpr const char* kRows = "Classes (rated V: test V: M ohm; ...)";
inline constexpr const char* kPolarisation = "Minimum PI";
inline constexpr const char* kPi = "Fixed minimum PI";
inline constexpr const char* kDar = "Minimum DAR";
inline constexpr const char* kDarIs = "DAR is";
inline constexpr const char* kWaived = "PI waived above, M ohm";
inline constexpr const char* kInterval = "Test interval, months";  // empty: the plant's
}  // namespace profile_field

Form ProfileForm(const std::string& caption, const Profile& profile, const NumberFormat& numbers);

struct ProfileRead {
  Profile profile;  // version and built-in as the form was made from
  std::string problem;
  std::string field;  // the field the problem is in
};
ProfileRead ReadProfileForm(const Form& form, const Profile& original, const NumberFormat& numbers);

// A table's rows as the form shows them, numbers as the user writes them.
std::string UserFactorsText(const std::vector<TemperatureFactor>& factors, const NumberFormat& numbers);
std::string UserRowsText(const std::vector<VoltageClassRow>& rows, const NumberFormat& numbers);

}  // namespace kelvatrix
