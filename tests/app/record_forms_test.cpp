// The forms of the test records: numbers read as the user writes them, a run's conditions,
// an asset's details and the plant's figures read back as they were given, and wrong input refused in words.
#include "app/record_forms.h"

#include <gtest/gtest.h>

#include "app/plant_form.h"

namespace kelvatrix {
namespace {

// kGerman writes "," before the decimals and kEnglish writes "." (the form test below checks the
// decimal by that field).
const NumberFormat kGerman{".", ","};
const NumberFormat kEnglish{",", "."};

TEST(UserNumber, ReadsTheUsersNumbersAndNothingElse) {
  // As the cases show, "12,5" reads as 12.5 under either locale, while "1,000" and "20.000" could
  // be grouped and are refused; words, an inner blank, inf and nan give no number, but surrounding
  // blanks and a sign are taken.
  const struct {
    const char* text;
    NumberFormat numbers;
    std::optional<double> value;
  } cases[] = {
      {"12,5", kGerman, 12.5},   {"12.5", kGerman, 12.5},  // a point is taken under a comma too
      {" -3 ", kEnglish, -3},    {"+7", kEnglish, 7},       {"12,5", kEnglish, 12.5},
      {"20.000", kGerman, std::nullopt}, {"1,000", kEnglish, std::nullopt},  // could be grouped
      {"warm", kEnglish, std::nullopt}, {"", kEnglish, std::nullopt}, {"inf", kEnglish, std::nullopt},
      {"nan", kEnglish, std::nullopt},  {"3 0", kEnglish, std::nullopt},
  };
  // A refused text gives no value rather than zero, so a caller can tell a wrong entry from a real
  // 0.
  for (const auto& c : cases) EXPECT_EQ(UserNumber(c.text, c.numbers), c.value) << c.text;
  // Written back with the locale's decimal, and a whole number with no decimals at all: 40 is
  // "40", not "40,0".
  EXPECT_EQ(UserNumberText(30.5, kGerman), "30,5");
  EXPECT_EQ(UserNumberText(40, kGerman), "40");
}

// The records window's search and the asset box find an asset by any part of its tag or
// description, letters of any case in any of the plant's scripts.
TEST(AssetMatches, AnyPartOfTagOrDescriptionInAnyCase) {
  const Asset pump{1, "Prüfung-1", "Насос охлаждения", "", {}};
  // Case is folded in Latin and Cyrillic alike, and an empty search matches.
  for (const char* found : {"PRÜF", "prüfung", "нас", "НАСОС", "-1", ""}) EXPECT_TRUE(AssetMatches(pump, found)) << found;
  // Only case is folded, not accents: "Pruf" does not find "Prüfung".
  for (const char* not_found : {"Pruf", "мотор"}) EXPECT_FALSE(AssetMatches(pump, not_found)) << not_found;
}

TEST(ConditionsForm, WhatIsGivenReadsBackUnderEitherLocale) {
  const std::vector<Asset> assets{{1, "M-101", "Cooling water pump", "", {}}, {2, "F-7", "", "", {}}};
  // The notes hold a line break that must come back whole, and the operator's name has a non-ASCII
  // letter.
  const RunConditions given{"M-101", 30.5, 55, "J\u00fcrgen", "after the rewind\nby the east door"};
  for (const NumberFormat& numbers : {kGerman, kEnglish}) {
    Form form = ConditionsForm("Run record", given, assets, numbers);
    // A choice is the tag and description joined by two blanks, or the tag alone when there is no
    // description.
    EXPECT_EQ(form.Field(field::kAsset).choices, (std::vector<std::string>{"M-101  Cooling water pump", "F-7"}));
    EXPECT_EQ(form.Field(field::kWinding).value, numbers.decimal == "," ? "30,5" : "30.5");
    const ConditionsRead read = ReadConditionsForm(form, numbers);
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.conditions.assetTag, "M-101");
    EXPECT_EQ(read.conditions.windingC, 30.5);
    EXPECT_EQ(read.conditions.humidityPercent, 55);
    EXPECT_EQ(read.conditions.operatorName, "J\u00fcrgen");
    EXPECT_EQ(read.conditions.notes, given.notes);
    // A choice from the list gives its tag; empty numbers are not given.
    form.Field(field::kAsset).value = "M-101  Cooling water pump";
    // A blank humidity reads as not given rather than as a wrong number.
    form.Field(field::kHumidity).value = " ";
    EXPECT_EQ(ReadConditionsForm(form, numbers).conditions.assetTag, "M-101");
    EXPECT_FALSE(ReadConditionsForm(form, numbers).conditions.humidityPercent);
  }
}

TEST(ConditionsForm, WrongInputIsRefusedSayingWhat) {
  const struct {
    const char* label;
    const char* value;
    const char* problem;
  } cases[] = {
      {field::kWinding, "warm", "Winding temperature, \u00b0C: \"warm\" is not a number."},
      {field::kWinding, "400", "Winding temperature, \u00b0C: a winding is tested between -50 and 250 \u00b0C."},
      {field::kWinding, "1,000", "Winding temperature, \u00b0C: \"1,000\" could be 1.000 or 1000: write it without digit groups, with \".\" before the decimals."},
      {field::kHumidity, "120", "Relative humidity, %: between 0 and 100."},
      {field::kHumidity, "55 %", "Relative humidity, %: \"55 %\" is not a number."},
  };
  for (const auto& c : cases) {
    // A fresh empty form each time, so only the one field set is wrong; the whole message is
    // compared.
    Form form = ConditionsForm("Run record", {}, {}, kEnglish);
    form.Field(c.label).value = c.value;
    EXPECT_EQ(ReadConditionsForm(form, kEnglish).problem, c.problem);
  }
}

TEST(AssetForm, DetailsAndLimitsReadBackAndWrongOnesAreRefused) {
  Asset pump{7, "M-101", "Pump", "Hall 2", {}};
  pump.rating.kind = AssetKind::RotatingMachine;
  pump.rating.ratedKv = 6.6;
  pump.rating.insulation = InsulationClass::F;
  pump.rating.winding = WindingForm::FormWound;
  pump.rating.era = WindingEra::From1970;
  pump.rating.baseTemperatureC = 40;
  pump.rating.own.minResistanceMegaOhm = 2500;
  Form form = AssetForm("Asset M-101", pump, kGerman);
  EXPECT_EQ(form.Field(field::kRatedKv).value, "6,6");
  EXPECT_EQ(form.Field(field::kClass).choices, (std::vector<std::string>{"not known", "A", "B", "F", "H"}));
  // Read back against the same asset, the id and location come back as given, and the own PI left
  // empty stays unset.
  AssetRead read = ReadAssetForm(form, pump, kGerman);
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(read.asset.id, 7);
  EXPECT_EQ(read.asset.location, "Hall 2");
  EXPECT_EQ(read.asset.rating.insulation, InsulationClass::F);
  EXPECT_EQ(read.asset.rating.own.minResistanceMegaOhm, 2500);
  EXPECT_FALSE(read.asset.rating.own.minPolarisationIndex);

  form.Field(field::kClass).value = "H";
  form.Field(field::kOwnPi).value = "1,5";
  form.Field(field::kBase).value = "20";
  read = ReadAssetForm(form, pump, kGerman);
  EXPECT_EQ(read.asset.rating.insulation, InsulationClass::H);
  EXPECT_EQ(read.asset.rating.own.minPolarisationIndex, 1.5);
  EXPECT_EQ(read.asset.rating.baseTemperatureC, 20);
  EXPECT_FALSE(read.asset.rating.testIntervalMonths) << "empty: the plant's interval";
  form.Field(field::kInterval).value = "6";
  EXPECT_EQ(ReadAssetForm(form, pump, kGerman).asset.rating.testIntervalMonths, 6);

  // Each wrong value goes into a fresh kEnglish form of the same pump; an interval must be a whole
  // number from 1 to 240, so 6.5, 0 and 300 all get the same message.
  const struct {
    const char* label;
    const char* value;
    const char* problem;
  } wrong[] = {
      {field::kTag, "  ", "An asset needs a tag."},
      {field::kOwnDar, "0", "A rated voltage and a plant's minimum are above zero."},
      {field::kRatedKv, "6.6 kV", "Rated voltage, kV: \"6.6 kV\" is not a number."},
      {field::kInterval, "6.5", "Test interval, months: it is 1 to 240 whole months, or empty for the plant's."},
      {field::kInterval, "0", "Test interval, months: it is 1 to 240 whole months, or empty for the plant's."},
      {field::kInterval, "300", "Test interval, months: it is 1 to 240 whole months, or empty for the plant's."},
  };
  for (const auto& c : wrong) {
    Form changed = AssetForm("Asset", pump, kEnglish);
    changed.Field(c.label).value = c.value;
    EXPECT_EQ(ReadAssetForm(changed, pump, kEnglish).problem, c.problem) << c.label;
  }
}

// The plant's figures in the user's numbers, percentages of whole figures kept as parts.
TEST(PlantForm, FiguresReadBackInTheUsersNumbersAndWrongOnesAreRefused) {
  // An 18-month interval and two falls held as parts of one: 0.375 is shown as 37,5 and read back
  // as 0.375.
  Form form = PlantForm({18, 0.375, 0.2}, kGerman);
  EXPECT_EQ(form.Field(plant_field::kWatchFall).value, "37,5");
  PlantRead read = ReadPlantForm(form, kGerman);
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(read.plant.intervalMonths, 18);
  EXPECT_EQ(read.plant.watchFall, 0.375);
  EXPECT_EQ(read.plant.piFall, 0.2);
  const struct {
    const char* label;
    const char* value;
    const char* problem;
  } wrong[] = {
      {plant_field::kInterval, "", "Test interval, months: it is needed."},
      {plant_field::kInterval, "241", "Test interval, months: it is 1 to 240 whole months."},
      {plant_field::kWatchFall, "100", "Watch a fall of R(60 s) of, %: it is 1 to 99 %."},
      {plant_field::kPiFall, "0,5", "Watch a fall of PI of over, %: it is 1 to 99 %."},
  };
  for (const auto& c : wrong) {
    // An empty plant's form each time; the percentages must be 1 to 99, so both 100 and 0,5 are
    // refused.
    Form changed = PlantForm({}, kGerman);
    changed.Field(c.label).value = c.value;
    read = ReadPlantForm(changed, kGerman);
    EXPECT_EQ(read.problem, c.problem) << c.label << " " << c.value;
    // The refusal names the field it is in as well as saying what is wrong.
    EXPECT_EQ(read.field, c.label);
  }
}

}  // namespace
}  // namespace kelvatrix
