#pragma once
// A download's runs on their way to the test records, on the disk beside the database, so
// that none is lost however the program ends: a kill, a crash, a power cut, a records
// server that is down for days.
//
// An entry is written, and forced to the disk, when a download is about to store its
// first reading (and again for each further run the meter recorded in it): it names the
// runs by their identities and holds the conditions they are to be kept with; their
// readings are in savedata. When the download ends the entry takes the readings itself,
// so that savedata may be emptied. The entry goes only once its runs are committed to the
// records; keeping is idempotent by the runs' identities, so a program that ends between
// the commit and the entry's removal keeps nothing twice at its next start.
//
// One file an entry, "<first run's identity>.run" in the folder kelvatrix-runs, of
// "name=value" lines (a backslash, a line end escaped). The note an earlier release left
// (kelvatrix-run-to-keep.txt: its readings in savedata) is read as an entry of a download
// cut short.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/local_time.h"
#include "records/run_record.h"
#include "store/test_record.h"

namespace kelvatrix {

struct JournalEntry {
  std::string file;               // where it is on the disk; empty until written
  std::vector<std::string> runs;  // the identities of the download's runs, in order
  // Still downloading (or cut short by a kill): the readings are in savedata. Downloaded:
  // they are in `readings`, a list a run.
  bool downloaded = false;
  std::string endedEarly;  // why the download ended before the meter's end of run
  LocalTime taken;
  std::string host;
  RunConditions conditions;
  Asset newAsset;  // the details an asset is made with, where the tag names none yet
  std::vector<std::vector<RecordedReading>> readings;
  // The note of an earlier release: its download ended, but its readings are in savedata.
  bool earlierNote = false;

  int Readings() const;
};

// An entry that could not be read, and why.
struct UnreadableEntry {
  std::string file;
  std::string why;
};

class RunJournal {
 public:
  // The journal beside the database file `databaseFile`.
  explicit RunJournal(const std::string& databaseFile);
  const std::string& Folder() const { return folder_; }

  // Writes `entry` and forces it to the disk; false, with `error` told why, when it could
  // not be. Its `file` is set the first time.
  bool Write(JournalEntry& entry, std::string& error) const;
  void Remove(const JournalEntry& entry) const;

  // Every entry, oldest download first, and those that could not be read.
  struct Contents {
    std::vector<JournalEntry> entries;
    std::vector<UnreadableEntry> unreadable;
  };
  Contents Read() const;
  // Moves an unreadable entry out of the way, kept for whoever wants to look at it.
  void SetAside(const UnreadableEntry& entry) const;

 private:
  std::string folder_;
  std::string legacyNote_;
};

// An entry's text, and an entry from its text (nothing, with `why`, for what is not one).
std::string JournalText(const JournalEntry& entry);
std::optional<JournalEntry> ParseJournalText(const std::string& text, std::string& why);

}  // namespace kelvatrix
