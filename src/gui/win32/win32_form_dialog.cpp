/*
 * Shows a Form as a modal window of labelled fields and copies the edited texts back into it only
 * on OK. FormWindow::Run sizes the window and centres it over its owner, builds a label and an
 * editor for each field in the form's order, disables the owner, and runs its own message loop
 * until Finish sets done_. The editors_ vector holds one control per field at the same index, and
 * each editor's control id is kFirstField plus that index, which is how WM_COMMAND finds the
 * field. Asset fields narrow their list as text is typed.
 */
#include "gui/win32/win32_form_dialog.h"

#include <algorithm>
#include <vector>

#include "gui/win32/handler_errors.h"
#include "gui/win32/win32_controls.h"
#include "gui/win32/win32_dialogs.h"
#include "platform/case_folding.h"
#include "platform/wide_text.h"

namespace kelvatrix {
namespace {

constexpr int kLabelWidth = 180;
constexpr int kFieldWidth = 280;  // the least; a long text widens the fields
constexpr int kWidestField = 560;
// The vertical step of an ordinary row; its editor is 22 high, which leaves 4 pixels between rows.
constexpr int kRow = 26;
constexpr int kNotesHeight = 70;
constexpr int kMargin = 12;
// The control id of the first field's editor; the next fields take 201, 202 and so on, clear of
// IDOK and IDCANCEL.
constexpr int kFirstField = 200;

// The notes take Enter as a new line, but leave Tab and Escape to the form, so that the
// keyboard walks out of them and cancels as from every other field.
LRESULT CALLBACK NotesKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  // The edit control's own answer comes first; only for a Tab or Escape key are its want-flags
  // removed, so that IsDialogMessageW handles those keys.
  const LRESULT code = DefSubclassProc(window, message, wParam, lParam);
  // lParam is null when the dialog manager asks in general rather than about one key message; that
  // answer passes unchanged.
  if (message != WM_GETDLGCODE || !lParam) return code;
  const MSG& key = *reinterpret_cast<const MSG*>(lParam);
  if (key.message == WM_KEYDOWN && (key.wParam == VK_TAB || key.wParam == VK_ESCAPE)) {
    return code & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
  }
  return code;
}

class FormWindow {
 public:
  explicit FormWindow(Form& form) : form_(form) {}

