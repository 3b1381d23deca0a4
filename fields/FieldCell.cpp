/*
 * Puts editing controls over the fields of a page: an edit, a drop-down list, a check box or a
 * push button, each run by a cell object that is bound to one field at a time. Bind loads the
 * value, makes the child window when there is none and places it; Show reveals it with any side
 * button. Commit stores the input through the cell's value object and returns 0 when it was
 * refused or failed. Refresh brings the control in line with the store or asks for a rebuild
 * through its flag. The factory at the end owns the cells, one for each type.
 */
#include "fields/FieldCell.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string>

#include "document/FormInstance.h"
#include "fields/FieldEntryOptions.h"
#include "fields/FieldDetailCommand.h"
#include "fields/FieldGrid.h"
#include "fields/FieldGridWindow.h"
#include "fields/FieldMarkerCells.h"
#include "fields/FieldTable.h"
#include "framework/App.h"
#include "framework/Menu.h"
#include "framework/TestHook.h"
#include "render/DisplayMetrics.h"
#include "render/PageLayout.h"
#include "render/PageRenderer.h"
#include "render/ResourceString.h"
#include "ui/TipWindow.h"

IMPLEMENT_DYNAMIC(FieldChoiceBox, CComboBox)
IMPLEMENT_DYNAMIC(FieldCheckWindow, CWnd)

namespace {

enum : UINT { kEditorId = 0x7F01, kListId = 0x7F02, kCheckId = 0x7F03, kButtonId = 1109 };
enum : uint16_t { kTextChoiceCleared = 10585 };

// The step through unsigned char matters: tolower does not accept the negative numbers that
// characters above 127 become where char is signed.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// ---------------------------------------------------------------- FieldCell

FieldCell::FieldCell(FieldGrid* grid, FieldGridWindow* view, int type) : grid_(grid), view_(view), type_(type) {}

FieldCell::~FieldCell() {
  // The edit and list cells destroy their windows in their own destructors, which run before this
  // one, so no control of theirs still uses the font here.
  if (font_ != nullptr) ::DeleteObject(font_);
}

StatusCode FieldCell::Bind(uint16_t field, uint16_t sub) {
  field_ = field;
  sub_ = sub;
  return 0;
}

void FieldCell::Show(int show) { shown_ = show ? 1 : 0; }

void FieldCell::Select(int) {
  if (CWnd* w = GetFocusWindow()) {
    // A hidden cell leaves the focus where it is, so Show has to come before Select.
    if (w->GetSafeHwnd() != nullptr && shown_) w->SetFocus();
  }
}

// The base cell holds no input, so there is nothing to refuse; cells that store something return 0
// when the store does not take it.
int FieldCell::Commit(StatusCode*) { return 1; }

void FieldCell::SetActive(int) {}

// With no value of its own to compare, the base cell asks for a rebuild each time.
StatusCode FieldCell::Refresh(int* rebuild) {
  *rebuild = 1;
  return 0;
}

// Asks the renderer for the field's place in the view and turns position and size into edges: x
// 40, y 100, width 60 and height 18 become 40, 100, 100, 118. On false, out is left as it was, so
// callers must test the result before using it.
bool FieldCell::FieldClientRect(RECT& out) const {
  PageRenderer* renderer = view_ != nullptr ? view_->GetRenderer() : nullptr;
  if (renderer == nullptr || view_->GetSafeHwnd() == nullptr) return false;
  CClientDC dc(view_);
  int16_t x = 0, y = 0, w = 0, h = 0;
  if (renderer->GetFieldRect(field_, sub_, &dc, x, y, w, h) != 0) return false;
  out = {x, y, x + w, y + h};
  return true;
}

// Keeps one font for the cell and makes another only when the height changes, with 8 as the least.
// The handle stays the cell's own: callers must not delete it, and it ends at the next change of
// height.
HFONT FieldCell::FontFor(int height) {
  height = std::max(8, height);
  if (font_ != nullptr && fontHeight_ == height) return font_;
  if (font_ != nullptr) ::DeleteObject(font_);
  // The negative height asks for the size of the characters themselves, without the internal
  // leading that a positive one would include.
  font_ = ::CreateFontA(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
  fontHeight_ = height;
  return font_;
}

void FieldCell::PlaceEditor(CWnd* editor) {
  RECT r;
  if (editor == nullptr || editor->GetSafeHwnd() == nullptr || !FieldClientRect(r)) return;
  // At least a line of text tall, grown downwards from the field's top.
  const int h = std::max<int>(r.bottom - r.top, 14);
  // A field 5 wide and 10 high gets an edit of 8 by 14, with a font of 10.
  editor->SetWindowPos(nullptr, r.left, r.top, std::max<int>(r.right - r.left, 8), h,
                       SWP_NOZORDER | SWP_NOACTIVATE);
  editor->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(h - 4)), TRUE);
}

StatusCode FieldCell::Relayout() { return 0; }

StatusCode FieldCell::OnDoubleClick() {
  HWND capture = ::GetCapture();
  CWnd* editor = GetFocusWindow();
  // A capture held by the view or the editor is given up before the command runs, since the window
  // holding it would go on receiving the mouse. A capture held by any other window is left alone.
  if (capture != nullptr && (capture == view_->GetSafeHwnd() || (editor != nullptr && capture == editor->GetSafeHwnd())))
    ::ReleaseCapture();
  FieldDetailCommand command(view_);
  return command.Run() != 0 ? StatusCode(4) : StatusCode(0);
}

// The factory picks the menu for this cell; without a factory the plain field menu is used.
// Returns 4 when there is no editor window or no menu can be loaded, and 0 even if the user picks
// nothing.
StatusCode FieldCell::ShowContextMenu(int x, int y) {
  CWnd* editor = GetFocusWindow();
  if (editor == nullptr || editor->GetSafeHwnd() == nullptr) return 4;
  const UINT id = view_->GetFactory() != nullptr ? view_->GetFactory()->GetContextMenuId(this) : UINT(kMenuFieldCell);
  HMENU handle = ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
  // The resource module is searched first, then the program's executable.
  if (handle == nullptr) handle = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
  if (handle == nullptr) return 4;
  CMenu menu;
  menu.Attach(handle);
  CWnd* main = AfxGetMainWnd();
  if (CMenu* popup = menu.GetSubMenu(0))
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, main != nullptr ? main : view_);
  // This also destroys the submenu, so popup must not be used after it.
  menu.DestroyMenu();
  return 0;
}

