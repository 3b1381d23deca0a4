/*
 * Builds dialogs around a form view that is created while the dialog starts. OnInitDialog asks the
 * subclass for the view through CreateContent, wraps it in a ContentFrame and shortens the dialog
 * by whatever height CreateContent gave back. While the dialog runs, messages about leaving the
 * view end in MoveFocus, and FormGridDialog passes its row buttons on to the view. OnDestroy takes
 * the view down before the frame that holds it. The fate of the edited instance is decided last,
 * in FormGridDialog's destructor, from the discard flag and the stored values.
 */
#include "fields/FormGridDialog.h"

#include <new>

#include "app/AppBase.h"
#include "document/FormInstance.h"
#include "fields/FieldCell.h"
#include "fields/FieldGrid.h"
#include "fields/FieldTable.h"
#include "framework/App.h"
#include "framework/TestHook.h"
#include "kit/ShellHost.h"
#include "render/PageRenderer.h"
#include "render/ResourceString.h"
#include "ui/MessageBox.h"

IMPLEMENT_DYNAMIC(ContentFrame, CWnd)
IMPLEMENT_DYNAMIC(SharedDialog, BaseDialog)
IMPLEMENT_DYNAMIC(FormEditDialog, SharedDialog)
IMPLEMENT_DYNAMIC(FormGridDialog, SharedDialog)

namespace {

enum : int { kFrameWidth = 3, kContentInset = 10 };
enum : UINT { kViewControlId = 0xFFFF };

CString LoadText(UINT id) {
  ResourceString text;
  text.Load(id);
  // The text is copied, because the ResourceString ends with this function. A missing text gives
  // an empty string.
  return CString(text.Text() != nullptr ? text.Text() : "");
}

UINT DlgCode(CWnd* w) { return static_cast<UINT>(w->SendMessage(WM_GETDLGCODE, 0, 0)); }

}  // namespace

// ContentFrame ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(ContentFrame, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

void ContentFrame::OnSetFocus(CWnd*) {
  // The dialog's Tab onto the frame goes on into the content.
  if (child_ != nullptr && ::IsWindow(child_)) ::SetFocus(child_);
}

BOOL ContentFrame::CreateFrame(CWnd* dialog, DWORD style, const RECT& rect, UINT id) {
  // Without a class name MFC supplies its own default window class.
  return CreateEx(0, nullptr, "", style, rect, dialog, id);
}

void ContentFrame::SetChild(CWnd* window) {
  // Just the handle is kept, and the window still belongs to the dialog. Null forgets the child.
  // Once the frame exists, the child fills it inside the border: a client area of 206 by 106
  // leaves 200 by 100 at (3, 3).
  child_ = window != nullptr ? window->GetSafeHwnd() : nullptr;
  if (child_ == nullptr || m_hWnd == nullptr) return;
  RECT r;
  GetClientRect(&r);
  ::SetParent(child_, m_hWnd);
  ::MoveWindow(child_, kFrameWidth, kFrameWidth, r.right - 2 * kFrameWidth, r.bottom - 2 * kFrameWidth, TRUE);
}

// Reported as erased so that nothing is filled behind the content, which would flicker; OnPaint
// draws the border and the child covers the rest.
BOOL ContentFrame::OnEraseBkgnd(CDC*) { return TRUE; }

void ContentFrame::OnPaint() {
  CPaintDC dc(this);
  RECT r;
  GetClientRect(&r);
  HBRUSH shadow = ::GetSysColorBrush(COLOR_BTNSHADOW);
  HBRUSH face = ::GetSysColorBrush(COLOR_BTNFACE);
  RECT band = r;
  ::FrameRect(dc.m_hDC, &band, shadow);
  // One shadow line lies outermost, followed by kFrameWidth - 1 = 2 lines in the face colour, each
  // one pixel further in.
  for (int i = 1; i < kFrameWidth; ++i) {
    ::InflateRect(&band, -1, -1);
    ::FrameRect(dc.m_hDC, &band, face);
  }
}

// SharedDialog ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(SharedDialog, BaseDialog)
  ON_MESSAGE(kMsgTabPastEnd, OnTabPastEnd)
  ON_MESSAGE(kMsgViewEscape, OnViewEscape)
  ON_MESSAGE(kMsgFocusEntering, OnFocusEntering)
  ON_COMMAND(kCmdForwarded, OnForwardCommand)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
