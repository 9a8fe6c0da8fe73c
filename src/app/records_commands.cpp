/*
 * Carries out the command line's records commands and turns its records options into the window's
 * start settings. RunRecordsCommand opens a RecordStore at the place RecordsPlace picks,
 * registering the program's own data source first when that is the place. It then switches on the
 * command and writes results to the out and err streams in its ports, returning 0 or 1 as the exit
 * status. Listings go through PrintTable, exports through WriteFile, and printing through
 * PrintRunRecord. StartupSettingsOf also remembers a --records value for later starts, except
 * under --batch or when it holds a password that the settings file could expose.
 */
#include "app/records_commands.h"

#include "app/plant_form.h"

#include <algorithm>
#include <iostream>
#include <ostream>

#include "platform/connection_string.h"
#include "platform/local_time.h"
#include "platform/replacing_file.h"
#include "platform/scripted_dialogs.h"
#include "platform/user_settings.h"
#include "records/plant_state.h"
#include "records/record_csv.h"
#include "records/record_page.h"
#include "records/run_record.h"
#include "records/record_summary.h"
#include "store/record_store.h"
#include "views/calendar.h"

namespace kelvatrix {
namespace {

using Table = std::vector<std::vector<std::string>>;

// Columns padded to their widest cell (counting characters, not bytes, of UTF-8).
void PrintTable(std::ostream& out, const Table& table) {
  // A character is counted as any byte that is not a UTF-8 continuation byte (10xxxxxx), so "°C"
  // counts as two although it is three bytes, and columns holding such cells still line up.
  const auto length = [](const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  // Rows may have different lengths: widths grows to the longest row, and each column's width is
  // the widest cell any row has in it.
  std::vector<std::size_t> widths;
  for (const auto& row : table) {
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], length(row[i]));
  }
  for (const auto& row : table) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      // Every cell but a row's last is padded to its column width plus two spaces, so "RUN" in a
      // column 5 wide gets 5 - 3 + 2 = 4 spaces; the last cell gets none, so no line ends in
      // spaces.
      if (i + 1 < row.size()) line += std::string(widths[i] - length(row[i]) + 2, ' ');
    }
    out << line << '\n';
  }
  out.flush();
}

// An absent value prints as "-"; a present one goes through FormatGrouped with `{}` as the number
// format, the same for every caller rather than the user's own.
std::string Number(const std::optional<double>& value, int decimals) {
  return value ? FormatGrouped(*value, decimals, {}) : std::string("-");
}

std::string Resistance(const std::optional<double>& value) {
  if (!value) return "-";
  // Decimals shrink as the value grows: 250 M ohm gets none, 12.3 gets two and 0.45 gets three.
  return FormatGrouped(*value, *value >= 100 ? 0 : *value >= 1 ? 2 : 3, {});
}

// One row per asset summary. An asset with no runs shows "-" for its last test and verdict, and
// the kNoAsset entry shows "-" for its kind. Always returns 0.
int ListAssets(RecordStore& store, std::ostream& out) {
  Table table{{"TAG", "RUNS", "LAST TEST", "VERDICT", "KIND", "DESCRIPTION"}};
  for (const AssetSummary& summary : store.AssetSummaries()) {
    const bool tested = summary.runs > 0;
    table.push_back({summary.asset.tag, std::to_string(summary.runs), tested ? summary.lastTakenAt : "-",
                     tested ? VerdictName(summary.lastVerdict) : "-",
                     summary.asset.id == kNoAsset ? "-" : KindName(summary.asset.rating.kind), summary.asset.description});
  }
  PrintTable(out, table);
  return 0;
}

// One row per run in the order given. Absent measurements show "-" through Number and Resistance,
// and so do an empty operator or host.
int ListRuns(const std::vector<TestRun>& runs, std::ostream& out) {
  Table table{{"RUN", "DATE", "VOLTS", "R60 M OHM", "AT C", "R60 CORR.", "BASE C", "DAR", "PI", "VERDICT",
               "OPERATOR", "HOST"}};
  for (const TestRun& run : runs) {
    table.push_back({std::to_string(run.id), run.takenAt, Number(run.testVolts, 0), Resistance(run.r60),
                     Number(run.windingC, 1), Resistance(run.r60Corrected), Number(run.baseC, 0), Number(run.dar, 2),
                     Number(run.pi, 2), VerdictName(run.verdict), run.operatorName.empty() ? "-" : run.operatorName,
                     run.host.empty() ? "-" : run.host});
  }
  PrintTable(out, table);
  return 0;
}

constexpr const char* kRecordsSetting = "records";

