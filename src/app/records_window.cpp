/*
 * Runs the records window's reads and changes through the records worker and holds what they bring
 * back: the assets with their outlooks, the plant's figures, the selected asset and its runs. Each
 * read is numbered in reading_, and its answer is applied only while it is still the newest, so a
 * slower, older answer never overwrites a newer one. Once applied, an answer sets the fields,
 * filters and sorts the assets and calls Show so the skin redraws. Every change goes through
 * Change: its own answer reads again, and a failure is told to the operator and also reads again.
 * Each ask carries alive_, the window's token with the worker.
 */
#include "app/records_window.h"

#include <algorithm>
#include <cmath>

#include "app/plant_form.h"
#include "app/record_editing.h"
#include "platform/connection_string.h"
#include "platform/database_error.h"
#include "records/asset_history.h"
#include "records/insulation_assessment.h"
#include "records/judging_again.h"
#include "records/plant_state.h"
#include "records/record_summary.h"
#include "records/run_record.h"
#include "views/calendar.h"
#include "platform/local_time.h"

namespace kelvatrix {
namespace {

// An absent value shows as "-" rather than an empty cell.
std::string Resistance(const std::optional<double>& value, const NumberFormat& numbers) {
  return value ? MegaOhmText(value, numbers) : std::string("-");
}

// Used in the delete question. The runs kept under kNoAsset, and a missing asset, are both named
// "no asset".
std::string RunName(const TestRun& run, const std::optional<Asset>& asset) {
  return "the run of " + (asset && asset->id != kNoAsset ? asset->tag : std::string("no asset")) + " taken " +
         run.takenAt;
}

}  // namespace

// NotAssessed, and any value the switch does not name, fall through to brown.
Rgb VerdictColour(VerdictKind verdict) {
  switch (verdict) {
    case VerdictKind::Pass: return {0, 128, 0};
    case VerdictKind::Fail: return {200, 0, 0};
    case VerdictKind::NotAssessed: break;
  }
  return {150, 90, 0};
}

// A name VerdictNamed does not know is coloured like Not assessed.
Rgb VerdictColour(std::string_view verdict) {
  const std::optional<VerdictKind> kind = VerdictNamed(std::string(verdict));
  return VerdictColour(kind.value_or(VerdictKind::NotAssessed));
}

// NeverTested, and any value the switch does not name, fall through to grey.
Rgb StateColour(AssetOutlook::State state) {
  switch (state) {
    case AssetOutlook::State::Overdue: return {200, 0, 0};
    case AssetOutlook::State::DueSoon: return {150, 90, 0};
    case AssetOutlook::State::Watch: return {215, 110, 0};
    case AssetOutlook::State::Fine: return {0, 128, 0};
    case AssetOutlook::State::NeverTested: break;
  }
  return {96, 96, 96};
}

RecordsWindow::RecordsWindow(RecordsWorker& worker, Dialogs& dialogs, NumberFormat numbers)
    : worker_(worker), dialogs_(dialogs), numbers_(std::move(numbers)) {
  // What another window changes (a run kept, one filed in Run record...) is shown here too.
  worker_.Follow(alive_, [this] { Read(true); });
}

// A connection made of one DSN attribute alone, spelt "DSN" or "dsn", is named by that data source
// name; "DSN=plant" gives "plant". Any other connection is shown whole, with its passwords taken
// out.
std::string RecordsWindow::Source() const {
  const auto attributes = ConnectionAttributes(worker_.Connection());
  if (attributes.size() == 1 && (attributes[0].first == "DSN" || attributes[0].first == "dsn")) return attributes[0].second;
  return WithoutPasswords(worker_.Connection());
}

void RecordsWindow::Show(bool assets) {
  if (shown_) shown_(assets);
}

// Leaves out the entry for runs without an asset, so the forms offer only real assets.
std::vector<Asset> RecordsWindow::AssetList() const {
  std::vector<Asset> assets;
  for (const AssetSummary& summary : assets_) {
    if (summary.asset.id != kNoAsset) assets.push_back(summary.asset);
  }
  return assets;
}

void RecordsWindow::Refresh() { Read(true); }

// The assets flag sticks until an answer comes. After Read(true), a Read(false) from SelectAsset
// that arrives before the first read has answered still asks for the assets, because the first
// read's answer will be dropped.
void RecordsWindow::Read(bool withAssets) {
  // A read waiting for the worker gives way to this one: what it asked for is asked again.
  assetsAsked_ = assetsAsked_ || withAssets;
  const bool assets = assetsAsked_;
  // reading_ starts at 0 and goes back to 0 once answered, so a request number of 1 or more means
  // a read is outstanding.
  const int request = ++reading_;
  const std::optional<std::int64_t> selected = selected_ ? std::optional(selected_->id) : std::nullopt;
  // The day is fixed when the read is asked. If the local time cannot be turned into a day, day 0
  // is used.
  const double today = today_ ? today_() : DayOfLocalTime(LocalTimeNow().text).value_or(0);
  worker_.Ask(
      alive_, RecordsWorker::Kind::Read,
      [this, request, assets, selected, today, numbers = numbers_](RecordStore& store) -> RecordsWorker::Answer {
        std::vector<AssetSummary> summaries;
        std::vector<Profile> profiles;
        PlantState state;
        // Without the assets, summaries stays empty, and the selected asset is looked up by its id
        // alone.
        if (assets) {
          summaries = store.AssetSummaries();
          profiles = AllProfiles(store);
          // The plant's state is worked out here, beside the window: it reads every run's
          // figures.
          std::vector<Asset> listed;
          for (const AssetSummary& summary : summaries) {
            if (summary.asset.id != kNoAsset) listed.push_back(summary.asset);
          }
          state = PlantStateOf(store.Plant(), listed, store.RunFigures(), profiles, today, numbers);
        }
        std::optional<Asset> asset;
        std::vector<TestRun> runs;
        // The asset is found first among the summaries just read, then by id. The kNoAsset entry
        // is made up here and reads the runs kept without an asset, asked for as nullopt. An asset
        // no longer in the records leaves both asset and runs empty.
        if (selected) {
          for (const AssetSummary& summary : summaries) {
            if (summary.asset.id == *selected) asset = summary.asset;
          }
          if (!asset && *selected != kNoAsset) asset = store.AssetById(*selected);
          if (*selected == kNoAsset) asset = Asset{kNoAsset, "(no asset)", "runs kept without an asset", "", {}};
          if (asset) runs = store.RunsOf(*selected == kNoAsset ? std::nullopt : selected);
        }
        // Mutable so the captured results can be moved into the window's fields.
        return [this, request, assets, summaries = std::move(summaries), profiles = std::move(profiles),
                state = std::move(state), asset = std::move(asset), runs = std::move(runs)]() mutable {
          // Only the newest read counts: an older one answers for a window shown since.
          if (request != reading_) return;
          // Clearing both makes Reading() false, and lets the next read ask only for what it
          // needs.
          reading_ = 0;
          assetsAsked_ = false;
          unreachable_.clear();
          // The outlook index is rebuilt from scratch. Filter then applies the search and the sort
          // to the new list.
          if (assets) {
            assets_ = std::move(summaries);
            profiles_ = std::move(profiles);
            plant_ = state.plant;
            plantRead_ = true;
            outlooks_ = std::move(state.assets);
            outlookAt_.clear();
            for (std::size_t i = 0; i < outlooks_.size(); ++i) outlookAt_[outlooks_[i].asset.id] = i;
            Filter();
          }
          // An asset that has gone from the records leaves nothing selected.
          selected_ = std::move(asset);
          runs_ = std::move(runs);
          Show(assets);
        };
      },
      [this, request](const std::string& error) {
        if (request != reading_) return;
        reading_ = 0;
        assetsAsked_ = false;
        // What was shown stays: the records are not gone, only out of reach.
        unreachable_ = "The test records at " + Source() + " cannot be read now: " + EndOfSentence(error) +
                       " What is shown is as it was last read; Refresh (F5) tries again.";
        // The whole window is shown anew, so the list also shows the message.
        Show(true);
      },
      "records window");
}

void RecordsWindow::SetSearch(const std::string& text) {
  search_ = text;
  Filter();
  // The selection follows the search: an asset hidden by it is no longer the one acted on.
  const bool stillShown = selected_ && std::any_of(shownAssets_.begin(), shownAssets_.end(), [&](const AssetSummary& a) {
                            return a.asset.id == selected_->id;
                          });
  if (!stillShown) {
    SelectAsset(shownAssets_.empty() ? std::nullopt : std::optional(shownAssets_.front().asset.id));
    // SelectAsset calls Show itself.
    return;
  }
  Show(true);
}

// Copies the matching assets from assets_, so sorting never disturbs the full list.
void RecordsWindow::Filter() {
  shownAssets_.clear();
  for (const AssetSummary& summary : assets_) {
    if (AssetMatches(summary.asset, search_)) shownAssets_.push_back(summary);
  }
  Sort();
}

void RecordsWindow::SelectAsset(std::optional<std::int64_t> assetId) {
  // The old asset's runs are cleared at once, so they are never drawn under the new selection.
  runs_.clear();
  selected_.reset();
  if (assetId) {
    for (const AssetSummary& summary : assets_) {
      if (summary.asset.id == *assetId) selected_ = summary.asset;
    }
    // An asset not in the list gets a placeholder with only its id. The read that follows fills in
    // the rest or clears it.
    if (!selected_) selected_ = Asset{*assetId, "", "", "", {}};
    Read(false);
  }
  Show(false);
}

// Walks the rows newest first, because RunAt turns a row into an index counted from the end of
// runs_.
std::optional<std::size_t> RecordsWindow::RowOf(std::int64_t runId) const {
  for (std::size_t row = 0; row < runs_.size(); ++row) {
    if (RunAt(row).id == runId) return row;
  }
  return std::nullopt;
}

// Counts the runs held when called. With 2 runs left and row 2 asked for, it gives row 1; with
// none left, it gives no row.
std::optional<std::size_t> RecordsWindow::RowAfterDeleting(std::size_t row) const {
  if (runs_.empty()) return std::nullopt;
  return std::min(row, runs_.size() - 1);
}

std::vector<TrendPoint> RecordsWindow::Trend() const { return TrendOf(runs_, Limits()); }

TrendLimits RecordsWindow::Limits() const {
  // Neither no selection nor the runs without an asset has limits to draw.
  if (!selected_ || selected_->id == kNoAsset) return {};
  return TrendLimitsOf(ProfileAmong(selected_->rating, profiles_), selected_->rating);
}

TrendStyle RecordsWindow::Style() const {
  TrendStyle style;
  // With nothing selected, the base temperature is 40.
  const double base = selected_ ? BaseOf(selected_->rating, ProfileAmong(selected_->rating, profiles_)) : 40;
  style.resistanceTitle = "R(60 s) at " + CelsiusText(base, numbers_) + ", M ohm";
  // The forecast is added only for a real asset with runs.
  if (selected_ && selected_->id != kNoAsset && !runs_.empty()) style.resistanceTitle += "; " + Forecasted().text;
  return style;
}

Forecast RecordsWindow::Forecasted() const { return ForecastOf(runs_, Limits().resistance, numbers_); }

void RecordsWindow::DrawTrendOn(Canvas& canvas, const RectF& area) const {
  const std::vector<TrendPoint> points = Trend();
  if (!points.empty()) {
    std::optional<TrendFit> fit;
    // The fitted line is drawn only for a real asset.
    if (selected_ && selected_->id != kNoAsset) fit = FitOf(Forecasted());
    DrawTrend(canvas, area, points, Limits(), Style(), numbers_, fit);
    return;
  }
  const TrendStyle style = Style();
  canvas.SetFont(style.font);
  canvas.SetPen({{96, 96, 96}});
  // Messages in rising order of precedence: reading or choose an asset, then no runs yet for a
  // selected asset once not reading, then unreachable over all of them.
  std::string said = Reading() ? "Reading the test records..." : "Choose an asset to see its trend.";
  if (!Reading() && selected_) said = selected_->tag + " has no runs yet.";
  if (!unreachable_.empty()) said = "The test records cannot be read now.";
  canvas.DrawText(area, align::kCenter, said);
}

const std::vector<std::string>& RecordsWindow::RunColumnTitles() {
  // Must stay in the order RunColumns returns its cells; kVerdictColumn is the index of "Verdict".
  static const std::vector<std::string> titles{"Date",  "Voltage", "Winding", "R(60 s)",  "Corrected", "DAR",
                                               "PI",    "Verdict", "Why",     "Operator", "Host"};
  return titles;
}

std::vector<std::string> RecordsWindow::RunColumns(const TestRun& run) const {
  // A figure the database held that no run can have is said to be so, not left blank.
  const auto shown = [&](const char* figure, std::string text) {
    // The figure is named so ImpossibleFigure can check that one figure of the run.
    return ImpossibleFigure(run, figure) ? std::string("impossible") : text;
  };
  return {run.takenAt,
          shown("test voltage", run.testVolts ? FormatGrouped(*run.testVolts, 0, numbers_) + " V" : "-"),
          shown("winding temperature", run.windingC ? CelsiusText(run.windingC, numbers_) : "-"),
          shown("R(60 s)", Resistance(run.r60, numbers_)),
          shown("corrected R(60 s)", run.r60Corrected ? RunFigureText(run, LimitFigure::Resistance, numbers_) + " at " +
                                                          CelsiusText(run.baseC, numbers_)
                                                    : "-"),
          shown("DAR", run.dar ? RunFigureText(run, LimitFigure::AbsorptionRatio, numbers_) : "-"),
          shown("PI", run.pi ? RunFigureText(run, LimitFigure::PolarisationIndex, numbers_) : "-"),
          VerdictName(run.verdict),
          run.endedEarly.empty() ? run.verdictReason
                                 : "ended early: " + run.endedEarly + (run.verdictReason.empty() ? "" : "; ") +
                                       run.verdictReason,
          run.operatorName,
          run.host};
}

void RecordsWindow::Failed(const std::string& what, const std::string& error) {
  dialogs_.MessageBox(what + ": " + EndOfSentence(error), kCaption, box::kError);
}

// On success, the work's own answer runs. On failure, the operator is told, and the window reads
// again so it shows what the records now hold.
void RecordsWindow::Change(const std::string& what, RecordsWorker::Work work) {
  worker_.Ask(alive_, RecordsWorker::Kind::Change, std::move(work), [this, what](const std::string& error) {
    Failed(what, error);
    Read(true);
  });
}

void RecordsWindow::Open(std::int64_t runId, std::function<void(TestRun, std::optional<Asset>)> open) {
  worker_.Ask(
      alive_, RecordsWorker::Kind::Read,
      [this, runId, open = std::move(open)](RecordStore& store) -> RecordsWorker::Answer {
        std::optional<TestRun> run = store.Run(runId);
        // The asset is read only when the run has one.
        std::optional<Asset> asset = run && run->assetId ? store.AssetById(*run->assetId) : std::nullopt;
        return [this, run = std::move(run), asset = std::move(asset), open]() mutable {
          // A run deleted elsewhere since the list was read: the operator is told, and the list is
          // read again.
          if (!run) {
            dialogs_.MessageBox("The run is no longer in the test records.", kCaption, box::kInformation);
            Read(true);
            return;
          }
          open(std::move(*run), std::move(asset));
        };
      },
      [this](const std::string& error) { Failed("The run could not be read", error); });
}

bool RecordsWindow::EditRun(std::int64_t runId, FormDialogs& forms) {
  const std::optional<std::size_t> row = RowOf(runId);
  // Only a run of the selected asset's list can be edited.
  if (!row) return false;
  const TestRun run = RunAt(*row);
  // The tag is empty for the runs without an asset, so filing such a run asks nothing.
  const std::string tag = selected_ && selected_->id != kNoAsset ? selected_->tag : std::string();
  const RunConditions current{tag, run.windingC, run.humidityPercent, run.operatorName, run.notes};
  const std::optional<RunRecordAnswer> answer =
      AskRunConditions({forms, dialogs_, numbers_, ProfileNames(profiles_)}, AssetList(),
                       "Run record: run " + std::to_string(run.id) + (tag.empty() ? "" : " of " + tag) + ", " + run.takenAt,
                       current);
  if (!answer) return false;
  const std::string& to = answer->conditions.assetTag;
  // Moved from its asset after a question; one kept without an asset is filed at once.
  if (!tag.empty() && to != tag) {
    // A run moved to an empty tag is named "no asset" in the question.
    const auto name = [](const std::string& t) { return t.empty() ? std::string("no asset") : t; };
    const std::string question =
        "Move the run taken " + run.takenAt + " from " + name(tag) + " to " + name(to) + "?";
    if (dialogs_.MessageBox(question, kCaption, box::kQuestion) != box::kResultYes) return false;
  }
  // A new asset made in the form is used whole; otherwise only the chosen tag is passed on, with
  // id 0.
  const Asset details = answer->newAsset ? *answer->newAsset : Asset{0, to, "", "", {}};
  Change("The run could not be changed",
         [this, runId, conditions = answer->conditions, details](RecordStore& store) -> RecordsWorker::Answer {
           // The run is read again inside the change. Throwing sends the failure through Change,
           // which tells the operator and reads again.
           std::optional<TestRun> stored = store.Run(runId);
           if (!stored) throw DatabaseError("it is no longer in the test records");
           std::optional<Asset> asset;
           // An empty tag leaves asset empty, so the run is kept without an asset.
           if (!conditions.assetTag.empty()) asset = store.AssetTagged(details);
           TakeConditions(*stored, conditions, asset, ProfileFor(store, asset));
           store.UpdateRun(*stored);
           return [this] { Read(true); };
         });
  return true;
}

bool RecordsWindow::DeleteRun(std::int64_t runId) {
  const std::optional<std::size_t> row = RowOf(runId);
  if (!row) return false;
  const std::string text = "Delete " + RunName(RunAt(*row), selected_) + ", and its readings, from the test records?";
  if (dialogs_.MessageBox(text, kCaption, box::kQuestionDefaultNo) != box::kResultYes) return false;
  Change("The run could not be deleted", [this, runId](RecordStore& store) -> RecordsWorker::Answer {
    store.DeleteRun(runId);
    return [this] { Read(true); };
  });
  return true;
}

bool RecordsWindow::EditSelectedAsset(FormDialogs& forms) {
  // Neither no selection nor the runs without an asset has details to edit.
  if (!selected_ || selected_->id == kNoAsset) return false;
  const std::optional<Asset> changed =
      AskAssetDetails({forms, dialogs_, numbers_, ProfileNames(profiles_)}, AssetList(), "Asset " + selected_->tag, *selected_);
  if (!changed) return false;
  // How many of its runs the asset as it would be judges otherwise: asked before.
  worker_.Ask(
      alive_, RecordsWorker::Kind::Read,
      [this, asset = *changed](RecordStore& store) -> RecordsWorker::Answer {
        const JudgedAgain judged = JudgeAgain(store, asset, ProfileFor(store, asset));
        return [this, asset, runs = judged.runs, turned = judged.turned] {
          if (!turned.empty()) {
            const std::string question = "Judged against " + asset.tag + " as it would be, " +
                                         std::to_string(turned.size()) + " of its " + std::to_string(runs) +
                                         " runs change verdict:" + TurnedLines(turned) +
                                         "\rChange the asset and judge its runs again?";
            // Declining here changes nothing, but the method has already returned true.
            if (dialogs_.MessageBox(question, kCaption, box::kQuestion) != box::kResultYes) return;
          }
          // With no verdict turning, the change is made without a question.
          Change("The asset could not be changed", [this, asset](RecordStore& store) -> RecordsWorker::Answer {
            // Judged again here, as the runs are now, and kept with the asset at once.
            KeepJudgedAgain(store, JudgeAgain(store, asset, ProfileFor(store, asset)));
            return [this] { Read(true); };
          });
        };
      },
      [this](const std::string& error) { Failed("The asset's runs could not be read", error); });
  return true;
}

bool RecordsWindow::NewAsset(FormDialogs& forms) {
  // The form starts from an empty Asset.
  const std::optional<Asset> made = AskAssetDetails({forms, dialogs_, numbers_, ProfileNames(profiles_)}, AssetList(), "New asset", Asset{});
  if (!made) return false;
  Change("The asset could not be made", [this, asset = *made](RecordStore& store) -> RecordsWorker::Answer {
    const std::int64_t id = store.AddAsset(asset);
    return [this, id] {
      // The search is cleared so the new asset is not hidden. The selection is a placeholder
      // holding the new id, which the read fills in from the summaries.
      search_.clear();
      Filter();
      selected_ = Asset{id, "", "", "", {}};
      Read(true);
    };
  });
  return true;
}

void RecordsWindow::Compare(const std::vector<std::int64_t>& runIds,
                            std::function<void(std::vector<ComparedRun>)> compare) {
  worker_.Ask(
      alive_, RecordsWorker::Kind::Read,
      [this, runIds, compare = std::move(compare)](RecordStore& store) -> RecordsWorker::Answer {
        std::vector<ComparedRun> compared;
        // Ids no longer in the records are skipped without a word. A label reads as "run 12, "
        // followed by the date, with the voltage and temperature added when present.
        for (const std::int64_t id : runIds) {
          const std::optional<TestRun> run = store.Run(id);
          if (!run) continue;
          std::string label = "run " + std::to_string(id) + ", " + run->takenAt;
          if (run->testVolts) label += ", " + FormatGrouped(*run->testVolts, 0, numbers_) + " V";
          if (run->windingC) label += ", " + CelsiusText(run->windingC, numbers_);
          compared.push_back({std::move(label), run->readings});
        }
        return [compared = std::move(compared), compare]() mutable { compare(std::move(compared)); };
      },
      [this](const std::string& error) { Failed("The runs could not be read", error); });
}

const std::vector<std::string>& RecordsWindow::AssetColumnTitles() {
  // Must stay in the order AssetColumns returns its cells; kStateColumn and kLastVerdictColumn
  // index into it.
  static const std::vector<std::string> titles{"Tag",  "State",    "Next due", "Last test",  "Verdict",
                                               "Runs", "Forecast", "Watch",    "Description"};
  return titles;
}

const AssetOutlook* RecordsWindow::OutlookOf(std::int64_t assetId) const {
  const auto found = outlookAt_.find(assetId);
  // nullptr for an id with no outlook: the kNoAsset entry, or any asset before the first read.
  return found == outlookAt_.end() ? nullptr : &outlooks_[found->second];
}

std::vector<std::string> RecordsWindow::AssetColumns(const AssetSummary& summary) const {
  const AssetOutlook* outlook = OutlookOf(summary.asset.id);
  std::string state, due, forecast, watch;
  if (outlook) {
    state = StateName(outlook->state);
    // Overdue or due soon and a Watch too: both are said.
    if (outlook->watched && outlook->state != AssetOutlook::State::Watch) state += ", watch";
    if (outlook->dueDay) due = DateOfDay(*outlook->dueDay);
    forecast = ForecastBrief(outlook->forecast);
    if (outlook->watched) watch = outlook->watchReason;
  }
  return {summary.asset.tag,
          state,
          due,
          summary.lastTakenAt.substr(0, 10),
          summary.runs > 0 ? VerdictName(summary.lastVerdict) : std::string(),
          std::to_string(summary.runs),
          forecast,
          watch,
          summary.asset.description};
}

std::string RecordsWindow::SelectedOutlook() const {
  const AssetOutlook* o = selected_ ? OutlookOf(selected_->id) : nullptr;
  if (!o) return {};
  std::string text = o->asset.tag + ": ";
  const std::string interval = " on a " + std::to_string(o->intervalMonths) + "-month interval";
  switch (o->state) {
    case AssetOutlook::State::NeverTested: text += "never tested"; break;
    case AssetOutlook::State::Overdue: text += "overdue since " + DateOfDay(*o->dueDay) + interval; break;
    case AssetOutlook::State::DueSoon: text += "due on " + DateOfDay(*o->dueDay) + interval; break;
    case AssetOutlook::State::Watch:
    // Watch and Fine are both said by their due day, or "no date" when there is none.
    case AssetOutlook::State::Fine: text += o->dueDay ? "next due " + DateOfDay(*o->dueDay) + interval : "no date"; break;
  }
  if (o->watched) text += ". Watch: " + o->watchReason;
  const std::string& forecast = o->forecast.text;
  // A Watch for its forecast has said it already.
  const bool said = o->watched && o->watchReason.find(forecast) != std::string::npos;
  // A forecast beginning "no " is made into a sentence of its own: "no trend" becomes ". No
  // trend".
  if (o->runs > 0 && !said) text += forecast.rfind("no ", 0) == 0 ? ". N" + forecast.substr(1) : ". Forecast: " + forecast;
  // Every text ends with a full stop.
  return text + ".";
}

void RecordsWindow::SortAssetsBy(std::size_t column) {
  // A column beyond the titles is ignored.
  if (column >= AssetColumnTitles().size()) return;
  // The same column again flips the order; a new column always starts ascending.
  sortDescending_ = column == sortColumn_ && !sortDescending_;
  sortColumn_ = column;
  Sort();
  Show(true);
}

void RecordsWindow::Sort() {
  // A key a column: what has no value there goes last, whichever way round.
  struct Key {
    bool missing = false;
    double number = 0;
    std::string text;
  };
  const auto keyOf = [this](const AssetSummary& s) {
    const AssetOutlook* o = OutlookOf(s.asset.id);
    const auto day = [](const std::optional<double>& d) { return d ? Key{false, *d, {}} : Key{true, 0, {}}; };
    switch (sortColumn_) {
      // The state column sorts by place in outlooks_, which is most urgent first, so ascending is
      // most urgent first.
      case 1: return o ? Key{false, static_cast<double>(outlookAt_.at(s.asset.id)), {}} : Key{true, 0, {}};
      case 2: return day(o ? o->dueDay : std::nullopt);
      case 3: return Key{s.lastTakenAt.empty(), 0, s.lastTakenAt};
      case 4: return Key{s.runs == 0, 0, VerdictName(s.lastVerdict)};
      case 5: return Key{false, static_cast<double>(s.runs), {}};
      case 6: {
        // The forecast sorts by the day its crossing is reached; the text settles ties.
        Key key = day(o ? o->forecast.crossingDay : std::nullopt);
        if (o) key.text = o->forecast.text;
        return key;
      }
      case 7: return Key{!o || !o->watched, 0, o ? o->watchReason : std::string()};
      case 8: return Key{s.asset.description.empty(), 0, s.asset.description};
      // Column 0, the tag, and any column not named sort by text.
      default: return Key{false, 0, s.asset.tag};
    }
  };
  std::vector<std::pair<Key, AssetSummary>> keyed;
  keyed.reserve(shownAssets_.size());
  // The summaries are moved into the keyed pairs and moved back after sorting, so none is copied.
  for (AssetSummary& summary : shownAssets_) keyed.emplace_back(keyOf(summary), std::move(summary));
  std::stable_sort(keyed.begin(), keyed.end(), [this](const auto& a, const auto& b) {
    // The runs without an asset are no asset: always last.
    const bool aNone = a.second.asset.id == kNoAsset, bNone = b.second.asset.id == kNoAsset;
    // Decided before the direction is applied, so the runs without an asset stay last in both
    // orders.
    if (aNone != bNone) return bNone;
    // Also outside the direction flip, so missing values stay last either way.
    if (a.first.missing != b.first.missing) return b.first.missing;
    const auto before = [](const Key& x, const Key& y) {
      return x.number != y.number ? x.number < y.number : x.text < y.text;
    };
    // The sort is stable, so assets with equal keys keep their earlier order.
    return sortDescending_ ? before(b.first, a.first) : before(a.first, b.first);
  });
  shownAssets_.clear();
  for (auto& [key, summary] : keyed) shownAssets_.push_back(std::move(summary));
}

std::string RecordsWindow::PlantLine() const {
  // Nothing is said of a plant not yet read: "0 overdue" would be a claim.
  if (!plantRead_) return Reading() ? "Reading the plant's state..." : std::string();
  int overdue = 0, dueSoon = 0, watched = 0;
  for (const AssetOutlook& o : outlooks_) {
    overdue += o.state == AssetOutlook::State::Overdue;
    dueSoon += o.state == AssetOutlook::State::DueSoon;
    // Watch is counted apart from the state, so an overdue asset that is also a Watch counts in
    // both.
    watched += o.watched;
  }
  const std::size_t count = outlooks_.size();
  return std::to_string(overdue) + " overdue, " + std::to_string(dueSoon) + " due within a month, " +
         std::to_string(watched) + " Watch, of " + std::to_string(count) + (count == 1 ? " asset" : " assets") +
         ". The plant's figures: " + PlantSettingsText(plant_, numbers_) + ".";
}

bool RecordsWindow::EditPlant(FormDialogs& forms) {
  // Figures not read are not offered as the plant's.
  if (!plantRead_) {
    dialogs_.MessageBox("The plant's figures have not been read from the test records yet; Refresh (F5) reads them.",
                        kCaption, box::kInformation);
    return false;
  }
  Form form = PlantForm(plant_, numbers_);
  // The form is shown again, with focus on the faulty field, until it reads without a problem or
  // the operator cancels.
  while (forms.Edit(form)) {
    const PlantRead read = ReadPlantForm(form, numbers_);
    if (read.problem.empty()) {
      Change("The plant's figures could not be kept", [this, plant = read.plant](RecordStore& store) -> RecordsWorker::Answer {
        store.SavePlant(plant);
        return [this] { Read(true); };
      });
      // True once the change is asked, before the records have answered.
      return true;
    }
    form.focus = read.field;
    dialogs_.MessageBox(read.problem, form.caption, box::kError);
  }
  return false;
}

}  // namespace kelvatrix
