/*
 * Turns a profile's choices into the names kept in the tables and back, and writes its numbers,
 * factor tables and voltage-class rows as text that reads back to the same figures. Each enum has
 * one small constant array of pairs, and both directions search it in order. Numbers go out
 * through ProfileNumberText and come back through NumberIn, which takes only a text that is one
 * finite number and nothing else. Reading a table's text gives nothing at all when any part of it
 * is malformed, so a bad part never leaves half a table.
 */
#include "store/profile_record.h"

#include <array>
#include <charconv>
#include <cmath>
#include <sstream>

namespace kelvatrix {
namespace {

// The first pair whose text equals `name` exactly, case included; nothing for a name not in the
// array.
template <typename E, std::size_t N>
std::optional<E> Named(const std::array<std::pair<E, const char*>, N>& names, const std::string& name) {
  for (const auto& [value, text] : names)
    if (name == text) return value;
  return std::nullopt;
}
// An empty text for a value that has no pair in the array.
template <typename E, std::size_t N>
std::string NameOf(const std::array<std::pair<E, const char*>, N>& names, E value) {
  for (const auto& [each, text] : names)
    if (each == value) return text;
  return {};
}

// These texts are what the rows keep. Changing one makes the rows already kept read back as
// nothing through the Named functions.
constexpr std::array<std::pair<TemperatureCorrection::Kind, const char*>, 2> kCorrectionNames{
    {{TemperatureCorrection::Kind::Halving, "halving"}, {TemperatureCorrection::Kind::FactorTable, "factor table"}}};
constexpr std::array<std::pair<ResistanceRule, const char*>, 5> kResistanceNames{
    {{ResistanceRule::None, "none"},
     {ResistanceRule::Fixed, "fixed"},
     {ResistanceRule::KvPlusOne, "kV + 1"},
     {ResistanceRule::ByRatedVoltage, "by rated voltage"},
     {ResistanceRule::IeeeWinding, "IEEE 43 by winding"}}};
constexpr std::array<std::pair<PolarisationRule, const char*>, 3> kPolarisationNames{
    {{PolarisationRule::None, "none"},
     {PolarisationRule::Fixed, "fixed"},
     {PolarisationRule::IeeeClass, "IEEE 43 by insulation class"}}};
constexpr std::array<std::pair<AbsorptionRatio, const char*>, 2> kRatioNames{
    {{AbsorptionRatio::R60ToR30, "R(60 s)/R(30 s)"}, {AbsorptionRatio::R60ToR15, "R(60 s)/R(15 s)"}}};

}  // namespace

// A whole value below 1e15 goes through long long, which holds it exactly: 100000 gives "100000",
// and -0.0 gives "0". Any other value, infinity included, goes through std::to_chars, which gives
// the shortest text that reads back the same: 1.98 gives "1.98".
std::string ProfileNumberText(double value) {
  // Whole figures in full ("100000", not "1e+05"): the rows are read by people too.
  if (value == std::floor(value) && std::abs(value) < 1e15) return std::to_string(static_cast<long long>(value));
  // 32 characters hold the longest shortest form of a double.
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

namespace {

std::string Text(double value) { return ProfileNumberText(value); }

// The whole text must be the number. So "1.5x", " 1.5", "+2" and the empty text give nothing, and
// so does "inf", which from_chars reads but which is not finite.
std::optional<double> NumberIn(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// `text` cut at each `separator`; an empty text is no part at all.
std::vector<std::string> Parts(const std::string& text, char separator) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  // getline drops an empty last field, so it is put back: "a;" gives "a" and "", and ";" gives two
  // empty parts. A trailing separator then fails the callers' field counts and is not silently
  // ignored.
  if (text.back() == separator) parts.emplace_back();
  return parts;
}

}  // namespace

std::string CorrectionKindName(TemperatureCorrection::Kind kind) { return NameOf(kCorrectionNames, kind); }
std::string ResistanceRuleName(ResistanceRule rule) { return NameOf(kResistanceNames, rule); }
std::string PolarisationRuleName(PolarisationRule rule) { return NameOf(kPolarisationNames, rule); }
std::string AbsorptionRatioName(AbsorptionRatio ratio) { return NameOf(kRatioNames, ratio); }
std::optional<TemperatureCorrection::Kind> CorrectionKindNamed(const std::string& name) {
  return Named(kCorrectionNames, name);
}
std::optional<ResistanceRule> ResistanceRuleNamed(const std::string& name) { return Named(kResistanceNames, name); }
std::optional<PolarisationRule> PolarisationRuleNamed(const std::string& name) {
  return Named(kPolarisationNames, name);
}
std::optional<AbsorptionRatio> AbsorptionRatioNamed(const std::string& name) { return Named(kRatioNames, name); }

// {{10, 0.5}, {20, 1}} gives "10:0.5;20:1", and an empty table gives the empty text, which
// FactorsOfText reads back as an empty table.
std::string FactorsText(const std::vector<TemperatureFactor>& factors) {
  std::string text;
  for (const TemperatureFactor& point : factors) {
    if (!text.empty()) text += ';';
    text += Text(point.celsius);
    text += ':';
    text += Text(point.factor);
  }
  return text;
}

// Each part needs exactly two numbers, so "10:0.5;" fails on its empty last part and "10" fails
// for a missing factor. The order by temperature is not checked here.
std::optional<std::vector<TemperatureFactor>> FactorsOfText(const std::string& text) {
  std::vector<TemperatureFactor> factors;
  for (const std::string& part : Parts(text, ';')) {
    const std::vector<std::string> fields = Parts(part, ':');
    if (fields.size() != 2) return std::nullopt;
    const auto celsius = NumberIn(fields[0]);
    const auto factor = NumberIn(fields[1]);
    if (!celsius || !factor) return std::nullopt;
    factors.push_back({*celsius, *factor});
  }
  return factors;
}

// A missing test voltage or minimum leaves its place empty: {600, none, 100} gives "600::100".
std::string VoltageRowsText(const std::vector<VoltageClassRow>& rows) {
  std::string text;
  const auto optional = [](const std::optional<double>& value) { return value ? Text(*value) : std::string(); };
  for (const VoltageClassRow& row : rows) {
    if (!text.empty()) text += ';';
    text += Text(row.ratedVolts);
    text += ':';
    text += optional(row.testVolts);
    text += ':';
    text += optional(row.megaOhm);
  }
  return text;
}

// Each part needs exactly three fields and a rated voltage. An empty second or third field leaves
// that figure as none, while one that is not a number fails the whole text.
std::optional<std::vector<VoltageClassRow>> VoltageRowsOfText(const std::string& text) {
  std::vector<VoltageClassRow> rows;
  for (const std::string& part : Parts(text, ';')) {
    const std::vector<std::string> fields = Parts(part, ':');
    if (fields.size() != 3) return std::nullopt;
    VoltageClassRow row;
    const auto rated = NumberIn(fields[0]);
    if (!rated) return std::nullopt;
    row.ratedVolts = *rated;
    for (int i : {1, 2}) {
      if (fields[i].empty()) continue;
      const auto value = NumberIn(fields[i]);
      if (!value) return std::nullopt;
      (i == 1 ? row.testVolts : row.megaOhm) = value;
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace kelvatrix