// Order of precedence: the --records option, then the remembered "records" setting, then
// kDataSourceName.
std::string RecordsPlace(const CommandLine& options, const std::string& settingsFile) {
  if (!options.records.empty()) return options.records;
  return ReadUserSetting(settingsFile, kRecordsSetting).value_or(kDataSourceName);
}

bool WriteFile(const std::string& path, const std::string& text, std::ostream& err) {
  ReplacingFile file(path);
  // Open, Write and Commit run in that order, and the first that fails stops the rest; the file's
  // error then goes to err, prefixed "export:".
  if (file.Open() && file.Write(text.data(), text.size()) && file.Commit()) return true;
  err << "export: " << file.Error() << std::endl;
  return false;
}

}  // namespace

bool PrintRunRecord(PrintJobs& jobs, const TestRun& run, const std::optional<Asset>& asset,
                    const RecordsCommandPorts& ports, const Profile* assetsProfile, const AssetHistory* history) {
  const std::string title = RecordJobTitle(run, asset);
  try {
    // The page is drawn inside PrintReport's callback, with printedAt and programTitle taken from
    // the ports. A job that reports it was not printed, or any exception thrown while printing,
    // gives one line on err and false.
    const PrintedJob job = jobs.PrintReport(title, RecordPageSetup(), [&](PageCanvas& pages) {
      return RenderRecordPage(pages, run, asset, ports.printedAt, ports.programTitle, {}, assetsProfile, history);
    });
    if (!job.printed) {
      ports.err << "print record: " << title << " was not printed" << std::endl;
      return false;
    }
    ports.out << "print record: " << title << ", " << job.pages << (job.pages == 1 ? " page" : " pages") << " to "
              << job.destination << std::endl;
    return true;
  } catch (const std::exception& error) {
    ports.err << "print record: " << error.what() << std::endl;
    return false;
  }
}

std::string RecordsConnectionOf(const CommandLine& options, const std::string& settingsFile) {
  return RecordsConnection(RecordsPlace(options, settingsFile));
}

StartupSettings StartupSettingsOf(const CommandLine& options, std::string title, DataSourceSettings dataSource,
                                  const std::string& settingsFile) {
  StartupSettings settings{std::move(title), std::move(dataSource)};
  settings.records = RecordsConnectionOf(options, settingsFile);
  settings.operatorPresent = !options.batch;
  settings.settingsFile = settingsFile;
  // The window remembers where its records are; a script's --batch leaves that alone.
  std::string error;
  // Under --batch, or when --records was not given, no setting is written; the records place is
  // still used for this start.
  if (options.batch || options.records.empty()) return settings;
  // A password is never shown, and kept only where nobody else may read it.
  const std::string shown = WithoutPasswords(options.records);
  // A connection holding a password is remembered only in a settings file that other users cannot
  // read; otherwise a warning goes to std::cerr and the connection is used for this start alone.
  // Every message shows it through WithoutPasswords.
  if (HasPassword(options.records) && !UserSettingsPrivate(settingsFile)) {
    std::cerr << "--records " << shown << " is used, but not remembered: it holds a password, and " << settingsFile
              << " may be read by other users (name a data source instead)" << std::endl;
  } else if (!WriteUserSetting(settingsFile, kRecordsSetting, options.records, error)) {
    std::cerr << "--records " << shown << " is used, but could not be remembered: " << error << std::endl;
  }
  return settings;
}

void TakeRecordOptions(const CommandLine& options, MainWindow& window) {
  // The operator the window remembers, unless the command line names one.
  RunKeeping& keeping = window.Keeping();
  // The remembered name is read before the whole of Next() is overwritten by the command line's
  // conditions, then put back when the command line leaves the operator empty.
  const std::string remembered = keeping.Next().operatorName;
  keeping.Next() = options.conditions;
  if (options.conditions.operatorName.empty()) keeping.Next().operatorName = remembered;
  keeping.NextNewAsset().rating = options.newAsset;
  if (!options.batch) return;
  // A batch says what the records tell in lines of its own.
  window.Records().SetTell([](const std::string& sentence, bool failure) {
    std::string line = sentence;
    for (char& c : line) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    (failure ? std::cerr : std::cout) << "record: " << line << std::endl;
  });
}

