#pragma once
// Every download kept as test records when it ends: its runs under the operator's asset
// and conditions, in the records database (the program's own data source, or the one the
// user names). A download the records database cannot take then (a server that is down, a
// lock, a full disk) is not lost: its readings are still in savedata, and a note beside
// the database says that they wait to be kept, with the conditions and the time of the
// download, so that it is kept before savedata is next emptied, by this start or the next.

#include <optional>
#include <string>
#include <vector>

#include "export/insulation_indices.h"
#include "platform/local_time.h"
#include "records/run_record.h"
#include "store/test_record.h"

namespace kelvatrix {

// The connection string of `--records NAME`: a data source's name, or a whole connection
// string ("DSN=plant;UID=bench1").
std::string RecordsConnection(const std::string& name);

// The note of a download waiting to be kept, beside the database file `databaseFile`.
std::string WaitingRunNotePath(const std::string& databaseFile);

// What keeping a download did.
struct KeptRuns {
  std::vector<TestRun> runs;   // as kept, with their ids; empty when nothing was kept
  std::optional<Asset> asset;  // the runs' asset
  std::string error;           // why the records could not take them; empty when kept
  bool Kept() const { return error.empty(); }
};

class RunKeeper {
 public:
  RunKeeper(std::string connection, std::string notePath);

  const std::string& Connection() const { return connection_; }
  // What the operator says of the next download (and of a waiting one without its own).
  RunConditions& Conditions() { return conditions_; }
  // The details an asset is made with when the conditions' tag names none yet.
  AssetRating& NewAssetRating() { return newAssetRating_; }

  // Keeps the runs in `rows` (savedata's, in order), downloaded now. On failure the note
  // is written, and the download waits.
  KeptRuns KeepDownload(const std::vector<RunRow>& rows);

  // Whether a download in savedata waits to be kept.
  bool Waiting() const;
  // When the waiting download was made ("YYYY-MM-DD HH:MM:SS").
  std::string WaitingSince() const;
  // Keeps the waiting download from `rows`, with the conditions and time it was made with.
  KeptRuns KeepWaiting(const std::vector<RunRow>& rows);
  // The operator chose to let the waiting download go.
  void Forget();

 private:
  struct Pending {
    LocalTime when;
    std::string host;
    RunConditions conditions;
    AssetRating newAsset;
    int keptRuns = 0;  // of its runs, those kept before a later one failed
  };
  KeptRuns Keep(const std::vector<RunRow>& rows, Pending pending);
  std::optional<Pending> ReadNote() const;
  // False, with `error` told why, when the note cannot be written.
  bool WriteNote(const Pending& pending, std::string& error) const;

  std::string connection_;
  std::string notePath_;
  RunConditions conditions_;
  AssetRating newAssetRating_;
  // A download that waits although its note could not be written (a full disk).
  std::optional<Pending> unnoted_;
};

}  // namespace kelvatrix