// Gives screen coordinates. On 0 the rectangle has not been written.
int FieldCell::GetEditorRect(RECT* rect) {
  CWnd* w = GetFocusWindow();
  if (w == nullptr || w->GetSafeHwnd() == nullptr || !shown_) return 0;
  w->GetWindowRect(rect);
  return 1;
}

int FieldCell::GetScreenRect(RECT* rect) { return GetEditorRect(rect); }

// Covers the editor and, when it is visible, the button beside it: an editor from 10 to 110 with a
// button from 111 to 131 gives 10 to 131. A hidden button adds nothing, although its window still
// has a place.
int FieldCell::UniteWithButton(RECT* rect, const FieldButton* button) {
  if (!GetEditorRect(rect)) return 0;
  if (button != nullptr && button->GetSafeHwnd() != nullptr && button->IsWindowVisible()) {
    RECT b, editor = *rect;
    button->GetWindowRect(&b);
    ::UnionRect(rect, &editor, &b);
  }
  return 1;
}

void ShowFieldTip(HWND window, uint16_t stringId) {
  AfxRecordTip(stringId, nullptr);
  // The tip is registered under the control id by which the next call shows it, so both must name
  // the same one.
  TipWindow::AddTip(window, stringId, AfxGetResourceHandle(), kFieldTipControl, 4, nullptr, 500);
  TipWindow::ShowTipNow(window, kFieldTipControl);
}

// ----------------------------------------------------------- type 3 and 5

FieldType3Cell::FieldType3Cell(FieldGrid* grid, FieldGridWindow* view)
    : FieldCell(grid, view, kCellEdit), value_(&status_) {}

FieldType3Cell::~FieldType3Cell() {
  if (editor_ != nullptr && editor_->GetSafeHwnd() != nullptr) editor_->DestroyWindow();
}

FieldValueEdit* FieldType3Cell::MakeEditor() const { return new FieldValueEdit; }

// The edit object is made at first use, also from const methods, so callers get a valid reference
// each time. Its window may still be missing, which is why they test GetSafeHwnd before they use
// it.
FieldValueEdit& FieldType3Cell::Editor() const {
  if (editor_ == nullptr) editor_.reset(MakeEditor());
  return *editor_;
}

// Fits the cell's one edit to another field. The window is kept from field to field unless its
// alignment is wrong, and everything that depends on the field (value, length limit, place, text)
// is set again each time.
StatusCode FieldType3Cell::Bind(uint16_t field, uint16_t sub) {
  FieldCell::Bind(field, sub);
  // value_ was given status_ when it was constructed; an error left there is returned by each Bind
  // before value_ is used.
  if (status_ != 0) return status_;
  TextString text;
  StatusCode st = value_.Load(text, view_->GetFormInstance(), field, sub);
  if (st != 0) return st;
  // Amounts and dates stand at the right, as on the page; an edit takes its
  // alignment only when it is made.
  const bool right = value_.Type().formatClass >= 4 || value_.GetTypeCode() == 4;
  // The inner comparison turns the style bit into a bool, so that it can be held against right.
  if (Editor().GetSafeHwnd() != nullptr && ((Editor().GetStyle() & ES_RIGHT) != 0) != right) Editor().DestroyWindow();
  if (Editor().GetSafeHwnd() == nullptr) {
    // The derived constructors set type_, so the read-only and display cells get their ES_READONLY
    // from this same code.
    const DWORD style = WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | (right ? ES_RIGHT : 0) |
                        (type_ == kCellReadOnly || type_ == kCellDisplay ? ES_READONLY : 0);
    if (!Editor().Create(style, CRect(0, 0, 10, 10), view_, kEditorId)) return 3;
  }
  // The result is not tested: a field can be edited without its side buttons.
  MakeButtons();
  Editor().Bind(&value_);
  Editor().SetKeyTarget(view_);
  // 0 stands for the control's own maximum, so a field without a maximum length still takes input.
  Editor().LimitText(value_.HasMaxLength() ? value_.MaxLength() : 0);
  // Placed first: a text set into a narrow edit stays scrolled to its end.
  PlaceEditor(&Editor());
  Editor().SetText(text.Text());
  // Remembered so that Refresh can tell a new value in the store from the text already on screen.
  shownText_ = text.Text();
  return 0;
}

void FieldType3Cell::Show(int show) {
  FieldCell::Show(show);
  if (Editor().GetSafeHwnd() == nullptr) return;
  Editor().ShowWindow(show ? SW_SHOW : SW_HIDE);
  // The choice is made anew at each Show, because it depends on the bound value and on the entry
  // options, and both can change while the button windows stay.
  FieldButton* chosen = show && GetFieldEntryOptions().sideButtons ? ChooseButton() : nullptr;
  // Both buttons are visited, so that showing the one hides the other; they take the same place
  // beside the editor.
  for (FieldButton* b : {firstButton_.get(), secondButton_.get()}) {
    if (b == nullptr || b->GetSafeHwnd() == nullptr) continue;
    if (b == chosen) {
      PlaceButton(b, &Editor(), 0);
      b->ShowWindow(SW_SHOWNA);
    } else if (!show || chosen != nullptr) {
      b->ShowWindow(SW_HIDE);
    }
  }
}

// Makes both buttons or neither. After a failure both pointers are null again, so the next Bind
// tries once more; after a success the buttons serve all later fields.
StatusCode FieldType3Cell::MakeButtons() {
  if (firstButton_ != nullptr) return 0;
  StatusCode first = 0, second = 0;
  firstButton_.reset(new FieldButton(&first, kBitmapStatementButton, kTextStatementButtonTip));
  secondButton_.reset(new FieldButton(&second, kBitmapTransactionsButton, kTextTransactionsButtonTip));
  if (first != 0 || second != 0 || !firstButton_->CreateButton(view_, kCmdLineDetail) ||
      !secondButton_->CreateButton(view_, kCmdTransactions)) {
    firstButton_.reset();
    secondButton_.reset();
    return 4;
  }
  return 0;
}

FieldButton* FieldType3Cell::GetShownButton() const {
  for (FieldButton* b : {firstButton_.get(), secondButton_.get()})
    if (b != nullptr && b->GetSafeHwnd() != nullptr && b->IsWindowVisible()) return b;
  return nullptr;
}

// True only for a cell that itself belongs to the linked table, not for other fields of a form
// that has one.
bool FieldCell::InLinkedTable() const {
  TableFieldCell* table = grid_ != nullptr ? grid_->GetTableField() : nullptr;
  return table != nullptr && table->IsLinkedTable() && view_->IsTableField(field_, sub_);
}

