/*
 * Holds the profiles last read through the records worker and turns the operator's commands into
 * worker requests. Each request pairs a function run against the RecordStore, which returns a
 * closure that applies its result here, with a handler given the error text. The window's fields
 * change only in those closures and handlers. A read raises reading_ until its list or error
 * arrives, then calls shown_ so a front end redraws. Keeping a profile puts its name in select_
 * and reads again, so RowToSelect picks it once the new list is in.
 */
#include "app/profiles_window.h"

#include <algorithm>
#include <utility>

#include "app/profile_form.h"
#include "platform/database_error.h"
#include "records/judging_again.h"
#include "records/profile.h"
#include "records/record_summary.h"
#include "records/run_record.h"

namespace kelvatrix {
namespace {

// Wraps a name in typographic double quotes for messages and errors.
std::string Quoted(const std::string& name) { return "\u201c" + name + "\u201d"; }

}  // namespace

ProfilesWindow::ProfilesWindow(RecordsWorker& worker, Dialogs& dialogs, NumberFormat numbers)
    : worker_(worker), dialogs_(dialogs), numbers_(std::move(numbers)) {
  // A profile another bench or window changed is shown as it is now.
  worker_.Follow(alive_, [this] { Read(); });
}

void ProfilesWindow::Refresh() { Read(); }

void ProfilesWindow::Show() {
  // shown_ is empty until SetShown is called; until then a finished read redraws nothing.
  if (shown_) shown_();
}

void ProfilesWindow::Read() {
  // Raised before asking so RowToSelect leaves select_ alone until this read's list or error
  // arrives; both of those paths lower it again.
  reading_ = true;
  worker_.Ask(
      alive_, RecordsWorker::Kind::Read,
      [this](RecordStore& store) -> RecordsWorker::Answer {
        // AllProfiles runs inside the store call and its result is moved into the closure, so
        // profiles_ is replaced only when the closure runs.
        return [this, profiles = AllProfiles(store)]() mutable {
          reading_ = false;
          // A good read clears any earlier unreachable_ text.
          unreachable_.clear();
          profiles_ = std::move(profiles);
          Show();
        };
      },
      [this](const std::string& error) {
        // profiles_ is left as last read, as the message says; Show still runs so the front end
        // can show unreachable_.
        reading_ = false;
        unreachable_ = "The profiles cannot be read now: " + EndOfSentence(error) +
                       " What is shown is as it was last read; Refresh (F5) tries again.";
        Show();
      },
      "profiles window");
}

const std::vector<std::string>& ProfilesWindow::ColumnTitles() {
  // Same order as the four texts Columns returns.
  static const std::vector<std::string> titles{"Name", "For", "Version", "Source"};
  return titles;
}

std::vector<std::string> ProfilesWindow::Columns(const Profile& p) const {
  // A built-in profile shows "built in" in the Version column instead of its number.
  return {p.name, KindName(p.apparatus), p.builtIn ? "built in" : std::to_string(p.version), p.source};
}

std::vector<std::string> ProfilesWindow::Details(const Profile& p) const {
  // Whole values get no decimals and others two: 100 is written with none and 1.5 with two,
  // grouped as FormatGrouped does with numbers_.
  const auto number = [this](double value) { return FormatGrouped(value, value == static_cast<long long>(value) ? 0 : 2, numbers_); };
  const auto megaOhm = [&](double value) { return number(value) + " M ohm"; };
  const TemperatureCorrection& c = p.correction;
  std::vector<std::string> lines{
      p.name + (p.builtIn ? " (built in: copy it to make a plant's own)" : ", version " + std::to_string(p.version)),
      "For: " + KindName(p.apparatus) + "; source: " + (p.source.empty() ? "-" : p.source),
      "Limits hold at " + CelsiusText(p.baseC, numbers_)};
  // Any correction kind other than Halving is described as a table of factors.
  if (c.kind == TemperatureCorrection::Kind::Halving) {
    lines.push_back("Corrected by halving per " + CelsiusText(c.halvingC, numbers_) +
                    (c.ruleOfThumb ? ", a rule of thumb" : "") + (c.source.empty() ? "" : " (" + c.source + ")"));
  } else {
    lines.push_back("Corrected by " + (c.source.empty() ? std::string("a table of factors") : c.source) +
                    (c.ruleOfThumb ? ", a rule of thumb" : "") + ": " + UserFactorsText(c.factors, numbers_) +
                    " (interpolated; refused outside)");
  }
  switch (p.resistance) {
    case ResistanceRule::None: lines.push_back("Minimum R(60 s): none"); break;
    case ResistanceRule::Fixed: lines.push_back("Minimum R(60 s): " + megaOhm(p.fixedMegaOhm)); break;
    case ResistanceRule::KvPlusOne: lines.push_back("Minimum R(60 s): rated kV + 1 M ohm"); break;
    // ByRatedVoltage writes only a heading here; its limits are the row lines written next.
    case ResistanceRule::ByRatedVoltage: lines.push_back("Minimum R(60 s) by rated voltage:"); break;
    case ResistanceRule::IeeeWinding:
      lines.push_back("Minimum R(60 s): by winding (100 M ohm form-wound after 1970, 5 M ohm random-wound, kV + 1 before)");
      break;
  }
  // Rows are written whatever the rule; a row with both values reads "rated up to 400 V: tested at
  // 500 V or more, 100 M ohm", one with only a resistance "rated up to 400 V: 100 M ohm".
  for (const VoltageClassRow& row : p.rows) {
    std::string line = "  rated up to " + number(row.ratedVolts) + " V";
    if (row.testVolts) line += ": tested at " + number(*row.testVolts) + " V or more";
    if (row.megaOhm) line += (row.testVolts ? ", " : ": ") + megaOhm(*row.megaOhm);
    lines.push_back(line);
  }
  if (!p.rows.empty()) lines.push_back("  (between two rows, the next one up; above the last, the last)");
  switch (p.polarisation) {
    case PolarisationRule::None: lines.push_back("Minimum PI: none"); break;
    case PolarisationRule::Fixed: lines.push_back("Minimum PI: " + number(p.piMinimum)); break;
    case PolarisationRule::IeeeClass: lines.push_back("Minimum PI: by insulation class (1.5 class A, 2.0 B and above)"); break;
  }
  // Written only when the optional waiver limit is set.
  if (p.piWaivedAboveMegaOhm)
    lines.push_back("PI not assessed where R(60 s) at " + CelsiusText(p.baseC, numbers_) + " is above " +
                    megaOhm(*p.piWaivedAboveMegaOhm));
  lines.push_back("Minimum DAR: " + (p.darMinimum ? number(*p.darMinimum) : std::string("none")) + "; DAR is " +
                  AbsorptionRatioName(p.dar));
  lines.push_back(p.testIntervalMonths ? "Its assets are tested every " + std::to_string(*p.testIntervalMonths) +
                                             " months, unless they have an interval of their own"
                                       : std::string("Its assets are tested at the plant's interval, unless they have their own"));
  return lines;
}

std::size_t ProfilesWindow::RowToSelect(const std::string& shown) {
  // A name waiting in select_ is used only once no read is pending, and using it empties select_;
  // otherwise the caller's `shown` is sought. After a copy named "Copy of A" is kept, select_
  // holds that name through the re-read, and the first call after the list arrives returns its
  // row. A name in neither case gives row 0.
  const std::string wanted = select_.empty() || reading_ ? shown : std::exchange(select_, {});
  for (std::size_t row = 0; row < profiles_.size(); ++row) {
    if (profiles_[row].name == wanted) return row;
  }
  return 0;
}

void ProfilesWindow::Failed(const std::string& what, const std::string& error) {
  // Every failure is an error box titled kCaption: `what`, then the error's text.
  dialogs_.MessageBox(what + ": " + EndOfSentence(error), kCaption, box::kError);
}

std::optional<Profile> ProfilesWindow::AskProfile(const std::string& caption, const Profile& start, FormDialogs& forms,
                                                  const std::string& renamedFrom) {
  Form form = ProfileForm(caption, start, numbers_);
  // Each pass edits the same form, so a refused entry comes back as typed with focus on the
  // refused field; cancelling gives nothing.
  while (forms.Edit(form)) {
    ProfileRead read = ReadProfileForm(form, start, numbers_);
    // ReadProfileForm's own problem comes first. The name is then checked against profiles_ as
    // last read, unless it is still renamedFrom: a changed profile keeping its name does not clash
    // with itself, while renaming it to another profile's name is refused.
    if (read.problem.empty() && read.profile.name != renamedFrom) {
      const bool taken = std::any_of(profiles_.begin(), profiles_.end(),
                                     [&](const Profile& p) { return p.name == read.profile.name; });
      if (taken) {
        read.problem = "Another profile is named " + Quoted(read.profile.name) + ".";
        read.field = profile_field::kName;
      }
    }
    if (read.problem.empty()) return read.profile;
    form.focus = read.field;
    dialogs_.MessageBox(read.problem, caption, box::kError);
  }
  return std::nullopt;
}

bool ProfilesWindow::Copy(std::size_t row, FormDialogs& forms) {
  if (row >= profiles_.size()) return false;
  // A copy, not a reference, since it is changed before the form is shown.
  Profile copy = profiles_[row];
  // The copy becomes a plant's own at version 1 under a new name: "X" is offered as "Copy of X",
  // which the name check refuses if that name is already listed.
  copy.builtIn = false;
  copy.version = 1;
  copy.name = "Copy of " + copy.name;
  const std::optional<Profile> made = AskProfile("New profile", copy, forms, {});
  if (!made) return false;
  // An empty renamedFrom makes Keep check the store for the name again; no judging is offered for
  // a copy.
  Keep(*made, {}, false);
  return true;
}

bool ProfilesWindow::Change(std::size_t row, FormDialogs& forms) {
  if (row >= profiles_.size()) return false;
  const Profile& profile = profiles_[row];
  if (profile.builtIn) {
    dialogs_.MessageBox(Quoted(profile.name) + " is built in and stays as published: Copy... makes a plant's own from it, to change.",
                        kCaption, box::kInformation);
    return false;
  }
  // The current name goes as renamedFrom both to the name check and, through Keep, to SaveProfile;
  // offerJudging is true, so the runs it judges are counted afterwards.
  const std::optional<Profile> changed = AskProfile("Profile " + profile.name, profile, forms, profile.name);
  if (!changed) return false;
  Keep(*changed, profile.name, true);
  return true;
}

void ProfilesWindow::Keep(const Profile& profile, const std::string& renamedFrom, bool offerJudging) {
  worker_.Ask(
      alive_, RecordsWorker::Kind::Change,
      [this, profile, renamedFrom, offerJudging](RecordStore& store) -> RecordsWorker::Answer {
        // Another bench may have made one of this name since the list was read.
        if (renamedFrom.empty() && store.ProfileNamed(profile.name))
          throw DatabaseError("a profile named " + Quoted(profile.name) + " is there already");
        // The profile as SaveProfile returns it is what the rest uses, so the question names the
        // version it returned.
        const Profile kept = store.SaveProfile(profile, renamedFrom);
        // JudgeAgain only counts runs and verdict changes here; nothing is re-judged until the
        // operator says yes.
        const JudgedAgain judged = offerJudging ? JudgeAgain(store, kept) : JudgedAgain{};
        return [this, kept, runs = judged.runs, turned = judged.turned] {
          // Set before Read so that the re-read list selects the kept profile, renamed or not.
          select_ = kept.name;
          Read();
          if (turned.empty()) return;
          const std::string question = "Judged by " + Quoted(kept.name) + " (version " + std::to_string(kept.version) +
                                       ") as it is now, " + std::to_string(turned.size()) + " of the " +
                                       std::to_string(runs) + " runs it judges change verdict:" + TurnedLines(turned) +
                                       "\rJudge them again now? (Judge runs again... asks later.)";
          // A no leaves the runs as they were judged; the question's last words point to Judge
          // runs again... for later.
          if (dialogs_.MessageBox(question, kCaption, box::kQuestion) != box::kResultYes) return;
          JudgeAgainAndKeep(kept.name);
        };
      },
      [this](const std::string& error) {
        Failed("The profile could not be kept", error);
        // Read again after a failure so the list shows what the store holds now.
        Read();
      });
}

void ProfilesWindow::JudgeAgainAndKeep(const std::string& name) {
  worker_.Ask(
      alive_, RecordsWorker::Kind::Change,
      [name](RecordStore& store) -> RecordsWorker::Answer {
        // Judged here as the runs and the profile are now, each asset's runs kept at once.
        const std::optional<Profile> profile = AnyProfileNamed(store, name);
        if (!profile) throw DatabaseError("the profile " + Quoted(name) + " is no longer in the test records");
        KeepJudgedAgain(store, JudgeAgain(store, *profile));
        // Nothing in the window changes afterwards.
        return [] {};
      },
      [this](const std::string& error) { Failed("The runs could not be judged again", error); });
}

bool ProfilesWindow::JudgeRunsAgain(std::size_t row) {
  if (row >= profiles_.size()) return false;
  const std::string name = profiles_[row].name;
  worker_.Ask(
      alive_, RecordsWorker::Kind::Read,
      [this, name](RecordStore& store) -> RecordsWorker::Answer {
        const std::optional<Profile> profile = AnyProfileNamed(store, name);
        if (!profile) throw DatabaseError("it is no longer in the test records");
        const JudgedAgain judged = JudgeAgain(store, *profile);
        return [this, profile = *profile, runs = judged.runs, turned = judged.turned] {
          const std::string named = Quoted(profile.name);
          // No run at all, or no verdict changed, each ends with an information box and nothing
          // kept.
          if (runs == 0) {
            dialogs_.MessageBox("No run is judged by " + named + ": no asset with runs names it.", kCaption,
                                box::kInformation);
            return;
          }
          // Built-in profiles have no version to name.
          const std::string version = profile.builtIn ? "" : " (version " + std::to_string(profile.version) + ")";
          if (turned.empty()) {
            dialogs_.MessageBox("Judged by " + named + version + " as it is now, none of the " + std::to_string(runs) +
                                    " runs it judges changes verdict.",
                                kCaption, box::kInformation);
            return;
          }
          const std::string question = "Judged by " + named + version + " as it is now, " +
                                       std::to_string(turned.size()) + " of the " + std::to_string(runs) +
                                       " runs it judges change verdict:" + TurnedLines(turned) + "\rJudge them again?";
          if (dialogs_.MessageBox(question, kCaption, box::kQuestion) != box::kResultYes) return;
          JudgeAgainAndKeep(profile.name);
        };
      },
      [this](const std::string& error) { Failed("The profile's runs could not be read", error); });
  // True means the request was asked, not that any run was judged.
  return true;
}

bool ProfilesWindow::Delete(std::size_t row) {
  if (row >= profiles_.size()) return false;
  const Profile& profile = profiles_[row];
  if (profile.builtIn) {
    dialogs_.MessageBox(Quoted(profile.name) + " is built in: it cannot be deleted.", kCaption, box::kInformation);
    return false;
  }
  const std::string question = "Delete the profile " + Quoted(profile.name) +
                               "? The runs judged by it keep their verdicts and say which version judged them.";
  // The question defaults to No; only Yes goes on to the store.
  if (dialogs_.MessageBox(question, kCaption, box::kQuestionDefaultNo) != box::kResultYes) return false;
  worker_.Ask(
      alive_, RecordsWorker::Kind::Change,
      [name = profile.name](RecordStore& store) -> RecordsWorker::Answer {
        // Answered by an empty closure; a failure is shown and the list read again.
        store.DeleteProfile(name);
        return [] {};
      },
      [this](const std::string& error) {
        Failed("The profile could not be deleted", error);
        Read();
      });
  return true;
}

}  // namespace kelvatrix