  bool Run(HWND owner) {
    // Declared first so it is destroyed last, after DestroyWindow, and gives the focus back to the
    // control the caller had.
    const RestoredFocus focus;
    const wchar_t* name = RegisterOnce(L"KelvatrixForm", &Procedure, GetSysColorBrush(COLOR_BTNFACE));
    int height = kMargin;
    // A margin on top, then 26 for each field or 76 for a notes field, then 40 for the buttons;
    // three text fields and one notes field give 12 + 78 + 76 + 40 = 206.
    for (const FormField& field : form_.fields) height += field.kind == FormField::Kind::Notes ? kNotesHeight + 6 : kRow;
    height += 40;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    // Wide enough for the longest text a field holds (a profile's table is a long line).
    for (const FormField& field : form_.fields) {
      // About 7 pixels a character plus 16, never below the current width nor above 560, so the
      // width only grows: a 40-character value gives 296, and a 100-character value (716) is held
      // to 560.
      if (field.kind == FormField::Kind::Text)
        fieldWidth_ = std::clamp(static_cast<int>(field.value.size()) * 7 + 16, fieldWidth_, kWidestField);
    }
    // The client width holds three margins, the label column and the field column;
    // AdjustWindowRectEx turns that client rectangle into the outer size for the same styles.
    RECT outer{0, 0, kMargin * 3 + kLabelWidth + fieldWidth_, height};
    AdjustWindowRectEx(&outer, style, FALSE, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
    RECT place{};
    GetWindowRect(owner ? owner : GetDesktopWindow(), &place);
    const int width = outer.right - outer.left;
    const int tall = outer.bottom - outer.top;
    // this goes as the creation parameter, so that WindowObject in Procedure finds the FormWindow
    // from WM_NCCREATE on.
    window_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, name, Wide(form_.caption).c_str(), style,
                              place.left + (place.right - place.left - width) / 2,
                              place.top + (place.bottom - place.top - tall) / 2, width, tall, owner, nullptr,
                              GetModuleHandleW(nullptr), this);
    if (!window_) return false;
    Build(height);
    // The owner is disabled only if it was enabled, so it is enabled again only in that case.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    ShowWindow(window_, SW_SHOWNORMAL);
    // In the field a refusal was about, else the first.
    if (!editors_.empty()) {
      HWND start = editors_.front();
      // When several fields share the label the last match wins; with no match the first editor
      // keeps the focus.
      for (std::size_t i = 0; i < editors_.size() && i < form_.fields.size(); ++i) {
        if (form_.fields[i].label == form_.focus) start = editors_[i];
      }
      SetFocus(start);
    }
    MSG message{};
    while (!done_) {
      const BOOL got = GetMessageW(&message, nullptr, 0, 0);
      // GetMessageW gives 0 for WM_QUIT and -1 on error; a quit taken here is posted again so the
      // outer loop ends too, and the form ends as not accepted.
      if (got <= 0) {
        if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
        break;
      }
      // IsDialogMessageW turns Enter into IDOK (the default button) and Escape into IDCANCEL, and
      // moves the focus on Tab.
      if (IsDialogMessageW(window_, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    // The window is destroyed only here, after the loop; Finish only records the outcome.
    DestroyWindow(window_);
    return accepted_;
  }

 private:
  void Build(int height) {
    int top = kMargin;
    int id = kFirstField;
    for (const FormField& field : form_.fields) {
      const bool notes = field.kind == FormField::Kind::Notes;
      const int rowHeight = notes ? kNotesHeight : 22;
      // Labels take id 0; only the editors carry field ids.
      AddControl(window_, L"STATIC", field.label + ":", SS_LEFT | SS_NOPREFIX, {kMargin, top + 3, kLabelWidth, 18}, 0);
      const RECT bounds{kMargin * 2 + kLabelWidth, top, fieldWidth_, rowHeight};
      HWND editor = nullptr;
      switch (field.kind) {
        case FormField::Kind::Choice:
        case FormField::Kind::Asset: {
          // A Choice is a fixed drop list; an Asset is an editable drop-down whose text may be
          // anything typed.
          const DWORD kind = field.kind == FormField::Kind::Choice ? CBS_DROPDOWNLIST : CBS_DROPDOWN | CBS_AUTOHSCROLL;
          // The 200 height includes the dropped list.
          editor = AddControl(window_, L"COMBOBOX", "", kind | WS_VSCROLL | WS_TABSTOP,
                              {bounds.left, bounds.top, bounds.right, 200}, id);
          for (const std::string& choice : field.choices) {
            SendMessageW(editor, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(choice).c_str()));
          }
          // Searching from -1 starts at the top; an exact match of the current value is selected,
          // otherwise nothing is.
          const LRESULT at = SendMessageW(editor, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(Wide(field.value).c_str()));
          if (at != CB_ERR) SendMessageW(editor, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
          // An Asset's edit text is set even when the value is not among its choices.
          if (field.kind == FormField::Kind::Asset) SetText(editor, field.value);
          break;
        }
        case FormField::Kind::Notes: {
          // The notes keep their line breaks as Windows writes them, and give them back as \n.
          std::string text;
          // Each \n becomes \r\n, and Finish removes every \r on the way back, so "a\nb" shows as
          // two lines and returns as "a\nb".
          for (char c : field.value) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
          editor = AddControl(window_, L"EDIT", text,
                              ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, bounds, id,
                              WS_EX_CLIENTEDGE);
          SetWindowSubclass(editor, &NotesKeys, 1, 0);
          break;
        }
        case FormField::Kind::Text:
        case FormField::Kind::Number:
          // Number fields are plain edit controls here, with no digit-only style.
          editor = AddControl(window_, L"EDIT", field.value, ES_AUTOHSCROLL | WS_TABSTOP, bounds, id, WS_EX_CLIENTEDGE);
          break;
      }
      editors_.push_back(editor);
      top += notes ? kNotesHeight + 6 : kRow;
      ++id;
    }
    // OK starts 170 pixels and Cancel 80 pixels left of the field column's right edge, each 80
    // wide, so Cancel ends at that edge with 10 pixels between them.
    const int right = kMargin * 2 + kLabelWidth + fieldWidth_;
    AddButton(window_, "OK", IDOK, {right - 170, height - 34, 80, 26}, true);
    AddButton(window_, "Cancel", IDCANCEL, {right - 80, height - 34, 80, 26});
  }

  void Narrow(std::size_t index) {
    // The asset's list holds the assets whose tag or description has what is typed.
    HWND box = editors_[index];
    // The typed text and its selection are saved before the list is emptied and put back after it
    // is refilled.
    const std::string typed = TextOf(box);
    DWORD start = 0, end = 0;
    SendMessageW(box, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    int shown = 0;
    for (const std::string& choice : form_.fields[index].choices) {
      if (!ContainsFolded(choice, typed)) continue;
      SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(choice).c_str()));
      ++shown;
    }
    // The list drops down only when something is typed and at least one choice matched.
    SendMessageW(box, CB_SHOWDROPDOWN, shown > 0 && !typed.empty(), 0);
    SetText(box, typed);
    SendMessageW(box, CB_SETEDITSEL, 0, MAKELPARAM(start, end));
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  }

  void Finish(bool accepted) {
    if (accepted) {
      // On OK each editor's text goes to the field of the same index, notes without their \r; on
      // cancel the form's values stay as they were.
      for (std::size_t i = 0; i < editors_.size(); ++i) {
        std::string text = TextOf(editors_[i]);
        if (form_.fields[i].kind == FormField::Kind::Notes) {
          text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        }
        form_.fields[i].value = text;
      }
    }
    accepted_ = accepted;
    done_ = true;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = WindowObject<FormWindow>(window, message, lParam);
    // Messages that come before WM_NCCREATE find no object yet and get the default handling.
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return Guarded<LRESULT>(0, [&]() -> LRESULT {
      switch (message) {
        case WM_COMMAND: {
          const int id = LOWORD(wParam);
          if (id == IDOK || id == IDCANCEL) {
            self->Finish(id == IDOK);
            return 0;
          }
          // Subtracting kFirstField turns the id into the field's index; any id below 200 wraps to
          // a huge size_t and fails the bounds check below.
          const std::size_t index = static_cast<std::size_t>(id - kFirstField);
          // CBN_EDITCHANGE comes only from combo boxes with an edit field, so only Asset fields
          // narrow.
          if (HIWORD(wParam) == CBN_EDITCHANGE && index < self->editors_.size()) self->Narrow(index);
          return 0;
        }
        // Closing by the title bar counts as Cancel.
        case WM_CLOSE:
          self->Finish(false);
          return 0;
        default:
          return DefWindowProcW(window, message, wParam, lParam);
      }
    });
  }

  // Refers to the caller's form, which must outlive the window.
  Form& form_;
  // Grows in Run before Build, which lays the fields out with it.
  int fieldWidth_ = kFieldWidth;
  HWND window_ = nullptr;
  std::vector<HWND> editors_;
  bool done_ = false;
  bool accepted_ = false;
};

}  // namespace

// Each edit gets a new FormWindow, which is gone when Edit returns.
bool Win32FormDialogs::Edit(Form& form) { return FormWindow(form).Run(owner_); }

}  // namespace kelvatrix