bool FieldType3Cell::OnStatementForm() const {
  FormInstance* instance = view_->GetFormInstance();
  return instance != nullptr && instance->GetFormKind() == 8;
}

// The second button goes first when the value offers both. Inside a linked table it is withheld,
// and the first may then still be chosen.
FieldButton* FieldType3Cell::ChooseButton() {
  if (value_.OffersSecondButton() && !InLinkedTable()) return SecondButton();
  if (value_.OffersFirstButton() && !OnStatementForm()) return FirstButton();
  return nullptr;
}

// A value edited by command gets the first button at once, without the form test that the base
// class makes.
FieldButton* FieldType5Cell::ChooseButton() {
  if (value_.IsEditedByCommand()) return FirstButton();
  return FieldType3Cell::ChooseButton();
}

// The button is a square as high as the editor. It is measured from the editor's window, so the
// editor has to be placed before it.
void FieldCell::PlaceButton(FieldButton* button, CWnd* editor, int redraw) {
  if (button == nullptr || button->GetSafeHwnd() == nullptr || editor == nullptr || editor->GetSafeHwnd() == nullptr)
    return;
  RECT r;
  editor->GetWindowRect(&r);
  ::MapWindowPoints(nullptr, view_->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  const int h = r.bottom - r.top;
  RECT client;
  view_->GetClientRect(&client);
  // It stands one pixel to the right of the editor if there is room, else to the left. For an
  // editor from 100 to 200 and 20 high, a view at least 223 wide puts it at 201, a narrower one at
  // 79.
  const int x = client.right < r.right + h + 3 ? r.left - h - 1 : r.right + 1;
  ::SetWindowPos(button->m_hWnd, HWND_TOP, x, r.top, h, h, SWP_NOACTIVATE | (redraw ? 0 : SWP_NOREDRAW));
  // With redraw 0 the move itself painted nothing, so the button is marked for painting here.
  if (!redraw) button->Invalidate(FALSE);
}

void FieldType3Cell::Select(int redraw) {
  // The whole text is selected before the focus comes, so the first key typed replaces it.
  if (Editor().GetSafeHwnd() != nullptr) Editor().SetSel(0, -1);
  FieldCell::Select(redraw);
}

int FieldType3Cell::HasChanges() const { return Editor().HasInput() ? 1 : 0; }

void FieldType3Cell::SetActive(int) {}

// The editor answers with a status and a warning. Status 4 is a refusal, explained to the user
// here and not passed on; any other status goes to the caller; a warning means the text was not
// accepted as it stands. All three return 0, and only a stored value goes on to be shown again.
int FieldType3Cell::Commit(StatusCode* status) {
  if (Editor().GetSafeHwnd() == nullptr) return 1;
  StatusCode st = 0;
  const uint16_t warning = Editor().Commit(&st);
  if (st == 4) {
    // Refused by the store: a calculated line, or another reason of the field's state.
    if (reportErrors_) {
      // The value's own hint goes before the general text worked out from its state.
      const uint16_t hint = value_.UserStoreHint();
      Editor().ShowTip(hint != 0 ? hint
                                 : FieldStatusText(value_.GetTypeCode(), value_.GetKind(), value_.StatusFlags(),
                                                   value_.StatusFlags2(), 0, 0),
                       nullptr);
      AfxMessageBeep(static_cast<UINT>(-1));
    }
    return 0;
  }
  if (st != 0) {
    *status = st;
    return 0;
  }
  if (warning != 0) {
    if (reportErrors_) Editor().ShowValueWarning(warning);
    return 0;
  }
  // The stored value's own text (rounded, grouped, masked).
  TextString text;
  value_.Load(text, view_->GetFormInstance(), field_, sub_);
  Editor().SetText(text.Text());
  shownText_ = text.Text();
  return 1;
}

// Brings the edit in line with a store that may have changed since Bind. While the value stays
// editable, typed input is kept and untouched text is replaced by the new one. A value that has
// passed between editable and read-only asks for a rebuild, because the edit's style and the
// cell's type no longer fit it.
StatusCode FieldType3Cell::Refresh(int* rebuild) {
  *rebuild = 0;
  const bool modified = HasChanges() != 0;
  const bool wasEditable = type_ == kCellEdit;
  // Only used to quote the input in the question below; input beyond 511 characters is cut there,
  // not in the edit.
  char typed[512] = "";
  if (modified && Editor().GetSafeHwnd() != nullptr) ::GetWindowTextA(Editor().m_hWnd, typed, sizeof typed);
  TextString text;
  StatusCode st = value_.Load(text, view_->GetFormInstance(), field_, sub_);
  if (st != 0) return st;
  if (value_.IsEditable()) {
    // Typed input stays whatever the store now holds.
    if (modified) return 0;
    // A cell of another type is showing a value that can now be edited.
    if (!wasEditable) {
      *rebuild = 1;
      return 0;
    }
    if (shownText_ != text.Text()) {
      Editor().SetText(text.Text());
      shownText_ = text.Text();
    }
    return 0;
  }
  if (modified && value_.SwitchAvailable()) {
    // The line went back to its calculation under the user's typing.
    if (AskKeepEntry(typed, text.Text())) {
      value_.SetSwitch(1);
      return 0;
    }
  }
  // The rebuild is asked for when there is input the value no longer takes, or when this is still
  // the editable cell type.
  if (modified || wasEditable) {
    *rebuild = 1;
    return 0;
  }
  if (shownText_ != text.Text()) {
    Editor().SetText(text.Text());
    shownText_ = text.Text();
  }
  return 0;
}

// The question is put together from three strings with consecutive ids, the typed text after the
// first and the calculated one after the second. A string that cannot be loaded adds nothing, and
// every answer but Yes counts as No.
bool FieldType3Cell::AskKeepEntry(const char* typed, const char* calculated) {
  ResourceString before, middle, after, caption;
  before.Load(kTextKeepEntry);
  middle.Load(kTextKeepEntry + 1);
  after.Load(kTextKeepEntry + 2);
  caption.Load(kTextRecalculated);
  std::string question = std::string(before.Text() != nullptr ? before.Text() : "") + typed +
                         (middle.Text() != nullptr ? middle.Text() : "") + calculated +
                         (after.Text() != nullptr ? after.Text() : "");
  return AfxShowMessageBox(Editor().GetSafeHwnd(), question.c_str(), caption.Text(), MB_YESNO | MB_ICONQUESTION) ==
         IDYES;
}

StatusCode FieldType3Cell::Relayout() {
  PlaceEditor(&Editor());
  // Placed after the editor, whose new window rectangle it is measured from.
  PlaceButton(GetShownButton(), &Editor(), 1);
  ShowTextStart();
  return 0;
}

void FieldType3Cell::ShowTextStart() {
  HWND edit = Editor().GetSafeHwnd();
  if (edit == nullptr) return;
  // An edit keeps its sideways scroll through a resize: text typed while the
  // cell was narrow would stay cut at the left of the grown cell. Scrolled
  // back to the start, then to the caret, it shows whole when it fits.
  RECT format;
  ::SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  const LRESULT first = ::SendMessageA(edit, EM_POSFROMCHAR, 0, 0);
  // The cast to short keeps the sign: a first character scrolled out of sight has an x such as
  // -30, which would otherwise read as a large positive number. With the character at or right of
  // the format edge nothing is cut, and the caret is left alone.
  if (first == -1 || short(LOWORD(first)) >= format.left) return;
  // The selection is saved because scrolling to the start moves the caret there; afterwards it is
  // put back.
  DWORD start = 0, end = 0;
  ::SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  ::SendMessageA(edit, EM_SETSEL, 0, 0);
  ::SendMessageA(edit, EM_SCROLLCARET, 0, 0);
  ::SendMessageA(edit, EM_SETSEL, start, end);
  ::SendMessageA(edit, EM_SCROLLCARET, 0, 0);
}

FieldType5Cell::FieldType5Cell(FieldGrid* grid, FieldGridWindow* view) : FieldType3Cell(grid, view) {
  type_ = kCellReadOnly;
}

StatusCode FieldType5Cell::Bind(uint16_t field, uint16_t sub) {
  StatusCode st = FieldType3Cell::Bind(field, sub);
  // A function without captures is handed over, so the cell itself travels as the pointer beside
  // it.
  Editor().SetRefusal([](void* cell) { static_cast<FieldType5Cell*>(cell)->Refuse(); }, this);
  return st;
}

uint16_t FieldType5Cell::RefusalTextId() const {
  const uint16_t hint = value_.UserStoreHint();
  if (hint != 0) return hint;
  return FieldStatusText(value_.GetTypeCode(), value_.GetKind(), value_.StatusFlags(), value_.StatusFlags2(), 0, 0);
}

// Runs when the edit refuses input. The tip and the beep come in every case, also when the detail
// is asked for.
void FieldType5Cell::Refuse() {
  if (value_.IsEditedByCommand() && value_.UserStoreHint() == 0) {
    // A line kept by its statement: its detail opens instead.
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, kCmdDetail, 0);
  }
  Editor().ShowTip(RefusalTextId(), nullptr);
  AfxMessageBeep(static_cast<UINT>(-1));
}

