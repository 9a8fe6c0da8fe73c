#pragma once
// The forms the operator fills about the test records: a run's asset and conditions (before
// a download or after it, and for a kept run), and an asset's details and limits. Each is
// a list of labelled fields a front end shows in one dialog; what was typed is read back
// here, with numbers as the user writes them, so both front ends accept the same input
// and refuse it with the same words.

#include <optional>
#include <string>
#include <vector>

#include "platform/number_format.h"
#include "records/run_record.h"
#include "store/test_record.h"

namespace kelvatrix {

struct FormField {
  enum class Kind {
    Text,
    Number,  // as the user writes numbers; empty: not given
    Choice,  // one of `choices`
    Asset,   // an asset's tag, typed or chosen from `choices` ("TAG  description")
    Notes,   // several lines
  };
  std::string label;
  Kind kind = Kind::Text;
  std::string value;
  std::vector<std::string> choices;
};

struct Form {
  std::string caption;
  std::vector<FormField> fields;
  std::string focus;  // the field the operator starts in (one refused); empty: the first

  // The field labelled `label`; raises std::out_of_range for one the form does not have.
  FormField& Field(const std::string& label);
  const FormField& Field(const std::string& label) const;
};

// Shows a form to the operator, who changes its values: true for OK, false for Cancel.
class FormDialogs {
 public:
  virtual ~FormDialogs() = default;
  virtual bool Edit(Form& form) = 0;
};

namespace field {
inline constexpr const char* kAsset = "Asset";
inline constexpr const char* kOperator = "Operator";
inline constexpr const char* kWinding = "Winding temperature, \u00b0C";
inline constexpr const char* kHumidity = "Relative humidity, %";
inline constexpr const char* kNotes = "Notes";

inline constexpr const char* kTag = "Tag";
inline constexpr const char* kDescription = "Description";
inline constexpr const char* kLocation = "Location";
inline constexpr const char* kKind = "Kind";
inline constexpr const char* kRatedKv = "Rated voltage, kV";
inline constexpr const char* kClass = "Insulation class";
inline constexpr const char* kForm = "Winding";
inline constexpr const char* kEra = "Built";
inline constexpr const char* kBase = "Base temperature, \u00b0C";
inline constexpr const char* kOwnResistance = "Plant's minimum R(60 s), M ohm";
inline constexpr const char* kOwnPi = "Plant's minimum PI";
inline constexpr const char* kOwnDar = "Plant's minimum DAR";
inline constexpr const char* kProfile = "Judged by";
// Empty: the plant's interval.
inline constexpr const char* kInterval = "Test interval, months";
// The profile choice that leaves an asset to its kind's default.
inline constexpr const char* kKindsProfile = "its kind's profile";
}  // namespace field

// What the operator typed, without the spaces and line ends around it.
std::string TrimmedText(const std::string& text);

// A number as the user writes it ("12,5" under a decimal comma; a point is taken too);
// nothing for text that is no number or could be two (ReadTypedNumber).
std::optional<double> UserNumber(const std::string& text, const NumberFormat& numbers);
// A number written for the user, without digit groups and without trailing zeros.
std::string UserNumberText(double value, const NumberFormat& numbers);

// The choice an asset is offered under ("M-101  Boiler feed pump motor").
std::string AssetChoice(const Asset& asset);
// Whether `text` is found in the asset's tag or description, letters of any case (Latin,
// Greek, Cyrillic). Empty text matches every asset.
bool AssetMatches(const Asset& asset, const std::string& text);

// The form of a run's asset and conditions, the assets to choose from offered.
Form ConditionsForm(const std::string& caption, const RunConditions& conditions, const std::vector<Asset>& assets,
                    const NumberFormat& numbers);
// What the conditions form says; the text of what is wrong with it instead, if anything.
struct ConditionsRead {
  RunConditions conditions;
  std::string problem;
  std::string field;  // the field the problem is in
};
ConditionsRead ReadConditionsForm(const Form& form, const NumberFormat& numbers);

// The form of an asset's details and limits.
// `profiles`: the names an asset may be judged by (empty: the built-in ones); its kind's
// default is offered first.
Form AssetForm(const std::string& caption, const Asset& asset, const NumberFormat& numbers,
               const std::vector<std::string>& profiles = {});
struct AssetRead {
  Asset asset;  // the id is the one the form was made from
  std::string problem;
  std::string field;  // the field the problem is in
};
AssetRead ReadAssetForm(const Form& form, const Asset& original, const NumberFormat& numbers);

}  // namespace kelvatrix
