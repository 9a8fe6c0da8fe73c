/*
 * Carries a download's runs from their first reading into the test records. DownloadStarts opens
 * entry_ with the conditions typed for the next download; RunStarts writes each new run's identity
 * to the journal before its readings arrive; Stored adds readings in memory; DownloadEnded writes
 * the finished entry, adds it to waiting_ and asks the records worker to keep it. Ask sends
 * KeepEntry to the worker, and its answer comes back to Answered (which removes the journal entry)
 * or to Failed (which leaves the entry waiting for Tick to retry). waiting_, inFlight_ and
 * toldWaiting_ are all keyed by the entry's file, and OnScreenIs decides whether an answer changes
 * the strip or is only told. At start-up, Recover turns entries left in the journal into waiting
 * ones, and Apply sends what the operator types to the run on screen or to the next download,
 * depending on state_.
 */
#include "app/run_keeping.h"

#include <algorithm>

#include "platform/database_error.h"
#include "platform/dialogs.h"
#include "platform/random_identity.h"
#include "records/asset_history.h"
#include "records/run_record.h"

namespace kelvatrix {
namespace {

// Gives "1 reading", or "3 readings" for three.
std::string ReadingsText(int readings) { return std::to_string(readings) + (readings == 1 ? " reading" : " readings"); }

// For runs with ids 12 and 13 under tag M7 this gives "runs 12, 13 of M7"; for a single run with
// no asset it gives "run 12 without an asset".
std::string RunsText(const std::vector<TestRun>& runs, const std::optional<Asset>& asset) {
  std::string text = runs.size() == 1 ? "run " : "runs ";
  for (std::size_t i = 0; i < runs.size(); ++i) text += (i ? ", " : "") + std::to_string(runs[i].id);
  return text + (asset ? " of " + asset->tag : std::string(" without an asset"));
}

// An asset to make under `tag`, with the details given for it.
Asset Tagged(Asset asset, const std::string& tag) {
  // Any id the given details carry is reset to 0, so only the tag and the details reach
  // AssetTagged.
  asset.id = 0;
  asset.tag = tag;
  return asset;
}

// The history of the asset the runs were kept under, for the strip's Watch and the printed
// record; none for runs kept without an asset.
std::optional<AssetHistory> HistoryOf(RecordStore& store, const std::vector<TestRun>& runs) {
  // Only the last run's asset is read; KeepEntry and ChangeKept give every run of an entry the
  // same asset.
  if (runs.empty() || !runs.back().assetId) return std::nullopt;
  return ReadAssetHistory(store, *runs.back().assetId);
}

// The entry's runs kept (or found kept already, by their identities) under its asset.
std::pair<std::vector<TestRun>, std::optional<Asset>> KeepEntry(RecordStore& store, const JournalEntry& entry) {
  std::optional<Asset> asset;
  // With an empty tag no asset is looked up, and the runs are kept under none.
  if (!entry.conditions.assetTag.empty()) asset = store.AssetTagged(Tagged(entry.newAsset, entry.conditions.assetTag));
  std::vector<TestRun> runs = RunsOfEntry(entry, asset, ProfileFor(store, asset));
  // Each run takes the id KeepRun returns, and RunsText and KeptWatch later show or use that id.
  for (TestRun& run : runs) run.id = store.KeepRun(run);
  return {std::move(runs), std::move(asset)};
}

// The conditions given to kept runs, found by their identities.
std::pair<std::vector<TestRun>, std::optional<Asset>> ChangeKept(RecordStore& store, const std::vector<std::string>& ids,
                                                                 const RunConditions& conditions,
                                                                 const Asset& newAsset) {
  std::optional<Asset> asset;
  // The asset is found in the same way as in KeepEntry, so a changed tag moves every listed run to
  // the new asset.
  if (!conditions.assetTag.empty()) asset = store.AssetTagged(Tagged(newAsset, conditions.assetTag));
  std::vector<TestRun> runs;
  const Profile profile = ProfileFor(store, asset);
  for (const std::string& id : ids) {
    std::optional<TestRun> run = store.RunByIdentity(id);
    // A run deleted from the records since it was kept is skipped; if every run is gone, the throw
    // fails the whole change instead of returning an empty result.
    if (!run) continue;
    TakeConditions(*run, conditions, asset, profile);
    store.UpdateRun(*run);
    runs.push_back(std::move(*run));
  }
  if (runs.empty()) throw DatabaseError("it is no longer in the test records");
  return {std::move(runs), std::move(asset)};
}

}  // namespace

std::vector<TestRun> RunsOfEntry(const JournalEntry& entry, const std::optional<Asset>& asset,
                                 const Profile& profile) {
  std::vector<TestRun> runs;
  // Runs and readings are paired by position, and only as far as the shorter list goes; a run with
  // no readings is skipped. For runs a, b, c with readings [r1], [], [r2], this yields two
  // records, with identities a and c.
  for (std::size_t i = 0; i < entry.runs.size() && i < entry.readings.size(); ++i) {
    if (entry.readings[i].empty()) continue;
    TestRun run;
    run.uuid = entry.runs[i];
    // Every run of an entry shares the entry's time, UTC offset, host and reason for ending early.
    run.takenAt = entry.taken.text;
    run.utcOffsetMinutes = entry.taken.utcOffsetMinutes;
    run.host = entry.host;
    run.endedEarly = entry.endedEarly;
    run.readings = entry.readings[i];
    TakeConditions(run, entry.conditions, asset, profile);
    runs.push_back(std::move(run));
  }
  return runs;
}

RunKeeping::RunKeeping(RecordsWorker& worker, RunJournal journal) : worker_(worker), journal_(std::move(journal)) {}

void RunKeeping::Show() {
  // The callback is optional; with none set, Show does nothing.
  if (changed) changed();
}

void RunKeeping::Write(JournalEntry& entry) {
  std::string error;
  const bool written = journal_.Write(entry, error);
  // The address test covers entry_ itself while its file is still empty, a case OnScreenIs
  // rejects; only the run on screen records whether its entry is on disk.
  if (&entry == &entry_ || OnScreenIs(entry)) {
    screenOnDisk_ = written;
    if (!written) problem_ = "its journal beside the database could not be written (" + error + ")";
  }
  if (written) return;
  // The run is still in savedata, and in this program: it is kept from there, and the
  // window does not empty savedata while such a run waits.
  if (tell) tell("The run's journal beside the database could not be written: " + error, true);
}

void RunKeeping::Recover(const std::function<std::vector<RunRow>()>& rowsOf) {
  // When the journal is empty, this returns before rowsOf is called, so savedata is not read.
  RunJournal::Contents contents = journal_.Read();
  if (contents.entries.empty() && contents.unreadable.empty()) return;
  const std::vector<RunRow> rows = rowsOf();
  bool rowsTaken = false;
  // The newest download still downloading takes savedata's readings; an older one
  // cannot have any there any more.
  for (auto entry = contents.entries.rbegin(); entry != contents.entries.rend(); ++entry) {
    // An entry marked downloaded already has its readings in the journal and does not take
    // savedata's.
    if (entry->downloaded) continue;
    // Walking from the newest entry, only the first one not yet downloaded gets the rows. If A is
    // older than B and neither is downloaded, B takes the readings, A gets none and its entry is
    // removed.
    std::vector<std::vector<RecordedReading>> readings = rowsTaken ? decltype(readings){} : ReadingsOfRows(rows);
    rowsTaken = true;
    if (readings.empty()) {
      // Killed before its first reading was stored: no run to keep.
      journal_.Remove(*entry);
      entry->runs.clear();
      continue;
    }
    while (entry->runs.size() < readings.size()) entry->runs.push_back(NewUuid());
    entry->runs.resize(readings.size());
    entry->readings = std::move(readings);
    entry->downloaded = true;
    // An entry marked earlierNote, or one that already gives a reason for ending early, is neither
    // relabelled nor announced.
    if (!entry->earlierNote && entry->endedEarly.empty()) {
      entry->endedEarly = "the program stopped";
      if (tell) {
        tell("The download of " + entry->taken.text + " was cut short when the program stopped: its " +
                 ReadingsText(entry->Readings()) + " are kept as a run that ended early.",
             false);
      }
    }
    // Writing the entry records it as downloaded, with its readings, so a later start does not
    // hand it savedata's rows again.
    Write(*entry);
  }
  // Entries left without runs (those removed above) are dropped; every other entry waits, and is
  // moved out of contents.
  for (JournalEntry& entry : contents.entries) {
    if (!entry.runs.empty()) waiting_.push_back(std::move(entry));
  }
  for (const UnreadableEntry& bad : contents.unreadable) {
    journal_.SetAside(bad);
    std::string said = "A run's journal entry beside the database could not be read (" + bad.why + "); it was set aside as " +
                       bad.file + ".unreadable";
    // Only the first unreadable entry takes savedata's rows, and only if no entry took them
    // already; later ones are set aside with their message alone.
    if (!rowsTaken && !rows.empty()) {
      // Its readings are kept all the same, under no asset, for the operator to file.
      JournalEntry entry;
      entry.readings = ReadingsOfRows(rows);
      for (std::size_t i = 0; i < entry.readings.size(); ++i) entry.runs.push_back(NewUuid());
      entry.downloaded = true;
      entry.endedEarly = "its journal entry could not be read";
      entry.taken = LocalTimeNow();
      entry.host = HostName();
      rowsTaken = true;
      // When ReadingsOfRows finds no readings, nothing is written and nothing waits.
      if (!entry.runs.empty()) {
        Write(entry);
        said += ", and the " + ReadingsText(entry.Readings()) + " in savedata are kept under no asset";
        waiting_.push_back(std::move(entry));
      }
    }
    if (tell) tell(said + ".", true);
  }
  // Every waiting entry is asked for at once; Ask skips any that are already in flight.
  KeepWaiting();
}

RunWatch RunKeeping::KeptWatch() const {
  // Nothing kept, or no history yet, gives an empty watch; otherwise the last kept run's id is
  // judged within the asset's history.
  return keptHistory_ && !kept_.empty() ? WatchIn(*keptHistory_, kept_.back().id, numbers_) : RunWatch{};
}

void RunKeeping::DownloadStarts() {
  // Each screen field is reset, so no answer or problem from the previous run carries over to the
  // new download.
  entry_ = JournalEntry{};
  entry_.conditions = next_;
  entry_.newAsset = nextNewAsset_;
  entry_.taken = LocalTimeNow();
  entry_.host = HostName();
  kept_.clear();
  keptAsset_.reset();
  keptHistory_.reset();
  problem_.clear();
  screenOnDisk_ = true;
  state_ = OnScreen::Downloading;
  // What was typed for this run is this run's: the next starts afresh, but for the operator.
  next_ = RunConditions{};
  next_.operatorName = entry_.conditions.operatorName;
  nextNewAsset_ = Asset{};
  Show();
}

bool RunKeeping::RunStarts(std::string& error) {
  // The identity and an empty reading list are added together, and both are popped if the journal
  // write fails, so runs and readings stay the same length.
  entry_.runs.push_back(NewUuid());
  entry_.readings.emplace_back();
  if (journal_.Write(entry_, error)) return true;
  entry_.runs.pop_back();
  entry_.readings.pop_back();
  error = "the run's journal beside the database could not be written: " + error;
  return false;
}

void RunKeeping::Stored(const RecordedReading& reading) {
  // A reading that arrives before any RunStarts has no run to join and is dropped.
  if (!entry_.readings.empty()) entry_.readings.back().push_back(reading);
}

void RunKeeping::DownloadEnded(const std::string& endedEarly) {
  // Runs that stored no reading are removed, and the identity list is cut to the number of runs
  // left.
  std::erase_if(entry_.readings, [](const std::vector<RecordedReading>& run) { return run.empty(); });
  entry_.runs.resize(entry_.readings.size());
  if (entry_.runs.empty()) {
    // Nothing stored: what was typed for this download waits for the next.
    journal_.Remove(entry_);
    next_ = entry_.conditions;
    nextNewAsset_ = entry_.newAsset;
    state_ = OnScreen::Nothing;
    Show();
    return;
  }
  entry_.downloaded = true;
  entry_.endedEarly = endedEarly;
  Write(entry_);
  // waiting_ holds a copy of entry_; Apply keeps the two in step through OnScreenIs.
  waiting_.push_back(entry_);
  state_ = OnScreen::Keeping;
  Ask(entry_);
  Show();
}

void RunKeeping::KeepWaiting() {
  // Setting lastTry_ here makes Tick wait a full interval after any attempt, including the first
  // one at start-up.
  lastTry_ = std::chrono::steady_clock::now();
  for (const JournalEntry& entry : waiting_) Ask(entry);
}

void RunKeeping::Tick(std::chrono::steady_clock::duration interval) {
  // Retries happen only once every earlier ask has been answered; the default interval is 30
  // seconds.
  if (!waiting_.empty() && inFlight_.empty() && std::chrono::steady_clock::now() - lastTry_ >= interval) KeepWaiting();
}

void RunKeeping::Ask(JournalEntry entry) {
  // If the entry's file is already in inFlight_, it is with the worker, and a second keep is not
  // sent.
  if (!inFlight_.insert(entry.file).second) return;
  if (OnScreenIs(entry) && state_ == OnScreen::Waiting) {
    state_ = OnScreen::Keeping;
    Show();
  }
  worker_.Ask(
      alive_, RecordsWorker::Kind::Change,
      [this, entry](RecordStore& store) -> RecordsWorker::Answer {
        // This lambda runs on the worker against the store; the closure it returns runs Answered
        // later with the results.
        auto [runs, asset] = KeepEntry(store, entry);
        std::optional<AssetHistory> history = HistoryOf(store, runs);
        return [this, entry, runs = std::move(runs), asset = std::move(asset), history = std::move(history)]() mutable {
          Answered(entry, {std::move(runs), std::move(asset), std::move(history)});
        };
      },
      [this, entry](const std::string& error) { Failed(entry, error); });
}

void RunKeeping::Answered(const JournalEntry& entry, Keep kept) {
  inFlight_.erase(entry.file);
  toldWaiting_.erase(entry.file);
  // The journal entry is removed only once the records have committed the runs; until then it is
  // what keeps the runs safe.
  journal_.Remove(entry);
  std::erase_if(waiting_, [&](const JournalEntry& each) { return each.file == entry.file; });
  if (OnScreenIs(entry)) {
    state_ = OnScreen::Kept;
    screenOnDisk_ = true;
    kept_ = std::move(kept.runs);
    keptAsset_ = std::move(kept.asset);
    keptHistory_ = std::move(kept.history);
    problem_.clear();
    Show();
    return;
  }
  // An entry that produced no runs is removed without a word.
  if (tell && !kept.runs.empty()) {
    tell("The run downloaded on " + entry.taken.text + " is now in the test records, as " +
             RunsText(kept.runs, kept.asset) + ".",
         false);
  }
}

void RunKeeping::Failed(const JournalEntry& entry, const std::string& error) {
  inFlight_.erase(entry.file);
  // A failed entry that is not on screen stays in waiting_ and is retried by Tick without a
  // message.
  if (!OnScreenIs(entry)) return;  // tried again with the others
  state_ = OnScreen::Waiting;
  problem_ = error;
  Show();
  // Said once a run: the retries that fail after it change the strip alone.
  if (tell && toldWaiting_.insert(entry.file).second) {
    tell("The run was not kept in the test records: " + EndOfSentence(error) +
             "\rIt waits, safe beside the database, and is kept as soon as the records can take it.",
         true);
  }
}

void RunKeeping::Refresh() {
  if (state_ != OnScreen::Kept) return;
  std::vector<std::string> ids;
  for (const TestRun& run : kept_) ids.push_back(run.uuid);
  worker_.Ask(
      alive_, RecordsWorker::Kind::Read,
      [this, ids](RecordStore& store) -> RecordsWorker::Answer {
        std::vector<TestRun> runs;
        for (const std::string& id : ids) {
          if (std::optional<TestRun> run = store.RunByIdentity(id)) runs.push_back(std::move(*run));
        }
        std::optional<Asset> asset;
        if (!runs.empty() && runs.front().assetId) asset = store.AssetById(*runs.front().assetId);
        std::optional<AssetHistory> history = HistoryOf(store, runs);
        return [this, ids, runs = std::move(runs), asset = std::move(asset), history = std::move(history)]() mutable {
          // The answer is dropped if the screen has moved on or now shows other runs. For a
          // deleted run kept_ is left unchanged, so a later Refresh still matches ids.
          if (state_ != OnScreen::Kept && state_ != OnScreen::Deleted) return;
          std::vector<std::string> now;
          for (const TestRun& run : kept_) now.push_back(run.uuid);
          if (now != ids) return;  // another run is on screen since
          state_ = runs.empty() ? OnScreen::Deleted : OnScreen::Kept;
          if (!runs.empty()) kept_ = std::move(runs);
          keptAsset_ = std::move(asset);
          keptHistory_ = std::move(history);
          Show();
        };
      },
      nullptr, "run on screen");
}

bool RunKeeping::Apply(const RunConditions& conditions, const std::optional<Asset>& newAsset, std::string& why) {
  why.clear();
  // Without newAsset the details are a default Asset. In the Downloading, Waiting and Keeping
  // cases they are then not applied, but they are used for the next download and for a kept
  // change.
  const Asset details = newAsset ? *newAsset : Asset{};
  switch (state_) {
    case OnScreen::Nothing:
    case OnScreen::Deleted:  // nothing left to change: what is typed is for the next run
      next_ = conditions;
      nextNewAsset_ = details;
      Show();
      return true;
    case OnScreen::Downloading:
    case OnScreen::Waiting:
    case OnScreen::Keeping: {
      entry_.conditions = conditions;
      if (newAsset) entry_.newAsset = details;
      // The journal is written only once a run exists, because RunStarts writes the first entry.
      if (!entry_.runs.empty()) Write(entry_);
      for (JournalEntry& waiting : waiting_) {
        if (OnScreenIs(waiting)) waiting = entry_;
      }
      // A waiting run is tried again at once, with the new conditions.
      if (state_ == OnScreen::Waiting) Ask(entry_);
      Show();
      if (state_ != OnScreen::Keeping) return true;
      // Kept by the job on its way: the change follows it, in order.
      [[fallthrough]];
    }
    case OnScreen::Kept:
      break;
  }
  worker_.Ask(
      alive_, RecordsWorker::Kind::Change,
      [this, ids = entry_.runs, conditions, details](RecordStore& store) -> RecordsWorker::Answer {
        auto [runs, asset] = ChangeKept(store, ids, conditions, details);
        std::optional<AssetHistory> history = HistoryOf(store, runs);
        return [this, ids, runs = std::move(runs), asset = std::move(asset), history = std::move(history)]() mutable {
          if (state_ != OnScreen::Kept || entry_.runs != ids) return;
          kept_ = std::move(runs);
          keptAsset_ = std::move(asset);
          keptHistory_ = std::move(history);
          Show();
        };
      },
      [this](const std::string& error) {
        // A failure is told only while a kept run is on screen.
        if (state_ == OnScreen::Kept && tell) tell("The kept run could not be changed: " + EndOfSentence(error), true);
      });
  return true;
}

}  // namespace kelvatrix