// Shared by the dialogs of the whole program and read in OnInitDialog, so a change does not reach
// dialogs already open.
DialogViewHandlerMaker g_viewHandlerMaker = nullptr;
}  // namespace

void SetDialogViewHandlerMaker(DialogViewHandlerMaker maker) { g_viewHandlerMaker = maker; }

SharedDialog::SharedDialog(DocumentObject* document, FormInstance* instance, UINT templateId)
    : BaseDialog(templateId, nullptr), document_(document), instance_(instance) {}

// OnDestroy leaves both pointers null, and the deletes then do nothing; they matter for a dialog
// whose OnDestroy did not run.
SharedDialog::~SharedDialog() {
  delete content_;
  delete frame_;
}

RECT SharedDialog::GetControlRect(int id) {
  RECT r{0, 0, 0, 0};
  CWnd* control = GetDlgItem(id);
  if (control == nullptr || control->GetSafeHwnd() == nullptr) return r;
  control->GetWindowRect(&r);
  ScreenToClient(&r);
  return r;
}

BOOL SharedDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  RECT client;
  GetClientRect(&client);
  const RECT bottom = GetControlRect(kControlContentBottom);
  const int h = bottom.bottom - bottom.top;
  // The bottom control's height and two insets are kept free below. A client area of 400 by 300
  // with a control 25 high gives (10, 10) to (390, 255).
  RECT rect{kContentInset, kContentInset, client.right - kContentInset, client.bottom - h - 2 * kContentInset};
  // CreateContent may shorten rect; the difference from this copy is what the dialog gives up
  // below.
  const RECT kept = rect;
  content_ = CreateContent(rect);
  if (content_ == nullptr) {
    // A modeless dialog goes away through its close, a modal one ends.
    BaseDialog::Close();
    return FALSE;
  }
  content_->SetInDialog(1);
  // The view's own commands (its zoom).
  if (g_viewHandlerMaker != nullptr) content_->Handlers().Add(g_viewHandlerMaker(content_));
  AttachWindow(content_);
  frame_ = new (std::nothrow) ContentFrame;
  if (frame_ != nullptr) {
    RECT r;
    content_->GetWindowRect(&r);
    ScreenToClient(&r);
    ::InflateRect(&r, kFrameWidth, kFrameWidth);
    // The frame copies the view's style, WS_TABSTOP included, so that Tab can stop on it and pass
    // the focus in. The scroll bars stay with the view.
    const DWORD style = (content_->GetStyle() | WS_CHILD | WS_VISIBLE) & ~(WS_HSCROLL | WS_VSCROLL);
    if (frame_->CreateFrame(this, style, r, static_cast<UINT>(content_->GetDlgCtrlID()))) {
      // First in the dialog's tab order.
      frame_->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      frame_->SetChild(content_);
    } else {
      // The dialog goes on without a frame; MoveFocus copes with the view being a direct child.
      delete frame_;
      frame_ = nullptr;
    }
  }
  content_->ShowWindow(SW_SHOWNA);
  // An area 245 high that came back as 205 makes the window 40 pixels shorter.
  const int shrink = (kept.bottom - kept.top) - (rect.bottom - rect.top);
  if (shrink > 0) {
    RECT window;
    GetWindowRect(&window);
    window.bottom -= shrink;
    CWnd* parent = GetParent();
    // MoveWindow takes a child window's position in its parent's coordinates, a top-level window's
    // in screen coordinates.
    if (parent != nullptr && (GetStyle() & WS_CHILD) != 0) parent->ScreenToClient(&window);
    MoveWindow(window.left, window.top, window.right - window.left, window.bottom - window.top, TRUE);
    CenterWindow(nullptr);
  }
  // FALSE keeps the dialog manager from setting the focus to a control itself.
  return FALSE;
}

