/*
 * Turns the program's argument list into a CommandLine, or into the text of the first thing wrong
 * with it. ParseCommandLine walks the arguments once with a shared index. Each helper that
 * recognises an option may move that index past the option's value, and writes into one error
 * string that the loop checks as soon as the helper returns true. Record options (what the next
 * download's record and new asset say) are tried first, then the meterless records commands, then
 * the batch output options; anything left is an unknown option. Rules that need the whole line,
 * such as which options require --batch, are checked after the loop.
 */
#include "app/command_line.h"

#include <charconv>
#include <optional>

#include "export/insulation_indices.h"
#include "platform/number_format.h"
#include "records/insulation_assessment.h"

namespace kelvatrix {

namespace {

// "--name VALUE" or "--name=VALUE": the value, advancing past it; nothing when `argument`
// is another option. `error` is set when the value is missing.
std::optional<std::string> OptionValue(const std::string& name, const std::vector<std::string>& arguments,
                                       std::size_t& i, std::string& error) {
  const std::string& argument = arguments[i];
  // Inline form: "--humidity=40" gives "40". An empty inline value still returns a string rather
  // than nothing, so the caller treats the option as matched and reports the error instead of
  // calling it unknown.
  if (argument.rfind(name + "=", 0) == 0) {
    std::string value = argument.substr(name.size() + 1);
    if (value.empty()) error = name + " needs a value";
    return value;
  }
  // Neither form matches, so i and error are left untouched and the caller can try another option
  // name on the same argument.
  if (argument != name) return std::nullopt;
  // The separate form needs a following, non-empty argument. That argument is taken as the value
  // whatever it looks like, even when it starts with "--".
  if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
    error = name + " needs a value";
    // An empty string rather than nothing, for the same reason as the empty inline value.
    return std::string();
  }
  // Advancing i makes the caller's loop skip the value, so "--operator X" uses up both arguments.
  return arguments[++i];
}

// A number within [low, high], written as numbers are on the command line whatever the
// locale: a point before the decimals ("30.5", "-5"; a comma taken too, "30,5"), no digit
// groups. `error` says what is wrong.
std::optional<double> NumberOption(const std::string& name, const std::string& text, double low, double high,
                                   const char* what, std::string& error) {
  const TypedNumber typed = ReadTypedNumber(text, NumberFormat{});
  // Both bounds are inclusive: with low 0 and high 100, "100" passes and "100.5" fails.
  if (!typed.value || *typed.value < low || *typed.value > high) {
    error = name + " needs " + what + ", not '" + text + "'";
    // The reader's own explanation is added only when it says more than that the text is not a
    // number, which the message already says.
    if (!typed.problem.empty() && typed.problem.find(" is not a number") == std::string::npos)
      error += " (" + typed.problem + ")";
    // Callers assign the result straight into the field, so a failure empties the field; the error
    // then ends the parse anyway.
    return std::nullopt;
  }
  return typed.value;
}

std::optional<std::int64_t> RunIdOption(const std::string& name, const std::string& text, std::string& error) {
  std::int64_t id = 0;
  // from_chars must use every character and give a positive number. "12" gives 12, while "12a",
  // "0", "-3", " 12", "+12" and a value beyond int64 all fail.
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (problem != std::errc() || end != text.data() + text.size() || id <= 0) {
    error = name + " needs a run's number, not '" + text + "'";
    return std::nullopt;
  }
  return id;
}

// A name of the records ("form-wound", "before 1970"), a hyphen also taken for a space.
template <typename Enum>
std::optional<Enum> NamedOption(const std::string& name, const std::string& text,
                                std::optional<Enum> (*named)(const std::string&), const char* choices,
                                std::string& error) {
  // The text is tried as written first, then with hyphens turned into spaces. So "before-1970"
  // finds "before 1970", and a name that itself contains a hyphen still matches directly.
  std::optional<Enum> value = named(text);
  std::string spaced = text;
  for (char& c : spaced) {
    if (c == '-') c = ' ';
  }
  if (!value) value = named(spaced);
  // Empty text is an error even when the lookup accepts it. When nothing is found, callers keep
  // the field's current value through value_or.
  if (!value || text.empty()) error = name + " is one of " + choices + ", not '" + text + "'";
  return value;
}

// The options of a record: false when `arguments[i]` is none of them.
bool RecordOption(const std::vector<std::string>& arguments, std::size_t& i, CommandLine& options,
                  std::string& error) {
  // The chain tries one name after another on the same argument. OptionValue leaves i and error
  // alone until a name matches, so only the matching branch can use up a value.
  RunConditions& run = options.conditions;
  AssetRating& asset = options.newAsset;
  if (auto value = OptionValue("--records", arguments, i, error)) {
    options.records = *value;
  } else if (auto tag = OptionValue("--asset", arguments, i, error)) {
    run.assetTag = *tag;
  } else if (auto celsius = OptionValue("--temperature", arguments, i, error)) {
    // The value is parsed only when OptionValue found one. Otherwise its "needs a value" error
    // stands and is not overwritten by a parse of the empty text.
    if (error.empty()) run.windingC = NumberOption("--temperature", *celsius, kLowestWindingC, kHighestWindingC, "the winding's degrees Celsius", error);
  } else if (auto humidity = OptionValue("--humidity", arguments, i, error)) {
    if (error.empty()) run.humidityPercent = NumberOption("--humidity", *humidity, 0, 100, "a relative humidity in percent", error);
  } else if (auto name = OptionValue("--operator", arguments, i, error)) {
    run.operatorName = *name;
  } else if (auto notes = OptionValue("--notes", arguments, i, error)) {
    run.notes = *notes;
  } else if (auto kind = OptionValue("--asset-kind", arguments, i, error)) {
    if (error.empty()) {
      // An unknown name keeps the asset's current kind, and the error set by NamedOption ends the
      // parse.
      asset.kind = NamedOption<AssetKind>("--asset-kind", *kind, KindNamed,
                                          "rotating-machine, cable, transformer or other", error)
                       .value_or(asset.kind);
    }
  } else if (auto kv = OptionValue("--asset-kv", arguments, i, error)) {
    // The lower bound is 0.001 kV, so a rated voltage of zero is refused.
    if (error.empty()) asset.ratedKv = NumberOption("--asset-kv", *kv, 0.001, 1000, "a rated voltage in kV", error);
  } else if (auto insulation = OptionValue("--asset-class", arguments, i, error)) {
    if (error.empty()) {
      asset.insulation =
          NamedOption<InsulationClass>("--asset-class", *insulation, ClassNamed, "A, B, F or H", error)
              .value_or(asset.insulation);
    }
  } else if (auto winding = OptionValue("--asset-winding", arguments, i, error)) {
    if (error.empty()) {
      asset.winding = NamedOption<WindingForm>("--asset-winding", *winding, FormNamed,
                                               "form-wound, random-wound or field", error)
                          .value_or(asset.winding);
    }
  } else if (auto era = OptionValue("--asset-built", arguments, i, error)) {
    if (error.empty()) {
      asset.era = NamedOption<WindingEra>("--asset-built", *era, EraNamed, "before-1970 or 1970-or-later", error)
                      .value_or(asset.era);
    }
  } else if (auto minimum = OptionValue("--asset-min-mohm", arguments, i, error)) {
    if (error.empty()) {
      asset.own.minResistanceMegaOhm =
          NumberOption("--asset-min-mohm", *minimum, 0, 1e9, "a resistance in M ohm", error);
    }
  } else if (auto minimum = OptionValue("--asset-min-pi", arguments, i, error)) {
    if (error.empty()) asset.own.minPolarisationIndex = NumberOption("--asset-min-pi", *minimum, 0, 100, "a ratio", error);
  } else if (auto minimum = OptionValue("--asset-min-dar", arguments, i, error)) {
    if (error.empty()) asset.own.minAbsorptionRatio = NumberOption("--asset-min-dar", *minimum, 0, 100, "a ratio", error);
  } else if (auto profile = OptionValue("--asset-profile", arguments, i, error)) {
    if (error.empty() && profile->empty()) error = "--asset-profile needs a profile's name (see --profiles)";
    if (error.empty()) asset.profile = *profile;
  } else if (auto months = OptionValue("--asset-interval", arguments, i, error)) {
    if (error.empty()) {
      const std::optional<double> value = NumberOption("--asset-interval", *months, 1, 240, "months (1 to 240)", error);
      // Whole months are checked after the range. "12" passes, while "12.5" is within range but
      // refused here. The cast cannot overflow, because the range check already holds the value
      // within 1 to 240.
      if (value && *value != static_cast<int>(*value)) error = "--asset-interval needs whole months, not '" + *months + "'";
      // Stored only when both the range and whole-month checks passed.
      if (error.empty() && value) asset.testIntervalMonths = static_cast<int>(*value);
    }
  } else if (auto base = OptionValue("--asset-base", arguments, i, error)) {
    if (error.empty()) {
      asset.baseTemperatureC =
          NumberOption("--asset-base", *base, kLowestWindingC, kHighestWindingC, "a base temperature in degrees Celsius", error);
    }
  } else {
    // No record option matched and nothing was used up, so the caller may try the records commands
    // on this argument.
    return false;
  }
  // True even when the value was bad; the caller must look at error.
  return true;
}

// The commands that read the records without a meter.
bool RecordsCommandOption(const std::vector<std::string>& arguments, std::size_t& i, CommandLine& options,
                          std::string& error) {
  using Command = CommandLine::RecordsCommand;
  const std::string& argument = arguments[i];
  // Unlike OptionValue, this takes the following argument only when it does not start with "--",
  // and there is no "=" form. So in "--records-list --records X", the list gets no tag and the
  // main loop then reads "--records X".
  const auto next = [&]() -> std::optional<std::string> {
    if (i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0) return arguments[++i];
    return std::nullopt;
  };
  // Only the first missing value is reported. "--export-history" alone sets "--export-history
  // needs an asset's tag", and the missing file does not overwrite it. An empty string is still
  // returned so parsing can go on.
  const auto needed = [&](const char* what) {
    std::optional<std::string> value = next();
    if ((!value || value->empty()) && error.empty()) error = argument + " needs " + what;
    return value.value_or(std::string());
  };
  if (argument == "--records-list") {
    options.recordsCommand = Command::List;
    // With no tag the tag stays empty, which asks for the list of assets rather than one asset's
    // runs.
    options.tag = next().value_or(std::string());
  } else if (argument == "--export-run" || argument == "--print-run") {
    options.recordsCommand = argument == "--print-run" ? Command::PrintRun : Command::ExportRun;
    const std::string id = needed("a run's number");
    // The number is read only when it was given. A bad number leaves runId 0 with the error set,
    // and a file argument after it is still used up.
    if (error.empty()) options.runId = RunIdOption(argument, id, error).value_or(0);
    // Only --export-run takes a file: "--print-run 7" sets runId 7 and nothing else.
    if (options.recordsCommand == Command::ExportRun) options.exportFile = needed("a CSV file after the run's number");
  } else if (argument == "--profiles") {
    options.recordsCommand = Command::ListProfiles;
  } else if (argument == "--export-profiles") {
    options.recordsCommand = Command::ExportProfiles;
    options.exportFile = needed("a CSV file");
  } else if (argument == "--records-due") {
    options.recordsCommand = Command::Due;
    // Only the exact words csv or tsv are used up, with tsv keeping the tab. Any other following
    // argument is left to the main loop.
    if (i + 1 < arguments.size() && (arguments[i + 1] == "csv" || arguments[i + 1] == "tsv"))
      options.dueSeparator = arguments[++i] == "csv" ? ',' : '\t';
  } else if (argument == "--plant-settings") {
    options.recordsCommand = Command::Plant;
  } else if (argument == "--plant-interval" || argument == "--plant-watch-fall" || argument == "--plant-pi-fall") {
    // Every --plant-* option selects the same command, so several can share one line, each filling
    // its own field. "--plant-interval 12 --plant-pi-fall 10" sets 12 months and 0.1.
    options.recordsCommand = Command::Plant;
    const std::string text = needed(argument == "--plant-interval" ? "months" : "a percentage");
    // When the value is missing, the option still counts as matched so that the caller reports the
    // error.
    if (!error.empty()) return true;
    if (argument == "--plant-interval") {
      const std::optional<double> months = NumberOption(argument, text, 1, 240, "months (1 to 240)", error);
      if (months && *months != static_cast<int>(*months)) error = argument + " needs whole months, not '" + text + "'";
      if (error.empty() && months) options.plantInterval = static_cast<int>(*months);
    } else {
      const std::optional<double> percent = NumberOption(argument, text, 1, 99, "a percentage (1 to 99)", error);
      // Percentages are kept as parts of 1: "25" is stored as 0.25.
      if (percent) (argument == "--plant-watch-fall" ? options.plantWatchFall : options.plantPiFall) = *percent / 100;
    }
  } else if (argument == "--export-history") {
    options.recordsCommand = Command::ExportHistory;
    options.tag = needed("an asset's tag");
    options.exportFile = needed("a CSV file after the asset's tag");
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Each argument gets a fresh error string, and the first failure returns at once with no options.
// --help does not stop the walk, so a bad option after it still fails.
CommandLineResult ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    std::string error;
    if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--batch") {
      options.batch = true;
    } else if (argument == "--simulate") {
      options.simulate = true;
    } else if (argument.rfind("--simulate=", 0) == 0) {
      options.simulate = true;
      // 11 is the length of "--simulate=", so "--simulate=run.csv" gives the run file "run.csv".
      options.runFile = argument.substr(11);
      if (options.runFile.empty()) return {std::nullopt, "--simulate= needs a run file"};
    } else if (argument == "--print-data") {
      options.printData = true;
    } else if (argument == "--print-graph") {
      options.printGraph = true;
    } else if (argument == "--print-record") {
      options.printRecord = true;
    } else if (RecordOption(arguments, i, options, error) || RecordsCommandOption(arguments, i, options, error)) {
      // The helpers return true even for a bad value, so the error must be checked here.
      if (!error.empty()) return {std::nullopt, error};
    } else if (auto file = OptionValue("--save-xls", arguments, i, error)) {
      if (!error.empty()) return {std::nullopt, error};
      options.saveXls = *file;
    } else if (auto folder = OptionValue("--print-to", arguments, i, error)) {
      if (!error.empty()) return {std::nullopt, error};
      options.printTo = *folder;
    } else {
      return {std::nullopt, "unknown option '" + argument + "'"};
    }
  }
  // These checks wait until every argument has been seen, because --batch may come after the
  // options it enables: "--print-data --batch" is accepted.
  if (!options.saveXls.empty() && !options.batch) return {std::nullopt, "--save-xls works with --batch"};
  if (options.printData && !options.batch) return {std::nullopt, "--print-data works with --batch"};
  if (options.printGraph && !options.batch) return {std::nullopt, "--print-graph works with --batch"};
  if (options.printRecord && !options.batch) return {std::nullopt, "--print-record works with --batch"};
  // A records command runs without a meter, so it cannot be combined with a batch download.
  if (options.batch && options.recordsCommand != CommandLine::RecordsCommand::None) {
    return {std::nullopt, "a records command (--records-list, --export-run, --export-history, --print-run, "
                          "--profiles, --export-profiles, --records-due, --plant-settings) works without --batch"};
  }
  return {options, {}};
}

