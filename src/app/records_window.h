#pragma once
// The records window, without a window system: the assets (searched by tag or
// description, each with its last test), the selected asset's runs and their trend, and
// what the operator changes there (an asset's details and limits, a run's asset and
// conditions, a run deleted after a question). Everything it shows is read from the
// records database, so benches sharing one see each other's runs at the next Refresh.
// Each front end's records window is a skin over it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/record_forms.h"
#include "app/records_reader.h"
#include "platform/dialogs.h"
#include "platform/number_format.h"
#include "store/record_store.h"
#include "views/run_comparison.h"
#include "views/trend_chart.h"

namespace kelvatrix {

// The colour a verdict is shown in: Pass green, Fail red, anything else (Not assessed, Not
// kept) brown.
Rgb VerdictColour(VerdictKind verdict);
Rgb VerdictColour(std::string_view verdict);

class RecordsWindow {
 public:
  static constexpr const char* kCaption = "Test records";

  RecordsWindow(std::string connection, Dialogs& dialogs, NumberFormat numbers = {});
  ~RecordsWindow();

  // From now on the window's reading runs on a reader thread: RefreshLater and
  // SelectAssetLater return at once, and `shown` is called on the user-interface thread
  // when what they asked for is in the window (`assets`: the assets are to be shown
  // again), or when it could not be read (after saying why).
  // Without it they read before they return, as Refresh and SelectAsset always do.
  void ReadInBackground(MessageLoop& loop, std::function<void(bool assets)> shown);
  // Whether an answer of the reader is still awaited.
  bool Reading() const { return awaited_ != 0; }

  // Reads the assets again, keeping the selection where the asset is still there; false,
  // with the operator told why, when the records cannot be read.
  bool Refresh();
  void RefreshLater();
  // Shows only the assets whose tag or description holds `text` (letters of any case).
  void SetSearch(const std::string& text);
  const std::vector<AssetSummary>& ShownAssets() const { return shown_; }

  // Selects an asset (nothing: none) and reads its runs, oldest first.
  bool SelectAsset(std::optional<std::int64_t> assetId);
  // The same on the reader; until its answer the window shows the asset chosen before.
  void SelectAssetLater(std::optional<std::int64_t> assetId);
  const std::optional<Asset>& Selected() const { return selected_; }
  const std::vector<TestRun>& Runs() const { return runs_; }

  // The selected asset's trend: a point a run, and its limits at its base temperature.
  std::vector<TrendPoint> Trend() const;
  TrendLimits Limits() const;
  TrendStyle Style() const;
  // Draws the trend, or says why there is none (no asset chosen, no runs yet).
  void DrawTrendOn(Canvas& canvas, const RectF& area) const;

  // The run list's columns: titles, and a run's texts.
  static const std::vector<std::string>& RunColumnTitles();
  std::vector<std::string> RunColumns(const TestRun& run) const;

  // A run with its readings, to open, and its asset.
  std::optional<TestRun> OpenRun(std::int64_t id);
  std::optional<Asset> AssetOf(const TestRun& run);
  // Changes a run's asset or conditions (operator, temperature, humidity, notes): its
  // figures, correction and verdict follow. False, with the operator told why, on failure.
  bool ChangeRun(const TestRun& changed);
  // Deletes a run after the operator said yes.
  bool DeleteRun(std::int64_t id);
  // Changes an asset's details and limits; its runs are judged again.
  bool ChangeAsset(const Asset& asset);

  // What the operator changes through the forms: a run's asset and conditions (moving it
  // to another asset), the selected asset's details, a new asset (selected once made).
  // False when nothing was changed.
  bool EditRun(std::int64_t id, FormDialogs& forms);
  bool EditSelectedAsset(FormDialogs& forms);
  bool NewAsset(FormDialogs& forms);

  // Runs of the selected asset overlaid, with their readings: a label and the curve each.
  std::vector<ComparedRun> Comparison(const std::vector<std::int64_t>& ids);

 private:
  bool Guarded(const std::string& what, const std::function<void()>& work);
  void Take(RecordsRead read);
  void Shown(bool assets);
  void Filter();
  RecordStore& Store();

  std::string connection_;
  Dialogs& dialogs_;
  NumberFormat numbers_;
  std::unique_ptr<RecordStore> store_;
  std::vector<AssetSummary> assets_;
  std::vector<AssetSummary> shown_;
  std::string search_;
  std::optional<Asset> selected_;
  std::vector<TestRun> runs_;
  std::unique_ptr<RecordsReader> reader_;
  std::function<void(bool)> onShown_;
  std::uint64_t awaited_ = 0;     // the reader's answer the window waits for; 0: none
  bool assetsAwaited_ = false;    // that answer brings the assets too
};

}  // namespace kelvatrix
