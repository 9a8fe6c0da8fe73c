#pragma once
// The command line's records commands, run without a meter or a window: the assets or an
// asset's runs listed, a run's readings or an asset's history written as CSV, a run's
// record printed. Every front end runs the same.

#include <iosfwd>
#include <string>

#include "app/command_line.h"
#include "app/main_window.h"
#include "export/print_jobs.h"
#include "platform/number_format.h"
#include "records/asset_history.h"
#include "store/profile_record.h"

namespace kelvatrix {

struct RecordsCommandPorts {
  std::ostream& out;
  std::ostream& err;
  PrintJobs* jobs = nullptr;  // for --print-run
  std::string printedAt;      // now, as the user writes it
  std::string programTitle;
};

// Where the test records are kept: the connection --records names (which a window's start
// remembers for the next ones), else the one remembered, else the program's own data
// source. `settingsFile`: where it is remembered.
std::string RecordsConnectionOf(const CommandLine& options, const std::string& settingsFile);

// The window's settings from the command line: the records' place, and no question before
// a run is let go where nobody could answer it (--batch).
StartupSettings StartupSettingsOf(const CommandLine& options, std::string title, DataSourceSettings dataSource,
                                  const std::string& settingsFile);
// What the command line says of the next download's record.
void TakeRecordOptions(const CommandLine& options, MainWindow& window);

// Runs `options`' records command; the exit status. The program's own data source is
// registered first where the records are kept there.
int RunRecordsCommand(const CommandLine& options, const std::string& settingsFile, const RecordsCommandPorts& ports);

// Prints a kept run's record on `jobs`: "print record: <title>, 1 page to <dest>" on `out`
// (2 pages with the asset's history), or why not on `err`; false when it failed.
// `assetsProfile`, `history`: as the record page takes them.
bool PrintRunRecord(PrintJobs& jobs, const TestRun& run, const std::optional<Asset>& asset,
                    const RecordsCommandPorts& ports, const Profile* assetsProfile = nullptr,
                    const AssetHistory* history = nullptr);

}  // namespace kelvatrix