std::string UsageText(const std::string& programName) {
  // The program's name appears in both usage forms. The --print-to description is chosen when
  // compiling: Windows builds describe enhanced metafiles, other builds PDF files.
  return "Usage: " + programName +
         " [--simulate[=RUNFILE]] [--print-to DIR] [--records NAME] [RECORD]\n"
         "       [--batch [--save-xls FILE] [--print-data] [--print-graph] [--print-record]]\n"
         "   or: " + programName + " [--records NAME] [--print-to DIR] RECORDS-COMMAND\n"
         "Downloads the test run of a high-voltage insulation-resistance meter, and keeps\n"
         "every download as a test record under its asset.\n"
         "\n"
         "  --simulate          use the simulated meter (a 10-minute 5 kV test)\n"
         "  --simulate=RUNFILE  use the simulated meter with the readings of RUNFILE\n"
         "  --batch             start up and download without a window or dialogs, one\n"
         "                      line per step; the exit status is non-zero when a step fails\n"
         "  --save-xls FILE     with --batch: then save the readings as the worksheet FILE,\n"
         "                      replacing a file of that name\n"
         "  --print-data        with --batch: then print the data report\n"
         "  --print-graph       with --batch: then print both charts\n"
#ifdef _WIN32
         "  --print-to DIR      print into enhanced metafiles (.emf, one a page) in DIR,\n"
         "                      named after each job and page, with no dialog (for\n"
         "                      machines without a printer)\n"
#else
         "  --print-to DIR      print into PDF files in DIR, named after each job, with no\n"
         "                      dialog (for machines without a printer)\n"
#endif
         "  --print-record      with --batch: then print the run's record\n"
         "  --records NAME      keep the test records in the ODBC data source NAME (or a\n"
         "                      connection string) instead of the program's own\n"
         "\n"
         "RECORD, what the next download's record says:\n"
         "  --asset TAG         the asset tested (made when no asset has the tag yet)\n"
         "  --temperature C     the winding's temperature in degrees Celsius\n"
         "  --humidity PCT      the relative humidity in percent\n"
         "  --operator NAME     who tested\n"
         "  --notes TEXT        notes kept with the run\n"
         "  and, for an asset made by this download: --asset-kind rotating-machine|cable|\n"
         "  transformer|other, --asset-kv KV (rated voltage), --asset-class A|B|F|H,\n"
         "  --asset-winding form-wound|random-wound|field, --asset-built before-1970|\n"
         "  1970-or-later, --asset-base C (the base temperature; its profile's unless\n"
         "  given), and the plant's own limits in place of its profile's: --asset-min-mohm\n"
         "  M (at the base temperature), --asset-min-pi PI, --asset-min-dar DAR,\n"
         "  --asset-profile NAME (the criteria its runs are judged by; its kind's built-in\n"
         "  profile unless given), --asset-interval MONTHS (between its tests; the plant's\n"
         "  unless given)\n"
         "  Numbers are written with a point before the decimals whatever the locale (a\n"
         "  comma is taken too) and without digit groups: 22.5, -5, 20000. Text that\n"
         "  could be two numbers (20,000 or 1.000,5) is refused.\n"
         "\n"
         "RECORDS-COMMAND, without a meter:\n"
         "  --records-list [TAG]        the assets, or the runs of the asset TAG\n"
         "  --export-run ID FILE        the readings of run ID as a CSV file\n"
         "  --profiles                  the profiles runs are judged by, built in and the plant's own\n"
         "  --export-profiles FILE      every profile as a CSV file\n"
         "  --export-history TAG FILE   one line per run of the asset TAG as a CSV file\n"
         "  --print-run ID              print the record of run ID (a second page: its asset's\n"
         "                              history up to it)\n"
         "  --records-due [csv]         the plant's state, most urgent first: each asset's next\n"
         "                              test, overdue, due soon or Watch, and its forecast\n"
         "                              (tab-separated; csv: as CSV)\n"
         "  --plant-settings            the plant's figures; changed with --plant-interval\n"
         "                              MONTHS, --plant-watch-fall PCT, --plant-pi-fall PCT\n"
         "\n"
         "  --help              show this text\n";
}

}  // namespace kelvatrix
