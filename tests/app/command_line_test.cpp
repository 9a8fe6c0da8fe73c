// The command line and where the window goes on the screen.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window_placement.h"

namespace kelvatrix {
namespace {

// Each case lists the words, whether they parse, and the flags expected when they do; a refused
// case is checked only for an error that names its first or its last word.
TEST(CommandLine, WordsAreReadOrRefusedNamingTheWrongOne) {
  const struct {
    std::vector<std::string> arguments;
    bool valid;
    bool batch;
    bool help;
    // Empty where the words give no file to save.
    std::string saveXls;
  } cases[] = {
      {{}, true, false, false, ""},
      {{"--batch"}, true, true, false, ""},
      {{"--help"}, true, false, true, ""},
      {{"--batch", "--save-xls", "run.xls"}, true, true, false, "run.xls"},  // the file as the next word
      {{"--save-xls=a b.xls", "--batch"}, true, true, false, "a b.xls"},
      {{"--bach"}, false, false, false, ""},
      {{"batch"}, false, false, false, ""},
      {{"--batch", "--save-xls"}, false, false, false, ""},  // no file
      {{"--save-xls", "x.xls"}, false, false, false, ""},    // without --batch
      {{"--print-graph"}, false, false, false, ""},          // without --batch
      {{"--print-to"}, false, false, false, ""},             // no folder
  };
  for (const auto& c : cases) {
    std::string words;
    // The words are joined with a space after each so that SCOPED_TRACE shows which case failed.
    for (const std::string& word : c.arguments) words += word + " ";
    SCOPED_TRACE(words);
    const CommandLineResult result = ParseCommandLine(c.arguments);
    // An ASSERT ends the whole test, not just this case, so the options below are only read when
    // their presence matched the table.
    ASSERT_EQ(result.options.has_value(), c.valid);
    if (!c.valid) {
      // The one case with no words is valid, so front() and back() are only reached with at least
      // one word: "--print-to" alone must be named as both, and {"--save-xls", "x.xls"} by its
      // first word.
      EXPECT_TRUE(result.error.find(c.arguments.front()) != std::string::npos ||
                  result.error.find(c.arguments.back()) != std::string::npos)
          << result.error;
      continue;
    }
    EXPECT_EQ(result.options->batch, c.batch);
    EXPECT_EQ(result.options->help, c.help);
    EXPECT_EQ(result.options->saveXls, c.saveXls);
  }
}

// Options in any order: "--print-to" takes the following word as its folder even before "--batch".
TEST(CommandLine, PrintOptions) {
  const CommandLineResult result =
      ParseCommandLine({"--print-to", "/tmp/out", "--batch", "--print-graph", "--print-data", "--simulate"});
  ASSERT_TRUE(result.options.has_value());
  EXPECT_EQ(result.options->printTo, "/tmp/out");
  EXPECT_TRUE(result.options->printData);
  EXPECT_TRUE(result.options->printGraph);
  // The "=" form of --print-to is accepted alone, where "--print-graph" alone is refused in the
  // table above.
  EXPECT_TRUE(ParseCommandLine({"--print-to=/tmp/out"}).options.has_value()) << "also without --batch";
}

// --help says what --print-to writes where the program runs: metafiles on Windows, PDF
// files elsewhere.
// A record's options: numbers in either decimal form, names with hyphens for spaces,
// each wrong value refused naming the option and the value.
TEST(CommandLine, RecordOptionsAreReadOrRefusedWithTheirValue) {
  // One command line that sets every record option, so a single parse checks them all together.
  const CommandLineResult full = ParseCommandLine(
      {"--batch", "--asset", "M-101", "--temperature", "30,5", "--humidity=55", "--operator", "J\u00fcrgen",
       "--notes", "after rewind", "--asset-kv", "6.6", "--asset-class", "F", "--asset-winding", "form-wound",
       "--asset-built", "1970-or-later", "--asset-kind", "rotating-machine", "--asset-base", "20", "--asset-min-mohm", "1000", "--asset-min-pi", "2.5", "--asset-profile", "Plant motors", "--records",
       "plant", "--print-record"});
  ASSERT_TRUE(full.options) << full.error;
  const CommandLine& options = *full.options;
  EXPECT_EQ(options.conditions.assetTag, "M-101");
  // "30,5" with a decimal comma is read as 30.5.
  EXPECT_EQ(options.conditions.windingC, 30.5);
  EXPECT_EQ(options.conditions.humidityPercent, 55);
  EXPECT_EQ(options.conditions.operatorName, "J\u00fcrgen");
  EXPECT_EQ(options.conditions.notes, "after rewind");
  EXPECT_EQ(options.newAsset.ratedKv, 6.6);
  // Hyphenated words such as "form-wound" and "1970-or-later" map to their enum values.
  EXPECT_EQ(options.newAsset.insulation, InsulationClass::F);
  EXPECT_EQ(options.newAsset.winding, WindingForm::FormWound);
  EXPECT_EQ(options.newAsset.era, WindingEra::From1970);
  EXPECT_EQ(options.newAsset.kind, AssetKind::RotatingMachine);
  EXPECT_EQ(options.newAsset.baseTemperatureC, 20);
  EXPECT_EQ(options.newAsset.own.minResistanceMegaOhm, 1000);
  EXPECT_EQ(options.newAsset.own.minPolarisationIndex, 2.5);
  // No option set an absorption-ratio minimum, so it stays empty.
  EXPECT_FALSE(options.newAsset.own.minAbsorptionRatio);
  EXPECT_EQ(options.newAsset.profile, "Plant motors");
  EXPECT_EQ(options.records, "plant");
  EXPECT_TRUE(options.printRecord);

  // Each error is compared with the whole expected text, so a change in wording fails here.
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } wrong[] = {
      {{"--temperature", "warm"}, "--temperature needs the winding's degrees Celsius, not 'warm'"},
      {{"--temperature", "400"}, "--temperature needs the winding's degrees Celsius, not '400'"},
      {{"--asset-min-mohm", "20,000"},
       "--asset-min-mohm needs a resistance in M ohm, not '20,000' (\"20,000\" could be 20.000 or 20000: write it without "
       "digit groups, with \".\" before the decimals)"},
      {{"--asset-kv=1.000,5"},
       "--asset-kv needs a rated voltage in kV, not '1.000,5' (\"1.000,5\" could mean more than one number: write it "
       "without digit groups, with \".\" before the decimals)"},
      {{"--humidity", "101"}, "--humidity needs a relative humidity in percent, not '101'"},
      {{"--asset-class", "C"}, "--asset-class is one of A, B, F or H, not 'C'"},
      {{"--asset-built", "1960s"}, "--asset-built is one of before-1970 or 1970-or-later, not '1960s'"},
      {{"--asset"}, "--asset needs a value"},
      {{"--print-record"}, "--print-record works with --batch"},
      {{"--export-run", "x", "a.csv"}, "--export-run needs a run's number, not 'x'"},
      {{"--export-run", "3"}, "--export-run needs a CSV file after the run's number"},
      {{"--export-history", "M-101"}, "--export-history needs a CSV file after the asset's tag"},
      {{"--batch", "--records-list"},
       "a records command (--records-list, --export-run, --export-history, --print-run, --profiles, "
       "--export-profiles, --records-due, --plant-settings) works without --batch"},
  };
  // Refused words leave no options at all, never a partial result.
  for (const auto& c : wrong) {
    const CommandLineResult result = ParseCommandLine(c.arguments);
    EXPECT_FALSE(result.options) << c.error;
    EXPECT_EQ(result.error, c.error);
  }
}

// Outdoor equipment is tested below 0 degC: a negative number is a value, not an option.
TEST(CommandLine, NegativeTemperaturesAreTaken) {
  // A negative value after an option, or after "=", must be read as the value and not as another
  // option.
  const struct {
    std::vector<std::string> arguments;
    double winding;
    // Empty when no --asset-base is given.
    std::optional<double> base;  // nothing: its profile's
  } cases[] = {
      {{"--batch", "--temperature", "-5"}, -5, std::nullopt},
      {{"--batch", "--temperature=-5"}, -5, std::nullopt},
      {{"--batch", "--asset-base=-10", "--temperature", "-22.5"}, -22.5, -10},
  };
  // For example "--asset-base=-10" then "--temperature -22.5" gives a base of -10 and a winding of
  // -22.5.
  for (const auto& c : cases) {
    const CommandLineResult result = ParseCommandLine(c.arguments);
    ASSERT_TRUE(result.options) << result.error;
    EXPECT_EQ(result.options->conditions.windingC, c.winding);
    EXPECT_EQ(result.options->newAsset.baseTemperatureC, c.base);
  }
}

// Each records command takes its own following words: a run number, a tag, a CSV file; fields a
// command does not use stay 0 or empty.
TEST(CommandLine, RecordsCommandsTakeTheirWords) {
  using Command = CommandLine::RecordsCommand;
  const struct {
    std::vector<std::string> arguments;
    Command command;
    std::string tag;
    std::int64_t run;
    std::string file;
  } cases[] = {
      {{"--records-list"}, Command::List, "", 0, ""},
      {{"--records-list", "M-101", "--records", "plant"}, Command::List, "M-101", 0, ""},
      {{"--export-run", "12", "run 12.csv"}, Command::ExportRun, "", 12, "run 12.csv"},
      {{"--export-history", "M-101", "m101.csv"}, Command::ExportHistory, "M-101", 0, "m101.csv"},
      {{"--print-run", "7", "--print-to", "out"}, Command::PrintRun, "", 7, ""},
      {{"--profiles"}, Command::ListProfiles, "", 0, ""},
      {{"--export-profiles", "profiles.csv"}, Command::ExportProfiles, "", 0, "profiles.csv"},
  };
  // All cases parse; only the command and the words it took are compared.
  for (const auto& c : cases) {
    const CommandLineResult result = ParseCommandLine(c.arguments);
    ASSERT_TRUE(result.options) << result.error;
    EXPECT_EQ(result.options->recordsCommand, c.command);
    EXPECT_EQ(result.options->tag, c.tag);
    EXPECT_EQ(result.options->runId, c.run);
    EXPECT_EQ(result.options->exportFile, c.file);
  }
}

// The help text depends on the platform the test is built for.
TEST(CommandLine, HelpNamesTheFilesPrintToWrites) {
  const std::string help = UsageText("kelvatrix");
#ifdef _WIN32
  EXPECT_NE(help.find("enhanced metafiles (.emf"), std::string::npos) << help;
  // On Windows it must also not mention PDF, so the two kinds are never both offered.
  EXPECT_EQ(help.find("PDF"), std::string::npos) << help;
#else
  EXPECT_NE(help.find("PDF files"), std::string::npos) << help;
#endif
}

// CentredEdge(screen, window) is half the difference, truncated toward zero.
TEST(WindowPlacement, TheWindowIsCentredTruncatingTowardZero) {
  // (1920 - 830) / 2 = 545.
  EXPECT_EQ(CentredEdge(1920, 830), 545);
  // (1023 - 830) / 2 = 96.5, truncated to 96.
  EXPECT_EQ(CentredEdge(1023, 830), 96);  // an odd difference
  // (815 - 830) / 2 = -7.5 becomes -7, not -8, because truncation goes toward zero rather than
  // down.
  EXPECT_EQ(CentredEdge(815, 830), -7);   // a smaller screen
  // Equal sizes put the edge at 0.
  EXPECT_EQ(CentredEdge(580, 580), 0);
}

}  // namespace
}  // namespace kelvatrix