// ------------------------------------------------------------------ type 6

FieldType6Cell::FieldType6Cell(FieldGrid* grid, FieldGridWindow* view) : FieldType3Cell(grid, view) {
  type_ = kCellDisplay;
}

StatusCode FieldType6Cell::Bind(uint16_t field, uint16_t sub) {
  StatusCode st = FieldType3Cell::Bind(field, sub);
  if (st != 0) return st;
  Editor().SetRefusal([](void*) { AfxMessageBeep(static_cast<UINT>(-1)); }, this);
  // The base Bind has just shown the field's own text. Both the edit and shownText_ are replaced,
  // because Refresh compares the source's text with shownText_.
  shownText_ = SourceText();
  Editor().SetText(shownText_.c_str());
  return 0;
}

// Reads the value that a display placement points to. A field without a placement is read itself,
// with its own sub; a placed one is looked up by name in the source form and read at sub 0. A
// missing form, field or value gives empty text.
std::string FieldType6Cell::SourceText() const {
  FormInstance* from = view_->GetFormInstance();
  uint16_t f = field_, sub = sub_;
  DisplaySource source;
  if (from != nullptr && grid_->GetNavigator().SourceOf(field_, source)) {
    from = FindSourceInstance(from, source.form);
    f = from != nullptr && from->GetDefinition() != nullptr
            ? from->GetDefinition()->FindField(NameKey(source.source.c_str()))
            : uint16_t(0);
    sub = 0;
  }
  const FieldObject* slot = from != nullptr && f != 0 ? from->Values().Find(f, sub) : nullptr;
  TextString text;
  if (slot != nullptr && slot->IsSet()) slot->FormatText(text, 1);
  return text.Text();
}

// Replaces the base version, which would put the field's own text back. A display cell takes no
// input, so new text is simply shown and a rebuild is never asked for.
StatusCode FieldType6Cell::Refresh(int* rebuild) {
  *rebuild = 0;
  const std::string text = SourceText();
  if (text != shownText_) {
    shownText_ = text;
    Editor().SetText(text.c_str());
  }
  return 0;
}

// ------------------------------------------------------------------ type 4

BEGIN_MESSAGE_MAP(FieldChoiceBox, CComboBox)
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

UINT FieldChoiceBox::OnGetDlgCode() { return DLGC_WANTALLKEYS | DLGC_WANTCHARS; }

