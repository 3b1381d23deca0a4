/*
 * Gives two edit boxes their values, key rules and commits: EntryEditWindow for a field of a form
 * instance, EntryShortEditWindow for a variable of an input entry. Create loads and formats the
 * value, and OnKillFocus stores changed text when the focus moves to a window of the same page
 * area. A refusal is not reported there: the box sets its site inactive and posts kMsgEntryWarning
 * to itself, and the handler takes the focus back, reports the refusal and sets the site active
 * again.
 */
#include "pages/EntryWindows.h"

#include <string>

#include "app/AppBase.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/value/ValueRecord.h"
#include "document/value/ValueText.h"
#include "framework/Afx.h"
#include "framework/Menu.h"
#include "kit/ShellHost.h"
#include "pages/InputEntryList.h"
#include "pages/LinkedValueCommand.h"
#include "pages/PageController.h"
#include "render/ResourceString.h"
#include "ui/FieldEditWindow.h"
#include "ui/MessageBox.h"

IMPLEMENT_DYNAMIC(EntryEditWindow, FieldValueEdit)
IMPLEMENT_DYNAMIC(EntryShortEditWindow, FieldEditBox)

namespace {

enum : UINT { kCommandOverride = 12213 };

// Without WS_VISIBLE the edits are created hidden and have to be shown afterwards.
const DWORD kEditStyle = WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL;

// 1 when the window lies inside the ancestor.
bool IsInside(HWND window, HWND ancestor) {
  // The ancestor itself counts. GetParent gives the owner of a popup, so a popup owned by a window
  // inside counts too.
  for (HWND w = window; w != nullptr; w = ::GetParent(w)) {
    if (w == ancestor) return true;
  }
  return false;
}

// Tab and Enter are not asked for, which leaves them to dialog-style navigation.
UINT PlainEditCode() { return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS; }

}  // namespace

// ---------------------------------------------------------------- EntryEditWindow

namespace {

// Not owned: Set replaces the pointer without deleting the old source, and users must expect null
// until one is set.
LinkedValueSource* g_linkedValues = nullptr;

std::string StringText(uint16_t id) {
  ResourceString text(id);
  return text.Text() != nullptr ? text.Text() : "";
}

}  // namespace

LinkedValueSource* LinkedValueSource::Get() { return g_linkedValues; }
void LinkedValueSource::Set(LinkedValueSource* source) { g_linkedValues = source; }

BEGIN_MESSAGE_MAP(EntryEditWindow, FieldValueEdit)
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_WM_GETDLGCODE()
  ON_MESSAGE(kMsgEntryWarning, OnEntryWarning)
  ON_WM_LBUTTONDBLCLK()
  ON_WM_CONTEXTMENU()
  ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

EntryEditWindow::EntryEditWindow() : value_(&status_) {}

EntryEditWindow::~EntryEditWindow() {
  // Comes first: destroying the window can take the focus away from it, and OnKillFocus must then
  // find closing_ set so that nothing is committed.
  closing_ = 1;
  command_.reset();
  DropCompanion();
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

void EntryEditWindow::DropCompanion() {
  if (companion_ && companion_->GetSafeHwnd() != nullptr) companion_->DestroyWindow();
  companion_.reset();
}

void EntryEditWindow::SetCompanion(CWnd* companion) {
  // The companion is owned here, so setting the same pointer again must not delete it.
  if (companion == companion_.get()) return;
  DropCompanion();
  companion_.reset(companion);
}

void EntryEditWindow::ShowCompanion(int show, int onTop) {
  HWND companion = companion_ ? companion_->GetSafeHwnd() : nullptr;
  if (companion == nullptr || m_hWnd == nullptr) return;
  HWND parent = ::GetParent(companion);
  const bool visible = (::GetWindowLongA(companion, GWL_STYLE) & WS_VISIBLE) != 0;
  const UINT kKeep = SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE;  // 0x1B
  if (!show) {
    if (!visible) return;
    ::ShowWindow(companion, SW_HIDE);
    if (onTop && parent != nullptr) ::UpdateWindow(parent);
    return;
  }
  if (visible) {
    ::SetWindowPos(companion, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, kKeep);
    return;
  }
  RECT edit, own;
  ::GetWindowRect(m_hWnd, &edit);
  ::GetWindowRect(companion, &own);
  // An edit that ends at x 200 with its top at 50 puts the companion at (201, 50). A child window
  // needs that in its parent's client coordinates, a popup in screen coordinates.
  POINT at = {edit.right + 1, edit.top};
  if (parent != nullptr && (::GetWindowLongA(companion, GWL_STYLE) & WS_CHILD) != 0) ::ScreenToClient(parent, &at);
  ::SetWindowPos(companion, nullptr, at.x, at.y, own.right - own.left, own.bottom - own.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(companion, SW_SHOWNA);
  ::SetWindowPos(companion, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, kKeep);
  if (!onTop) return;
  ::RedrawWindow(companion, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);  // 0x105
  // The companion has just painted itself; validating the area beneath leaves it out of the
  // parent's pending paint.
  if (parent != nullptr) {
    RECT r;
    ::GetWindowRect(companion, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    ::ValidateRect(parent, &r);
  }
}

void EntryEditWindow::OnShowWindow(BOOL show, UINT status) {
  Default();
  // A status other than 0 means that the change does not come from a ShowWindow call but, for
  // example, from the owner being minimised; the companion then stays as it is.
  if (status == 0) ShowCompanion(show ? 1 : 0, 0);
}

void EntryEditWindow::OnLButtonDblClk(UINT, CPoint) {
  Default();
  if (::GetFocus() != m_hWnd) return;
  AppBase* app = AppBase::Instance();
  if (app != nullptr && app->IsCommandEnabled(kCommandStatement)) GetShellHost().PostCommand(kCommandStatement, 0, 0);
}

void EntryEditWindow::OnContextMenu(CWnd*, CPoint point) {
  HMENU handle = ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(kMenuFieldContext));
  if (handle == nullptr) handle = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kMenuFieldContext));
  if (handle == nullptr) return;
  CMenu menu;
  menu.Attach(handle);
  // From the keyboard: at the window's top left.
  if (point.x == -1 && point.y == -1) {
    RECT r;
    ::GetWindowRect(m_hWnd, &r);
    point = CPoint(r.left, r.top);
  }
  CWnd* main = AfxGetMainWnd();
  if (CMenu* popup = menu.GetSubMenu(0)) {
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, main != nullptr ? main : this);
  }
  menu.DestroyMenu();
}