void SharedDialog::OnDestroy() {
  // The view and its frame go with the dialog.
  if (content_ != nullptr) {
    AttachWindow(nullptr);
    // The view leaves its document's windows here, whichever way the dialog
    // went (the base's DestroyWindow has already taken it out once;
    // removing it again does nothing).
    GetShellHost().RemoveDocumentWindow(content_->GetDocument(), content_);
    if (content_->GetSafeHwnd() != nullptr) content_->DestroyWindow();
    delete content_;
    content_ = nullptr;
  }
  // The frame follows the view because it is the view's parent: destroyed first, it would take the
  // view's window with it.
  if (frame_ != nullptr) {
    if (frame_->GetSafeHwnd() != nullptr) frame_->DestroyWindow();
    delete frame_;
    frame_ = nullptr;
  }
  BaseDialog::OnDestroy();
}

void SharedDialog::OnForwardCommand() {
  HWND focus = ::GetFocus();
  if (PrintAbortGuard::OpenCancelWindow() != nullptr) {
    MessageBoxDialog box(LoadText(kTextWaitForPrinting), MB_OK);
    box.Run(this);
  } else {
    GetShellHost().SendCommand(kCmdForwarded, 0, 0);
  }
  // The command may have destroyed the window that had the focus, so the handle is tested before
  // the focus goes back.
  if (focus != nullptr && ::IsWindow(focus) && ::GetFocus() != focus) ::SetFocus(focus);
}

