/*
 * Checks the insulation figures computed from one download's rows. These are the readings at 15,
 * 30, 60 and 600 s, DAR as R(60 s) over R(30 s) and PI as R(600 s) over R(60 s), all in M ohm,
 * each with a written reason when it cannot be had. MakeRun builds the rows and ComputeIndices
 * computes the figures. Text turns each Figure into one string, so that a value and a reason
 * compare alike. DescribeIndices and the Format functions are then checked for how figures are
 * written, under a decimal comma locale and in each reader's convention.
 */
#include "export/insulation_indices.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

#if defined(__linux__)
#include "decimal_comma_locale.h"
#endif

namespace kelvatrix {
namespace {

// A run of `seconds` readings, one a second, from `resistanceAt(t)` as text and unit.
std::vector<RunRow> MakeRun(
    int seconds, const std::function<std::pair<std::string, std::string>(int)>& resistanceAt,
    const std::string& volts = "5000") {
  std::vector<RunRow> rows;
  for (int t = 1; t <= seconds; ++t) {
    const auto [value, unit] = resistanceAt(t);
    // The first three rows ramp at 1,000, 2,000 and 3,000 V before `volts`, yet the test voltage
    // expected below is 5,000 V, the voltage of the later rows.
    rows.push_back({std::to_string(t), t < 4 ? std::to_string(t * 1000) : volts, value, unit});
  }
  return rows;
}

std::string Text(const Figure& figure) {
  // std::to_string writes six decimals, so 15 M ohm reads "15.000000"; a figure without a value
  // gives its reason instead.
  return figure.value ? std::to_string(*figure.value) : figure.unavailable;
}

TEST(InsulationIndices, FiguresOfTheLastRunOrTheReasonThereAreNone) {
  // t M ohm at t seconds: R(30 s) 30 and R(60 s) 60 give DAR 2, and R(600 s) 600 gives PI 600 / 60
  // = 10.
  const auto mega = [](int t) { return std::make_pair(std::to_string(t), std::string("M ohm")); };
  // M ohm up to a minute, then G ohm: 2.5 G ohm is 2,500 M ohm.
  const auto mixed = [](int t) {
    return t <= 60 ? std::make_pair(std::to_string(t * 10), std::string("M ohm"))
                   : std::make_pair(std::string("2.5"), std::string("G ohm"));
  };
  // Dashes at 30 s are expected as "over range at 30 s". DAR, which needs R(30 s), then gets a
  // reason, while PI does not.
  const auto overAt30 = [&](int t) {
    return t == 30 ? std::make_pair(std::string("----"), std::string("M ohm")) : mega(t);
  };
  // In the mixed case R(600 s) is 2.5 G ohm, read as 2,500 M ohm, so PI is 2,500 / 600 = 4.166667.
  // Runs of 90 or 10 s give every figure past their end the second at which the readings end.
  const struct {
    const char* name;
    std::vector<RunRow> rows;
    std::string r15, r30, r60, r600, dar, pi;
  } cases[] = {
      {"ten minutes in M ohm", MakeRun(600, mega), "15.000000", "30.000000", "60.000000",
       "600.000000", "2.000000", "10.000000"},
      {"M ohm and G ohm mixed", MakeRun(600, mixed), "150.000000", "300.000000", "600.000000",
       "2500.000000", "2.000000", "4.166667"},
      {"over range at 30 s", MakeRun(600, overAt30), "15.000000", "over range at 30 s", "60.000000",
       "600.000000", "R(30 s) is not available", "10.000000"},
      {"no resistance at 30 s and 60 s (a shorted winding)",
       MakeRun(600, [&](int t) { return t == 30 || t == 60 ? std::make_pair(std::string("0"), std::string("M ohm")) : mega(t); }),
       "15.000000", "0.000000", "0.000000", "600.000000", "R(30 s) is 0", "R(60 s) is 0"},
      {"a run shorter than ten minutes", MakeRun(90, mega), "15.000000", "30.000000", "60.000000",
       "the readings end at 90 s", "2.000000", "R(600 s) is not available"},
      {"a run shorter than a quarter minute", MakeRun(10, mega), "the readings end at 10 s",
       "the readings end at 10 s", "the readings end at 10 s", "the readings end at 10 s",
       "R(60 s) is not available", "R(600 s) is not available"},
  };
  for (const auto& c : cases) {
    const InsulationIndices indices = ComputeIndices(c.rows);
    EXPECT_EQ(Text(indices.r15), c.r15) << c.name;
    EXPECT_EQ(Text(indices.r30), c.r30) << c.name;
    EXPECT_EQ(Text(indices.r60), c.r60) << c.name;
    EXPECT_EQ(Text(indices.r600), c.r600) << c.name;
    EXPECT_EQ(Text(indices.dar), c.dar) << c.name;
    EXPECT_EQ(Text(indices.pi), c.pi) << c.name;
  }
}

// A run start in the middle of a download: the figures belong to the run after it.
TEST(InsulationIndices, ALaterRunStartBeginsTheRunTheFiguresBelongTo) {
  // A first run of 40 rows at 7 M ohm and 1,000 V, then a second whose seconds begin again at 1
  // and whose readings are in G ohm.
  std::vector<RunRow> rows = MakeRun(
      40, [](int) { return std::make_pair(std::string("7"), std::string("M ohm")); }, "1000");
  const std::vector<RunRow> second =
      MakeRun(75, [](int t) { return std::make_pair(std::to_string(t), std::string("G ohm")); });
  rows.insert(rows.end(), second.begin(), second.end());
  const InsulationIndices indices = ComputeIndices(rows);
  // firstRow counts from zero: the 40 rows of the first run come before it.
  EXPECT_EQ(indices.firstRow, 40);
  EXPECT_EQ(indices.rows, 75);
  EXPECT_EQ(indices.durationSeconds, 75);
  EXPECT_EQ(indices.testVoltage.value, 5000);
  // 30 G ohm at 30 s is 30,000 M ohm; DAR is 60 / 30 = 2.
  EXPECT_EQ(indices.r30.value, 30000);
  EXPECT_EQ(indices.dar.value, 2);
}

TEST(InsulationIndices, ReadingsEveryOtherSecondAndDecimalCommasStillCount) {
  std::vector<RunRow> rows;
  // Readings only at odd seconds, 1 to 61, all at 2,500 V; the one at 29 s is written with a
  // decimal comma and is 1.5 G ohm.
  for (int t = 1; t <= 61; t += 2)
    rows.push_back({std::to_string(t), "2500", t == 29 ? "1,5" : "3", "G ohm"});
  const InsulationIndices indices = ComputeIndices(rows);
  EXPECT_EQ(indices.r30.value, 1500) << "the reading at 29 s stands for 30 s";
  EXPECT_EQ(indices.r60.value, 3000) << "and the one at 59 s for 60 s";
  EXPECT_EQ(indices.testVoltage.value, 2500);
}

// Texts any ODBC client may have written: what the figures cannot use is not available,
// with the reason, and never ends the program.
TEST(InsulationIndices, ANumberTextTheFiguresCannotUseIsNamed) {
  const std::string huge = "1" + std::string(320, '0');  // past a double's range
  const struct {
    std::string text;
    std::string r15;
  } cases[] = {
      {"3.05", "3.050000"},
      {"3,05", "3.050000"},
      {huge, "unreadable reading at 15 s"},
      {huge + ".5", "unreadable reading at 15 s"},
      {"1e5", "unreadable reading at 15 s"},
      {"-3", "unreadable reading at 15 s"},
      {"3.0.5", "unreadable reading at 15 s"},
      {".", "unreadable reading at 15 s"},
      {"", "unreadable reading at 15 s"},
  };
  // Each text stands at 15 s in a 20-row M ohm run. The two decimal forms are read; an exponent, a
  // sign, a second separator, a lone separator, an empty text and a value beyond a double all give
  // the reason.
  for (const auto& c : cases) {
    const InsulationIndices indices = ComputeIndices(MakeRun(
        20, [&](int t) { return std::make_pair(t == 15 ? c.text : "1", std::string("M ohm")); }));
    EXPECT_EQ(Text(indices.r15), c.r15) << c.text.substr(0, 20);
  }
  // A double's range holds the text, but not the figure made of it: in G ohm, or a ratio.
  const std::string large = "5" + std::string(306, '0');
  // 5 followed by 306 zeros, 5e306, fits a double. Multiplied by 1,000 for G ohm, or divided by
  // R(30 s) = 0.001 for DAR, it becomes 5e309 and leaves that range.
  const InsulationIndices giga =
      ComputeIndices(MakeRun(60, [&](int t) { return std::make_pair(t == 30 ? large : "1", std::string("G ohm")); }));
  EXPECT_EQ(Text(giga.r30), "unreadable reading at 30 s");
  const InsulationIndices ratio = ComputeIndices(MakeRun(60, [&](int t) {
    return std::make_pair(t == 60 ? large : t == 30 ? "0.001" : "1", std::string("M ohm"));
  }));
  EXPECT_EQ(Text(ratio.dar), "R(60 s) is too large");
}

#if defined(__linux__)
// The program runs under the user's locale (Qt sets it at start): a decimal comma must
// change neither what is read nor what is written.
TEST(InsulationIndices, TheFiguresAreTheSameUnderADecimalCommaLocale) {
  // The locale is set just before the work and restored before the check, so a failed expectation
  // does not leave later tests under it.
  const std::string locale = test::DecimalCommaLocale();
  const std::string before = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, locale.c_str()), nullptr);
  // R(15 s) and R(30 s) are 3.05 and R(60 s) 11.2 M ohm, while R(600 s) is 38.6 G ohm = 38,600 M
  // ohm. That gives DAR 11.2 / 3.05 = 3.67 and PI 38,600 / 11.2 = 3,446.43, written with English
  // separators.
  const InsulationIndices indices = ComputeIndices(MakeRun(600, [](int t) {
    return std::make_pair(t < 60    ? "3.05"
                          : t < 600 ? "11.2"
                                    : "38.6",
                          std::string(t < 600 ? "M ohm" : "G ohm"));
  }));
  const std::string described = DescribeIndices(indices);
  std::setlocale(LC_ALL, before.c_str());
  EXPECT_EQ(described,
            "5,000 V for 600 s; R(15 s) 3.05 M ohm, R(30 s) 3.05 M ohm, R(60 s) 11.2 M ohm, R(600 "
            "s) 38,600 M ohm; "
            "DAR 3.67, PI 3,446.43");
}
#endif