int EntryEditWindow::IsLinked() {
  LinkedValueSource* link = LinkedValueSource::Get();
  FormInstance* instance = value_.GetInstance();
  return link != nullptr && instance != nullptr && link->IsLinked(instance, value_.GetField(), value_.GetSub()) ? 1
                                                                                                             : 0;
}

void EntryEditWindow::RefreshLinkedValue() {
  LinkedValueSource* link = LinkedValueSource::Get();
  FormInstance* instance = value_.GetInstance();
  if (link == nullptr || instance == nullptr) return;
  const uint16_t field = value_.GetField(), sub = value_.GetSub();
  CWnd* owner = GetParent();
  if (link->IsFixedSource(instance, field, sub)) {
    MessageBoxDialog box(StringText(kStringLinkedFixed).c_str(), MB_OK | MB_ICONINFORMATION);
    box.Run(owner);
    return;
  }
  // No is the default button, so a stray Enter keeps the present value. After a yes, a failed
  // reload or load also leaves the text alone.
  MessageBoxDialog ask(StringText(kStringLinkedReload).c_str(), MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
  if (ask.Run(owner) != IDYES) return;
  if (link->Reload(instance, field, sub) != kStatusOk) return;
  TextString text;
  if (value_.Load(text, instance, field, sub) != kStatusOk) return;
  SetText(text.Text());
  SetSel(0, -1);
  // The new text equals the stored value, so both marks are cleared; otherwise SyncEditWindow
  // would take it for typing.
  value_.SetDirty(0);
  SetModify(FALSE);
  if (AppBase* app = AppBase::Instance()) app->BroadcastMessage(kMsgFormInstanceDone, 0, LPARAM(instance));
}

StatusCode EntryEditWindow::Create(PageSite* site, CWnd* parent, const RECT& rect, FormInstance* instance,
                                   uint16_t field, uint16_t sub, UINT id) {
  site_ = site;
  if (status_ != kStatusOk) return status_;
  TextString text;
  StatusCode status = value_.Load(text, instance, field, sub);
  if (status != kStatusOk) return status;
  const bool right = value_.Type().formatClass >= 4 || value_.GetTypeCode() == 4;
  if (!CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", kEditStyle | (right ? ES_RIGHT : 0), rect, parent, id)) return 3;
  Bind(&value_);
  LimitText(value_.HasMaxLength() ? value_.MaxLength() : 0);
  SetText(text.Text());
  // part2_ lets OnChar and OnKeyDown accept input even when the value says that it is not
  // editable.
  if (const FieldEntry* entry = value_.GetEntry()) part2_ = entry->part2 ? 1 : 0;
  command_.reset(new (std::nothrow) BoundLinkedValueCommand(this));
  return kStatusOk;
}

BOOL EntryEditWindow::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (command_ && command_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return FieldValueEdit::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

StatusCode EntryEditWindow::SyncEditWindow() {
  if (GetSafeHwnd() == nullptr) return kStatusOk;
  const bool typing = GetModify() || value_.IsDirty() != 0;
  // Text being typed must survive a refresh. A read-only value is reloaded regardless.
  if (typing && !value_.IsReadOnly()) return kStatusOk;
  TextString text;
  StatusCode status = value_.Load(text, value_.GetInstance(), value_.GetField(), value_.GetSub());
  if (status != kStatusOk) return status;
  char shown[512] = "";
  ::GetWindowTextA(m_hWnd, shown, sizeof shown);
  if (std::string(shown) != (text.Text() != nullptr ? text.Text() : "")) SetText(text.Text());
  value_.SetDirty(0);
  SetModify(FALSE);
  return kStatusOk;
}

uint16_t EntryEditWindow::RefusalTextId() {
  // The hint from the value wins, then the text for calculated lines, and the general status text
  // comes last.
  const uint16_t hint = value_.UserStoreHint();
  if (hint != 0) return hint;
  if (!value_.IsEditable() && value_.State() != 0) return kStringCalculatedLine;
  return FieldStatusText(value_.GetTypeCode(), value_.GetKind(), value_.StatusFlags(), value_.StatusFlags2(),
                         value_.IsEditable() ? 1 : 0, value_.IsSwitchOn());
}

void EntryEditWindow::PostRefusal(uint16_t warning, StatusCode status) {
  if (site_ != nullptr) site_->SetActive(0);
  // Posted rather than sent, because OnKillFocus leads here and the focus cannot be set back
  // reliably until that change is over.
  PostMessage(kMsgEntryWarning, warning, LPARAM(status));
}

// Returns 1 when there is nothing to store or the store succeeded, and 0 when a refusal was
// posted.
int EntryEditWindow::CommitNow() {
  if (closing_ || GetSafeHwnd() == nullptr || !HasInput()) return 1;
  StatusCode status = kStatusOk;
  const uint16_t warning = Commit(&status);
  if (warning == 0 && status == kStatusOk) return 1;
  PostRefusal(warning, status);
  return 0;
}

LRESULT EntryEditWindow::OnEntryWarning(WPARAM wParam, LPARAM lParam) {
  SetFocus();
  // The warning number takes precedence; a bare error status gets a tip, a beep and the text
  // selected for retyping.
  if (wParam != 0) {
    ShowValueWarning(uint16_t(wParam));
  } else if (lParam != 0) {
    ShowTip(RefusalTextId(), nullptr);
    AfxMessageBeep(UINT(-1));
    SetSel(0, -1);
  }
  if (site_ != nullptr) site_->SetActive(1);
  return 1;
}

void EntryEditWindow::OnSetFocus(CWnd* oldWindow) {
  if (!focusedOnce_) {
    SetSel(0, -1);
    focusedOnce_ = 1;
  }
  FieldValueEdit::OnSetFocus(oldWindow);
}

void EntryEditWindow::OnKillFocus(CWnd* newWindow) {
  FieldValueEdit::OnKillFocus(newWindow);
  CWnd* workspace = site_ != nullptr ? site_->GetWorkspace() : nullptr;
  HWND next = newWindow != nullptr ? newWindow->GetSafeHwnd() : nullptr;
  // newWindow is null when another program takes the focus, so switching away does not commit
  // half-typed text; neither does a move outside the workspace.
  if (focusedOnce_ && workspace != nullptr && next != nullptr && IsInside(next, workspace->m_hWnd)) CommitNow();
}

void EntryEditWindow::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Enter (13) and Tab (9) also arrive as characters and are dropped, without a beep.
  if (nChar != VK_BACK && nChar < 0x20) return;
  if (value_.IsReadOnly()) {
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, kCommandOverride, 0);
    return;
  }
  if (IsLinked()) {
    RefreshLinkedValue();
    return;
  }
  if (!part2_ && !value_.IsEditable()) {
    AfxMessageBeep(UINT(-1));
    ShowTip(RefusalTextId(), nullptr);
    return;
  }
  // Backspace adds no character to format, so it goes to the edit control itself and the change is
  // marked by hand.
  if (nChar == VK_BACK) {
    Default();
    SetModify(TRUE);
    return;
  }
  FieldValueEdit::OnChar(nChar, nRepCnt, nFlags);
}

void EntryEditWindow::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Delete produces no WM_CHAR, so the refusals of OnChar are repeated here, with the linked value
  // asked first.
  if (nChar == VK_DELETE) {
    if (IsLinked()) {
      RefreshLinkedValue();
      return;
    }
    if (value_.IsReadOnly()) {
      if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, kCommandOverride, 0);
      return;
    }
    if (!part2_ && !value_.IsEditable()) {
      AfxMessageBeep(UINT(-1));
      ShowTip(RefusalTextId(), nullptr);
      return;
    }
  }
  // Tab, Enter and the arrows move between entries, not inside a form view.
  CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
  if (nChar == VK_DELETE) SetModify(TRUE);
}

