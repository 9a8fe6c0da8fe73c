/*
 * Builds the profile form from a Profile and reads it back into a copy of the one it was made
 * from. Numbers are written and read in the user's format, choices as enum names, and the factor
 * and voltage-class tables as text with rows split by ";" and places by ":". Reader keeps only the
 * first problem met, but reading goes on so every field still lands in the profile. Only when the
 * form itself is clean does ProfileProblem judge the whole profile, and FieldOfProblem maps its
 * words back to a field.
 */
#include "app/profile_form.h"

#include <sstream>

#include "records/profile.h"

namespace kelvatrix {
namespace {

namespace pf = profile_field;

constexpr const char* kPublished = "published";
constexpr const char* kRuleOfThumb = "a rule of thumb";

std::string Optional(const std::optional<double>& value, const NumberFormat& numbers) {
  return value ? UserNumberText(*value, numbers) : std::string();
}

// getline drops an empty last piece, so a trailing separator adds one: "10:" gives "10" and "",
// while an empty text gives no parts at all.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(TrimmedText(part));
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

// Turns a list of enum values into their names, in the given order, for a Choice field's options.
template <typename Enum, typename Name>
std::vector<std::string> Names(std::initializer_list<Enum> values, Name name) {
  std::vector<std::string> names;
  for (Enum value : values) names.push_back(name(value));
  return names;
}

// Reads what the operator typed; the first problem found is the one said.
class Reader {
 public:
  Reader(const Form& form, const NumberFormat& numbers, ProfileRead& read) : form_(form), numbers_(numbers), read_(read) {}

  // Only the first refusal is kept and later ones are dropped, so the operator is told of one
  // field at a time.
  void Refuse(const char* label, const std::string& problem) {
    if (!read_.problem.empty()) return;
    read_.problem = std::string(label) + ": " + problem + ".";
    read_.field = label;
  }
  std::string Text(const char* label) const { return TrimmedText(form_.Field(label).value); }
  std::optional<double> Number(const char* label) { return NumberIn(label, Text(label)); }
  std::optional<double> NumberIn(const char* label, const std::string& text) {
    const TypedNumber typed = ReadTypedNumber(text, numbers_);
    if (!typed.problem.empty()) Refuse(label, typed.problem);
    return typed.value;
  }
  // The rows of a table: each `places` numbers (or fewer), separated by ":".
  std::vector<std::vector<std::optional<double>>> Table(const char* label, std::size_t places) {
    std::vector<std::vector<std::optional<double>>> rows;
    for (const std::string& row : Split(Text(label), ';')) {
      // Empty rows, as between ";;" or after a trailing ";", are skipped rather than refused.
      if (row.empty()) continue;
      const std::vector<std::string> cells = Split(row, ':');
      if (cells.size() > places) {
        Refuse(label, "\"" + row + "\" has more than " + std::to_string(places) + " numbers");
        // The whole table is dropped on an oversized row, so the list built from it comes out
        // empty.
        return {};
      }
      std::vector<std::optional<double>> numbers;
      for (const std::string& cell : cells) numbers.push_back(NumberIn(label, cell));
      // Short rows are padded with empty places: "20" read with three places becomes {20, none,
      // none}.
      numbers.resize(places);
      rows.push_back(std::move(numbers));
    }
    return rows;
  }

