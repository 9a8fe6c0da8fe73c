/*
 * Shows the plant's records through a RecordsWindow (logic_). On the left are a plant line, a
 * search box, a virtual asset list and its buttons. On the right are the selected asset's outlook,
 * a multi-select run list, its buttons and a trend canvas. After each read, logic_ calls
 * Shown(assets), which rebuilds text and id caches for each list. Those caches feed
 * LVN_GETDISPINFOW, the custom-draw colouring and the mapping from selected row to id. The
 * showing_ flag marks refills and programmatic edits so their notices are not taken as the
 * operator's. The run windows, comparison windows and the profiles window opened from here are
 * owned in members, and the destructor releases them before the main window.
 */
#include "gui/win32/win32_records_window.h"

#include <algorithm>

#include "gui/win32/handler_errors.h"
#include "gui/win32/win32_controls.h"
#include "gui/win32/window_placement.h"
#include "platform/wide_text.h"
#include "views/run_comparison.h"

namespace kelvatrix {
namespace {

// Child control ids, from 401 upward, matched in Command and Notify.
enum Control {
  kSearch = 401, kAssets, kRuns, kNewAsset, kEditAsset, kProfiles, kPlantFigures, kRefresh, kOpen, kCompare, kChange, kDelete
};
constexpr int kLeftWidth = 600;
constexpr int kPlantLineHeight = 34;
// Column indices from RecordsWindow, used as sub-item numbers when colouring cells in Notify.
constexpr int kVerdictOfAsset = static_cast<int>(RecordsWindow::kLastVerdictColumn);
constexpr int kStateOfAsset = static_cast<int>(RecordsWindow::kStateColumn);
constexpr int kVerdictOfRun = static_cast<int>(RecordsWindow::kVerdictColumn);
constexpr int kLeastWidth = 760;
constexpr int kLeastHeight = 520;

// The verdict's text goes back to UTF-8 for VerdictColour, and its red, green and blue parts
// become a COLORREF.
COLORREF VerdictColourOf(const std::wstring& verdict) {
  const Rgb colour = VerdictColour(Utf8(verdict));
  return RGB(colour.red, colour.green, colour.blue);
}

}  // namespace

// logic_ is declared before numbers_, so it is built from numbers before numbers_ moves from it;
// reordering the fields would hand logic_ a moved-from value.
Win32RecordsWindow::Win32RecordsWindow(RecordsWorker& worker, PrintJobs& jobs, std::string programTitle,
                                       NumberFormat numbers, HWND owner)
    : logic_(worker, dialogs_, numbers),
      jobs_(jobs),
      programTitle_(std::move(programTitle)),
      numbers_(std::move(numbers)) {
  const wchar_t* name = RegisterOnce(L"KelvatrixRecords", &Procedure, GetSysColorBrush(COLOR_BTNFACE));
  // The caption is the window title followed by logic_'s source.
  window_ = CreateWindowExW(WS_EX_CONTROLPARENT, name,
                            Wide(std::string(RecordsWindow::kCaption) + " \u2014 " + logic_.Source()).c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 1400, 760, owner,
                            nullptr, GetModuleHandleW(nullptr), this);
  GiveDialogKeys(window_);
  dialogs_.SetOwner(window_);
  forms_.SetOwner(window_);
  PlaceOnScreen(window_, 1400, 760, kLeastWidth, kLeastHeight);
  unreachable_ = AddControl(window_, L"STATIC", "", SS_LEFT | SS_NOPREFIX, {0, 0, 10, 10}, 0);
  plant_ = AddControl(window_, L"STATIC", "", SS_LEFT | SS_NOPREFIX, {0, 0, 10, 10}, 0);
  outlook_ = AddControl(window_, L"STATIC", "", SS_LEFT | SS_NOPREFIX, {0, 0, 10, 10}, 0);
  // Made in the tab order: the search, the assets, their buttons, the runs, theirs.
  search_ = AddControl(window_, L"EDIT", "", ES_AUTOHSCROLL | WS_TABSTOP, {0, 0, 10, 10}, kSearch, WS_EX_CLIENTEDGE);
  SendMessageW(search_, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"Search tag or description"));
  // Subclassed so that SearchKeys sees the search box's keys, with this as the reference data.
  SetWindowSubclass(search_, &SearchKeys, 1, reinterpret_cast<DWORD_PTR>(this));
  std::vector<std::pair<std::string, int>> assetColumns;
  const int assetWidths[] = {70, 90, 80, 80, 70, 45, 280, 280, 160};
  // Widths repeat if there are more titles than widths: a tenth column would take widths[0], 70.
  for (std::size_t i = 0; i < RecordsWindow::AssetColumnTitles().size(); ++i) {
    assetColumns.emplace_back(RecordsWindow::AssetColumnTitles()[i], assetWidths[i % std::size(assetWidths)]);
  }
  assets_ = AddReportList(window_, kAssets, assetColumns, LVS_SINGLESEL);
  assetButtons_ = {AddButton(window_, "&New asset...", kNewAsset, {0, 0, 10, 10}),
                   AddButton(window_, "&Asset...", kEditAsset, {0, 0, 10, 10}),
                   AddButton(window_, "&Profiles...", kProfiles, {0, 0, 10, 10}),
                   AddButton(window_, "Plant &figures...", kPlantFigures, {0, 0, 10, 10}),
                   AddButton(window_, "&Refresh", kRefresh, {0, 0, 10, 10})};
  std::vector<std::pair<std::string, int>> runColumns;
  const int widths[] = {130, 60, 60, 95, 150, 45, 45, 80, 220, 90, 80};
  for (std::size_t i = 0; i < RecordsWindow::RunColumnTitles().size(); ++i) {
    runColumns.emplace_back(RecordsWindow::RunColumnTitles()[i], widths[i % std::size(widths)]);
  }
  // No LVS_SINGLESEL here: several runs can be selected for Compare.
  runs_ = AddReportList(window_, kRuns, runColumns, 0);
  runButtons_ = {AddButton(window_, "&Open", kOpen, {0, 0, 10, 10}),
                 AddButton(window_, "Co&mpare", kCompare, {0, 0, 10, 10}),
                 AddButton(window_, "&Change...", kChange, {0, 0, 10, 10}),
                 AddButton(window_, "&Delete...", kDelete, {0, 0, 10, 10})};
  // The trend canvas draws through logic_ each time it paints.
  trend_ = std::make_unique<CanvasWindow>(
      window_, [this](Canvas& canvas, const RectF& area) { logic_.DrawTrendOn(canvas, area); });
  logic_.SetShown([this](bool assets) { Shown(assets); });
  LayOut();
}

