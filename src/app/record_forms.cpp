/*
 * Builds the forms for run conditions and asset details from records and reads them back, trimming
 * text and parsing numbers with the NumberFormat's decimal. Each reader fills an answer and keeps
 * only the first problem, with its field's label, so the caller shows one message and puts focus
 * there. Unknown choice values travel as empty text in records and as "not known" on the form. A
 * chosen asset is written as its tag, two spaces and its description; the conditions reader cuts
 * at the first double space to get the tag back.
 */
#include "app/record_forms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/case_folding.h"
#include "records/insulation_assessment.h"
#include "records/profile.h"

namespace kelvatrix {
namespace {

// An absent value shows as an empty field.
std::string OptionalText(const std::optional<double>& value, const NumberFormat& numbers) {
  return value ? UserNumberText(*value, numbers) : std::string();
}

// Reads the number field `label`: nothing when empty; `problem` set for other text.
template <typename Read>
std::optional<double> NumberField(const Form& form, const char* label, const NumberFormat& numbers, Read& read) {
  // An empty field gives nothing without a problem; only the first problem of the whole form is
  // recorded, later ones are dropped.
  const TypedNumber typed = ReadTypedNumber(form.Field(label).value, numbers);
  if (!typed.problem.empty() && read.problem.empty()) {
    read.problem = std::string(label) + ": " + typed.problem + ".";
    read.field = label;
  }
  return typed.value;
}

// The tables keep "" for what is not known; the form offers it in words.
constexpr const char* kNotKnown = "not known";

// Shown and Kept are inverses: "" shows as "not known", and "not known" is kept as "".
std::string Shown(const std::string& name) { return name.empty() ? kNotKnown : name; }
std::string Kept(const std::string& shown) { return shown == kNotKnown ? std::string() : shown; }

// The choices appear in the order of `values`, each name passed through Shown.
template <typename Enum, typename Name>
std::vector<std::string> NamesOf(std::initializer_list<Enum> values, Name name) {
  std::vector<std::string> names;
  for (Enum value : values) names.push_back(Shown(name(value)));
  return names;
}

}  // namespace

std::string TrimmedText(const std::string& text) {
  // Spaces, tabs and line ends are cut from both ends: "  M-103 \n" gives "M-103", and text of
  // only those characters gives "".
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

FormField& Form::Field(const std::string& label) {
  for (FormField& f : fields) {
    if (f.label == label) return f;
  }
  // A missing label is a programming error, thrown as std::out_of_range; the const overload reuses
  // this search.
  throw std::out_of_range("the form has no field " + label);
}

const FormField& Form::Field(const std::string& label) const { return const_cast<Form&>(*this).Field(label); }

std::optional<double> UserNumber(const std::string& text, const NumberFormat& numbers) {
  return ReadTypedNumber(text, numbers).value;
}

std::string UserNumberText(double value, const NumberFormat& numbers) {
  char text[64];
  // "%.10g" keeps ten significant digits and drops trailing zeros, so 2.50 becomes "2.5", and then
  // "2,5" when numbers.decimal is ",".
  std::snprintf(text, sizeof text, "%.10g", value);
  std::string result = text;
  const auto point = result.find('.');
  if (point != std::string::npos) result.replace(point, 1, numbers.decimal);
  return result;
}

std::string AssetChoice(const Asset& asset) {
  // The two spaces are what ReadConditionsForm cuts at: "M-103  Boiler feed pump" is read back as
  // "M-103".
  return asset.description.empty() ? asset.tag : asset.tag + "  " + asset.description;
}

bool AssetMatches(const Asset& asset, const std::string& text) {
  // The typed text is trimmed and then sought with ContainsFolded in the tag, then in the
  // description.
  const std::string wanted = TrimmedText(text);
  return ContainsFolded(asset.tag, wanted) || ContainsFolded(asset.description, wanted);
}

Form ConditionsForm(const std::string& caption, const RunConditions& conditions, const std::vector<Asset>& assets,
                    const NumberFormat& numbers) {
  Form form{caption, {}, {}};
  // The asset field keeps the typed tag as its value and offers every asset as a choice.
  FormField asset{field::kAsset, FormField::Kind::Asset, conditions.assetTag, {}};
  for (const Asset& a : assets) asset.choices.push_back(AssetChoice(a));
  form.fields.push_back(std::move(asset));
  form.fields.push_back({field::kOperator, FormField::Kind::Text, conditions.operatorName, {}});
  form.fields.push_back({field::kWinding, FormField::Kind::Number, OptionalText(conditions.windingC, numbers), {}});
  form.fields.push_back({field::kHumidity, FormField::Kind::Number, OptionalText(conditions.humidityPercent, numbers), {}});
  form.fields.push_back({field::kNotes, FormField::Kind::Notes, conditions.notes, {}});
  return form;
}

ConditionsRead ReadConditionsForm(const Form& form, const NumberFormat& numbers) {
  ConditionsRead read;
  RunConditions& c = read.conditions;
  // A chosen asset reads "TAG  description"; its tag is what is kept.
  c.assetTag = TrimmedText(form.Field(field::kAsset).value);
  // A typed tag without a double space is kept whole.
  if (const auto gap = c.assetTag.find("  "); gap != std::string::npos) c.assetTag.resize(gap);
  c.operatorName = TrimmedText(form.Field(field::kOperator).value);
  c.windingC = NumberField(form, field::kWinding, numbers, read);
  c.humidityPercent = NumberField(form, field::kHumidity, numbers, read);
  c.notes = form.Field(field::kNotes).value;
  // Keeps only the first refusal, so number problems found by NumberField above outrank these
  // range checks.
  const auto refuse = [&](const char* label, const std::string& problem) {
    if (!read.problem.empty()) return;
    read.problem = std::string(label) + ": " + problem;
    read.field = label;
  };
  // A winding temperature outside kLowestWindingC to kHighestWindingC is refused; an empty field
  // is not.
  if (c.windingC && (*c.windingC < kLowestWindingC || *c.windingC > kHighestWindingC)) {
    refuse(field::kWinding, "a winding is tested between " + UserNumberText(kLowestWindingC, numbers) + " and " +
                                UserNumberText(kHighestWindingC, numbers) + " \u00b0C.");
  }
  if (c.humidityPercent && (*c.humidityPercent < 0 || *c.humidityPercent > 100)) refuse(field::kHumidity, "between 0 and 100.");
  // What no records database would take is refused here, not found when the run is kept.
  const ConditionsProblem problem = CheckConditions(c);
  // Only problems CheckConditions ties to the asset or the operator are refused here.
  if (problem.field == ConditionsProblem::Field::Asset) refuse(field::kAsset, problem.text + ".");
  if (problem.field == ConditionsProblem::Field::Operator) refuse(field::kOperator, problem.text + ".");
  return read;
}

Form AssetForm(const std::string& caption, const Asset& asset, const NumberFormat& numbers,
               const std::vector<std::string>& profiles) {
  // The first choice is field::kKindsProfile, then the given names, or the built-in profiles'
  // names when none are given.
  std::vector<std::string> profileChoices{field::kKindsProfile};
  if (profiles.empty()) {
    for (const Profile& profile : BuiltInProfiles()) profileChoices.push_back(profile.name);
  } else {
    profileChoices.insert(profileChoices.end(), profiles.begin(), profiles.end());
  }
  // A profile the list no longer has stays the asset's until another is chosen.
  const std::string& named = asset.rating.profile;
  if (!named.empty() && std::find(profileChoices.begin(), profileChoices.end(), named) == profileChoices.end())
    profileChoices.push_back(named);
  const AssetRating& r = asset.rating;
  using K = FormField::Kind;
  Form form{caption, {}, {}};
  form.fields = {
      {field::kTag, K::Text, asset.tag, {}},
      {field::kDescription, K::Text, asset.description, {}},
      {field::kLocation, K::Text, asset.location, {}},
      {field::kKind, K::Choice, Shown(KindName(r.kind)),
       NamesOf({AssetKind::RotatingMachine, AssetKind::Cable, AssetKind::Transformer, AssetKind::Other}, KindName)},
      {field::kRatedKv, K::Number, OptionalText(r.ratedKv, numbers), {}},
      {field::kClass, K::Choice, Shown(ClassName(r.insulation)),
       NamesOf({InsulationClass::NotKnown, InsulationClass::A, InsulationClass::B, InsulationClass::F,
                InsulationClass::H},
               ClassName)},
      {field::kForm, K::Choice, Shown(FormName(r.winding)),
       NamesOf({WindingForm::NotKnown, WindingForm::FormWound, WindingForm::RandomWound, WindingForm::Field},
               FormName)},
      {field::kEra, K::Choice, Shown(EraName(r.era)),
       NamesOf({WindingEra::NotKnown, WindingEra::Before1970, WindingEra::From1970}, EraName)},
      {field::kBase, K::Number, OptionalText(r.baseTemperatureC, numbers), {}},
      {field::kOwnResistance, K::Number, OptionalText(r.own.minResistanceMegaOhm, numbers), {}},
      {field::kOwnPi, K::Number, OptionalText(r.own.minPolarisationIndex, numbers), {}},
      {field::kOwnDar, K::Number, OptionalText(r.own.minAbsorptionRatio, numbers), {}},
      {field::kProfile, K::Choice, named.empty() ? std::string(field::kKindsProfile) : named, profileChoices},
      {field::kInterval, K::Number, r.testIntervalMonths ? std::to_string(*r.testIntervalMonths) : std::string(), {}},
  };
  return form;
}

AssetRead ReadAssetForm(const Form& form, const Asset& original, const NumberFormat& numbers) {
  // Starts from the original, so its id and anything not on the form carry through unchanged.
  AssetRead read{original, {}, {}};
  Asset& a = read.asset;
  AssetRating& r = a.rating;
  a.tag = TrimmedText(form.Field(field::kTag).value);
  a.description = TrimmedText(form.Field(field::kDescription).value);
  a.location = TrimmedText(form.Field(field::kLocation).value);
  // An empty tag is refused first; otherwise the tag is checked alone through CheckConditions with
  // empty conditions.
  if (a.tag.empty()) {
    read.problem = "An asset needs a tag.";
    read.field = field::kTag;
  } else if (const ConditionsProblem problem = CheckConditions({a.tag, {}, {}, {}, {}}); !problem.text.empty()) {
    read.problem = std::string(field::kTag) + ": " + problem.text + ".";
    read.field = field::kTag;
  }
  // A choice that names no value keeps the original's, and "not known" goes through Kept as "".
  r.kind = KindNamed(Kept(form.Field(field::kKind).value)).value_or(r.kind);
  r.insulation = ClassNamed(Kept(form.Field(field::kClass).value)).value_or(r.insulation);
  r.winding = FormNamed(Kept(form.Field(field::kForm).value)).value_or(r.winding);
  r.era = EraNamed(Kept(form.Field(field::kEra).value)).value_or(r.era);
  r.ratedKv = NumberField(form, field::kRatedKv, numbers, read);
  r.baseTemperatureC = NumberField(form, field::kBase, numbers, read);
  r.own.minResistanceMegaOhm = NumberField(form, field::kOwnResistance, numbers, read);
  r.own.minPolarisationIndex = NumberField(form, field::kOwnPi, numbers, read);
  r.own.minAbsorptionRatio = NumberField(form, field::kOwnDar, numbers, read);
  const std::optional<double> months = NumberField(form, field::kInterval, numbers, read);
  // A number that TestIntervalMonths turns into nothing is refused with the message below; an
  // empty field stays empty without a problem.
  r.testIntervalMonths = TestIntervalMonths(months);
  if (months && !r.testIntervalMonths && read.problem.empty()) {
    read.problem = std::string(field::kInterval) + ": it is 1 to 240 whole months, or empty for the plant's.";
    read.field = field::kInterval;
  }
  const std::string profile = form.Field(field::kProfile).value;
  // Choosing field::kKindsProfile is kept as an empty profile name.
  r.profile = profile == field::kKindsProfile ? std::string() : profile;
  // Zero counts too: a rated voltage of 0 kV is refused like a negative one.
  const auto negative = [](const std::optional<double>& v) { return v && *v <= 0; };
  if (read.problem.empty() && (negative(r.ratedKv) || negative(r.own.minResistanceMegaOhm) ||
                               negative(r.own.minPolarisationIndex) || negative(r.own.minAbsorptionRatio))) {
    read.problem = "A rated voltage and a plant's minimum are above zero.";
    // Focus goes to the first of the four fields, in this order, whose value is zero or less.
    for (const auto& [label, value] : {std::pair{field::kRatedKv, r.ratedKv}, {field::kOwnResistance, r.own.minResistanceMegaOhm},
                                       {field::kOwnPi, r.own.minPolarisationIndex}, {field::kOwnDar, r.own.minAbsorptionRatio}}) {
      if (negative(value) && read.field.empty()) read.field = label;
    }
  }
  return read;
}

}  // namespace kelvatrix