 private:
  const Form& form_;
  const NumberFormat& numbers_;
  ProfileRead& read_;
};

// The field a refusal of the whole profile is about, by what it says.
const char* FieldOfProblem(const std::string& problem) {
  // Checked in order and the first match wins, so a problem naming both the base temperature and a
  // factor goes to the base field; a text matching none falls to the name.
  const std::pair<const char*, const char*> fields[] = {
      {"base temperature", pf::kBase},  // before "factor": outside the factor table, the base is wrong
      {"name", pf::kName},
      {"halves", pf::kHalving},
      {"factor", pf::kFactors},
      {"voltage class", pf::kRows},
      {"minimum resistance", pf::kFixed},
      {"PI is not assessed", pf::kWaived},
      {"minimum PI", pf::kPi},
      {"minimum DAR", pf::kDar},
      {"test interval", pf::kInterval}};
  for (const auto& [words, label] : fields) {
    if (problem.find(words) != std::string::npos) return label;
  }
  return pf::kName;
}

}  // namespace

std::string UserFactorsText(const std::vector<TemperatureFactor>& factors, const NumberFormat& numbers) {
  std::string text;
  for (const TemperatureFactor& f : factors) {
    // Places are joined by ": " and rows by "; ", giving text such as "10: 0,5; 20: 1" under a
    // decimal comma.
    text += (text.empty() ? "" : "; ") + UserNumberText(f.celsius, numbers) + ": " + UserNumberText(f.factor, numbers);
  }
  return text;
}

std::string UserRowsText(const std::vector<VoltageClassRow>& rows, const NumberFormat& numbers) {
  std::string text;
  for (const VoltageClassRow& row : rows) {
    // An absent test voltage or resistance leaves its place empty, so 6600 V with no test voltage
    // and 100 M ohm shows as "6600: : 100".
    text += (text.empty() ? "" : "; ") + UserNumberText(row.ratedVolts, numbers) + ": " +
            Optional(row.testVolts, numbers) + ": " + Optional(row.megaOhm, numbers);
  }
  return text;
}

Form ProfileForm(const std::string& caption, const Profile& p, const NumberFormat& numbers) {
  using K = FormField::Kind;
  const TemperatureCorrection& c = p.correction;
  Form form{caption, {}, {}};
  form.fields = {
      {pf::kName, K::Text, p.name, {}},
      {pf::kFor, K::Choice, KindName(p.apparatus),
       Names({AssetKind::RotatingMachine, AssetKind::Cable, AssetKind::Transformer, AssetKind::Other}, KindName)},
      {pf::kSource, K::Text, p.source, {}},
      {pf::kBase, K::Number, UserNumberText(p.baseC, numbers), {}},
      {pf::kCorrection, K::Choice, CorrectionKindName(c.kind),
       Names({TemperatureCorrection::Kind::Halving, TemperatureCorrection::Kind::FactorTable}, CorrectionKindName)},
      {pf::kHalving, K::Number, UserNumberText(c.halvingC, numbers), {}},
      {pf::kFactors, K::Text, UserFactorsText(c.factors, numbers), {}},
      {pf::kRuleOfThumb, K::Choice, c.ruleOfThumb ? kRuleOfThumb : kPublished, {kPublished, kRuleOfThumb}},
      {pf::kCorrectionSource, K::Text, c.source, {}},
      {pf::kResistance, K::Choice, ResistanceRuleName(p.resistance),
       Names({ResistanceRule::None, ResistanceRule::Fixed, ResistanceRule::KvPlusOne, ResistanceRule::ByRatedVoltage,
              ResistanceRule::IeeeWinding},
             ResistanceRuleName)},
      {pf::kFixed, K::Number, p.fixedMegaOhm > 0 ? UserNumberText(p.fixedMegaOhm, numbers) : "", {}},
      {pf::kRows, K::Text, UserRowsText(p.rows, numbers), {}},
      {pf::kPolarisation, K::Choice, PolarisationRuleName(p.polarisation),
       Names({PolarisationRule::None, PolarisationRule::Fixed, PolarisationRule::IeeeClass}, PolarisationRuleName)},
      {pf::kPi, K::Number, p.piMinimum > 0 ? UserNumberText(p.piMinimum, numbers) : "", {}},
      {pf::kDar, K::Number, Optional(p.darMinimum, numbers), {}},
      {pf::kDarIs, K::Choice, AbsorptionRatioName(p.dar),
       Names({AbsorptionRatio::R60ToR30, AbsorptionRatio::R60ToR15}, AbsorptionRatioName)},
      {pf::kWaived, K::Number, Optional(p.piWaivedAboveMegaOhm, numbers), {}},
      {pf::kInterval, K::Number, p.testIntervalMonths ? std::to_string(*p.testIntervalMonths) : std::string(), {}},
  };
  return form;
}

ProfileRead ReadProfileForm(const Form& form, const Profile& original, const NumberFormat& numbers) {
  // Starting from the original keeps what the form does not show, and a choice whose name is not
  // recognised leaves the original's value.
  ProfileRead read{original, {}, {}};
  Profile& p = read.profile;
  Reader in(form, numbers, read);
  p.name = in.Text(pf::kName);
  p.apparatus = KindNamed(in.Text(pf::kFor)).value_or(p.apparatus);
  p.source = in.Text(pf::kSource);
  const std::optional<double> base = in.Number(pf::kBase);
  if (!base) in.Refuse(pf::kBase, "a profile needs the temperature its limits hold at");
  p.baseC = base.value_or(p.baseC);
  TemperatureCorrection& c = p.correction;
  c.kind = CorrectionKindNamed(in.Text(pf::kCorrection)).value_or(c.kind);
  const std::optional<double> halving = in.Number(pf::kHalving);
  if (c.kind == TemperatureCorrection::Kind::Halving && !halving)
    in.Refuse(pf::kHalving, "halving needs the degrees the resistance halves for");
  c.halvingC = halving.value_or(c.halvingC);
  c.factors.clear();
  for (const auto& row : in.Table(pf::kFactors, 2)) {
    // A missing temperature or factor is refused, yet the row is still kept with 0 in the empty
    // place, the refusal in problem telling the caller.
    if (!row[0] || !row[1]) in.Refuse(pf::kFactors, "each temperature needs its factor");
    c.factors.push_back({row[0].value_or(0), row[1].value_or(0)});
  }
  c.ruleOfThumb = in.Text(pf::kRuleOfThumb) == kRuleOfThumb;
  c.source = in.Text(pf::kCorrectionSource);
  p.resistance = ResistanceRuleNamed(in.Text(pf::kResistance)).value_or(p.resistance);
  // An empty field reads as 0, which the form shows back as empty, as it does any figure of zero
  // or less.
  p.fixedMegaOhm = in.Number(pf::kFixed).value_or(0);
  p.rows.clear();
  for (const auto& row : in.Table(pf::kRows, 3)) {
    if (!row[0]) in.Refuse(pf::kRows, "each voltage class starts with its rated voltage");
    p.rows.push_back({row[0].value_or(0), row[1], row[2]});
  }
  p.polarisation = PolarisationRuleNamed(in.Text(pf::kPolarisation)).value_or(p.polarisation);
  p.piMinimum = in.Number(pf::kPi).value_or(0);
  p.darMinimum = in.Number(pf::kDar);
  p.dar = AbsorptionRatioNamed(in.Text(pf::kDarIs)).value_or(p.dar);
  p.piWaivedAboveMegaOhm = in.Number(pf::kWaived);
  const std::optional<double> months = in.Number(pf::kInterval);
  p.testIntervalMonths = TestIntervalMonths(months);
  // An empty interval field is not refused here; only a typed figure that TestIntervalMonths does
  // not accept is.
  if (months && !p.testIntervalMonths)
    in.Refuse(pf::kInterval, "a test interval is 1 to 240 whole months, or empty for the plant's");
  // The whole-profile check runs only on a form with no problem of its own, so its words never
  // hide an earlier field's refusal.
  if (read.problem.empty()) {
    if (const std::optional<std::string> problem = ProfileProblem(p)) {
      const char* label = FieldOfProblem(*problem);
      in.Refuse(label, *problem);
    }
  }
  return read;
}

}  // namespace kelvatrix
