#pragma once
// The records window, without a window system: the plant's state (every asset with when
// it is due, whether it is overdue or a Watch and where its trend is heading, most urgent
// first or sorted by any column; searched by tag or description; the runs kept without an
// asset as an entry of their own), the selected asset's runs, newest first, and their trend, and what the
// operator changes there (an asset's details and limits, a run's asset and conditions, a
// run deleted after a question, the plant's figures). Everything it shows is read from the records through
// the records worker, so benches sharing one see each other's runs at the next Refresh,
// and the window never waits on a database. Each front end's records window is a skin
// over it: it draws the rows and columns this gives, and redraws when told.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/record_forms.h"
#include "app/records_worker.h"
#include "platform/dialogs.h"
#include "platform/number_format.h"
#include "records/asset_outlook.h"
#include "records/plant_state.h"
#include "store/record_store.h"
#include "views/run_comparison.h"
#include "views/trend_chart.h"

namespace kelvatrix {

// The colour a verdict is shown in: Pass green, Fail red, anything else (Not assessed, Not
// kept) brown.
Rgb VerdictColour(VerdictKind verdict);
Rgb VerdictColour(std::string_view verdict);
// The colour an asset's state is shown in: overdue red, due soon brown, Watch orange, fine
// green, never tested grey.
Rgb StateColour(AssetOutlook::State state);

class RecordsWindow {
 public:
  static constexpr const char* kCaption = "Test records";

  // The window is to be shown anew: `assets`, its list of assets too.
  using Shown = std::function<void(bool assets)>;

  RecordsWindow(RecordsWorker& worker, Dialogs& dialogs, NumberFormat numbers = {});
  RecordsWindow(const RecordsWindow&) = delete;
  RecordsWindow& operator=(const RecordsWindow&) = delete;

  void SetShown(Shown shown) { shown_ = std::move(shown); }
  RecordsWorker& Worker() { return worker_; }
  // Whether a read asked for has not been answered yet.
  bool Reading() const { return reading_ > 0; }
  // Where the records are, as the window names them ("plant", never a password).
  std::string Source() const;
  // Why the records cannot be read now, in a sentence that names them; empty: they can.
  // What was shown before stays shown.
  const std::string& Unreachable() const { return unreachable_; }

  // Reads the assets again and the selected asset's runs, the selection kept where the
  // asset is still there.
  void Refresh();
  // Shows only the assets whose tag or description holds `text` (letters of any case); an
  // asset no longer shown is no longer selected: the first shown is.
  void SetSearch(const std::string& text);
  // The assets shown, most urgent first unless sorted otherwise; the runs without an
  // asset last.
  const std::vector<AssetSummary>& ShownAssets() const { return shownAssets_; }
  static const std::vector<std::string>& AssetColumnTitles();
  std::vector<std::string> AssetColumns(const AssetSummary& summary) const;
  static constexpr std::size_t kStateColumn = 1;
  static constexpr std::size_t kLastVerdictColumn = 4;
  // What the records say of an asset beyond its last verdict; nothing for the runs
  // without an asset, or before the records were read.
  const AssetOutlook* OutlookOf(std::int64_t assetId) const;
  // What the records say of the selected asset, whole: its state and when it is due, why
  // it is a Watch, the forecast; empty for none or the runs without an asset.
  std::string SelectedOutlook() const;
  // Sorts the assets by a column; by the same again, the other way round.
  void SortAssetsBy(std::size_t column);
  std::size_t SortColumn() const { return sortColumn_; }
  bool SortDescending() const { return sortDescending_; }
  // The plant at a glance: how many assets are overdue, due within a month and Watch, and
  // the plant's figures every reason is made with; nothing before they were read.
  std::string PlantLine() const;
  const PlantSettings& Plant() const { return plant_; }
  // The day the plant's state is worked out for (days since 1970); today unless a test
  // says otherwise.
  void SetToday(std::function<double()> today) { today_ = std::move(today); }
  // Selects an asset (kNoAsset: the runs without one; nothing: none) and reads its runs.
  void SelectAsset(std::optional<std::int64_t> assetId);
  const std::optional<Asset>& Selected() const { return selected_; }
  bool NoAssetSelected() const { return selected_ && selected_->id == kNoAsset; }