// The windows opened from this one are released first, before the window they were created over is
// destroyed. Clearing the user data keeps late messages away from this object.
Win32RecordsWindow::~Win32RecordsWindow() {
  profiles_.reset();
  runWindows_.clear();
  comparisons_.clear();
  trend_.reset();
  if (IsWindow(window_)) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void Win32RecordsWindow::Open() {
  Reload();
  ShowWindow(window_, SW_SHOWNORMAL);
  SetForegroundWindow(window_);
  SetFocus(search_);
}

// Example, client 1400 by 760 and nothing unreachable: asset list at y 72 and 646 high, five asset
// buttons (600 - 8 - 24) / 5 = 113 wide at y 724. Runs at x 608, 784 wide, y 42 and (744 * 45 /
// 100) - 34 = 300 high. Trend at y 382 and 370 high.
void Win32RecordsWindow::LayOut() {
  RECT client;
  GetClientRect(window_, &client);
  const int width = client.right;
  // The records out of reach are said above everything, while they are.
  const int said = logic_.Unreachable().empty() ? 0 : 36;
  ShowWindow(unreachable_, said ? SW_SHOW : SW_HIDE);
  Place(unreachable_, 8, 4, width - 16, said - 4);
  const int height = client.bottom - said;
  const int top = said;
  // The plant at a glance over its assets.
  Place(plant_, 8, top + 6, kLeftWidth - 8, kPlantLineHeight);
  Place(search_, 8, top + 8 + kPlantLineHeight, kLeftWidth - 8, 24);
  Place(assets_, 8, top + 38 + kPlantLineHeight, kLeftWidth - 8, height - 38 - kPlantLineHeight - 42);
  // The assets' buttons share the list's width: the third ran under the runs' list.
  const int gap = 6;
  const int count = static_cast<int>(assetButtons_.size());
  const int buttonWidth = (kLeftWidth - 8 - gap * (count - 1)) / count;
  int x = 8;
  for (HWND button : assetButtons_) Place(button, x, top + height - 36, buttonWidth, 28), x += buttonWidth + gap;
  const int right = kLeftWidth + 8;
  const int rightWidth = width - right - 8;
  // The selected asset's outlook, whole, over its runs.
  Place(outlook_, right, top + 6, rightWidth, kPlantLineHeight);
  const int runsTop = top + 8 + kPlantLineHeight;
  // The runs take about 45 percent of the height minus the outlook line, and the trend gets the
  // rest.
  const int runsHeight = (height - 16) * 45 / 100 - kPlantLineHeight;
  Place(runs_, right, runsTop, rightWidth, runsHeight);
  x = right;
  for (HWND button : runButtons_) Place(button, x, runsTop + runsHeight + 6, 100, 28), x += 106;
  const int trendTop = 8 + kPlantLineHeight + runsHeight + 40;
  Place(trend_->Handle(), right, top + trendTop, rightWidth, height - trendTop - 8);
}

// The trend is repainted now. The lists follow when logic_ calls Shown.
void Win32RecordsWindow::Reload() {
  logic_.Refresh();
  InvalidateRect(trend_->Handle(), nullptr, FALSE);
}

// The assets are rebuilt only when logic_ says they changed. The runs and the trend are rebuilt
// every time.
void Win32RecordsWindow::Shown(bool assets) {
  SetText(unreachable_, logic_.Unreachable());
  LayOut();
  if (assets) ShowAssets();
  ShowRuns();
}

// The row of logic_'s selected asset is found by id while the rows are built, so the selection
// survives sorting and searching.
void Win32RecordsWindow::ShowAssets() {
  showing_ = true;
  SetText(plant_, logic_.PlantLine());
  ShowSortArrow();
  assetTexts_.clear();
  assetIds_.clear();
  int selected = -1;
  for (const AssetSummary& summary : logic_.ShownAssets()) {
    if (logic_.Selected() && logic_.Selected()->id == summary.asset.id) selected = static_cast<int>(assetIds_.size());
    assetIds_.push_back(summary.asset.id);
    std::vector<std::wstring> texts;
    for (const std::string& text : logic_.AssetColumns(summary)) texts.push_back(Wide(text));
    assetTexts_.push_back(std::move(texts));
  }
  ListView_SetItemCountEx(assets_, static_cast<int>(assetIds_.size()), 0);
  ListView_SetItemState(assets_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (selected >= 0) {
    ListView_SetItemState(assets_, selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(assets_, selected, FALSE);
  }
  InvalidateRect(assets_, nullptr, TRUE);
  showing_ = false;
}

// The arrow is cleared on every column and set only on the sort column, pointing down when the
// order is descending.
void Win32RecordsWindow::ShowSortArrow() {
  HWND header = ListView_GetHeader(assets_);
  for (int column = 0; column < Header_GetItemCount(header); ++column) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Header_GetItem(header, column, &item);
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (column == static_cast<int>(logic_.SortColumn())) item.fmt |= logic_.SortDescending() ? HDF_SORTDOWN : HDF_SORTUP;
    Header_SetItem(header, column, &item);
  }
}

void Win32RecordsWindow::ShowRuns() {
  showing_ = true;
  SetText(outlook_, logic_.SelectedOutlook());
  runTexts_.clear();
  runIds_.clear();
  // Newest first, as a history is read.
  for (std::size_t row = 0; row < logic_.RunCount(); ++row) {
    std::vector<std::wstring> texts;
    for (const std::string& text : logic_.RunColumns(logic_.RunAt(row))) texts.push_back(Wide(text));
    runTexts_.push_back(std::move(texts));
    runIds_.push_back(logic_.RunAt(row).id);
  }
  // The old run selection is cleared before the count changes.
  ListView_SetItemState(runs_, -1, 0, LVIS_SELECTED);
  ListView_SetItemCountEx(runs_, static_cast<int>(runIds_.size()), 0);
  // After a deletion the run that took its place is selected.
  if (rowAfterDeleting_ && !logic_.Reading()) {
    if (const std::optional<std::size_t> next = logic_.RowAfterDeleting(static_cast<std::size_t>(*rowAfterDeleting_))) {
      ListView_SetItemState(runs_, static_cast<int>(*next), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    rowAfterDeleting_.reset();
    SetFocus(runs_);
  }
  InvalidateRect(runs_, nullptr, TRUE);
  trend_->Redraw();
  showing_ = false;
}

// Ids come back in ascending order, whatever order the rows are in. Selected rows beyond the
// cached ids are skipped.
std::vector<std::int64_t> Win32RecordsWindow::SelectedRuns() const {
  std::vector<std::int64_t> ids;
  for (int row = ListView_GetNextItem(runs_, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(runs_, row, LVNI_SELECTED)) {
    if (row < static_cast<int>(runIds_.size())) ids.push_back(runIds_[static_cast<std::size_t>(row)]);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

void Win32RecordsWindow::OpenSelectedRuns() {
  // Windows closed before are let go now.
  std::erase_if(runWindows_, [](const auto& w) { return !IsWindowVisible(w->Handle()); });
  for (const std::int64_t id : SelectedRuns()) {
    // The window is made in the callback, whenever logic_ delivers the run and its asset.
    logic_.Open(id, [this](TestRun run, std::optional<Asset> asset) {
      runWindows_.push_back(std::make_unique<Win32RunWindow>(std::move(run), std::move(asset), logic_, jobs_,
                                                             programTitle_, numbers_, window_));
    });
  }
}

void Win32RecordsWindow::Compare() {
  const std::vector<std::int64_t> ids = SelectedRuns();
  // A comparison needs at least two selected runs. Fewer only gives a notice.
  if (ids.size() < 2) {
    dialogs_.MessageBox("Select two runs of the asset to compare (Ctrl and a click adds one).",
                        RecordsWindow::kCaption, box::kInformation);
    return;
  }
  // Comparison windows are released once destroyed, not when hidden as run windows are.
  std::erase_if(comparisons_, [](const auto& w) { return !IsWindow(w->Handle()); });
  const std::string caption =
      "Runs compared" + (logic_.Selected() ? " of " + logic_.Selected()->tag : std::string());
  logic_.Compare(ids, [this, caption](std::vector<ComparedRun> compared) {
    comparisons_.push_back(std::make_unique<CanvasWindow>(
        window_,
        [compared = std::move(compared), numbers = numbers_](Canvas& canvas, const RectF& area) {
          // The comparison is drawn 8 pixels inside the canvas on every side.
          DrawComparison(canvas, {area.left + 8, area.top + 8, area.width - 16, area.height - 16}, compared,
                         Font{"Arial", 10}, numbers);
        },
        &caption));
    // It opens at 760 by 520, and can shrink no further than 400 by 300.
    PlaceOnScreen(comparisons_.back()->Handle(), 760, 520, 400, 300);
    ShowWindow(comparisons_.back()->Handle(), SW_SHOWNORMAL);
    SetFocus(comparisons_.back()->Handle());
  });
}

void Win32RecordsWindow::ChangeRun() {
  const std::vector<std::int64_t> ids = SelectedRuns();
  // Changing and deleting act only when exactly one run is selected.
  if (ids.size() != 1) return;
  logic_.EditRun(ids[0], forms_);
}

void Win32RecordsWindow::DeleteRun() {
  const std::vector<std::int64_t> ids = SelectedRuns();
  if (ids.size() != 1) return;
  // The deleted run's row is kept so ShowRuns can select the run that follows it.
  const int row = ListView_GetNextItem(runs_, -1, LVNI_SELECTED);
  // Answered No, nothing changes, the selection neither; deleted, the next run is selected.
  if (logic_.DeleteRun(ids[0])) rowAfterDeleting_ = row;
}

void Win32RecordsWindow::Command(int id, int code) {
  switch (id) {
    case kSearch:
      // Programmatic text changes made while showing_ is set do not start a search.
      if (code == EN_CHANGE && !showing_) logic_.SetSearch(TextOf(search_));
      break;
    case kNewAsset:
      if (logic_.NewAsset(forms_)) {
        // After a new asset the search is cleared, so the asset is not hidden by an old filter,
        // without sending an empty search to logic_.
        showing_ = true;
        SetText(search_, "");
        showing_ = false;
      }
      break;
    case kEditAsset:
      logic_.EditSelectedAsset(forms_);
      break;
    case kProfiles:
      // The profiles window is made on first use and kept, hidden, between uses.
      if (!profiles_) profiles_ = std::make_unique<Win32ProfilesWindow>(logic_.Worker(), numbers_, window_);
      profiles_->Open();
      break;
    case kPlantFigures: logic_.EditPlant(forms_); break;
    case kRefresh: Reload(); break;
    case kOpen: OpenSelectedRuns(); break;
    case kCompare: Compare(); break;
    case kChange: ChangeRun(); break;
    case kDelete: DeleteRun(); break;
    // Enter reaches here as IDOK from the dialog keys.
    case IDOK:
      // Enter: on the runs it opens them; on the search or the assets it goes to the runs.
      if (GetFocus() == runs_) {
        OpenSelectedRuns();
      } else {
        SetFocus(runs_);
      }
      break;
    case IDCANCEL: ShowWindow(window_, SW_HIDE); break;
    default: break;
  }
}

LRESULT Win32RecordsWindow::Notify(const NMHDR& notice) {
  const bool onAssets = notice.hwndFrom == assets_;
  const bool onRuns = notice.hwndFrom == runs_;
  if (!onAssets && !onRuns) return 0;
  // Both lists share this handler. texts is the cache of whichever list sent the notice.
  const auto& texts = onAssets ? assetTexts_ : runTexts_;
  switch (notice.code) {
    case LVN_GETDISPINFOW: {
      GiveListText(notice, texts);
      return 0;
    }
    case NM_CUSTOMDRAW: {
      // The const is cast away because custom draw returns its colours in the notice itself.
      auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(const_cast<NMHDR&>(notice));
      // Custom draw asks for notices per item, then per sub-item, so each cell can be coloured.
      if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
      if (draw.nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
        const auto row = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
        const int verdict = onAssets ? kVerdictOfAsset : kVerdictOfRun;
        // The text colour is reset for each cell, so a verdict's colour does not carry on into the
        // next columns.
        draw.clrText = GetSysColor(COLOR_WINDOWTEXT);
        if (draw.iSubItem == verdict && row < texts.size()) draw.clrText = VerdictColourOf(texts[row][verdict]);
        if (onAssets && draw.iSubItem == kStateOfAsset && row < assetIds_.size()) {
          if (const AssetOutlook* outlook = logic_.OutlookOf(assetIds_[row])) {
            const Rgb colour = StateColour(outlook->state);
            draw.clrText = RGB(colour.red, colour.green, colour.blue);
          }
        }
        // CDRF_NEWFONT makes the list use the colour set above.
        return CDRF_NEWFONT;
      }
      return CDRF_DODEFAULT;
    }
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(notice);
      // Only the operator's selection changes in the asset list select an asset. The run list's
      // selection is read when a command needs it.
      if (showing_ || !onAssets || !(change.uChanged & LVIF_STATE)) return 0;
      if (!(change.uNewState & LVIS_SELECTED) || change.iItem < 0) return 0;
      logic_.SelectAsset(assetIds_[static_cast<std::size_t>(change.iItem)]);
      return 0;
    }
    case LVN_COLUMNCLICK:
      // A header click on the assets sorts them by that column. logic_ then shows them with the
      // arrow.
      if (onAssets) logic_.SortAssetsBy(static_cast<std::size_t>(reinterpret_cast<const NMLISTVIEW&>(notice).iSubItem));
      return 0;
    case NM_DBLCLK:
      if (onRuns) OpenSelectedRuns();
      return 0;
    case NM_SETFOCUS:
      // Come to by Tab with nothing selected: the first asset is, so that Down goes to the
      // second and not past the first.
      if (onAssets && !assetIds_.empty() && ListView_GetNextItem(assets_, -1, LVNI_SELECTED) < 0) {
        ListView_SetItemState(assets_, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      }
      return 0;
    case LVN_KEYDOWN: {
      const WORD key = reinterpret_cast<const NMLVKEYDOWN&>(notice).wVKey;
      if (key == VK_F5) Reload();
      if (key == VK_DELETE && onRuns) DeleteRun();
      return 0;
    }
    default:
      return 0;
  }
}

// With no assets, Down falls through to the search box's own handling.
LRESULT CALLBACK Win32RecordsWindow::SearchKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                DWORD_PTR self) {
  // Down from the search goes into the assets, on the one selected (else the first).
  if (message == WM_KEYDOWN && wParam == VK_DOWN) {
    auto* records = reinterpret_cast<Win32RecordsWindow*>(self);
    if (!records->assetIds_.empty()) {
      if (ListView_GetNextItem(records->assets_, -1, LVNI_SELECTED) < 0) {
        ListView_SetItemState(records->assets_, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      }
      SetFocus(records->assets_);
      return 0;
    }
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

// As for the profiles window, window_ is set on every message, so it is valid during
// CreateWindowExW.
LRESULT CALLBACK Win32RecordsWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = WindowObject<Win32RecordsWindow>(window, message, lParam);
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  self->window_ = window;
  return Guarded<LRESULT>(0, [&] { return self->OnMessage(message, wParam, lParam); });
}

LRESULT Win32RecordsWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // trend_ is made last in the constructor, so layout waits until every control exists.
      if (trend_) LayOut();
      return 0;
    case WM_COMMAND:
      // The high word carries the notification code, which the search box needs for EN_CHANGE.
      Command(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return Notify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_CLOSE:
      ShowWindow(window_, SW_HIDE);
      return 0;
    case WM_GETMINMAXINFO:
      LimitSmallest(window_, lParam, kLeastWidth, kLeastHeight);
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

}  // namespace kelvatrix
