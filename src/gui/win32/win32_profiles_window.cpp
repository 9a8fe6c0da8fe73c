/*
 * Shows the profiles held by a ProfilesWindow (logic_) in a virtual report list, with the selected
 * profile's details in a read-only edit below and buttons that hand each command to logic_. After
 * each read, logic_ calls back Shown, registered through SetShown. Shown copies every profile's
 * column texts into texts_, and the list draws its cells from that copy. The showing_ flag marks a
 * refill so that the selection changes it causes do not redraw the details half-way. Window
 * messages reach OnMessage through the static Procedure. Closing only hides the window, so the
 * object and its controls stay for the next Open.
 */
#include "gui/win32/win32_profiles_window.h"

#include "gui/win32/handler_errors.h"
#include "gui/win32/win32_controls.h"
#include "gui/win32/window_placement.h"
#include "platform/wide_text.h"

namespace kelvatrix {
namespace {

// Child control ids, from 501 upward. Command and Notify tell the controls apart by these.
enum Control { kList = 501, kDetails, kCopy, kChange, kDelete, kJudgeAgain, kRefresh };
constexpr int kLeastWidth = 640;
constexpr int kLeastHeight = 480;

}  // namespace

// dialogs_ is declared before logic_, so it is already built when logic_ is given it; reordering
// those fields would hand logic_ an unbuilt object.
Win32ProfilesWindow::Win32ProfilesWindow(RecordsWorker& worker, NumberFormat numbers, HWND owner)
    : logic_(worker, dialogs_, std::move(numbers)) {
  const wchar_t* name = RegisterOnce(L"KelvatrixProfiles", &Procedure, GetSysColorBrush(COLOR_BTNFACE));
  // this goes in as the creation data, so that Procedure can tie the new window to this object
  // while CreateWindowExW is still running.
  window_ = CreateWindowExW(WS_EX_CONTROLPARENT, name, Wide(ProfilesWindow::kCaption).c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 900, 640, owner,
                            nullptr, GetModuleHandleW(nullptr), this);
  GiveDialogKeys(window_);
  dialogs_.SetOwner(window_);
  forms_.SetOwner(window_);
  PlaceOnScreen(window_, 900, 640, kLeastWidth, kLeastHeight);
  // Every child starts at a placeholder size and LayOut gives it its real place; the label stays
  // hidden until something is unreachable.
  unreachable_ = AddControl(window_, L"STATIC", "", SS_LEFT | SS_NOPREFIX, {0, 0, 10, 10}, 0);
  const std::vector<std::string>& titles = ProfilesWindow::ColumnTitles();
  // Four columns with pixel widths, which needs ColumnTitles to hold at least four titles. A
  // single selection keeps SelectedRow to one row.
  list_ = AddReportList(window_, kList, {{titles[0], 260}, {titles[1], 120}, {titles[2], 70}, {titles[3], 330}},
                        LVS_SINGLESEL);
  details_ = AddControl(window_, L"EDIT", "", ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_TABSTOP, {0, 0, 10, 10},
                        kDetails, WS_EX_CLIENTEDGE);
  buttons_ = {AddButton(window_, "&Copy...", kCopy, {0, 0, 10, 10}),
              AddButton(window_, "C&hange...", kChange, {0, 0, 10, 10}),
              AddButton(window_, "&Delete...", kDelete, {0, 0, 10, 10}),
              AddButton(window_, "&Judge runs again...", kJudgeAgain, {0, 0, 10, 10}),
              AddButton(window_, "&Refresh", kRefresh, {0, 0, 10, 10})};
  // Registered before the first LayOut, which already asks logic_ for its unreachable text.
  logic_.SetShown([this] { Shown(); });
  LayOut();
}

// The window's user data is cleared first, so messages sent while DestroyWindow runs no longer
// reach this object, which is being torn down.
Win32ProfilesWindow::~Win32ProfilesWindow() {
  if (IsWindow(window_)) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

// Refresh asks for the profiles. The list fills when logic_ calls Shown back.
void Win32ProfilesWindow::Open() {
  logic_.Refresh();
  ShowWindow(window_, SW_SHOWNORMAL);
  SetForegroundWindow(window_);
  SetFocus(list_);
}

// Example, client 900 by 600 and nothing unreachable: height = 600 - 0 - 8 - 42 = 550, list 220
// high at y 8, details at y 234 and 324 high, buttons at y 564.
void Win32ProfilesWindow::LayOut() {
  RECT client;
  GetClientRect(window_, &client);
  const int width = client.right;
  // A 36-pixel band on top for the unreachable text when there is some. Otherwise it is 0 and the
  // label, hidden, gets a height of -4.
  const int said = logic_.Unreachable().empty() ? 0 : 36;
  ShowWindow(unreachable_, said ? SW_SHOW : SW_HIDE);
  Place(unreachable_, 8, 4, width - 16, said - 4);
  const int height = client.bottom - said - 8 - 42;
  const int listHeight = height * 2 / 5;
  Place(list_, 8, said + 8, width - 16, listHeight);
  Place(details_, 8, said + 8 + listHeight + 6, width - 16, height - listHeight - 6);
  int x = 8;
  const int widths[] = {100, 100, 100, 160, 100};
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    // Refresh stands apart, on the right, as on Qt.
    const int left = i + 1 == buttons_.size() ? width - 8 - widths[i] : x;
    Place(buttons_[i], left, client.bottom - 36, widths[i], 28);
    x += widths[i] + 6;
  }
}

// The list's item count can lag behind Profiles(), so a selected index outside Profiles() counts
// as no selection.
std::optional<std::size_t> Win32ProfilesWindow::SelectedRow() const {
  const int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED);
  if (row < 0 || row >= static_cast<int>(logic_.Profiles().size())) return std::nullopt;
  return static_cast<std::size_t>(row);
}

