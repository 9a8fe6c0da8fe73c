/*
 * Owns the records worker and the RunKeeping that files downloads, and turns RunKeeping's state
 * into the texts the main window shows: the strip line, the next-run text and the subject of Run
 * record.... The constructor routes RunKeeping's changes to Shown, which remembers a kept run's
 * operator and then calls `changed`. It also has the worker refresh the keeping and read the
 * assets and profile names again whenever the records change. RunRecordClick takes the conditions
 * of whichever run is on screen, asks for new ones through the forms, confirms a move between
 * assets, and hands them to RunKeeping::Apply.
 */
#include "app/records_flow.h"

#include <cctype>

#include "platform/user_settings.h"
#include "records/record_summary.h"
#include "records/run_record.h"

namespace kelvatrix {
namespace {

std::string Capitalised(std::string text) {
  // Only the first byte goes through std::toupper.
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// "M-101 at 30 °C, 55 %, by Ann", or "no asset" for conditions without one.
std::string ConditionsText(const RunConditions& c, const NumberFormat& numbers) {
  // Each part appears only when it is given: a tag and an operator with no temperature or humidity
  // read "M-101, by Ann".
  std::string text = c.assetTag.empty() ? "no asset" : c.assetTag;
  if (c.windingC) text += " at " + CelsiusText(c.windingC, numbers);
  if (c.humidityPercent) text += ", " + FormatGrouped(*c.humidityPercent, 0, numbers) + " %";
  if (!c.operatorName.empty()) text += ", by " + c.operatorName;
  return text;
}

std::string RunNumbers(const std::vector<TestRun>& runs) {
  std::string text;
  for (std::size_t i = 0; i < runs.size(); ++i) text += (i ? ", " : "") + std::to_string(runs[i].id);
  // "run 12" for one run, "runs 12, 13" for more.
  return (runs.size() == 1 ? "run " : "runs ") + text;
}

}  // namespace

std::string RecordsConnection(const std::string& name) {
  // A name without '=' is taken as a data source name, so "plant" becomes "DSN=plant"; text with
  // '=' is used unchanged.
  return name.find('=') == std::string::npos ? "DSN=" + name : name;
}

RecordsFlow::RecordsFlow(const std::string& connection, const std::string& databaseFile, MessageLoop& loop, Ports ports)
    : dialogs_(ports.dialogs),
      numbers_(std::move(ports.numbers)),
      settingsFile_(std::move(ports.settingsFile)),
      worker_(std::make_unique<RecordsWorker>(connection, loop)),
      keeping_(std::make_unique<RunKeeping>(*worker_, RunJournal(databaseFile))) {
  // The operator from the last start, or empty when none was remembered, seeds the next run's
  // conditions.
  rememberedOperator_ = ReadUserSetting(settingsFile_, "operator").value_or("");
  keeping_->Next().operatorName = rememberedOperator_;
  keeping_->SetNumbers(numbers_);
  keeping_->changed = [this] { Shown(); };
  // By default every sentence is told in a message box; a batch replaces this through SetTell.
  SetTell([this](const std::string& sentence, bool failure) {
    dialogs_.MessageBox(sentence, kCaption, failure ? box::kError : box::kInformation);
  });
  // What changes in the records (here, or in a records window) is shown anew.
  worker_->Follow(alive_, [this] {
    keeping_->Refresh();
    ReadAssets();
  });
}

RecordsFlow::~RecordsFlow() {
  // The keeping goes before the worker it asks.
  keeping_.reset();
  worker_.reset();
}

void RecordsFlow::SetTell(RunKeeping::Tell tell) { keeping_->tell = std::move(tell); }

void RecordsFlow::Shown() {
  RememberOperator();
  if (changed) changed();
}

void RecordsFlow::RememberOperator() {
  // For the next start, once a run is kept with it; never by a batch run.
  if (keeping_->State() != RunKeeping::OnScreen::Kept || keeping_->Kept().empty()) return;
  const std::string& name = keeping_->Kept().back().operatorName;
  // A batch has no settings file, so nothing is written. When writing fails, rememberedOperator_
  // stays as it was and the write is tried again at the next Shown.
  if (name.empty() || name == rememberedOperator_ || settingsFile_.empty()) return;
  std::string ignored;
  if (WriteUserSetting(settingsFile_, "operator", name, ignored)) rememberedOperator_ = name;
}

void RecordsFlow::ReadAssets() {
  worker_->Ask(
      alive_, RecordsWorker::Kind::Read,
      [this](RecordStore& store) -> RecordsWorker::Answer {
        std::vector<std::string> profiles = ProfileNames(AllProfiles(store));
        return [this, assets = store.Assets(), profiles = std::move(profiles)]() mutable {
          assets_ = std::move(assets);
          profiles_ = std::move(profiles);
        };
      },
      nullptr, "assets for the forms");
}

std::string RecordsFlow::NextRunText() const {
  const RunKeeping& k = *keeping_;
  return "Next download: " + ConditionsText(k.Next(), numbers_);
}

std::string RecordsFlow::RunRecordSubject() const {
  const RunKeeping& k = *keeping_;
  switch (k.State()) {
    case RunKeeping::OnScreen::Nothing:
    case RunKeeping::OnScreen::Deleted:
      return "the next run";
    case RunKeeping::OnScreen::Downloading:
      return "the run being downloaded";
    case RunKeeping::OnScreen::Keeping:
    case RunKeeping::OnScreen::Waiting:
      return "the run downloaded " + k.Entry().taken.text + ", not yet in the records";
    case RunKeeping::OnScreen::Kept:
      break;
  }
  // The date is the newest kept run's, while RunNumbers names all of them: "runs 12, 13 of M-101,
  // <its takenAt>".
  const TestRun& run = k.Kept().back();
  return RunNumbers(k.Kept()) + (k.KeptAsset() ? " of " + k.KeptAsset()->tag : std::string()) + ", " + run.takenAt;
}

VerdictKind RecordLine::Verdict() const {
  return kind == Kind::Pass ? VerdictKind::Pass : kind == Kind::Fail ? VerdictKind::Fail : VerdictKind::NotAssessed;
}

std::string RecordLine::Detail() const {
  std::string detail = subject;
  // Separators go only between parts that are not empty: subject "run 12", no reason and figures
  // "PI 1.80" give "run 12: PI 1.80".
  if (!subject.empty() && !(reason.empty() && figures.empty())) detail += ": ";
  detail += reason;
  if (!reason.empty() && !figures.empty()) detail += " \u2014 ";
  return detail + figures;
}

RecordLine RecordsFlow::Line() const {
  const RunKeeping& k = *keeping_;
  switch (k.State()) {
    case RunKeeping::OnScreen::Nothing:
      // Fields in order: kind, text, verdict, subject, reason, figures.
      return {RecordLine::Kind::Nothing, {}, {}, {}, {}, {}};
    case RunKeeping::OnScreen::Downloading:
      return {RecordLine::Kind::Busy, "Downloading: to be kept as " + ConditionsText(k.Entry().conditions, numbers_),
              "Downloading", "", "", "to be kept as " + ConditionsText(k.Entry().conditions, numbers_)};
    case RunKeeping::OnScreen::Keeping: {
      const std::string what = "keeping the run of " + k.Entry().taken.text + " as " +
                               ConditionsText(k.Entry().conditions, numbers_) + "...";
      return {RecordLine::Kind::Busy, Capitalised(what), "Keeping", "", "", what};
    }
    case RunKeeping::OnScreen::Waiting:
      return {RecordLine::Kind::NotKept, "Not kept in the test records: " + k.Problem(), "Not kept", "", k.Problem(),
              "the run waits beside the database and is kept as soon as the records can take it"};
    case RunKeeping::OnScreen::Deleted: {
      const std::string what = RunNumbers(k.Kept()) + " was deleted from the test records";
      return {RecordLine::Kind::NotKept, Capitalised(what), "Deleted", "", what, ""};
    }
    case RunKeeping::OnScreen::Kept:
      break;
  }
  const TestRun& run = k.Kept().back();
  const RecordLine::Kind kind = run.verdict == VerdictKind::Pass   ? RecordLine::Kind::Pass
                                : run.verdict == VerdictKind::Fail ? RecordLine::Kind::Fail
                                                                   : RecordLine::Kind::NotAssessed;
  // Briefly for the strip, what matters first; whole in `text`.
  const std::string whole = Capitalised(DescribeRunFigures(run, k.KeptAsset(), numbers_)) + "; " + run.verdictText;
  std::string reason = BriefVerdictReason(run, numbers_);
  // An early end goes before the verdict's reason: "ended early: <why>; <reason>".
  if (!run.endedEarly.empty()) reason = "ended early: " + run.endedEarly + (reason.empty() ? "" : "; " + reason);
  // A Watch beside the verdict (a Pass can be one), its reason first: it is what the
  // verdict alone does not say.
  const RunWatch watch = k.KeptWatch();
  if (watch.watched) {
    // The Watch reason goes ahead of the verdict's reason, and the verdict reads e.g. "Pass,
    // Watch".
    return {kind, whole + "; Watch: " + watch.reason, VerdictName(run.verdict) + ", Watch", RunSubject(run, k.KeptAsset()),
            watch.reason + (reason.empty() ? "" : "; " + reason), DescribeRunBriefly(run, numbers_)};
  }
  return {kind, whole, VerdictName(run.verdict), RunSubject(run, k.KeptAsset()), reason,
          DescribeRunBriefly(run, numbers_)};
}

bool RecordsFlow::RunRecordClick(FormDialogs& forms) {
  RunKeeping& k = *keeping_;
  if (k.State() == RunKeeping::OnScreen::Deleted) {
    dialogs_.MessageBox(Line().text + ": what is filled in now is for the next run.", kCaption, box::kInformation);
  }
  // The conditions as they are now: the kept run's as the records hold it.
  RunConditions current = k.Next();
  std::optional<std::string> keptTag;
  switch (k.State()) {
    case RunKeeping::OnScreen::Downloading:
    case RunKeeping::OnScreen::Keeping:
    case RunKeeping::OnScreen::Waiting:
      current = k.Entry().conditions;
      break;
    case RunKeeping::OnScreen::Kept: {
      const TestRun& run = k.Kept().back();
      // An empty keptTag means a kept run with no asset, while nullopt means no kept run at all;
      // the move question below tells the two apart.
      keptTag = k.KeptAsset() ? k.KeptAsset()->tag : std::string();
      current = {*keptTag, run.windingC, run.humidityPercent, run.operatorName, run.notes};
      break;
    }
    case RunKeeping::OnScreen::Nothing:
    case RunKeeping::OnScreen::Deleted:
      break;
  }
  const RecordQuestions ask{forms, dialogs_, numbers_, profiles_};
  const std::optional<RunRecordAnswer> answer = AskRunConditions(ask, assets_, "Run record: " + RunRecordSubject(), current);
  if (!answer) return false;
  // Moving a kept run from its asset is said before it is done (filing one kept without
  // an asset is not).
  if (keptTag && !keptTag->empty() && answer->conditions.assetTag != *keptTag) {
    const auto name = [](const std::string& tag) { return tag.empty() ? std::string("no asset") : tag; };
    const std::string question = "Move " + RunNumbers(k.Kept()) + " from " + name(*keptTag) + " to " +
                                 name(answer->conditions.assetTag) + "?";
    // Any answer but Yes leaves the run as it is and returns false.
    if (dialogs_.MessageBox(question, kCaption, box::kQuestion) != box::kResultYes) return false;
  }
  std::string why;
  // Apply's reason for refusing is shown in an error box, and false is returned.
  if (!k.Apply(answer->conditions, answer->newAsset, why)) {
    dialogs_.MessageBox("The run could not be changed: " + why + ".", kCaption, box::kError);
    return false;
  }
  return true;
}

}  // namespace kelvatrix
