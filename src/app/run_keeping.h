#pragma once
// A download's runs from their first reading to the test records. Each run has an
// identity from its first reading, in a journal entry on the disk beside the database
// before any further reading is stored (run_journal.h); its conditions belong to it. When
// the download ends, its runs go to the records through the records worker, and the entry
// goes once they are committed. A run the records cannot take now (a server that is
// down) waits in the journal, readings and all, and is kept as soon as they can: the
// bench goes on downloading meanwhile.
//
// What the operator types in Run record... goes to the run on screen (downloading, waiting
// or kept), or, where there is none, to the next download. After a run is kept the next
// one starts without an asset, temperature, humidity or notes; the operator stays.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/records_worker.h"
#include "app/run_journal.h"
#include "export/insulation_indices.h"
#include "platform/number_format.h"
#include "records/asset_history.h"

namespace kelvatrix {

class RunKeeping {
 public:
  enum class OnScreen {
    Nothing,      // no download yet: Run record... fills the next one
    Downloading,  // a download stores its readings
    Keeping,      // the records worker keeps it
    Waiting,      // the records could not take it: it waits in the journal
    Kept,         // in the records, as `Kept()` shows it
    Deleted,      // kept, then deleted from the records
  };

  // What the window is told: a sentence each, and whether it is a failure.
  using Tell = std::function<void(const std::string& sentence, bool failure)>;

  RunKeeping(RecordsWorker& worker, RunJournal journal);
  RunKeeping(const RunKeeping&) = delete;
  RunKeeping& operator=(const RunKeeping&) = delete;

  // What the next download will be recorded as.
  RunConditions& Next() { return next_; }
  const RunConditions& Next() const { return next_; }
  // The asset the next download's tag makes where it names none yet.
  Asset& NextNewAsset() { return nextNewAsset_; }

  OnScreen State() const { return state_; }
  // The run on screen's journal entry (its identities, conditions, time, readings).
  const JournalEntry& Entry() const { return entry_; }
  // The run on screen as the records hold it now, once kept; its asset.
  const std::vector<TestRun>& Kept() const { return kept_; }
  const std::optional<Asset>& KeptAsset() const { return keptAsset_; }
  // Whether the run on screen, once kept, is a Watch against its asset's runs before it;
  // its asset's history as the records held it then (for the printed record).
  RunWatch KeptWatch() const;
  const std::optional<AssetHistory>& KeptHistory() const { return keptHistory_; }
  // How the figures of a Watch's reason are written.
  void SetNumbers(NumberFormat numbers) { numbers_ = std::move(numbers); }
  // Why the run on screen waits (or was not kept at all), in words.
  const std::string& Problem() const { return problem_; }
  // Runs on their way to the records: in the journal, not yet committed.
  int Waiting() const { return static_cast<int>(waiting_.size()); }
  // Whether a keep is with the records worker now.
  bool Keeping() const { return !inFlight_.empty(); }
  // Whether the run on screen is in savedata alone: not kept, and its journal entry could
  // not be written (a full disk). Emptying the table would lose it.
  bool OnlyInSavedata() const { return !screenOnDisk_ && state_ != OnScreen::Kept && state_ != OnScreen::Nothing; }

  // At start-up, before savedata is emptied: entries an earlier start left go to the
  // records; one whose download was cut short (a kill, a crash, a power cut) takes the
  // readings savedata holds, `rows`, as a run that ended early; one that cannot be read
  // keeps those readings under no asset and is set aside. Said through `tell`.
  // The rows are read only where an entry needs them.
  void Recover(const std::function<std::vector<RunRow>()>& rows);

  // The download's steps. Before a run's first reading is stored, its identity goes into
  // the journal on the disk: false, with `error` told why, where that cannot be, and the
  // reading must not be stored.
  void DownloadStarts();
  bool RunStarts(std::string& error);
  void Stored(const RecordedReading& reading);
  // `endedEarly`: why the download ended before the meter's end of run; empty: it did not.
  void DownloadEnded(const std::string& endedEarly);

  // Asks the records worker to keep every run waiting in the journal.
  void KeepWaiting();
  // The window's tick: a run that waits is tried again every `interval`.
  void Tick(std::chrono::steady_clock::duration interval = std::chrono::seconds(30));
  // Reads the run on screen again (the records changed: renamed, judged again, deleted).
  void Refresh();

  // The conditions of the run on screen, or with none (or one deleted) of the next
  // download; `newAsset`: the asset to make where their tag names none yet. False, with
  // `why`, where they cannot be taken.
  bool Apply(const RunConditions& conditions, const std::optional<Asset>& newAsset, std::string& why);

  // Told of what the operator should know: a run that could not be kept, one kept at last,
  // one found cut short at start.
  Tell tell;
  // The run on screen changed: the window shows it anew.
  std::function<void()> changed;

 private:
  struct Keep {
    std::vector<TestRun> runs;
    std::optional<Asset> asset;
    std::optional<AssetHistory> history;
  };
  void Ask(JournalEntry entry);
  void Answered(const JournalEntry& entry, Keep kept);
  void Failed(const JournalEntry& entry, const std::string& error);
  void Write(JournalEntry& entry);
  void Show();
  bool OnScreenIs(const JournalEntry& entry) const { return !entry_.file.empty() && entry.file == entry_.file; }

  RecordsWorker& worker_;
  RunJournal journal_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // answers come while it lives
  RunConditions next_;
  Asset nextNewAsset_;
  OnScreen state_ = OnScreen::Nothing;
  JournalEntry entry_;
  std::vector<TestRun> kept_;
  std::optional<AssetHistory> keptHistory_;
  NumberFormat numbers_;
  std::optional<Asset> keptAsset_;
  std::string problem_;
  std::vector<JournalEntry> waiting_;  // entries not yet kept, the one on screen among them
  std::set<std::string> inFlight_;     // their files, while the worker keeps them
  std::set<std::string> toldWaiting_;  // their files, once the operator heard they wait
  std::chrono::steady_clock::time_point lastTry_{};
  bool screenOnDisk_ = true;  // the run on screen's entry is written as it now is
};

// A journal entry's runs as records under `asset`, judged, with their identities.
std::vector<TestRun> RunsOfEntry(const JournalEntry& entry, const std::optional<Asset>& asset,
                                 const Profile& profile);

}  // namespace kelvatrix