  // The selected asset's runs as the list shows them, newest first.
  std::size_t RunCount() const { return runs_.size(); }
  const TestRun& RunAt(std::size_t row) const { return runs_[runs_.size() - 1 - row]; }
  std::optional<std::size_t> RowOf(std::int64_t runId) const;
  static const std::vector<std::string>& RunColumnTitles();
  std::vector<std::string> RunColumns(const TestRun& run) const;
  // The column a run's verdict is in, coloured by it.
  static constexpr std::size_t kVerdictColumn = 7;
  // The row to select after the run at `row` was deleted: the next, else the one before.
  std::optional<std::size_t> RowAfterDeleting(std::size_t row) const;

  // The selected asset's trend: a point a run, and its limits at its base temperature.
  std::vector<TrendPoint> Trend() const;
  TrendLimits Limits() const;
  TrendStyle Style() const;
  // Where the selected asset's trend is heading: the line fitted through its runs.
  Forecast Forecasted() const;
  // Draws the trend, or says why there is none (no asset chosen, no runs yet, reading).
  void DrawTrendOn(Canvas& canvas, const RectF& area) const;

  // The commands. Each asks the worker and returns at once; the window is shown anew when
  // the records answer, and the operator told why a change could not be made.
  // A run with its readings and asset, handed to `open` once read.
  void Open(std::int64_t runId, std::function<void(TestRun, std::optional<Asset>)> open);
  // A run's asset and conditions through the forms (moving it to another asset asks).
  // False when the operator changed nothing.
  bool EditRun(std::int64_t runId, FormDialogs& forms);
  // Deletes a run after the operator said yes to a question naming its asset, date and
  // time. False when the operator said no.
  bool DeleteRun(std::int64_t runId);
  // The selected asset's details and limits; where its runs would be judged otherwise,
  // the operator is told how many change verdict and asked first.
  bool EditSelectedAsset(FormDialogs& forms);
  // A new asset, selected once made.
  bool NewAsset(FormDialogs& forms);
  // The plant's figures (test interval, the falls watched) through their form; the state
  // is worked out anew with them once kept.
  bool EditPlant(FormDialogs& forms);
  // Runs overlaid, with their readings: a label and the curve each, handed to `compare`.
  void Compare(const std::vector<std::int64_t>& runIds, std::function<void(std::vector<ComparedRun>)> compare);

 private:
  void Read(bool withAssets);
  void Show(bool assets);
  void Filter();
  void Sort();
  void Change(const std::string& what, RecordsWorker::Work work);
  void Failed(const std::string& what, const std::string& error);
  std::vector<Asset> AssetList() const;

  RecordsWorker& worker_;
  Dialogs& dialogs_;
  NumberFormat numbers_;
  Shown shown_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::vector<AssetSummary> assets_;
  std::vector<Profile> profiles_;  // those an asset may be judged by, as last read
  std::vector<AssetSummary> shownAssets_;
  std::vector<AssetOutlook> outlooks_;  // every asset's, most urgent first
  std::map<std::int64_t, std::size_t> outlookAt_;  // by asset id
  PlantSettings plant_;
  bool plantRead_ = false;  // the plant's state was read at least once
  std::size_t sortColumn_ = kStateColumn;
  bool sortDescending_ = false;
  std::function<double()> today_;
  std::string search_;
  std::optional<Asset> selected_;
  std::vector<TestRun> runs_;  // oldest first
  int reading_ = 0;          // the newest read asked, 0 once it answered
  bool assetsAsked_ = false;  // that read brings the assets too
  std::string unreachable_;
};

}  // namespace kelvatrix