// Divides the keys between the list and the view. Delete clears the choice in any state. With the
// list closed the view is asked first, and the list sees only what the view did not take.
void FieldChoiceBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_DELETE && cell_ != nullptr) {
    cell_->ClearChoice();
    return;
  }
  if (GetDroppedState()) {
    // The open list keeps its keys; Tab, Left, Right and Enter go on to the
    // view, Enter and Esc closing the list first (Windows 95 closes it
    // itself, and Enter reaches the view after).
    const bool old = GetPlatformKind() == 3;
    // Repeat count in the low word and flags in the high word, as WM_KEYDOWN itself carries them.
    const LPARAM flags = MAKELPARAM(nRepCnt, nFlags);
    switch (nChar) {
      case VK_ESCAPE:
        if (old) break;
        ShowDropDown(FALSE);
        return;
      case VK_RETURN:
        if (old) {
          CComboBox::OnKeyDown(nChar, nRepCnt, nFlags);
          // Tested again, because the default handling has run in between.
          if (keyTarget_ != nullptr && keyTarget_->GetSafeHwnd() != nullptr)
            keyTarget_->PostMessage(kMsgEditorKey, nChar, flags);
          return;
        }
        ShowDropDown(FALSE);
        [[fallthrough]];
      case VK_TAB:
      case VK_LEFT:
      case VK_RIGHT:
        // A reply other than 0 means that the view took the key; otherwise it falls through to the
        // list's own handling.
        if (keyTarget_ != nullptr && keyTarget_->GetSafeHwnd() != nullptr &&
            keyTarget_->SendMessage(kMsgEditorKey, nChar, flags) != 0) {
          return;
        }
        break;
      default:
        break;
    }
    // Many keys leave the selection alone, so the row is compared before and after, and only a
    // real move marks the cell changed.
    const int before = GetCurSel();
    CComboBox::OnKeyDown(nChar, nRepCnt, nFlags);
    if (cell_ != nullptr && GetCurSel() != before) cell_->MarkChanged();
    return;
  }
  // Up and Down pick within an open list; every other navigation key is the view's.
  const bool listKey = (nChar == VK_UP || nChar == VK_DOWN || nChar == VK_PRIOR || nChar == VK_NEXT) &&
                       (GetDroppedState() || (::GetKeyState(VK_MENU) & 0x8000) != 0);
  // Plain Down on a closed list goes to the view, while Alt+Down stays here and opens the list.
  if (!listKey && keyTarget_ != nullptr && keyTarget_->GetSafeHwnd() != nullptr &&
      keyTarget_->SendMessage(kMsgEditorKey, nChar, MAKELPARAM(nRepCnt, nFlags)) != 0) {
    return;
  }
  const int before = GetCurSel();
  CComboBox::OnKeyDown(nChar, nRepCnt, nFlags);
  if (cell_ != nullptr && GetCurSel() != before) cell_->MarkChanged();
}

// Finds a row by typing. With Maine and Maryland in the list, M and a select Maine and r moves on
// to Maryland. Characters typed within the time limit build up one prefix; after a longer pause a
// new one begins.
void FieldChoiceBox::OnChar(UINT nChar, UINT, UINT) {
  // Tab, Enter and Esc also arrive as characters below the space; they must not become part of the
  // prefix.
  if (nChar < 0x20 || cell_ == nullptr) return;
  const DWORD now = AfxGetTickCount();
  if (now - lastTick_ > FieldType4Cell::kTypeAheadMs) typed_.clear();
  lastTick_ = now;
  typed_ += static_cast<char>(nChar);
  int found = cell_->FindPrefix(typed_);
  // A longer prefix that fits no row is dropped and the last character tried alone: after M, a, r
  // a t looks for names in T.
  if (found < 0 && typed_.size() > 1) {
    typed_ = std::string(1, static_cast<char>(nChar));
    found = cell_->FindPrefix(typed_);
  }
  if (found < 0) {
    AfxMessageBeep(static_cast<UINT>(-1));
    return;
  }
  // Typing further into the name already selected is no change.
  if (found != GetCurSel()) {
    SetCurSel(found);
    cell_->MarkChanged();
  }
}

FieldType4Cell::FieldType4Cell(FieldGrid* grid, FieldGridWindow* view)
    : FieldCell(grid, view, kCellList), value_(&status_) {}

FieldType4Cell::~FieldType4Cell() {
  if (list_.GetSafeHwnd() != nullptr) list_.DestroyWindow();
}

// Fills the list for the bound field and selects the row of the stored value. Rows of the list,
// values_ and names_ share one index, and Commit relies on it to get from the selected row to its
// value.
StatusCode FieldType4Cell::Bind(uint16_t field, uint16_t sub) {
  FieldCell::Bind(field, sub);
  if (status_ != 0) return status_;
  TextString text;
  StatusCode st = value_.Load(text, view_->GetFormInstance(), field, sub);
  if (st != 0) return st;
  // On Windows 95 the list is made again for every field it opens.
  if (list_.GetSafeHwnd() != nullptr && GetPlatformKind() == 3) list_.DestroyWindow();
  if (list_.GetSafeHwnd() == nullptr) {
    // Made without CBS_SORT: a sorted list would number its rows differently from values_.
    if (!list_.Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(0, 0, 10, 200), view_, kListId)) return 3;
    ::SetWindowPos(list_.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE);
  }
  list_.SetKeyTarget(view_);
  list_.SetOwnerCell(this);
  list_.ResetContent();
  values_.clear();
  names_.clear();
  if (ChoiceSource* source = value_.GetChoiceSource()) {
    for (uint16_t i = 0; i < source->Count(); ++i) {
      TextString v, d;
      // A choice that cannot be read is skipped in all three places, so the indexes stay in step.
      if (source->Choice(i, &v, &d) != 0) continue;
      values_.push_back(v.Text());
      names_.push_back(d.Text());
      list_.AddString(d.Text());
    }
  }
  // The stored value is the row's value text.
  TextString stored;
  if (const FieldObject* slot = view_->GetFormInstance()->Values().Find(field, sub)) {
    if (slot->IsSet()) slot->FormatText(stored, 0);
  }
  // Stays -1, no row selected, when no value equals the stored text. Among rows with equal values
  // the last one is taken.
  loaded_ = -1;
  for (size_t i = 0; i < values_.size(); ++i) {
    if (values_[i] == stored.Text()) loaded_ = static_cast<int>(i);
  }
  list_.SetCurSel(loaded_);
  changed_ = false;
  // Comes after names_ is filled, as the drop height counts its rows, and before the measuring
  // below, which uses the font set here.
  Relayout();
  // The dropped list is wide enough for the longest name.
  CClientDC dc(&list_);
  HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), reinterpret_cast<HFONT>(list_.SendMessage(WM_GETFONT, 0, 0)));
  int widest = 0;
  for (const std::string& name : names_) {
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(dc.GetSafeHdc(), name.c_str(), static_cast<int>(name.size()), &size);
    widest = std::max<int>(widest, size.cx);
  }
  ::SelectObject(dc.GetSafeHdc(), old);
  // Room is added for a scroll bar and a small margin, so that neither covers the longest name.
  list_.SendMessage(CB_SETDROPPEDWIDTH, widest + ::GetSystemMetrics(SM_CXVSCROLL) + 8, 0);
  return 0;
}

