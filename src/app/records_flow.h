#pragma once
// The test records as the main window meets them: the records worker every records window
// shares, the download's runs on their way to the records (RunKeeping), what the strip
// under the charts says of the run on screen and of the next one, Run record..., and the
// assets the forms offer, as last read. Nothing here waits on a database: reads and
// writes go through the worker, and the strip follows their answers.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/record_editing.h"
#include "app/records_worker.h"
#include "app/run_keeping.h"
#include "platform/dialogs.h"
#include "platform/number_format.h"

namespace kelvatrix {

// The connection string of `--records NAME`: a data source's name, or a whole connection
// string ("DSN=plant;UID=bench1").
std::string RecordsConnection(const std::string& name);

// What the window shows of the run on screen, on one line.
struct RecordLine {
  enum class Kind { Nothing, Pass, Fail, NotAssessed, NotKept, Busy };
  Kind kind = Kind::Nothing;
  std::string text;  // the whole line
  // The same in parts, for a window that puts the verdict first: "Fail", which run and
  // where it is filed, the failed limits or why it was not assessed or kept, and the
  // run's figures.
  std::string verdict;
  std::string subject;
  std::string reason;
  std::string figures;

  // What follows the verdict: "run 12 of M-101: PI 1.80 is below 2.00 — R(60 s) ...".
  std::string Detail() const;
  // The verdict the line is coloured by ("Pass, Watch" a Pass; a run not kept, or
  // busy, Not assessed).
  VerdictKind Verdict() const;
};

class RecordsFlow {
 public:
  static constexpr const char* kCaption = "Test records";

  struct Ports {
    Dialogs& dialogs;
    NumberFormat numbers;
    // Where the operator's name is remembered for the next start; empty: nowhere (a batch).
    std::string settingsFile;
  };

  // The records at `connection`; the journal beside the database file `databaseFile`.
  RecordsFlow(const std::string& connection, const std::string& databaseFile, MessageLoop& loop, Ports ports);
  ~RecordsFlow();

  RecordsWorker& Worker() { return *worker_; }
  RunKeeping& Keeping() { return *keeping_; }
  const std::string& Connection() const { return worker_->Connection(); }

  // The assets as last read, for the forms; read again after every change.
  const std::vector<Asset>& Assets() const { return assets_; }
  void ReadAssets();

  // The strip: the run on screen, and what the next download will be recorded as.
  RecordLine Line() const;
  std::string NextRunText() const;
  // Which run Run record... changes, for its title: "run 12 of M-101, 2026-12-13 08:15:00",
  // "the next run".
  std::string RunRecordSubject() const;
  // Run record...: the conditions of the run on screen (or the next) asked and given to
  // it; moving a kept run to another asset asks first. False when nothing changed.
  bool RunRecordClick(FormDialogs& forms);

  // Told what the operator should know (a failure in an error box); a batch tells in its
  // own lines.
  void SetTell(RunKeeping::Tell tell);
  // The strip shows anew.
  std::function<void()> changed;

 private:
  void Shown();
  void RememberOperator();

  Dialogs& dialogs_;
  NumberFormat numbers_;
  std::string settingsFile_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::unique_ptr<RecordsWorker> worker_;
  std::unique_ptr<RunKeeping> keeping_;
  std::vector<Asset> assets_;
  std::vector<std::string> profiles_;  // the names an asset may be judged by, as last read
  std::string rememberedOperator_;
};

}  // namespace kelvatrix
