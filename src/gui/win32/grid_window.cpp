/*
 * Shows a GridModel in a virtual report list view. The list stores no rows: its item count follows
 * the model, it asks for texts through LVN_GETDISPINFOW, and custom draw paints every cell. The
 * list is subclassed with this object as its data and handles keys, clicks, the context menu,
 * focus changes and the header's custom draw. Edits happen in an EDIT control made over the cell
 * and subclassed the same way. The model calls back through the listener methods, and the window
 * calls the model to move, insert, delete and set cell text; the current column is kept here, and
 * the current row in the model.
 */
#include "gui/win32/grid_window.h"


#include <algorithm>
#include <optional>

#include "gui/win32/frame_pacer.h"
#include "gui/win32/handler_errors.h"
#include "platform/wide_text.h"
#include "platform/system_colours.h"
#include "store/table_fields.h"

namespace kelvatrix {
namespace {

// The indicator column's width in pixels.
constexpr int kIndicatorWidth = 11;
constexpr int kTextMargin = 2;
// Both subclasses use this one id, on different windows.
constexpr UINT_PTR kSubclassId = 1;

COLORREF Colour(Rgb rgb) { return RGB(rgb.red, rgb.green, rgb.blue); }

// This is the text column 0 reports through LVN_GETDISPINFOW; what shows on screen is painted by
// DrawIndicator.
const wchar_t* IndicatorGlyph(GridModel::Indicator indicator) {
  switch (indicator) {
    case GridModel::Indicator::Current: return L"\u25BA";
    case GridModel::Indicator::Editing: return L"I";
    case GridModel::Indicator::Inserting: return L"*";
    case GridModel::Indicator::None: break;
  }
  return L"";
}

}  // namespace

GridWindow::GridWindow(GridModel& grid, HWND parent, HFONT font) : grid_(grid), font_(font) {
  // With LVS_OWNERDATA, the list holds only an item count and asks for each text when it needs it.
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL |
                              LVS_SHOWSELALWAYS,
                          0, 0, 100, 100, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  // The background and the text background are both the desktop colour, so areas the cells do not
  // cover match them.
  const COLORREF desktop = Colour(DesktopColour());
  ListView_SetBkColor(list_, desktop);
  ListView_SetTextBkColor(list_, desktop);
  ListView_SetTextColor(list_, GetSysColor(COLOR_WINDOWTEXT));
  // The list is subclassed before the columns and rows go in, with this object as the data every
  // message brings.
  SetWindowSubclass(list_, &GridWindow::ListSubclass, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  ApplyColumns();
  // The listener is set before Reset, so every change from here on reaches the window.
  grid_.SetListener(this);
  Reset();
}

GridWindow::~GridWindow() {
  // The listener and the pacer request go first, so no callback reaches the window while it is
  // torn down; the editor goes before the list, which is its parent.
  grid_.SetListener(nullptr);
  FramePacer::Shared().Forget(this);
  if (editor_) DestroyWindow(editor_);
  RemoveWindowSubclass(list_, &GridWindow::ListSubclass, kSubclassId);
  DestroyWindow(list_);
}

void GridWindow::ApplyColumns() {
  // Measures a digit "0" in the list's font, which is the unit for default column widths.
  HDC dc = GetDC(list_);
  HGDIOBJ old = SelectObject(dc, font_);
  SIZE zero{};
  GetTextExtentPoint32W(dc, L"0", 1, &zero);
  SelectObject(dc, old);
  ReleaseDC(list_, dc);

  LVCOLUMNW indicator{};
  indicator.mask = LVCF_WIDTH | LVCF_TEXT;
  // Column 0 is the indicator, so model column i is list column i + 1 throughout.
  indicator.cx = kIndicatorWidth;
  indicator.pszText = const_cast<wchar_t*>(L"");
  ListView_InsertColumn(list_, 0, &indicator);
  const FieldLookup fields = GridModel::TableFields();
  for (int i = 0; i < grid_.ColumnCount(); ++i) {
    const GridColumn& column = grid_.Columns()[static_cast<std::size_t>(i)];
    std::optional<int> displayWidth;
    // The field's display width is used only when the column's field name is found among the table
    // fields.
    if (const std::optional<FieldFacts> field = fields(column.fieldName)) displayWidth = field->displayWidth;
    std::wstring title = Wide(grid_.TitleCaption(i));
    LVCOLUMNW entry{};
    entry.mask = LVCF_WIDTH | LVCF_TEXT;
    // Hidden columns stay in the list with width 0, so list column numbers remain i + 1; a visible
    // column's stored width wins over the default.
    entry.cx = column.visible ? column.width.value_or(DefaultColumnWidth(zero.cx, 0, displayWidth)) : 0;
    entry.pszText = title.data();
    ListView_InsertColumn(list_, i + 1, &entry);
  }
}

int GridWindow::CurrentRow() const { return grid_.ShownCurrentRow(); }

void GridWindow::SyncCount() {
  // LVSICF_NOSCROLL keeps the scroll position while the count changes, and the full invalidate
  // repaints rows whose texts may have shifted.
  ListView_SetItemCountEx(list_, grid_.RowCount(), LVSICF_NOSCROLL);
  InvalidateRect(list_, nullptr, FALSE);
}

void GridWindow::Reset() {
  // The count is set first, because CurrentRowMoved ignores rows outside it.
  SyncCount();
  CurrentRowMoved(CurrentRow());
}

// A row shown or removed only changes the count; the list asks again for whatever it draws.
void GridWindow::RowsShown(int, int) { SyncCount(); }
void GridWindow::RowsRemoved(int, int) { SyncCount(); }
void GridWindow::RowChanged(int row) { ListView_RedrawItems(list_, row, row); }
void GridWindow::IndicatorChanged(int row) {
  // Rows outside the current count are ignored here, unlike in RowChanged.
  if (row >= 0 && row < grid_.RowCount()) ListView_RedrawItems(list_, row, row);
}

void GridWindow::CurrentRowMoved(int row) {
  // A row outside the count, including -1, leaves the list's selection as it is.
  if (row < 0 || row >= grid_.RowCount()) return;
  // This fires LVN_ITEMCHANGED, and Notify ignores it when the row already is the model's current
  // row.
  ListView_SetItemState(list_, row, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  ListView_EnsureVisible(list_, row, FALSE);
}

void GridWindow::RowsPending() {
  // Showing pending rows is handed to the shared FramePacer with this window as the key, and is
  // not done here.
  FramePacer::Shared().Request(this, [this] { grid_.ShowPendingRows(); });
}

LRESULT GridWindow::Notify(const NMHDR& notice) {
  switch (notice.code) {
    // The text must outlive this call, so it lives in cellText_ until the next request.
    case LVN_GETDISPINFOW: {
      auto& request = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(notice));
      // Only text is supplied; every other request returns untouched.
      if (!(request.item.mask & LVIF_TEXT)) return 0;
      const int row = request.item.iItem;
      if (row < 0 || row >= grid_.RowCount()) return 0;
      // Sub-item 0 is the indicator glyph, and sub-item n is the model's column n - 1.
      cellText_ = request.item.iSubItem == 0 ? IndicatorGlyph(grid_.IndicatorOf(row))
                                              : Wide(grid_.CellText(row, request.item.iSubItem - 1));
      request.item.pszText = cellText_.data();
      return 0;
    }
    case NM_CUSTOMDRAW:
      return CustomDraw(const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(notice)));
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(notice);
      // Only a row gaining the focus that is not already current counts as a move by the operator,
      // so the list changes CurrentRowMoved makes do not come back to the model.
      if (change.iItem >= 0 && (change.uNewState & LVIS_FOCUSED) && !(change.uOldState & LVIS_FOCUSED) &&
          change.iItem != CurrentRow()) {
        // A row that could not be posted keeps the cursor.
        if (!grid_.MoveTo(change.iItem)) CurrentRowMoved(CurrentRow());
      }
      return 0;
    }
    case NM_DBLCLK: {
      const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(notice);
      // A double click on a data cell edits that column; BeginEdit works on the current row, and a
      // click on the indicator does nothing.
      if (click.iItem >= 0 && click.iSubItem > 0) BeginEdit(click.iSubItem - 1);
      return 0;
    }
    default:
      return 0;
  }
}