int SharedDialog::MoveFocus(int backward) {
  if (content_ == nullptr || content_->GetSafeHwnd() == nullptr) return 0;
  CWnd* parent = content_->GetParent();
  if (parent == nullptr) return 0;
  // The search starts from the dialog's own child: the frame when the view sits in one, otherwise
  // the view.
  HWND from = parent->m_hWnd == m_hWnd ? content_->m_hWnd : parent->m_hWnd;
  HWND next = ::GetNextDlgTabItem(m_hWnd, from, backward ? TRUE : FALSE);
  // If the search finds nothing new, or a window inside the content, it starts over from the
  // dialog's first tab stop, or its last when going backward. If that also leads back to the
  // content, the focus stays and the result is 0.
  if (next == nullptr || next == from || ::IsChild(from, next)) next = ::GetNextDlgTabItem(m_hWnd, nullptr, backward);
  if (next == nullptr || next == from || ::IsChild(from, next)) return 0;
  CWnd* target = CWnd::FromHandle(next);
  const UINT code = DlgCode(target);
  // Text is selected whole, as the dialog manager does when Tab reaches an edit control.
  if (code & DLGC_HASSETSEL) ::SendMessageA(next, EM_SETSEL, 0, -1);
  ::SetFocus(next);
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    HWND first = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
    HWND def = nullptr;
    // Walks the tab stops to find the button now drawn as default. The search wraps round, so
    // coming back to the first one ends it. The two styles are then exchanged, which leaves a
    // single default button among them.
    for (HWND w = first; w != nullptr;) {
      if (::SendMessageA(w, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
        def = w;
        break;
      }
      w = ::GetNextDlgTabItem(m_hWnd, w, FALSE);
      if (w == first) break;
    }
    if (def != nullptr && def != next) {
      ::SendMessageA(def, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      ::SendMessageA(next, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
  }
  return 1;
}

LRESULT SharedDialog::OnTabPastEnd(WPARAM wParam, LPARAM) { return MoveFocus(wParam != 0 ? 1 : 0); }

// Esc in the view moves the focus forward to the dialog's next tab stop; it does not close the
// dialog here.
LRESULT SharedDialog::OnViewEscape(WPARAM, LPARAM) { return MoveFocus(0); }

LRESULT SharedDialog::OnFocusEntering(WPARAM, LPARAM) {
  // Shift+Tab into the view starts at its last field.
  return (::GetKeyState(VK_SHIFT) & 0x8000) != 0 ? 1 : 0;
}

// FormEditDialog -------------------------------------------------------------

BEGIN_MESSAGE_MAP(FormEditDialog, SharedDialog)
  ON_COMMAND(kControlContentBottom, OnHelp)
  ON_COMMAND(IDHELP, OnHelp)
END_MESSAGE_MAP()

FormEditDialog::FormEditDialog(DocumentObject* document, FormInstance* instance, UINT templateId)
    : SharedDialog(document, instance, templateId) {}

FieldGridWindow* FormEditDialog::CreateContent(RECT& rect) {
  StatusCode st = 0;
  FieldEditOptions options;
  options.horizontalBar = 0;
  FieldGridWindow* view = new (std::nothrow) FieldGridWindow(&st, document_, instance_,
                                                             FieldGridWindow::kViewDialog, options);
  if (view == nullptr) return nullptr;
  // The constructor reports failure through st, so an object can exist and still be unusable. It
  // is deleted here, and the null result makes OnInitDialog close the dialog. A view that is
  // returned belongs to SharedDialog.
  if (st != 0 || !view->Create(nullptr, "", WS_CHILD | WS_TABSTOP | WS_VSCROLL, rect, this, kViewControlId)) {
    delete view;
    return nullptr;
  }
  SetWindowText(LoadText(kTextFormEditTitle));
  return view;
}

void FormEditDialog::Close() {
  if (closing_) return;
  DestroyWindow();
}

BOOL FormEditDialog::DestroyWindow() {
  if (closing_) return FALSE;
  // Set before the base destroys the window, so a close request arriving during the teardown finds
  // it and returns.
  closing_ = 1;
  return BaseDialog::DestroyWindow();
}

void FormEditDialog::OnHelp() { GetShellHost().ShowHelpTopic(kHelpFormEdit); }

// FormGridDialog -------------------------------------------------------------

BEGIN_MESSAGE_MAP(FormGridDialog, SharedDialog)
  ON_COMMAND(kControlContentBottom, OnHelp)
  ON_COMMAND(IDHELP, OnHelp)
END_MESSAGE_MAP()

FormGridDialog::FormGridDialog(DocumentObject* document, FormInstance* instance, UINT templateId)
    : SharedDialog(document, instance, templateId) {}

FormGridDialog::~FormGridDialog() {
  if (instance_ == nullptr) return;
  // A statement left without an entry, or discarded, does not stay on its line.
  bool keep = false;
  const ValueStore& values = instance_->Values();
  for (uint16_t i = 0; i < values.SlotCount() && !keep; ++i) {
    const FieldObject& slot = values.SlotAt(i);
    // One entered or transferred value is enough to keep the instance, and the loop stops there. A
    // form holding just calculated totals is removed even after OK.
    keep = slot.IsSet() && (slot.state & (kStateEntered | kStateTransferred)) != 0;
  }
  if (keep && !discarded_) return;
  // Read before Remove, after which the instance can no longer be asked.
  FormInstance* parent = instance_->GetParent();
  AppBase* app = AppBase::Instance();
  // Announced before the removal so that views can let go of the pointer. The update message for
  // the parent follows just when Remove succeeded.
  if (app != nullptr) app->BroadcastMessage(kMsgInstanceClosing, 0, reinterpret_cast<LPARAM>(instance_));
  StatusCode st = 0;
  instance_->Remove(st);
  instance_ = nullptr;
  if (app != nullptr && st == 0) app->BroadcastMessage(kMsgFormUpdated, 0, reinterpret_cast<LPARAM>(parent));
}

FieldGridWindow* FormGridDialog::CreateGridWindow(StatusCode* status) {
  FieldEditOptions options;
  options.horizontalBar = 0;
  return new (std::nothrow) FieldGridWindow(status, document_, instance_, FieldGridWindow::kViewDialog, options);
}

FieldGridWindow* FormGridDialog::CreateContent(RECT& rect) {
  StatusCode st = 0;
  FieldGridWindow* view = CreateGridWindow(&st);
  if (view == nullptr) return nullptr;
  if (st != 0 || !view->Create(nullptr, "", WS_CHILD | WS_TABSTOP | WS_VSCROLL, rect, this, kViewControlId)) {
    delete view;
    return nullptr;
  }
  // A page shorter than the room: the controls below move up by the difference.
  PageRenderer* page = view->GetRenderer();
  RECT client;
  view->GetClientRect(&client);
  int16_t w = 0, h = 0;
  CClientDC dc(view);
  if (page != nullptr && page->GetPageSize(&dc, w, h) == 0) {
    int16_t ml = 0, mr = 0, mt = 0, mb = 0;
    page->GetMargins(ml, mr, mt, mb);
    const int room = client.bottom - mt - mb;
    // The unused height: a client area of 300 with margins of 10 and 10 leaves 280, and a page 200
    // high gives d = 80. If the page size is unknown or fills the room, the layout stays.
    const int d = room - h;
    if (h > 0 && d > 0) {
      for (CWnd* child = GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
        if (child->GetSafeHwnd() == view->m_hWnd) continue;
        RECT r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        child->MoveWindow(r.left, r.top - d, r.right - r.left, r.bottom - r.top, TRUE);
      }
      // The shorter rectangle also tells OnInitDialog how much to take off the dialog's height.
      rect.bottom -= d;
      view->MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    }
  }
  SetWindowText(LoadText(kTextFormGridTitle));
  // content_ is still null here, since OnInitDialog stores it after this returns. Both buttons
  // therefore start disabled and take their real state at a later update.
  UpdateTableButtons();
  return view;
}

void FormGridDialog::UpdateTableButtons() {
  bool insert = false, remove = false;
  FieldGrid* grid = content_ != nullptr ? content_->GetFieldGrid() : nullptr;
  TableFieldCell* table = grid != nullptr ? grid->GetTableField() : nullptr;
  TableSource* source = table != nullptr ? table->GetSource() : nullptr;
  FieldCell* cell = grid != nullptr ? grid->GetActiveCell() : nullptr;
  if (source != nullptr) {
    insert = source->TableTest();
    StatusCode st = 0;
    // Deleting needs an open cell in a numbered row; sub 0 is a position without one.
    remove = cell != nullptr && cell->GetSub() != 0 && source->RowTest(cell->GetSub(), &st) && st == 0;
  }
  for (auto [id, on] : {std::pair<int, bool>{kCmdInsertRow, insert}, {kCmdDeleteRow, remove}}) {
    CWnd* control = GetDlgItem(id);
    if (control == nullptr || control->GetSafeHwnd() == nullptr) continue;
    const bool enabled = control->IsWindowEnabled() != FALSE;
    // This runs on every idle pass, so the control is touched just when its state has to change.
    if (on != enabled) control->EnableWindow(on ? TRUE : FALSE);
  }
}

void FormGridDialog::OnIdleUpdate() {
  BaseDialog::OnIdleUpdate();
  UpdateTableButtons();
}

BOOL FormGridDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if ((id == kCmdInsertRow || id == kCmdDeleteRow) && content_ != nullptr) {
    // The table's commands run on the view's open row; the focus goes back there.
    content_->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
    UpdateTableButtons();
    // The cell is fetched after the command, because rebuilding the rows may have opened a
    // different one.
    if (FieldGrid* grid = content_->GetFieldGrid()) {
      if (FieldCell* cell = grid->GetActiveCell()) cell->Select(0);
    }
    return TRUE;
  }
  return SharedDialog::OnCommand(wParam, lParam);
}

void FormGridDialog::OnOK() {
  if (content_ != nullptr && content_->CommitEdit() != 0) return;
  SharedDialog::OnOK();
}

void FormGridDialog::OnDiscard() {
  const CString text = LoadText(kTextDiscardStatement);
  // OnCancel comes here too, so cancelling asks the same question. Any answer but OK leaves the
  // dialog open and the instance as it was.
  if (AfxShowMessageBox(m_hWnd, text, AfxGetAppName(), MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return;
  // This just marks the instance; the removal waits for the destructor, when the view is gone.
  discarded_ = 1;
  // The view's open input goes with the discarded instance.
  if (content_ != nullptr) {
    if (FieldGrid* grid = content_->GetFieldGrid()) grid->ShowActive(0);
  }
  EndDialog(IDCANCEL);
}

void FormGridDialog::OnHelp() { GetShellHost().ShowHelpTopic(kHelpFormGrid); }

int RunFormGridDialog(DocumentObject* document, FormInstance* instance, uint16_t field, uint16_t sub) {
  if (instance == nullptr) return -1;
  // Set before the dialog exists, so that the view is built with the position in place. Field 0
  // keeps the instance's current position and ignores sub.
  if (field != 0) instance->SetPosition(field, sub);
  FormGridDialog dialog(document, instance);
  // The result is taken before the dialog object is destroyed, so the removal in its destructor is
  // done by the time the caller sees the value.
  return dialog.DoModal();
}