StatusCode FieldType4Cell::Relayout() {
  RECT r;
  if (list_.GetSafeHwnd() == nullptr || !FieldClientRect(r)) return 0;
  const int h = std::max<int>(r.bottom - r.top, 14);
  list_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(h - 6)), TRUE);
  list_.SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), h - 6);
  // The list drops to show up to 8 rows, no more than there are.
  const int rows = std::max<int>(1, std::min<int>(8, static_cast<int>(names_.size())));
  const int itemH = static_cast<int>(list_.SendMessage(CB_GETITEMHEIGHT, 0, 0));
  // The height given to a combo box includes its dropped list. A field 18 high with 5 choices and
  // rows of 16 gives 18 + 80 + 4 = 102, and only the top part shows while the list is closed.
  list_.SetWindowPos(nullptr, r.left, r.top, std::max<int>(r.right - r.left, 40), h + rows * itemH + 4,
                     SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

void FieldType4Cell::Show(int show) {
  FieldCell::Show(show);
  if (list_.GetSafeHwnd() != nullptr) {
    // The dropped list is a window of its own, so it is closed before the box is hidden.
    if (!show && list_.GetDroppedState()) list_.ShowDropDown(FALSE);
    list_.ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
}

void FieldType4Cell::Select(int redraw) { FieldCell::Select(redraw); }

// Opens the list only if it is already visible, so Show has to come first.
void FieldType4Cell::SetActive(int active) {
  // With the preparer's switch on, a choice list drops as its field opens.
  if (active && GetFieldEntryOptions().openLists && list_.GetSafeHwnd() != nullptr && list_.IsWindowVisible() &&
      !list_.GetDroppedState()) {
    list_.ShowDropDown(TRUE);
  }
}

int FieldType4Cell::HasChanges() const {
  // The flag catches a Delete on a box that had no row selected, where the index stays -1. The
  // index catches a row picked without the key handlers, as with the mouse.
  return changed_ || (list_.GetSafeHwnd() != nullptr && list_.GetCurSel() != loaded_) ? 1 : 0;
}

// Compares without regard to case and returns the first match in list order, or -1. A name shorter
// than the prefix never matches.
int FieldType4Cell::FindPrefix(const std::string& prefix) const {
  const std::string p = Lower(prefix);
  for (size_t i = 0; i < names_.size(); ++i) {
    if (Lower(names_[i]).compare(0, p.size(), p) == 0) return static_cast<int>(i);
  }
  return -1;
}

// Clears only the box; the stored value stays until Commit, where a selection of -1 becomes empty
// text.
void FieldType4Cell::ClearChoice() {
  list_.SetCurSel(-1);
  changed_ = true;
  ShowFieldTip(list_.m_hWnd, kTextChoiceCleared);
}

// Applies the selected row's value as if it had been typed over the whole text, then lets the
// value object parse it. An untouched list returns 1 without touching the store.
int FieldType4Cell::Commit(StatusCode* status) {
  if (!HasChanges()) return 1;
  const int sel = list_.GetCurSel();
  StatusCode st = 0;
  TextString text(&st, sel >= 0 && sel < static_cast<int>(values_.size()) ? values_[sel].c_str() : "");
  if (st != 0) {
    *status = st;
    return 0;
  }
  EditAction action;
  TextString whole(text);
  value_.ApplyText(text, 0, static_cast<uint16_t>(text.Length()), whole, &action);
  uint16_t warning = 0;
  st = value_.Parse(text, warning);
  if (st != 0 || (warning != 0 && warning != 5)) {
    // Status 4, a refusal, returns 0 with the caller's status left as it was; other errors are
    // passed on.
    if (st != 4 && st != 0) *status = st;
    return 0;
  }
  // Moved on only after success, so a refused choice still counts as a change and is tried again
  // at the next Commit.
  loaded_ = sel;
  changed_ = false;
  return 1;
}

StatusCode FieldType4Cell::Refresh(int* rebuild) {
  *rebuild = HasChanges() ? 0 : 1;
  return 0;
}

// ------------------------------------------------------------------ type 8

BEGIN_MESSAGE_MAP(FieldCheckWindow, CWnd)
  ON_WM_PAINT()
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

UINT FieldCheckWindow::OnGetDlgCode() { return DLGC_WANTALLKEYS | DLGC_WANTCHARS; }

void FieldCheckWindow::OnPaint() {
  CPaintDC dc(this);
  RECT r;
  GetClientRect(&r);
  HDC hdc = dc.GetSafeHdc();
  ::FillRect(hdc, &r, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::FrameRect(hdc, &r, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  // The mark is asked from the cell at each painting, so a new state shows only after the window
  // is invalidated, as ShowCheck does.
  if (cell_ != nullptr && cell_->IsChecked()) {
    HPEN pen = ::CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    HGDIOBJ old = ::SelectObject(hdc, pen);
    ::MoveToEx(hdc, r.left + 3, r.top + 3, nullptr);
    ::LineTo(hdc, r.right - 3, r.bottom - 3);
    ::MoveToEx(hdc, r.right - 3, r.top + 3, nullptr);
    ::LineTo(hdc, r.left + 3, r.bottom - 3);
    ::SelectObject(hdc, old);
    ::DeleteObject(pen);
  }
  if (::GetFocus() == m_hWnd) {
    RECT f = r;
    ::InflateRect(&f, -1, -1);
    ::DrawFocusRect(hdc, &f);
  }
}

void FieldCheckWindow::OnChar(UINT nChar, UINT, UINT) {
  if (cell_ != nullptr) cell_->TypeKey(nChar);
}

// The view is offered every key first; what it does not take gets the default handling, and the
// toggling keys then arrive in OnChar.
void FieldCheckWindow::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (keyTarget_ != nullptr && keyTarget_->GetSafeHwnd() != nullptr &&
      keyTarget_->SendMessage(kMsgEditorKey, nChar, MAKELPARAM(nRepCnt, nFlags)) != 0) {
    return;
  }
  Default();
}

void FieldCheckWindow::OnLButtonDown(UINT, CPoint) {
  SetFocus();
  if (cell_ != nullptr) cell_->ToggleCheck();
}

FieldType8Cell::FieldType8Cell(FieldGrid* grid, FieldGridWindow* view) : FieldCell(grid, view, kCellCheck) {}

FieldType8Cell::~FieldType8Cell() {
  button_.reset();
  if (window_.GetSafeHwnd() != nullptr) window_.DestroyWindow();
}

StatusCode FieldType8Cell::Bind(uint16_t field, uint16_t sub) {
  FieldCell::Bind(field, sub);
  StatusCode st = value_.Bind(view_->GetFormInstance(), field, sub, checked_);
  if (st != 0) return st;
  if (window_.GetSafeHwnd() == nullptr) {
    if (!window_.CreateEx(0, nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), view_, kCheckId)) return 3;
  }
  if (button_ == nullptr) {
    StatusCode made = 0;
    button_.reset(new FieldButton(&made, kBitmapTransactionsButton, kTextTransactionsButtonTip));
    // A failed button is dropped and the box works without it; the next Bind tries again.
    if (made != 0 || !button_->CreateButton(view_, kCmdTransactions)) button_.reset();
  }
  window_.SetOwnerCell(this);
  window_.SetKeyTarget(view_);
  Relayout();
  ShowCheck(checked_);
  return 0;
}

// Sets the state before the window test, so the cell knows it even without a window. The window
// text follows the state too, although the painting does not read it.
void FieldType8Cell::ShowCheck(uint16_t checked) {
  checked_ = checked;
  if (window_.GetSafeHwnd() == nullptr) return;
  window_.SetWindowText(checked ? kCheckedText : kUncheckedText);
  window_.Invalidate();
}

StatusCode FieldType8Cell::Relayout() {
  RECT r;
  if (window_.GetSafeHwnd() == nullptr || !FieldClientRect(r)) return 0;
  // The box is a square on the field's shorter side, but at least 10: a field of 30 by 12 gives
  // 12, one of 6 by 20 gives 10.
  const int size = std::max<int>(10, std::min<int>(r.right - r.left, r.bottom - r.top));
  window_.SetWindowPos(nullptr, r.left, r.top, size, size, SWP_NOZORDER | SWP_NOACTIVATE);
  PlaceButton(GetShownButton(), &window_, 1);
  return 0;
}

void FieldType8Cell::Show(int show) {
  FieldCell::Show(show);
  if (window_.GetSafeHwnd() != nullptr) window_.ShowWindow(show ? SW_SHOW : SW_HIDE);
  if (button_ == nullptr || button_->GetSafeHwnd() == nullptr) return;
  if (show && GetFieldEntryOptions().sideButtons && value_.OffersButton() && !InLinkedTable()) {
    PlaceButton(button_.get(), &window_, 0);
    button_->ShowWindow(SW_SHOWNA);
  } else {
    button_->ShowWindow(SW_HIDE);
  }
}

FieldButton* FieldType8Cell::GetShownButton() const {
  return button_ != nullptr && button_->GetSafeHwnd() != nullptr && button_->IsWindowVisible() ? button_.get()
                                                                                               : nullptr;
}

void FieldType8Cell::Select(int redraw) { FieldCell::Select(redraw); }

// OnPaint draws the focus rectangle only while the window has the focus, so a change of active
// cell needs a repaint.
void FieldType8Cell::SetActive(int) {
  if (window_.GetSafeHwnd() != nullptr) window_.Invalidate();
}

// Mouse and keyboard both end here. The value is stored at once, and the box then shows what the
// value object reports, not what was asked for. If storing fails, the box keeps its old state.
void FieldType8Cell::Store(uint16_t checked) {
  if (!value_.IsEditable()) {
    // A value that cannot be edited explains itself only when the switch command is enabled;
    // otherwise the click does nothing.
    if (grid_ != nullptr && grid_->IsSwitchCommandEnabled() && window_.GetSafeHwnd() != nullptr)
      ShowFieldTip(window_.m_hWnd, kHintCalculatedField);
    return;
  }
  if (value_.SetChecked(checked) == 0) ShowCheck(value_.IsChecked());
  // The page's own box under the cell shows the new state too.
  view_->Invalidate(FALSE);
}

void FieldType8Cell::ToggleCheck() { Store(checked_ ? 0 : 1); }

StatusCode FieldType8Cell::SetSwitch(uint16_t on) {
  const StatusCode st = value_.SetSwitch(on);
  // Only turning the switch off clears the box on screen; turning it on leaves the shown state
  // alone.
  if (st == 0 && on == 0 && window_.GetSafeHwnd() != nullptr) {
    ShowCheck(0);
    view_->Invalidate(FALSE);
  }
  return st;
}

// Space, X and x toggle the box; other characters are ignored.
void FieldType8Cell::TypeKey(UINT ch) {
  if (ch == ' ' || ch == 'X' || ch == 'x') ToggleCheck();
}

// Each toggle is stored at once, so there is never pending input to protect and the value's state
// can simply be shown again.
StatusCode FieldType8Cell::Refresh(int* rebuild) {
  *rebuild = 0;
  ShowCheck(value_.IsChecked());
  return 0;
}

// ------------------------------------------------------------------ type 7

IMPLEMENT_DYNAMIC(FieldButtonWindow, CWnd)

BEGIN_MESSAGE_MAP(FieldButtonWindow, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_CHAR()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

UINT FieldButtonWindow::OnGetDlgCode() { return DLGC_WANTALLKEYS | DLGC_WANTCHARS; }

// Claims the background as erased, because OnPaint covers the whole client area; erasing it first
// would flicker.
BOOL FieldButtonWindow::OnEraseBkgnd(CDC*) { return TRUE; }

// With redraw the new look appears before the call returns, not at the next paint message. Without
// it only the state is kept, for a button about to be shown or repainted.
void FieldButtonWindow::SetPressed(bool pressed, bool redraw) {
  state_ = pressed ? kPressed : kReleased;
  if (redraw && m_hWnd != nullptr) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void FieldButtonWindow::OnPaint() {
  CPaintDC dc(this);
  RECT r;
  GetClientRect(&r);
  HDC hdc = dc.GetSafeHdc();
  ::DrawFrameControl(hdc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (state_ == kPressed ? DFCS_PUSHED : 0));
  if (cell_ != nullptr && !cell_->Caption().empty()) {
    RECT t = r;
    if (state_ == kPressed) ::OffsetRect(&t, 1, 1);
    HGDIOBJ old = ::SelectObject(hdc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, ::GetSysColor(COLOR_BTNTEXT));
    ::DrawTextA(hdc, cell_->Caption().c_str(), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(hdc, old);
  }
  if (::GetFocus() == m_hWnd) {
    RECT f = r;
    ::InflateRect(&f, -3, -3);
    ::DrawFocusRect(hdc, &f);
  }
}

bool FieldButtonWindow::Inside(CPoint point) const {
  RECT r;
  ::GetClientRect(m_hWnd, &r);
  return ::PtInRect(&r, point) != 0;
}

void FieldButtonWindow::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_SPACE) {
    // Space presses as the mouse does; the repeat of a held key is ignored.
    if ((nFlags & KF_REPEAT) == 0) PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    return;
  }
  if (keyTarget_ != nullptr && keyTarget_->GetSafeHwnd() != nullptr &&
      keyTarget_->SendMessage(kMsgEditorKey, nChar, MAKELPARAM(nRepCnt, nFlags)) != 0) {
    return;
  }
  Default();
}

// Ends the press that OnKeyDown began. Both are posted, so the release is handled after the press,
// in the order of the keys.
void FieldButtonWindow::OnKeyUp(UINT nChar, UINT, UINT) {
  if (nChar == VK_SPACE) {
    PostMessage(WM_LBUTTONUP, 0, 0);
    return;
  }
  Default();
}

void FieldButtonWindow::OnChar(UINT nChar, UINT, UINT) {
  // Space has already acted as a press, and control characters pass silently; any other character
  // beeps.
  if (nChar != ' ' && nChar >= 0x20) AfxMessageBeep(static_cast<UINT>(-1));
}

void FieldButtonWindow::OnLButtonDown(UINT, CPoint) {
  SetFocus();
  // With the capture, a release outside the button still arrives here, so the button cannot stay
  // pressed.
  SetCapture();
  SetPressed(true, true);
}

void FieldButtonWindow::OnMouseMove(UINT, CPoint point) {
  // While Space holds the button down, the pointer's moves must not release it.
  if (::GetCapture() != m_hWnd || (::GetKeyState(VK_SPACE) & 0x8000) != 0) return;
  const bool in = Inside(point);
  if (in != (state_ == kPressed)) SetPressed(in, true);
}

void FieldButtonWindow::OnLButtonUp(UINT, CPoint point) {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // A release outside runs nothing; one inside (the pointer's, or Space's at 0, 0) presses.
  const bool run = Inside(point);
  SetPressed(false, true);
  // Comes last, when the capture is gone and the button is drawn released, so the command starts
  // with the mouse free.
  if (run && cell_ != nullptr) cell_->Press();
}

FieldType7Cell::FieldType7Cell(FieldGrid* grid, FieldGridWindow* view) : FieldCell(grid, view, kCellButton) {}

FieldType7Cell::~FieldType7Cell() {
  if (window_.GetSafeHwnd() != nullptr) window_.DestroyWindow();
}

StatusCode FieldType7Cell::Bind(uint16_t field, uint16_t sub) {
  FieldCell::Bind(field, sub);
  caption_.clear();
  const uint16_t op = grid_->GetNavigator().CaptionOf(field);
  const PageLayout* layout = grid_->GetPageView() != nullptr ? grid_->GetPageView()->Layout() : nullptr;
  // An index beyond the page's texts leaves the caption empty, and the button is drawn without
  // one.
  if (layout != nullptr && op < layout->Texts().size()) caption_ = layout->Texts()[op].text;
  if (window_.GetSafeHwnd() == nullptr) {
    if (!window_.CreateEx(0, nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), view_, kButtonId)) return 3;
  }
  window_.SetOwnerCell(this);
  window_.SetKeyTarget(view_);
  // The window is kept from field to field, so a pressed look left from the last one is removed.
  window_.SetPressed(false, false);
  Relayout();
  window_.Invalidate();
  return 0;
}

StatusCode FieldType7Cell::Relayout() {
  RECT r;
  if (window_.GetSafeHwnd() == nullptr || !FieldClientRect(r)) return 0;
  window_.SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

void FieldType7Cell::Show(int show) {
  // Shown pressed while the mouse holds it down over the button.
  bool pressed = false;
  if (show && window_.GetSafeHwnd() != nullptr && (::GetKeyState(VK_LBUTTON) & 0x8000) != 0) {
    POINT at;
    RECT r;
    window_.GetWindowRect(&r);
    pressed = ::GetCursorPos(&at) && ::PtInRect(&r, at);
  }
  // Set before the window is shown and without a redraw, so the first painting already has the
  // right look.
  if (window_.GetSafeHwnd() != nullptr) window_.SetPressed(pressed, false);
  FieldCell::Show(show);
  if (window_.GetSafeHwnd() != nullptr) window_.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void FieldType7Cell::Press() {
  ++presses_;
  FieldDetailCommand command(view_);
  command.Run();
}

// Counts as one press and returns 0 whatever the command reports.
StatusCode FieldType7Cell::OnDoubleClick() {
  Press();
  return 0;
}

// ----------------------------------------------------------------- factory

UINT FieldCellFactory::GetContextMenuId(const FieldCell* cell) const {
  // The table row menu needs both a form of kind 8 and a cell inside its table. Everything else, a
  // null cell or view included, gets the field menu.
  FormInstance* instance = view_ != nullptr ? view_->GetFormInstance() : nullptr;
  if (cell != nullptr && instance != nullptr && instance->GetFormKind() == 8 &&
      view_->IsTableField(cell->GetField(), cell->GetSub()))
    return kMenuTableRow;
  return kMenuFieldCell;
}

// Owns the table and every cell it made; delete does nothing on a slot that was never filled.
FieldCellFactory::~FieldCellFactory() {
  delete table_;
  table_ = nullptr;
  for (FieldCell*& c : cells_) {
    delete c;
    c = nullptr;
  }
}

StatusCode FieldCellFactory::CreateTableField(FieldGrid* grid) {
  // A table already made is kept, so repeated calls are allowed.
  if (table_ != nullptr) return 0;
  GridTableField* table = new (std::nothrow) GridTableField(grid);
  if (table == nullptr) return 3;
  table_ = table;
  return table->Initialize(view_);
}

// cells_ is indexed by the type itself, 1 to 8, and other numbers give 4. An existing cell is kept
// and 0 returned, so a cell serves many fields through Bind.
StatusCode FieldCellFactory::CreateByType(int type, FieldGrid* grid) {
  if (type < 1 || type > 8) return 4;
  if (cells_[type] != nullptr) return 0;
  switch (type) {
    case 1: cells_[type] = new (std::nothrow) FieldType1Cell(grid, view_); break;
    case 2: cells_[type] = new (std::nothrow) FieldType2Cell(grid, view_); break;
    case kCellEdit: cells_[type] = new FieldType3Cell(grid, view_); break;
    case kCellList: cells_[type] = new FieldType4Cell(grid, view_); break;
    case kCellReadOnly: cells_[type] = new FieldType5Cell(grid, view_); break;
    case kCellDisplay: cells_[type] = new FieldType6Cell(grid, view_); break;
    case kCellButton: cells_[type] = new FieldType7Cell(grid, view_); break;
    case kCellCheck: cells_[type] = new FieldType8Cell(grid, view_); break;
    default: return 0;  // no cell of that type on the pages yet
  }
  return cells_[type] != nullptr ? StatusCode{0} : StatusCode{3};
}