UINT EntryEditWindow::OnGetDlgCode() { return PlainEditCode(); }

// ---------------------------------------------------------------- EntryShortEditWindow

BEGIN_MESSAGE_MAP(EntryShortEditWindow, FieldEditBox)
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_GETDLGCODE()
  ON_MESSAGE(kMsgEntryWarning, OnEntryWarning)
END_MESSAGE_MAP()

EntryShortEditWindow::EntryShortEditWindow(InputEntry* entry)
    : entry_(entry), format_(&status_, entry != nullptr && entry->GetValueType() != 0 ? entry->GetValueType() : 7) {
  // An entry that is null or has value type 0 is formatted as type 7.
  SetFormat(&format_);
}

EntryShortEditWindow::~EntryShortEditWindow() {
  closing_ = 1;
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

// The result is 4 without an entry and 3 when the window cannot be made. The window exists before
// the value is formatted, so a formatting error leaves it open and empty.
StatusCode EntryShortEditWindow::Create(const RECT& rect, UINT id) {
  if (status_ != kStatusOk) return status_;
  if (entry_ == nullptr) return 4;
  CWnd* parent = entry_->GetList()->GetPageController()->GetEntryParent();
  if (!CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", kEditStyle, rect, parent, id)) return 3;
  ValueRecord* value = entry_->GetList()->GetEngine()->GetVariableValue(entry_->GetVariableId());
  TextString text;
  StatusCode status = format_.Format(value, text, entry_->GetWidthChars());
  delete value;
  if (status != kStatusOk) return status;
  SetText(text.Text());
  return kStatusOk;
}

// Callers must set *status to kStatusOk first, since it is left untouched when there is no input,
// and must test both results: a failed read returns 0 with *status 3.
uint16_t EntryShortEditWindow::Commit(StatusCode* status) {
  if (GetSafeHwnd() == nullptr || !HasInput()) return 0;
  TextString text;
  if (!ReadText(text)) {
    *status = 3;
    return 0;
  }
  EditAction action;
  TextString whole(text);
  // Before parsing, the whole text is passed through the format in one piece, from 0 to its
  // length.
  format_.ApplyText(text, 0, uint16_t(text.Length()), whole, &action);
  ValueRecord* value = nullptr;
  uint16_t warning = 0;
  *status = format_.ParseValue(text, ValueContext(), &value, warning);
  // Warning 5 does not stop the value from being stored.
  if (warning == 5) warning = 0;
  if (*status == kStatusOk && warning == 0) {
    *status = entry_->GetList()->GetEngine()->SetVariableValue(entry_->GetVariableId(), value);
    // The value is handed over to SetVariableValue even when that fails, so it must not be deleted
    // below.
    value = nullptr;
    if (*status == kStatusOk) {
      format_.SetDirty(0);
      SetModify(FALSE);
    }
  }
  delete value;
  return warning;
}

int EntryShortEditWindow::CommitNow() {
  if (closing_) return 1;
  StatusCode status = kStatusOk;
  const uint16_t warning = Commit(&status);
  if (warning == 0 && status == kStatusOk) return 1;
  entry_->GetList()->GetPageController()->GetSite()->SetActive(0);
  PostMessage(kMsgEntryWarning, warning, LPARAM(status));
  return 0;
}

LRESULT EntryShortEditWindow::OnEntryWarning(WPARAM wParam, LPARAM) {
  SetFocus();
  if (wParam != 0) {
    ShowValueWarning(uint16_t(wParam));
  } else {
    // CommitNow posts only refusals, so a message without a warning stands for a failed status.
    AfxMessageBeep(UINT(-1));
    SetSel(0, -1);
  }
  entry_->GetList()->GetPageController()->GetSite()->SetActive(1);
  return 1;
}

void EntryShortEditWindow::OnSetFocus(CWnd* oldWindow) {
  if (!focusedOnce_) {
    SetSel(0, -1);
    focusedOnce_ = 1;
  }
  FieldEditBox::OnSetFocus(oldWindow);
}

void EntryShortEditWindow::OnKillFocus(CWnd* newWindow) {
  FieldEditBox::OnKillFocus(newWindow);
  HWND next = newWindow != nullptr ? newWindow->GetSafeHwnd() : nullptr;
  // Only a move to a sibling window commits here, where EntryEditWindow asks whether the window
  // lies inside the workspace.
  if (focusedOnce_ && next != nullptr && ::GetParent(next) == ::GetParent(m_hWnd)) CommitNow();
}

UINT EntryShortEditWindow::OnGetDlgCode() { return PlainEditCode(); }
