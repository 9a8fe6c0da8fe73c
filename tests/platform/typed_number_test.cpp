// Numbers people type: one rule in the window (the user's decimal separator) and on the
// command line (a point), and text that could be two numbers refused in words.
#include <gtest/gtest.h>

#include "platform/number_format.h"

namespace kelvatrix {
namespace {

const NumberFormat kPoint{",", "."};
const NumberFormat kComma{".", ","};

TEST(TypedNumber, ReadsOneNumberOrSaysWhyNot) {
  const struct {
    const char* text;
    NumberFormat format;
    std::optional<double> value;
    const char* problem;
  } cases[] = {
      {"22.5", kPoint, 22.5, ""},
      {"22,5", kPoint, 22.5, ""},  // the other separator, where it cannot group digits
      {"25,5", kComma, 25.5, ""},
      {"25.5", kComma, 25.5, ""},
      {" -5 ", kPoint, -5, ""},
      {"+7", kPoint, 7, ""},
      {"-10", kComma, -10, ""},
      {"20000", kPoint, 20000, ""},
      {"1.500", kPoint, 1.5, ""},    // the locale's own decimal separator groups nothing
      {"1,500", kComma, 1.5, ""},
      {"0,125", kPoint, 0.125, ""},  // a group never starts with 0
      {"1234,567", kPoint, 1234.567, ""},
      {".5", kPoint, 0.5, ""},
      {"", kPoint, std::nullopt, ""},
      {"20,000", kPoint, std::nullopt, "\"20,000\" could be 20.000 or 20000: write it without digit groups, with \".\" before the decimals"},
      {"20.000", kComma, std::nullopt, "\"20.000\" could be 20,000 or 20000: write it without digit groups, with \",\" before the decimals"},
      {"-1.000", kComma, std::nullopt, "\"-1.000\" could be -1,000 or -1000: write it without digit groups, with \",\" before the decimals"},
      {"1.000,5", kComma, std::nullopt, "\"1.000,5\" could mean more than one number: write it without digit groups, with \",\" before the decimals"},
      {"1,000,000", kPoint, std::nullopt, "\"1,000,000\" could mean more than one number: write it without digit groups, with \".\" before the decimals"},
      {"warm", kPoint, std::nullopt, "\"warm\" is not a number"},
      {"3 0", kPoint, std::nullopt, "\"3 0\" is not a number"},
      {"1e3", kPoint, std::nullopt, "\"1e3\" is not a number"},
      {"-", kPoint, std::nullopt, "\"-\" is not a number"},
      {",", kPoint, std::nullopt, "\",\" is not a number"},
  };
  for (const auto& c : cases) {
    const TypedNumber typed = ReadTypedNumber(c.text, c.format);
    EXPECT_EQ(typed.value, c.value) << c.text;
    EXPECT_EQ(typed.problem, c.problem) << c.text;
  }
}

}  // namespace
}  // namespace kelvatrix
