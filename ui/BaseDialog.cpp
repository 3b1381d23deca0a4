/*
 * Runs a dialog from creation to deletion and answers the messages that arrive in between. DoModal
 * serves a modal run, while CreateModeless records the caller's holder, and DestroyWindow,
 * OnDestroy and PostNcDestroy later take that dialog down in this order. holder_ and selfDeleting_
 * tell the two kinds apart, so both are set before the window is created. Tip messages are passed
 * on to tip_, which is null until OnInitDialog has run, and the attached panel window is reported
 * to the main window through document events.
 */
#include "ui/BaseDialog.h"

#include "framework/App.h"
#include "framework/Controls.h"
#include "kit/PanelWindow.h"
#include "kit/ShellHost.h"
#include "ui/TipWindow.h"

IMPLEMENT_DYNAMIC(BaseDialog, CDialog)

BEGIN_MESSAGE_MAP(BaseDialog, CDialog)
  ON_WM_DESTROY()
  ON_WM_SYSCOMMAND()
  ON_WM_VKEYTOITEM()
  ON_WM_CHARTOITEM()
  ON_WM_QUERYNEWPALETTE()
  ON_WM_PALETTECHANGED()
  ON_WM_ACTIVATE()
  ON_MESSAGE(kMsgAddTip, OnAddTip)
  ON_MESSAGE(kMsgRemoveTip, OnRemoveTip)
  ON_MESSAGE(kMsgShowTipNow, OnShowTipNow)
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

namespace {

CString LoadText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

}  // namespace

BaseDialog::BaseDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent), templateId_(templateId) {}

BaseDialog::~BaseDialog() {
  delete tip_;
  tip_ = nullptr;
}

StatusCode BaseDialog::SetTitle(const char* title) { return title_.AssignText(title); }

BOOL BaseDialog::OnInitDialog() {
  // Deleting first keeps a second run of the same object from leaking the earlier tip window. The
  // allocation may yield null, which is why the tip handlers test tip_.
  delete tip_;
  tip_ = new (std::nothrow) TipWindow(this);
  GetShellHost().SetTipOwner(m_hWnd, tip_);
  if (title_.Length() != 0) SetWindowText(title_.Text());
  Place(0, 0);
  return TRUE;
}

// Works out how far to shift the window and keeps its size. The rectangles are in screen
// coordinates, which MoveWindow expects for a top-level window but not for a child.
void BaseDialog::PlaceWindow(CWnd* window, int code, int useScreen) {
  if (window == nullptr || window->m_hWnd == nullptr) return;
  CRect d;
  window->GetWindowRect(&d);
  CRect f(0, 0, 0, 0);
  CWnd* main = AfxGetMainWnd();
  if (useScreen == 0 && main != nullptr && main->m_hWnd != nullptr && !main->IsIconic()) {
    main->GetWindowRect(&f);
  }
  if (f.IsRectEmpty()) f.SetRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  int dx = 0, dy = 0;
  switch (code) {
    case 0:
      // Centre minus centre: a frame from (100,100) to (900,700) and a 300 by 200 window at (0,0)
      // give dx = 400 + 100 - 150 = 350 and dy = 300 + 100 - 100 = 300.
      dx = f.Width() / 2 + f.left - d.Width() / 2 - d.left;
      dy = f.Height() / 2 + f.top - d.Height() / 2 - d.top;
      break;
    case 1: dx = f.left - d.left; dy = f.top - d.top; break;
    case 2: dx = f.right - d.right; dy = f.top - d.top; break;
    case 3: dx = f.right - d.right; dy = f.bottom - d.bottom; break;
    case 4: dx = f.left - d.left; dy = f.bottom - d.bottom; break;
    default: break;
  }
  d.OffsetRect(dx, dy);
  window->MoveWindow(&d, TRUE);
}

int BaseDialog::DoModal() {
  if (holder_ != nullptr) return IDCANCEL;
  CWnd* main = AfxGetMainWnd();
  HWND mainWnd = main != nullptr ? main->m_hWnd : nullptr;
  HWND focus = nullptr;
  bool disabled = false;
  // Only the run that disabled the main window enables it again. A dialog opened from another
  // modal one finds it disabled already and leaves it so for the outer run.
  if (mainWnd != nullptr && !(::GetWindowLongA(mainWnd, GWL_STYLE) & WS_DISABLED)) {
    focus = ::GetFocus();
    ::EnableWindow(mainWnd, FALSE);
    disabled = true;
  }
  int result = CDialog::DoModal();
  // Enabling comes before the focus, since a disabled window cannot take keyboard input. The
  // window that had the focus may have been destroyed meanwhile, hence the IsWindow test.
  if (disabled) {
    ::EnableWindow(mainWnd, TRUE);
    if (focus != nullptr && ::IsWindow(focus)) ::SetFocus(focus);
  }
  return result;
}

