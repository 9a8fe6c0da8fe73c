#pragma once
// The program's command line. Qt-free, so it can be tested on its own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/run_record.h"
#include "store/test_record.h"

namespace kelvatrix {

struct CommandLine {
  bool help = false;
  // Plug the simulated meter into the virtual HID bus instead of using the real devices;
  // `runFile` empty means the built-in run.
  bool simulate = false;
  std::string runFile;
  // Run start-up and the download without a window or dialogs; report each step on one
  // line and exit non-zero when one fails.
  bool batch = false;
  // With --batch: save the readings as this worksheet afterwards (replacing a file).
  std::string saveXls;
  // With --batch: print the data report, the charts, after the download.
  bool printData = false;
  bool printGraph = false;
  // Every print job becomes a PDF file in this folder, named after the job, no dialog.
  std::string printTo;

  // Where the test records are: a data source's name or a connection string; empty, the
  // program's own data source.
  std::string records;
  // What the next download's record says: its asset (by tag) and conditions.
  RunConditions conditions;
  // The details the asset is made with when its tag names none yet.
  AssetRating newAsset;
  // With --batch: print the one-page record of the run downloaded.
  bool printRecord = false;

  // A records command, run without a meter or a window.
  enum class RecordsCommand {
    None, List, ExportRun, ExportHistory, PrintRun, ListProfiles, ExportProfiles, Due, Plant
  };
  RecordsCommand recordsCommand = RecordsCommand::None;
  std::string tag;               // --records-list's, --export-history's asset
  std::int64_t runId = 0;        // --export-run's, --print-run's run
  std::string exportFile;        // where --export-run and --export-history write
  char dueSeparator = '\t';      // --records-due's: a tab, or ',' for CSV
  // --plant-settings: the plant's figures changed where given (the falls as parts of 1).
  std::optional<int> plantInterval;
  std::optional<double> plantWatchFall;
  std::optional<double> plantPiFall;
};

struct CommandLineResult {
  std::optional<CommandLine> options;  // empty when the arguments were wrong
  std::string error;                   // what was wrong
};

CommandLineResult ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText(const std::string& programName);

}  // namespace kelvatrix