TEST(InsulationIndices, NothingToComputeWithoutRows) {
  const InsulationIndices indices = ComputeIndices(std::vector<RunRow>{});
  EXPECT_FALSE(indices.hasRun);
  EXPECT_EQ(DescribeIndices(indices), "no readings");
}

// In the reader's own convention, one for every figure: a German reader must not take
// "3,050 M ohm" for 3.05.
TEST(InsulationIndices, FiguresAreWrittenForPeopleInTheirLocalesConvention) {
  // NumberFormat takes the thousands separator, then the decimal mark; the default one writes the
  // English convention, as the cases show.
  const NumberFormat english;
  const NumberFormat german{".", ","};
  const NumberFormat swiss{"'", "."};
  struct Case {
    std::string text;
    const char* expected;
  } const cases[] = {
      {FormatVoltage({5000, {}}, english), "5,000 V"},
      {FormatResistance({38600, {}}, english), "38,600 M ohm"},
      {FormatResistance({502.26, {}}, english), "502.3 M ohm"},
      {FormatResistance({1.023, {}}, english), "1.023 M ohm"},
      {FormatResistance({3, {}}, english), "3 M ohm"},
      {FormatRatio({1.4567, {}}, english), "1.46"},
      {FormatVoltage({5000, {}}, german), "5.000 V"},
      {FormatResistance({3.05, {}}, german), "3,05 M ohm"},
      {FormatResistance({3, {}}, german), "3 M ohm"},
      {FormatResistance({1234567, {}}, german), "1.234.567 M ohm"},
      {FormatResistance({502.26, {}}, german), "502,3 M ohm"},
      {FormatRatio({1.4567, {}}, german), "1,46"},
      {FormatResistance({38600, {}}, swiss), "38'600 M ohm"},
      {FormatGrouped(-1234.5, 1, german), "-1.234,5"},
      {FormatGrouped(-123, 0, english), "-123"},
      {FormatRatio({std::nullopt, "R(30 s) is not available"}, german), "not available (R(30 s) is not available)"},
  };
  // The cases show the digits a figure keeps: a whole value none, 502.26 one after rounding, 1.023
  // three, 3.05 two and a ratio two.
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
  // DescribeIndices writes the English convention here, whichever convention the Format cases
  // above used.
  const InsulationIndices indices = ComputeIndices(
      MakeRun(600, [](int t) { return std::make_pair(std::to_string(t), std::string("M ohm")); }));
  EXPECT_EQ(DescribeIndices(indices),
            "5,000 V for 600 s; R(15 s) 15 M ohm, R(30 s) 30 M ohm, R(60 s) 60 M ohm, R(600 s) 600 "
            "M ohm; "
            "DAR 2.00, PI 10.00")
      << "the batch's line is the same in every locale";
}

}  // namespace
}  // namespace kelvatrix