LRESULT GridWindow::CustomDraw(NMLVCUSTOMDRAW& draw) {
  // The list is asked for item notices and then sub-item notices, and each cell is drawn here
  // instead of by the list.
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      // The cells draw the current one themselves; the list's own focus and selection
      // marks would be drawn over them.
      draw.nmcd.uItemState &= ~(CDIS_FOCUS | CDIS_SELECTED);
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      // dwItemSpec is the row, and sub-item 0 is the indicator column.
      DrawCell(draw.nmcd.hdc, static_cast<int>(draw.nmcd.dwItemSpec), draw.iSubItem);
      return CDRF_SKIPDEFAULT;
    default:
      return CDRF_DODEFAULT;
  }
}

void GridWindow::DrawCell(HDC dc, int row, int subItem) {
  RECT cell{};
  // Column 0's LVIR_BOUNDS rectangle covers the whole row, so it is cut to the column's width.
  if (subItem == 0) {
    ListView_GetItemRect(list_, row, &cell, LVIR_BOUNDS);
    cell.right = cell.left + ListView_GetColumnWidth(list_, 0);
  } else {
    ListView_GetSubItemRect(list_, row, subItem, LVIR_BOUNDS, &cell);
  }
  // The pen and brush are made and deleted on every call, and the old pen and font are put back
  // afterwards.
  HPEN lines = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ oldPen = SelectObject(dc, lines);
  HGDIOBJ oldFont = SelectObject(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  if (subItem == 0) {
    FillRect(dc, &cell, GetSysColorBrush(COLOR_BTNFACE));
    DrawIndicator(dc, cell, grid_.IndicatorOf(row));
  } else {
    const int column = subItem - 1;
    const GridColumn& shown = grid_.Columns()[static_cast<std::size_t>(column)];
    // The current cell is highlighted only while the list itself has the focus; while the editor
    // has it, the cell keeps its column's colours.
    const bool current = row == CurrentRow() && column == currentColumn_ && GetFocus() == list_;
    COLORREF background = current ? GetSysColor(COLOR_HIGHLIGHT) : Colour(shown.color.value_or(DesktopColour()));
    COLORREF text = current ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                            : (shown.fontColor ? Colour(*shown.fontColor) : GetSysColor(COLOR_WINDOWTEXT));
    HBRUSH fill = CreateSolidBrush(background);
    FillRect(dc, &cell, fill);
    DeleteObject(fill);
    SetTextColor(dc, text);
    // The text keeps a margin on both sides and leaves the last pixel column and row free for the
    // grid lines.
    RECT inside{cell.left + kTextMargin, cell.top, cell.right - kTextMargin - 1, cell.bottom - 1};
    const std::wstring shownText = Wide(grid_.CellText(row, column));
    DrawTextW(dc, shownText.c_str(), static_cast<int>(shownText.size()), &inside,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  }
  // The lines between the cells: each cell draws its right and bottom one.
  MoveToEx(dc, cell.right - 1, cell.top, nullptr);
  LineTo(dc, cell.right - 1, cell.bottom - 1);
  // LineTo leaves out its end point, so the corner pixel is drawn by the second line and the
  // bottom line stops at cell.left.
  LineTo(dc, cell.left - 1, cell.bottom - 1);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  DeleteObject(lines);
}

void GridWindow::DrawIndicator(HDC dc, const RECT& cell, GridModel::Indicator indicator) {
  // The centre uses integer halves that round down; an 11-pixel cell from 0 to 11 centres at x 5.
  const int cx = (cell.left + cell.right) / 2;
  const int cy = (cell.top + cell.bottom) / 2;
  HPEN ink = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
  HBRUSH fill = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ oldPen = SelectObject(dc, ink);
  HGDIOBJ oldBrush = SelectObject(dc, fill);
  switch (indicator) {
    case GridModel::Indicator::Current: {
      const POINT arrow[] = {{cx - 2, cy - 4}, {cx + 2, cy}, {cx - 2, cy + 4}};
      Polygon(dc, arrow, 3);
      break;
    }
    case GridModel::Indicator::Editing:
      MoveToEx(dc, cx, cy - 4, nullptr);
      // LineTo leaves out its end, so the bar covers cy - 4 through cy + 4.
      LineTo(dc, cx, cy + 5);
      MoveToEx(dc, cx - 2, cy - 4, nullptr);
      LineTo(dc, cx + 3, cy - 4);
      MoveToEx(dc, cx - 2, cy + 4, nullptr);
      LineTo(dc, cx + 3, cy + 4);
      break;
    case GridModel::Indicator::Inserting: {
      RECT box = cell;
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      DrawTextW(dc, L"*", 1, &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      break;
    }
    case GridModel::Indicator::None:
      break;
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(fill);
  DeleteObject(ink);
}

LRESULT GridWindow::HeaderDraw(NMCUSTOMDRAW& draw) {
  switch (draw.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      // The titles in their own colours, cut at the column's edge rather than elided.
      const int column = static_cast<int>(draw.dwItemSpec) - 1;
      // dwItemSpec is the header item, so the indicator's item 0 gives column -1, which gets the
      // plain face colours and no caption.
      RECT box = draw.rc;
      COLORREF background = GetSysColor(COLOR_BTNFACE);
      COLORREF text = GetSysColor(COLOR_BTNTEXT);
      if (column >= 0 && column < grid_.ColumnCount()) {
        const ColumnTitle& title = grid_.Columns()[static_cast<std::size_t>(column)].title;
        if (title.color) background = Colour(*title.color);
        if (title.fontColor) text = Colour(*title.fontColor);
      }
      HBRUSH fill = CreateSolidBrush(background);
      FillRect(draw.hdc, &box, fill);
      DeleteObject(fill);
      DrawEdge(draw.hdc, &box, BDR_RAISEDINNER, BF_RECT);
      if (column >= 0 && column < grid_.ColumnCount()) {
        HGDIOBJ oldFont = SelectObject(draw.hdc, font_);
        SetBkMode(draw.hdc, TRANSPARENT);
        SetTextColor(draw.hdc, text);
        RECT inside{box.left + kTextMargin, box.top, box.right - kTextMargin, box.bottom};
        const std::wstring caption = Wide(grid_.TitleCaption(column));
        DrawTextW(draw.hdc, caption.c_str(), static_cast<int>(caption.size()), &inside,
                  DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        SelectObject(draw.hdc, oldFont);
      }
      return CDRF_SKIPDEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

LRESULT CALLBACK GridWindow::ListSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR data) {
  // Every message to the list passes here first, and whatever is not answered goes on through
  // DefSubclassProc.
  auto* self = reinterpret_cast<GridWindow*>(data);
  switch (message) {
    case WM_NOTIFY: {
      auto& notice = *reinterpret_cast<NMHDR*>(lParam);
      // The header sends its custom draw notices to the list, its parent, and they are answered
      // here before the list sees them.
      if (notice.hwndFrom == ListView_GetHeader(window) && notice.code == NM_CUSTOMDRAW)
        return self->HeaderDraw(*reinterpret_cast<NMCUSTOMDRAW*>(lParam));
      break;
    }
    case WM_SETFOCUS:
      // The current cell is marked only while the grid has the focus.
      InvalidateRect(window, nullptr, FALSE);
      break;
    case WM_GETDLGCODE:
      // The grid takes the keys it works with; Ctrl+Tab goes to the window, which moves on.
      if (lParam && reinterpret_cast<const MSG*>(lParam)->wParam == VK_TAB && (GetKeyState(VK_CONTROL) < 0))
        return DLGC_WANTARROWS;
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_KEYDOWN:
      // Keys that Key uses are swallowed; the others go on to the list.
      if (Guarded<bool>(true, [&] { return self->Key(wParam); })) return 0;
      break;
    case WM_CHAR:
      // A printable character, with no editor open and an active grid that has rows, starts
      // editing the current column with that character as its first text.
      if (wParam >= L' ' && self->editColumn_ < 0 && self->grid_.Active() && self->grid_.RowCount() > 0) {
        const std::wstring typed(1, static_cast<wchar_t>(wParam));
        Guarded<int>(0, [&] {
          self->BeginEdit(self->currentColumn_, &typed);
          return 0;
        });
        return 0;
      }
      // Tab, Enter and Escape characters are dropped, because their keys are handled at
      // WM_KEYDOWN.
      if (wParam == L'\t' || wParam == L'\r' || wParam == 27) return 0;
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      // Pending rows are shown first so the hit test sees the rows as they are; a click on a data
      // cell makes its column current, and the click then goes on to the list.
      self->grid_.ShowPendingRows();
      LVHITTESTINFO hit{};
      // Client coordinates pass through short, so negative ones stay negative.
      hit.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (ListView_SubItemHitTest(window, &hit) >= 0 && hit.iSubItem > 0) self->currentColumn_ = hit.iSubItem - 1;
      break;
    }
    case WM_CONTEXTMENU:
      Guarded<int>(0, [&] {
        self->ContextMenu(lParam);
        return 0;
      });
      return 0;
    case WM_KILLFOCUS: {
      InvalidateRect(window, nullptr, FALSE);
      // Another control of the same window took the focus: the grid was left. Message
      // boxes and other windows taking it are not leaving the grid.
      HWND now = reinterpret_cast<HWND>(wParam);
      if (now && now != self->editor_ && GetAncestor(now, GA_ROOT) == GetAncestor(window, GA_ROOT)) {
        Guarded<int>(0, [&] {
          self->grid_.FinishChange();
          return 0;
        });
      }
      break;
    }
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

// Returns true when the key was used, and WM_KEYDOWN then swallows it.
bool GridWindow::Key(WPARAM key) {
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  // Ctrl+Tab and Ctrl+Shift+Tab leave the grid before anything else, even when the grid is not
  // active.
  if (key == VK_TAB && control) {
    LeaveGrid(!shift);
    return true;
  }
  // The operator works on the rows as they are, including those still held back.
  grid_.ShowPendingRows();
  // When the grid is not active, the other keys go to the list.
  if (!grid_.Active()) return false;
  switch (key) {
    case VK_INSERT:
      // Only plain Insert inserts; with Control or Shift the key goes to the list.
      if (control || shift) return false;
      grid_.InsertRow();
      return true;
    case VK_DELETE:
      if (!control) return false;
      // Ctrl+Delete deletes the row; on an empty grid it is swallowed without a delete.
      if (!grid_.Empty()) grid_.DeleteRow();
      return true;
    case VK_ESCAPE:
      // Escape is always swallowed, and takes back a change only if one is under way.
      if (grid_.Changing()) grid_.TakeBackChange();
      return true;
    case VK_DOWN:
      // Only Down on the last row, with no modifier, goes to the model; anywhere else the list
      // moves the row.
      if (control || shift || CurrentRow() != grid_.RowCount() - 1) return false;
      grid_.DownOnLastRow();
      return true;
    case VK_TAB:
      // Tab and the arrows keep the current column between 0 and ColumnCount() - 1, so Tab on the
      // last of 5 columns stays at 4.
      currentColumn_ = std::clamp(currentColumn_ + (shift ? -1 : 1), 0, grid_.ColumnCount() - 1);
      return true;
    case VK_LEFT:
    case VK_RIGHT:
      currentColumn_ = std::clamp(currentColumn_ + (key == VK_LEFT ? -1 : 1), 0, grid_.ColumnCount() - 1);
      return true;
    case VK_F2:
    case VK_RETURN:
      // F2 and Enter open the editor on the current column when there are rows.
      if (grid_.RowCount() > 0) BeginEdit(currentColumn_);
      return true;
    default:
      return false;
  }
}

void GridWindow::ContextMenu(LPARAM at) {
  // A grid that is not active shows no menu.
  if (!grid_.Active()) return;
  grid_.ShowPendingRows();
  // The ids start at 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 when nothing is chosen.
  enum { kInsert = 1, kAppend, kDelete, kTakeBack };
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kInsert, L"Insert row");
  AppendMenuW(menu, MF_STRING, kAppend, L"Append row");
  AppendMenuW(menu, MF_STRING | (grid_.Empty() ? MF_GRAYED : 0u), kDelete, L"Delete row...");
  AppendMenuW(menu, MF_STRING | (grid_.Changing() ? 0u : MF_GRAYED), kTakeBack, L"Take back the change");
  // Mouse positions come in screen coordinates and are signed, for monitors left of or above the
  // main one.
  POINT where{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
  if (at == static_cast<LPARAM>(-1)) {  // from the keyboard: at the current row
    RECT row{};
    // With no current row, row 0's rectangle is used.
    ListView_GetItemRect(list_, std::max(0, CurrentRow()), &row, LVIR_BOUNDS);
    where = {row.left + 20, row.bottom};
    // The keyboard position is in client coordinates, so it is turned into screen coordinates for
    // TrackPopupMenu.
    ClientToScreen(list_, &where);
  }
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, where.x, where.y, 0, list_, nullptr);
  DestroyMenu(menu);
  switch (chosen) {
    case kInsert: grid_.InsertRow(); break;
    case kAppend: grid_.AppendRow(); break;
    case kDelete: grid_.DeleteRow(); break;
    case kTakeBack: grid_.TakeBackChange(); break;
    default: break;
  }
}

void GridWindow::LeaveGrid(bool forward) {
  HWND root = GetAncestor(list_, GA_ROOT);
  // Moves to the next or previous tab stop of the top-level window after the list; if there is
  // none, the focus stays where it is.
  if (HWND next = GetNextDlgTabItem(root, list_, forward ? FALSE : TRUE)) SetFocus(next);
}

void GridWindow::BeginEdit(int column, const std::wstring* typed) {
  // Nothing happens when an editor is already open, the column is out of range or not editable, or
  // there is no valid current row.
  if (editor_ || column < 0 || column >= grid_.ColumnCount() || !grid_.Editable(column)) return;
  const int row = CurrentRow();
  if (row < 0 || row >= grid_.RowCount()) return;
  currentColumn_ = column;
  RECT cell{};
  // The list's sub-item is column + 1, because column 0 is the indicator.
  ListView_GetSubItemRect(list_, row, column + 1, LVIR_LABEL, &cell);
  editRow_ = row;
  editColumn_ = column;
  // A typed character replaces the cell's text; otherwise the editor starts with the cell's text.
  const std::wstring text = typed ? *typed : Wide(grid_.CellText(row, column));
  editor_ = CreateWindowExW(0, L"EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, cell.left,
                            cell.top, cell.right - cell.left, cell.bottom - cell.top, list_, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  SendMessageW(editor_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  const int field = grid_.FieldOfColumn(column);
  // Text fields limit the editor to their display width in characters; other kinds, and columns
  // with no field, have no limit.
  if (field >= 0) {
    const TableField& facts = kTableFields[static_cast<std::size_t>(field)];
    if (facts.kind == TableField::Kind::Text) SendMessageW(editor_, EM_LIMITTEXT, facts.displayWidth, 0);
  }
  SetWindowSubclass(editor_, &GridWindow::EditorSubclass, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  // After a typed character the caret sits after it; otherwise the whole text is selected.
  SendMessageW(editor_, EM_SETSEL, typed ? text.size() : 0, -1);
  SetFocus(editor_);
}

// Returns false only when the kept text is refused and the editor stays open; otherwise it returns
// true, including when nothing was being edited.
bool GridWindow::EndEdit(bool keep) {
  if (!editor_) return true;
  if (keep) {
    const int length = GetWindowTextLengthW(editor_);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(editor_, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    const std::string typed = Utf8(text);
    const std::string problem = grid_.CellTextProblem(grid_.FieldOfColumn(editColumn_), typed);
    if (!problem.empty()) {
      // A wrong text stays in the editor, to be corrected.
      HWND editor = std::exchange(editor_, nullptr);
      // editor_ is cleared during the report, so if the focus moves away meanwhile, the editor's
      // WM_KILLFOCUS does not end the edit again.
      grid_.ReportError(problem);
      editor_ = editor;
      SetFocus(editor_);
      return false;
    }
    const int row = editRow_;
    const int column = editColumn_;
    // editor_ and editColumn_ are cleared before DestroyWindow, so the WM_KILLFOCUS it causes does
    // not call EndEdit again; the row and column are copied first because SetCellText comes last.
    HWND editor = std::exchange(editor_, nullptr);
    editColumn_ = -1;
    DestroyWindow(editor);
    SetFocus(list_);
    grid_.SetCellText(row, column, typed);
    return true;
  }
  // Dropping the text follows the same order as keeping it, without the check.
  HWND editor = std::exchange(editor_, nullptr);
  editColumn_ = -1;
  DestroyWindow(editor);
  SetFocus(list_);
  return true;
}

LRESULT CALLBACK GridWindow::EditorSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR data) {
  auto* self = reinterpret_cast<GridWindow*>(data);
  switch (message) {
    case WM_GETDLGCODE:
      // Claiming all keys brings Enter, Tab and Escape to WM_KEYDOWN here instead of to the dialog
      // manager.
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      // Enter and Tab keep the text and Escape drops it; a refused text leaves the editor open.
      if (wParam == VK_RETURN || wParam == VK_TAB) {
        Guarded<bool>(false, [&] { return self->EndEdit(true); });
        return 0;
      }
      if (wParam == VK_ESCAPE) {
        Guarded<bool>(false, [&] { return self->EndEdit(false); });
        return 0;
      }
      break;
    case WM_CHAR:
      // These characters are dropped, since their keys have already ended the edit.
      if (wParam == L'\r' || wParam == L'\t' || wParam == 27) return 0;
      break;
    case WM_KILLFOCUS:
      // Losing the focus keeps the text, but only while this editor is still the current one;
      // EndEdit clears editor_ first when it ends the edit itself.
      if (self->editor_ == window) Guarded<bool>(false, [&] { return self->EndEdit(true); });
      break;
    case WM_NCDESTROY:
      // The subclass is removed at the last message the window gets.
      RemoveWindowSubclass(window, &GridWindow::EditorSubclass, kSubclassId);
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace kelvatrix