BOOL BaseDialog::CreateModeless(BaseDialog** holder, CWnd* parent) {
  // First the holder this dialog was created with, then the one passed in: either may name an open
  // dialog, which is fronted in place of a second creation.
  if (holder_ != nullptr && *holder_ != nullptr) {
    (*holder_)->BringWindowToTop();
    return TRUE;
  }
  if (holder != nullptr && *holder != nullptr && *holder != this) {
    (*holder)->BringWindowToTop();
    return TRUE;
  }
  holder_ = holder;
  if (holder != nullptr) *holder = this;
  // From here on PostNcDestroy deletes the object, so it must have been made with new.
  selfDeleting_ = true;
  BOOL created = Create(templateId_, parent);
  if (!created && holder_ != nullptr) {
    *holder_ = nullptr;
    holder_ = nullptr;
    selfDeleting_ = false;
  }
  return created;
}

int BaseDialog::AllowClose() { return 1; }
void BaseDialog::OnIdleUpdate() {}

LRESULT BaseDialog::OnKickIdle(WPARAM, LPARAM) {
  OnIdleUpdate();
  return 0;
}

void BaseDialog::Close() {
  if (!AllowClose()) return;
  // DestroyWindow can end in the deletion of this object, so nothing here may touch a member after
  // it.
  if (holder_ != nullptr || selfDeleting_) {
    DestroyWindow();
  } else {
    CDialog::OnCancel();
  }
}

BOOL BaseDialog::DestroyWindow() {
  // The attached window leaves its document's windows with the dialog: the
  // document would otherwise keep, and later delete, a window gone with it.
  AttachWindow(nullptr);
  return CDialog::DestroyWindow();
}

// Clearing the caller's holder lets the next CreateModeless through it open a new dialog. The tip
// owner is reset here because the destructor deletes tip_ later.
void BaseDialog::OnDestroy() {
  Default();
  GetShellHost().SetTipOwner(nullptr, nullptr);
  if (holder_ != nullptr && *holder_ != nullptr) *holder_ = nullptr;
  holder_ = nullptr;
}

void BaseDialog::PostNcDestroy() {
  if (selfDeleting_) delete this;
}

void BaseDialog::OnSysCommand(UINT nID, LPARAM) {
  // The system uses the low four bits of the command itself, so they are masked off: 0xF063 still
  // counts as SC_CLOSE (0xF060). This path does not ask AllowClose.
  if ((nID & 0xFFF0) == SC_CLOSE && selfDeleting_) {
    DestroyWindow();
    return;
  }
  Default();
}

int BaseDialog::ListBoxKey(UINT, CListBox* pListBox) {
  if (pListBox == nullptr) return int(Default());
  // The list box's own answer (-1 default action, -2 handled, or an item)
  // when it took the notification; the default action otherwise.
  LRESULT answer = -1;
  return CWnd::ReflectLastMsg(pListBox->m_hWnd, &answer) ? int(answer) : -1;
}

int BaseDialog::OnVKeyToItem(UINT, CListBox* pListBox, UINT) { return ListBoxKey(WM_VKEYTOITEM, pListBox); }
int BaseDialog::OnCharToItem(UINT, CListBox* pListBox, UINT) { return ListBoxKey(WM_CHARTOITEM, pListBox); }

BOOL BaseDialog::OnQueryNewPalette() { return GetShellHost().RealizePalette(this, 1) != 0 ? TRUE : FALSE; }