int RunRecordsCommand(const CommandLine& options, const std::string& settingsFile, const RecordsCommandPorts& ports) {
  using Command = CommandLine::RecordsCommand;
  if (RecordsPlace(options, settingsFile) == kDataSourceName) {
    ScriptedDialogs dialogs([&](const std::string& line) { ports.err << "records: " << line << std::endl; });
    // A failed registration ends the command with 1 before any store is opened; its messages reach
    // err, prefixed "records:".
    if (!RegisterDataSource(DefaultDataSourceSettings(), dialogs)) return 1;
  }
  try {
    RecordStore store(RecordsConnectionOf(options, settingsFile));
    // Both lookups print their own error when nothing is found, so each case only has to return 1.
    const auto assetNamed = [&](const std::string& tag) {
      std::optional<Asset> asset = store.AssetByTag(tag);
      if (!asset) ports.err << "records: no asset has the tag '" << tag << "'" << std::endl;
      return asset;
    };
    const auto runNumbered = [&](std::int64_t id) {
      std::optional<TestRun> run = store.Run(id);
      if (!run) ports.err << "records: there is no run " << id << std::endl;
      return run;
    };
    switch (options.recordsCommand) {
      case Command::None:
        return 0;
      case Command::List: {
        // With no tag, every asset is listed; with a tag, that asset's runs.
        if (options.tag.empty()) return ListAssets(store, ports.out);
        const std::optional<Asset> asset = assetNamed(options.tag);
        return asset ? ListRuns(store.RunsOf(asset->id), ports.out) : 1;
      }
      case Command::ExportRun: {
        const std::optional<TestRun> run = runNumbered(options.runId);
        if (!run) return 1;
        // A run filed without an asset is exported with no asset.
        const std::optional<Asset> asset = run->assetId ? store.AssetById(*run->assetId) : std::nullopt;
        if (!WriteFile(options.exportFile, RunCsv(*run, asset), ports.err)) return 1;
        ports.out << "export: run " << run->id << ", " << run->readings.size() << " readings written to "
                  << options.exportFile << std::endl;
        return 0;
      }
      case Command::ExportHistory: {
        const std::optional<Asset> asset = assetNamed(options.tag);
        if (!asset) return 1;
        const std::vector<TestRun> runs = store.RunsOf(asset->id);
        if (!WriteFile(options.exportFile, HistoryCsv(runs), ports.err)) return 1;
        ports.out << "export: " << runs.size() << (runs.size() == 1 ? " run" : " runs") << " of " << asset->tag
                  << " written to " << options.exportFile << std::endl;
        return 0;
      }
      case Command::Due: {
        // Today comes from the local time now; when its text cannot be read as a day, 0 is used.
        const double today = DayOfLocalTime(LocalTimeNow().text).value_or(0);
        ports.out << PlantStateText(ReadPlantState(store, today), options.dueSeparator);
        return 0;
      }
      case Command::Plant: {
        PlantSettings plant = store.Plant();
        if (options.plantInterval) plant.intervalMonths = *options.plantInterval;
        if (options.plantWatchFall) plant.watchFall = *options.plantWatchFall;
        if (options.plantPiFall) plant.piFall = *options.plantPiFall;
        // Each plant option given overrides the stored value; the store is written only when at
        // least one was given, and the settings are printed either way.
        if (options.plantInterval || options.plantWatchFall || options.plantPiFall) store.SavePlant(plant);
        ports.out << "plant: " << PlantSettingsText(plant) << std::endl;
        return 0;
      }
      case Command::ListProfiles:
        for (const Profile& profile : AllProfiles(store)) ports.out << DescribeProfile(profile) << std::endl;
        return 0;
      case Command::ExportProfiles: {
        const std::vector<Profile> profiles = AllProfiles(store);
        if (!WriteFile(options.exportFile, ProfilesCsv(profiles), ports.err)) return 1;
        ports.out << "export: " << profiles.size() << " profiles written to " << options.exportFile << std::endl;
        return 0;
      }
      case Command::PrintRun: {
        const std::optional<TestRun> run = runNumbered(options.runId);
        if (!run) return 1;
        const std::optional<Asset> asset = run->assetId ? store.AssetById(*run->assetId) : std::nullopt;
        // The printer is checked after the run lookup, so an unknown run is reported first.
        if (!ports.jobs) {
          ports.err << "print record: there is no printer to print on" << std::endl;
          return 1;
        }
        const std::optional<AssetHistory> history = asset ? ReadAssetHistory(store, asset->id) : std::nullopt;
        // The profile comes from the asset's history when there is one, else from ProfileFor. It
        // lives in this scope, so the pointer stays valid for the whole of PrintRunRecord.
        const Profile profile = history ? history->profile : ProfileFor(store, asset);
        return PrintRunRecord(*ports.jobs, *run, asset, ports, &profile, history ? &*history : nullptr) ? 0 : 1;
      }
    }
  } catch (const std::exception& error) {
    ports.err << "records: " << error.what() << std::endl;
  }
  // Reached after an exception, or for a command value the switch does not name; every named case
  // returns inside the switch.
  return 1;
}

}  // namespace kelvatrix
