/*
 * Converts each stored enumeration to the text it is kept under in the tables, and back. There is
 * one constant table of value and text pairs per enumeration, and two shared templates search
 * them. Writing goes through NameOf and reading through Named, so changing a text in a table means
 * rows written with the old text no longer read back. The file also answers whether a run's list
 * of impossible figures names a given figure.
 */
#include "store/test_record.h"

#include <array>
#include <utility>

namespace kelvatrix {
namespace {

// A linear search in which the first match wins. A name found in no pair gives nothing, so each
// caller decides what an unknown stored text means. Matching is exact and case-sensitive: "pass"
// does not find Pass.
template <typename Enum, std::size_t N>
std::optional<Enum> Named(const std::array<std::pair<Enum, const char*>, N>& names, const std::string& name) {
  for (const auto& [value, text] : names) {
    if (name == text) return value;
  }
  return std::nullopt;
}

// The reverse search: a value that has no pair gives an empty text rather than failing.
template <typename Enum, std::size_t N>
std::string NameOf(const std::array<std::pair<Enum, const char*>, N>& names, Enum value) {
  for (const auto& [each, text] : names) {
    if (each == value) return text;
  }
  return {};
}

// Each text should stay unique within its table, since Named returns the first match and a
// duplicate would always read back as the earlier value.
constexpr std::array<std::pair<AssetKind, const char*>, 4> kKinds{{{AssetKind::RotatingMachine, "rotating machine"},
                                                                    {AssetKind::Cable, "cable"},
                                                                    {AssetKind::Transformer, "transformer"},
                                                                    {AssetKind::Other, "other"}}};
// NotKnown is kept as the empty text, so ClassNamed("") gives NotKnown, not nothing. The same
// holds for the forms and eras below.
constexpr std::array<std::pair<InsulationClass, const char*>, 5> kClasses{{{InsulationClass::NotKnown, ""},
                                                                            {InsulationClass::A, "A"},
                                                                            {InsulationClass::B, "B"},
                                                                            {InsulationClass::F, "F"},
                                                                            {InsulationClass::H, "H"}}};
constexpr std::array<std::pair<WindingForm, const char*>, 4> kForms{{{WindingForm::NotKnown, ""},
                                                                     {WindingForm::FormWound, "form-wound"},
                                                                     {WindingForm::RandomWound, "random-wound"},
                                                                     {WindingForm::Field, "field"}}};
constexpr std::array<std::pair<WindingEra, const char*>, 3> kEras{
    {{WindingEra::NotKnown, ""}, {WindingEra::Before1970, "before 1970"}, {WindingEra::From1970, "1970 or later"}}};

constexpr std::array<std::pair<VerdictKind, const char*>, 3> kVerdicts{
    {{VerdictKind::Pass, "Pass"}, {VerdictKind::Fail, "Fail"}, {VerdictKind::NotAssessed, "Not assessed"}}};
constexpr std::array<std::pair<LimitFigure, const char*>, 3> kFigures{{{LimitFigure::Resistance, "R(60 s)"},
                                                                        {LimitFigure::PolarisationIndex, "PI"},
                                                                        {LimitFigure::AbsorptionRatio, "DAR"}}};
constexpr std::array<std::pair<LimitOutcome, const char*>, 4> kOutcomes{{{LimitOutcome::Passed, "passed"},
                                                                          {LimitOutcome::Failed, "failed"},
                                                                          {LimitOutcome::NotAssessed, "not assessed"},
                                                                          {LimitOutcome::Waived, "waived"}}};

}  // namespace

// Each of these one-line functions pairs one table with the search for its direction: Name writes
// and Named reads.
std::string VerdictName(VerdictKind kind) { return NameOf(kVerdicts, kind); }
std::optional<VerdictKind> VerdictNamed(const std::string& name) { return Named(kVerdicts, name); }
std::string LimitFigureName(LimitFigure figure) { return NameOf(kFigures, figure); }
std::optional<LimitFigure> LimitFigureNamed(const std::string& name) { return Named(kFigures, name); }
std::string LimitOutcomeName(LimitOutcome outcome) { return NameOf(kOutcomes, outcome); }
std::optional<LimitOutcome> LimitOutcomeNamed(const std::string& name) { return Named(kOutcomes, name); }

// rfind from position 0 can only match at the start, so this is a starts-with test on "figure "
// with the space included. For the entry "PI 3e+10", "PI" matches, but "P" does not. An empty list
// gives false.
bool ImpossibleFigure(const TestRun& run, const std::string& figure) {
  for (const std::string& said : run.impossible) {
    if (said.rfind(figure + " ", 0) == 0) return true;
  }
  return false;
}

std::string KindName(AssetKind kind) { return NameOf(kKinds, kind); }
std::string ClassName(InsulationClass insulation) { return NameOf(kClasses, insulation); }
std::string FormName(WindingForm form) { return NameOf(kForms, form); }
std::string EraName(WindingEra era) { return NameOf(kEras, era); }
std::optional<AssetKind> KindNamed(const std::string& name) { return Named(kKinds, name); }
std::optional<InsulationClass> ClassNamed(const std::string& name) { return Named(kClasses, name); }
std::optional<WindingForm> FormNamed(const std::string& name) { return Named(kForms, name); }
std::optional<WindingEra> EraNamed(const std::string& name) { return Named(kEras, name); }

}  // namespace kelvatrix