void BaseDialog::OnPaletteChanged(CWnd* pFocusWnd) {
  // Realizing again in answer to the dialog's own palette change could set off an endless round of
  // these messages, so in that case the main window is only repainted.
  if (pFocusWnd == nullptr || pFocusWnd->m_hWnd != m_hWnd) {
    GetShellHost().RealizePalette(this, 1);
    return;
  }
  CWnd* main = AfxGetMainWnd();
  if (main != nullptr && main->m_hWnd != nullptr) {
    ::RedrawWindow(main->m_hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
  }
}

void BaseDialog::OnActivate(UINT nState, CWnd*, BOOL) {
  if (attached_ != nullptr) {
    bool active = nState != WA_INACTIVE;
    // On deactivation the document is null and wParam is 0, but the window is still named. The
    // event can live on the stack because SendMessage returns only after it has been handled.
    DocumentEvent event = {active ? attached_->GetDocument() : nullptr, attached_, 0, nullptr, 0};
    CWnd* main = AfxGetMainWnd();
    if (main != nullptr && main->m_hWnd != nullptr) {
      ::SendMessageA(main->m_hWnd, kMsgDocumentEvent, active ? 1 : 0, reinterpret_cast<LPARAM>(&event));
    }
  }
  Default();
}

// The sender must allocate the record with new and leave it alone afterwards.
LRESULT BaseDialog::OnAddTip(WPARAM, LPARAM lParam) {
  TipRecord* record = reinterpret_cast<TipRecord*>(lParam);
  if (tip_ == nullptr) {
    delete record;  // handed over: nobody else will free it
    return 0;
  }
  tip_->AddRecord(record);
  return 0;
}

LRESULT BaseDialog::OnRemoveTip(WPARAM wParam, LPARAM lParam) {
  // The id is the signed low word, so 0xFFFF arrives as -1.
  if (tip_ != nullptr) tip_->RemoveRecords(reinterpret_cast<HWND>(lParam), int16_t(LOWORD(wParam)));
  return 0;
}

LRESULT BaseDialog::OnShowTipNow(WPARAM wParam, LPARAM lParam) {
  if (tip_ != nullptr) tip_->ShowNow(reinterpret_cast<HWND>(lParam), int16_t(LOWORD(wParam)));
  return 0;
}

// ---------------------------------------------------------------------------

int BaseDialog::GetCheck(int id) const {
  HWND h = ::GetDlgItem(m_hWnd, id);
  return h != nullptr ? int(::SendMessageA(h, BM_GETCHECK, 0, 0)) : 0;
}

void BaseDialog::SetCheck(int id, int state) {
  HWND h = ::GetDlgItem(m_hWnd, id);
  if (h != nullptr) ::SendMessageA(h, BM_SETCHECK, WPARAM(state), 0);
}

void BaseDialog::EnableControl(int id, uint16_t enable) {
  HWND h = ::GetDlgItem(m_hWnd, id);
  if (h != nullptr) ::EnableWindow(h, enable != 0);
}

namespace {

// The -1 for a missing control equals LB_ERR and CB_ERR, so callers need one test for both
// failures. Setting selection -1 clears a list and also answers -1.
int SendTo(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND h = ::GetDlgItem(dialog, id);
  return h != nullptr ? int(::SendMessageA(h, message, wParam, lParam)) : -1;
}

}  // namespace

int BaseDialog::GetListSelection(int id) const { return SendTo(m_hWnd, id, LB_GETCURSEL, 0, 0); }
int BaseDialog::SetListSelection(int id, int index) { return SendTo(m_hWnd, id, LB_SETCURSEL, WPARAM(index), 0); }
int BaseDialog::GetComboSelection(int id) const { return SendTo(m_hWnd, id, CB_GETCURSEL, 0, 0); }
int BaseDialog::SetComboSelection(int id, int index) { return SendTo(m_hWnd, id, CB_SETCURSEL, WPARAM(index), 0); }

// Index -1 appends at the end. The local string must outlive the send, as the message carries only
// a pointer to its text.
int BaseDialog::InsertListString(int id, int index, UINT stringId) {
  CString text = LoadText(stringId);
  return SendTo(m_hWnd, id, LB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(static_cast<LPCSTR>(text)));
}

int BaseDialog::InsertComboString(int id, int index, UINT stringId) {
  CString text = LoadText(stringId);
  return SendTo(m_hWnd, id, CB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(static_cast<LPCSTR>(text)));
}

// The old window leaves its document's list before the new one joins, so at most one is attached.
// If joining fails, attached_ stays null and no event is sent. Leaving sends no event either.
StatusCode BaseDialog::AttachWindow(PanelWindow* window) {
  if (attached_ != nullptr) {
    GetShellHost().RemoveDocumentWindow(attached_->GetDocument(), attached_);
    attached_ = nullptr;
  }
  if (window == nullptr) return kStatusOk;
  StatusCode status = GetShellHost().AddDocumentWindow(window->GetDocument(), window);
  if (status == kStatusOk) {
    attached_ = window;
    DocumentEvent event = {window->GetDocument(), window, 0, nullptr, 0};
    CWnd* main = AfxGetMainWnd();
    if (main != nullptr && main->m_hWnd != nullptr) {
      ::SendMessageA(main->m_hWnd, kMsgDocumentEvent, 1, reinterpret_cast<LPARAM>(&event));
    }
  }
  window->SetOwningDialog(this);
  return status;
}
