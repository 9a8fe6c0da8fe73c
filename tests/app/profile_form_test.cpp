// A plant's own profile through its form: every built-in profile reads back as it was
// shown under either locale, and what no judgement could use is refused in words, in the
// field it is in.
#include "app/profile_form.h"

#include <gtest/gtest.h>

#include "records/profile.h"

namespace kelvatrix {
namespace {

namespace pf = profile_field;
// Two locales: the second string is the decimal separator, so kDecimalComma writes one half as
// "0,5" and kDecimalPoint as "0.5"; the forms below are tried under one or both.
const NumberFormat kDecimalComma{".", ","};
const NumberFormat kDecimalPoint{",", "."};

TEST(ProfileForm, EveryBuiltInProfileReadsBackAsShown) {
  for (const NumberFormat& numbers : {kDecimalComma, kDecimalPoint}) {
    for (const Profile& profile : BuiltInProfiles()) {
      const Form form = ProfileForm("Profile", profile, numbers);
      const ProfileRead read = ReadProfileForm(form, profile, numbers);
      EXPECT_EQ(read.problem, "") << profile.name;
      // Compared as CSV text, so every column the profile export writes must survive the round
      // trip through the form's words.
      EXPECT_EQ(ProfilesCsv({read.profile}), ProfilesCsv({profile})) << profile.name;
    }
  }
  const Form oil = ProfileForm("Profile", *BuiltInProfile("NETA MTS-2019, oil-immersed"), kDecimalComma);
  // Factors are written as "°C: factor" pairs joined by "; ", in the form's locale, so 0.5 shows
  // as "0,5" here.
  EXPECT_EQ(oil.Field(pf::kFactors).value, "10: 0,5; 20: 1; 25: 1,4; 30: 1,98; 35: 2,8; 40: 3,95; 50: 7,85");
  // Only the first 30 characters are fixed: the first two voltage classes, each as rated V: test
  // V: M ohm and a closing "; ".
  EXPECT_EQ(oil.Field(pf::kRows).value.substr(0, 30), "250: 500: 25; 600: 1000: 100; ");
}

TEST(ProfileForm, WhatNoJudgementCouldUseIsRefusedInItsField) {
  // A plant's own copy of a built-in profile, under a name no built-in one has, so in each case
  // only the one field set below is at fault.
  Profile own = *BuiltInProfile("NETA MTS-2019, oil-immersed");
  own.builtIn = false;
  own.name = "Plant transformers";
  const struct {
    const char* label;
    const char* value;
    NumberFormat numbers;
    const char* problem;  // the start of what is said
    const char* field;
  } cases[] = {
      {pf::kName, " ", kDecimalPoint, "Name: a profile needs a name", pf::kName},
      {pf::kName, "IEEE 43-2013", kDecimalPoint, "Name: \"IEEE 43-2013\" is a built-in profile's name", pf::kName},
      {pf::kFactors, "20: 1; 10: 0,5", kDecimalComma, "Factors (\u00b0C: factor; ...): the factor table must list each", pf::kFactors},
      {pf::kFactors, "10; 20: 1", kDecimalPoint, "Factors (\u00b0C: factor; ...): each temperature needs its factor", pf::kFactors},
      {pf::kFactors, "20: 1; 30: 2: 3", kDecimalPoint, "Factors (\u00b0C: factor; ...): \"30: 2: 3\" has more than 2", pf::kFactors},
      {pf::kRows, "1,000: 1000: 100", kDecimalPoint, "Classes (rated V: test V: M ohm; ...): \"1,000\" could be", pf::kRows},
      {pf::kRows, "600: 1000: 100; 300: 500: 25", kDecimalPoint, "Classes (rated V: test V: M ohm; ...): the voltage classes must", pf::kRows},
      {pf::kRows, ": 1000: 100", kDecimalPoint, "Classes (rated V: test V: M ohm; ...): each voltage class starts", pf::kRows},
      {pf::kBase, "5", kDecimalPoint, "Base temperature, \u00b0C: the base temperature is outside the factor table", pf::kBase},
      {pf::kBase, "", kDecimalPoint, "Base temperature, \u00b0C: a profile needs the temperature", pf::kBase},
      {pf::kDar, "0", kDecimalPoint, "Minimum DAR: the minimum DAR must be above 0", pf::kDar},
      {pf::kInterval, "6,5", kDecimalComma, "Test interval, months: a test interval is 1 to 240 whole months", pf::kInterval},
  };
  for (const auto& c : cases) {
    Form form = ProfileForm("Profile", own, c.numbers);
    form.Field(c.label).value = c.value;
    const ProfileRead read = ReadProfileForm(form, own, c.numbers);
    // rfind from position 0 matches only at the start, so this holds when the problem begins with
    // the expected words and leaves the rest of the message free.
    EXPECT_EQ(read.problem.rfind(c.problem, 0), 0u) << c.label << " = " << c.value << ": " << read.problem;
    // The refusal must also name its field, which the profiles window uses as the focus when it
    // shows the form again.
    EXPECT_EQ(read.field, c.field) << c.label << " = " << c.value;
  }

  // A fixed minimum needs its figure; a halving its degrees.
  Form form = ProfileForm("Profile", own, kDecimalPoint);
  // Choosing a fixed minimum without its figure is refused in the figure's field, not in the field
  // where the choice was made.
  form.Field(pf::kResistance).value = "fixed";
  EXPECT_EQ(ReadProfileForm(form, own, kDecimalPoint).field, pf::kFixed);
  form.Field(pf::kFixed).value = "250";
  form.Field(pf::kCorrection).value = "halving";
  form.Field(pf::kHalving).value = "";
  // A halving correction with no degrees is likewise refused in the halving field.
  EXPECT_EQ(ReadProfileForm(form, own, kDecimalPoint).field, pf::kHalving);
  form.Field(pf::kHalving).value = "8";
  form.Field(pf::kDarIs).value = "R(60 s)/R(15 s)";
  // With each choice given its figure the form reads, and the DAR is picked by its shown text.
  const ProfileRead read = ReadProfileForm(form, own, kDecimalPoint);
  ASSERT_EQ(read.problem, "");
  EXPECT_EQ(read.profile.resistance, ResistanceRule::Fixed);
  EXPECT_EQ(read.profile.fixedMegaOhm, 250);
  EXPECT_EQ(read.profile.correction.halvingC, 8);
  EXPECT_EQ(read.profile.dar, AbsorptionRatio::R60ToR15);
}

}  // namespace
}  // namespace kelvatrix