// The list is refilled in place, and the previously selected profile is found again by its first
// column text.
void Win32ProfilesWindow::Shown() {
  SetText(unreachable_, logic_.Unreachable());
  LayOut();
  showing_ = true;
  const std::optional<std::size_t> before = SelectedRow();
  // SelectedRow checks against the new Profiles(), while texts_ still holds the old rows, hence
  // the second bound check.
  const std::string shown = before && *before < texts_.size() ? Utf8(texts_[*before][0]) : std::string();
  texts_.clear();
  for (const Profile& profile : logic_.Profiles()) {
    std::vector<std::wstring> row;
    for (const std::string& text : logic_.Columns(profile)) row.push_back(Wide(text));
    texts_.push_back(std::move(row));
  }
  // The old selection is cleared before the count changes, so no stale index stays selected.
  ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemCountEx(list_, static_cast<int>(texts_.size()), 0);
  if (!texts_.empty()) {
    // logic_ picks the row from the remembered text.
    const int row = static_cast<int>(logic_.RowToSelect(shown));
    ListView_SetItemState(list_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list_, row, FALSE);
  }
  // A virtual list keeps no text of its own: it must repaint even when the row count is unchanged.
  InvalidateRect(list_, nullptr, TRUE);
  showing_ = false;
  // Called once here, because showing_ kept the selection notices above from calling it.
  ShowDetails();
}

void Win32ProfilesWindow::ShowDetails() {
  const std::optional<std::size_t> row = SelectedRow();
  std::string text;
  if (row) {
    for (const std::string& line : logic_.Details(logic_.Profiles()[*row])) text += line + "\r\n";
  }
  SetText(details_, text);
}

// Every command but Refresh and Escape needs a selected row and does nothing without one. IDOK
// (Enter) changes the row, as a double click does.
void Win32ProfilesWindow::Command(int id) {
  const std::optional<std::size_t> row = SelectedRow();
  switch (id) {
    case kCopy:
      if (row) logic_.Copy(*row, forms_);
      break;
    case IDOK:
    case kChange:
      if (row) logic_.Change(*row, forms_);
      break;
    case kDelete:
      if (row) logic_.Delete(*row);
      break;
    case kJudgeAgain:
      if (row) logic_.JudgeRunsAgain(*row);
      break;
    case kRefresh: logic_.Refresh(); break;
    case IDCANCEL: ShowWindow(window_, SW_HIDE); break;
    default: break;
  }
}

// Only notices from the profiles list are handled. Any other control's notice returns 0.
LRESULT Win32ProfilesWindow::Notify(const NMHDR& notice) {
  if (notice.hwndFrom != list_) return 0;
  switch (notice.code) {
    case LVN_GETDISPINFOW: {
      GiveListText(notice, texts_);
      return 0;
    }
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(notice);
      // Only a gained selection made by the operator redraws the details, not a lost one or the
      // refill's own changes.
      if (!showing_ && (change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_SELECTED)) ShowDetails();
      return 0;
    }
    case NM_DBLCLK: Command(kChange); return 0;
    case LVN_KEYDOWN: {
      const WORD key = reinterpret_cast<const NMLVKEYDOWN&>(notice).wVKey;
      if (key == VK_F5) logic_.Refresh();
      if (key == VK_DELETE) Command(kDelete);
      return 0;
    }
    default: return 0;
  }
}

// Messages that come before WindowObject can give the object go to the default procedure. window_
// is set on every message, so it is valid during creation, before CreateWindowExW returns.
LRESULT CALLBACK Win32ProfilesWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = WindowObject<Win32ProfilesWindow>(window, message, lParam);
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  self->window_ = window;
  return Guarded<LRESULT>(0, [&] { return self->OnMessage(message, wParam, lParam); });
}

LRESULT Win32ProfilesWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // WM_SIZE can come while the constructor is still making controls. The constructor lays them
      // out itself once they all exist.
      if (details_) LayOut();
      return 0;
    case WM_COMMAND:
      Command(LOWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return Notify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_CLOSE:
      // Closing hides instead of destroying: the owner keeps the object and Open shows it again.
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
