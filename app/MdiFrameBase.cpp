#include "app/MdiFrameBase.h"

#include <algorithm>
#include <cstring>

#include "app/AppBase.h"
#include "app/DocumentLink.h"
#include "kit/PanelFrame.h"
#include "kit/PanelWindow.h"
#include "ui/TipWindow.h"

ToolBarButtonList::ToolBarButtonList(StatusCode* status, uint16_t resourceId, HMODULE module) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(resourceId), MAKEINTRESOURCEA(10));
  HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) {
    *status = 10250;
    return;
  }
  Read(data, SizeofResource(module, found));
  *status = 0;
}

ToolBarButtonList::ToolBarButtonList(StatusCode* status, const void* data, size_t size) {
  Read(data, size);
  *status = 0;
}

void ToolBarButtonList::Read(const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i + 1 < size; i += 2) {
    uint16_t token;
    std::memcpy(&token, bytes + i, 2);
    if (token == 0xFFFF) break;
    ids_.push_back(token);
  }
}

void ControlBarList::Add(CControlBar* bar) {
  if (bar != nullptr && std::find(bars_.begin(), bars_.end(), bar) == bars_.end()) bars_.push_back(bar);
}

void ControlBarList::Remove(CControlBar* bar) {
  bars_.erase(std::remove(bars_.begin(), bars_.end(), bar), bars_.end());
}

int ControlBarList::RouteCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  for (CControlBar* bar : bars_)
    if (bar->OnCmdMsg(id, code, extra, info)) return 1;
  return 0;
}

void ControlBarList::TakeSpace(RECT* rect) const {
  for (CControlBar* bar : bars_) {
    HWND w = bar->GetSafeHwnd();
    if (w == nullptr) continue;
    RECT r;
    ::GetWindowRect(w, &r);
    const DWORD bits = (::GetWindowLongA(w, GWL_STYLE) >> 8) & 0xFF;
    if ((bits & 0x82) != 0) rect->bottom -= r.bottom - r.top;
    else if ((bits & 0x28) != 0) rect->top += r.bottom - r.top;
    else if ((bits & 0x14) != 0) rect->left += r.right - r.left;
    else if ((bits & 0x41) != 0) rect->right -= r.right - r.left;
  }
}

IMPLEMENT_DYNAMIC(ToolBarBase, CToolBar)
IMPLEMENT_DYNAMIC(ProgramToolBar, ToolBarBase)

BOOL ToolBarHelper::Create(CToolBar* bar, CWnd* parent, uint16_t bitmapId, const uint32_t* ids, uint32_t count,
                           DWORD style, UINT id) {
  if (!bar->Create(parent, style | CBRS_TOOLTIPS | CBRS_FLYBY, id) || !bar->LoadBitmap(bitmapId)) return FALSE;
  std::vector<UINT> buttons(ids, ids + count);
  const BOOL result = bar->SetButtons(buttons.data(), int(buttons.size()));
  AddButtonTips(bar, ids, count);
  return result;
}

int ToolBarHelper::IsVisible(CToolBar* bar) {
  return bar != nullptr && bar->GetSafeHwnd() != nullptr && (bar->GetStyle() & WS_VISIBLE) != 0 ? 1 : 0;
}

int ToolBarHelper::Show(CToolBar* bar, int show) {
  const int old = IsVisible(bar);
  if (bar == nullptr || bar->GetSafeHwnd() == nullptr || (old != 0) == (show != 0)) return old;
  bar->ShowWindow(show != 0 ? SW_SHOW : SW_HIDE);
  if (CFrameWnd* frame = bar->GetParentFrame()) frame->RecalcLayout();
  return old;
}

int ToolBarHelper::Toggle(CToolBar* bar) { return Show(bar, IsVisible(bar) ? 0 : 1); }

void ToolBarHelper::UpdateCheck(CToolBar* bar, CCmdUI* cmdUI) { cmdUI->SetCheck(IsVisible(bar)); }

void ToolBarHelper::AddButtonTips(CToolBar* bar, const uint32_t* ids, uint32_t count) {
  CWnd* frame = bar->GetParentFrame();
  if (frame == nullptr || frame->GetSafeHwnd() == nullptr) return;
  frame->SendMessage(kMsgRemoveTip, 0xFFFF, reinterpret_cast<LPARAM>(bar->GetSafeHwnd()));
  for (uint32_t i = 0; i < count; ++i) {
    if (ids[i] == 0) continue;
    RECT r;
    bar->GetItemRect(int(i), &r);
    if (IsRectEmpty(&r)) continue;
    auto* record = new (std::nothrow) TipRecord;
    if (record == nullptr) return;
    record->toolWindow = bar->GetSafeHwnd();
    record->controlId = static_cast<int16_t>(ids[i]);
    record->stringId = static_cast<int32_t>(ids[i]);
    record->area = r;
    frame->SendMessage(kMsgAddTip, 0, reinterpret_cast<LPARAM>(record));
  }
}

IMPLEMENT_DYNAMIC(MdiFrameBase, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(MdiFrameBase, CMDIFrameWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_CLOSE()
  ON_WM_QUERYENDSESSION()
  ON_WM_ENDSESSION()
  ON_WM_ACTIVATE()
  ON_WM_ACTIVATEAPP()
  ON_WM_QUERYNEWPALETTE()
  ON_WM_PALETTECHANGED()
  ON_WM_WININICHANGE()
  ON_WM_SYSCOLORCHANGE()
  ON_WM_ENTERIDLE()
  ON_MESSAGE(kMsgDocumentEvent, OnDocumentEvent)
  ON_MESSAGE(kMsgOpenWindow, OnCreateChildWindow)
  ON_MESSAGE(kMsgAddTip, OnAddTip)
  ON_MESSAGE(kMsgRemoveTip, OnRemoveTips)
  ON_MESSAGE(kMsgShowTipNow, OnShowTip)
  ON_MESSAGE(2028, OnApplyTitle)
  ON_COMMAND(kCmdCloseAllWindows, OnCloseAll)
  ON_UPDATE_COMMAND_UI(kCmdCloseAllWindows, OnUpdateCloseAll)
END_MESSAGE_MAP()

MdiFrameBase::MdiFrameBase() = default;

MdiFrameBase::~MdiFrameBase() {
  if (ownsToolBar_) delete toolBar_;
  delete tips_;
  handlers_.Remove(nullptr);
}

void MdiFrameBase::GetTitleText(CString& title) {
  title.Empty();
  if (titleId_ != 0xFFFF) title.LoadString(titleId_);
}

BOOL MdiFrameBase::CreateFrame(uint16_t titleId, uint16_t menuId, DWORD style, const RECT& rect,
                               LPCSTR className) {
  titleId_ = titleId;
  CString title;
  GetTitleText(title);
  return Create(className, title, style & ~WS_VISIBLE, rect, nullptr, MAKEINTRESOURCEA(menuId), 0, nullptr);
}

int MdiFrameBase::OnCreate(LPCREATESTRUCT cs) {
  const int result = CMDIFrameWnd::OnCreate(cs);
  if (result == -1) return result;
  defaultMenu_ = ::GetMenu(GetSafeHwnd());
  currentMenu_ = defaultMenu_;
  tips_ = new (std::nothrow) TipWindow(this);
  return result;
}

StatusCode MdiFrameBase::CreateToolBar(uint16_t bitmapId, const uint32_t* ids, uint32_t count) {
  auto* bar = new ProgramToolBar;
  if (bar == nullptr) return 3;
  if (!ToolBarHelper::Create(bar, this, bitmapId, ids, count, 0x50002800, 0xE800)) {
    if (bar->GetSafeHwnd() != nullptr) bar->DestroyWindow();
    delete bar;
    return 25011;
  }
  controlBars_.Add(bar);
  if (ownsToolBar_) delete toolBar_;
  toolBar_ = bar;
  ownsToolBar_ = true;
  currentBar_ = bar;
  RecalcLayout();
  return 0;
}

void MdiFrameBase::SetDefaultToolBar(CToolBar* bar) {
  if (ownsToolBar_ && toolBar_ != bar) delete toolBar_;
  toolBar_ = bar;
  ownsToolBar_ = false;
  currentBar_ = bar;
}

void MdiFrameBase::TakeBars(CommandBarSet* set, CommandBarSet** bars, CToolBar** toolBar, uint16_t* accel) {
  DocumentLink& link = GetDocumentLink();
  *bars = set;
  *toolBar = set != nullptr ? link.GetToolBar(set) : nullptr;
  *accel = set != nullptr ? link.GetAcceleratorId(set) : 0xFFFF;
}

LRESULT MdiFrameBase::OnDocumentEvent(WPARAM wParam, LPARAM lParam) {
  const auto* event = reinterpret_cast<const DocumentEvent*>(lParam);
  if (event == nullptr) return 0;
  DocumentLink& link = GetDocumentLink();
  DocumentObject* doc = GetShellHost().GetActiveDocument();
  CWnd* win = doc != nullptr ? link.GetActiveWindow(doc) : nullptr;
  if (wParam != 0) {
    if (event->window != nullptr && win != nullptr && event->window != win) link.ActivateWindow(win, 0);
    if (event->document != nullptr && doc != nullptr && event->document != doc) link.ActivateDocument(doc, 0);
    if (event->document != nullptr && event->document != doc)
      TakeBars(link.ActivateDocument(event->document, 1), &documentBars_, &documentToolBar_, &documentAccel_);
    if (event->window != nullptr && event->window != win)
      TakeBars(link.ActivateWindow(event->window, 1), &windowBars_, &windowToolBar_, &windowAccel_);
  } else {
    if (win != nullptr && win == event->window) {
      link.ActivateWindow(win, 0);
      TakeBars(nullptr, &windowBars_, &windowToolBar_, &windowAccel_);
    }
    if (doc != nullptr && doc == event->document) {
      link.ActivateDocument(doc, 0);
      TakeBars(nullptr, &documentBars_, &documentToolBar_, &documentAccel_);
    }
    if (event->refresh == 0) return 0;
  }
  if (event->commandBars != nullptr)
    TakeBars(event->commandBars, &documentBars_, &documentToolBar_, &documentAccel_);
  if (event->windowFlag != 0 && event->window != nullptr)
    TakeBars(link.ActivateWindow(event->window, 1), &windowBars_, &windowToolBar_, &windowAccel_);
  ApplyMenu();
  ApplyToolBar();
  ApplyAccelerators();
  return 0;
}

void MdiFrameBase::ApplyMenu() {
  DocumentLink& link = GetDocumentLink();
  HMENU menu = windowBars_ != nullptr ? link.GetMenu(windowBars_) : nullptr;
  if (menu == nullptr && documentBars_ != nullptr) menu = link.GetMenu(documentBars_);
  if (menu == nullptr) menu = defaultMenu_;
  if (menu == nullptr || menu == currentMenu_ || m_hWndMDIClient == nullptr) return;
  // The default menu keeps its own Window popup too, so the children's list
  // never stays in the menu of a set that may go.
  ::SendMessageA(m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(menu),
                 reinterpret_cast<LPARAM>(GetWindowMenuPopup(menu)));
  // The MDI client keeps the frame menu it believes in place; make sure.
  if (::GetMenu(GetSafeHwnd()) != menu) ::SetMenu(GetSafeHwnd(), menu);
  ::DrawMenuBar(GetSafeHwnd());
  currentMenu_ = menu;
  // Children activated later fall back on the menu now installed.
  m_hMenuDefault = menu;
}

void MdiFrameBase::OnUpdateFrameMenu(HMENU hMenuAlt) {
  CMDIFrameWnd::OnUpdateFrameMenu(hMenuAlt != nullptr ? hMenuAlt : currentMenu_);
}

void MdiFrameBase::ApplyToolBar() {
  CToolBar* wanted = windowToolBar_ != nullptr ? windowToolBar_ : documentToolBar_ != nullptr ? documentToolBar_
                                                                                             : toolBar_;
  if (wanted == currentBar_) return;
  CToolBar* old = currentBar_;
  const int visible = old != nullptr ? ToolBarHelper::IsVisible(old) : 1;
  if (wanted != nullptr && wanted->GetSafeHwnd() != nullptr) ::SetParent(wanted->GetSafeHwnd(), GetSafeHwnd());
  if (visible != 0) {
    if (old != nullptr && old->GetSafeHwnd() != nullptr) old->ShowWindow(SW_HIDE);
    if (wanted != nullptr && wanted->GetSafeHwnd() != nullptr) wanted->ShowWindow(SW_SHOWNORMAL);
  }
  if (old != nullptr && old->GetSafeHwnd() != nullptr) ::SetParent(old->GetSafeHwnd(), nullptr);
  if (old != nullptr) controlBars_.Remove(old);
  if (wanted != nullptr) controlBars_.Add(wanted);
  currentBar_ = wanted;
  if (AppBase* app = AppBase::Instance()) app->SetMetricsWindow(wanted);
  RecalcLayout(TRUE);
}

void MdiFrameBase::ApplyAccelerators() {
  uint16_t id = windowAccel_ != 0xFFFF ? windowAccel_ : documentAccel_;
  if (id == 0xFFFF) id = defaultAccel_;
  if (id == 0xFFFF || id == currentAccel_) return;
  HACCEL table = ::LoadAcceleratorsA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id));
  if (table == nullptr) return;
  currentAccel_ = id;
  if (m_hAccelTable != nullptr && m_hAccelTable != table) ::DestroyAcceleratorTable(m_hAccelTable);
  m_hAccelTable = table;
}

void MdiFrameBase::RefreshCommandBars() {
  ApplyMenu();
  ApplyToolBar();
  OnUpdateFrameMenu(nullptr);
}

BOOL MdiFrameBase::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  DocumentObject* doc = GetShellHost().GetActiveDocument();
  if (doc != nullptr) {
    CCmdTarget* target = GetDocumentLink().CommandTarget(doc);
    if (target != nullptr && target->OnCmdMsg(id, code, extra, info)) return TRUE;
  }
  if (controlBars_.RouteCommand(id, code, extra, info) != 0) return TRUE;
  if (handlers_.RouteCommand(id, code, extra, info) != 0) return TRUE;
  return CMDIFrameWnd::OnCmdMsg(id, code, extra, info);
}

BOOL MdiFrameBase::PreTranslateMessage(MSG* msg) {
  if (tips_ != nullptr && ((msg->message >= 0x200 && msg->message <= 0x209) ||
                           (msg->message >= 0x100 && msg->message <= 0x108) || msg->message == WM_NCMOUSEMOVE))
    tips_->RelayEvent(msg);
  if (msg->message == WM_KEYDOWN && AppBase::Instance() != nullptr &&
      AppBase::Instance()->IsPaneSwitchKey(UINT(msg->wParam)) != 0) {
    for (HWND w = ::GetWindow(GetSafeHwnd(), GW_CHILD); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
      char name[64];
      ::GetClassNameA(w, name, sizeof name);
      if (::IsWindowVisible(w) && _stricmp(name, "MDIClient") != 0 && _stricmp(name, TOOLBARCLASSNAMEA) != 0 &&
          _stricmp(name, STATUSCLASSNAMEA) != 0) {
        ::SetFocus(w);
        return TRUE;
      }
    }
  }
  return CMDIFrameWnd::PreTranslateMessage(msg);
}

void MdiFrameBase::OnSize(UINT type, int cx, int cy) {
  CMDIFrameWnd::OnSize(type, cx, cy);
  if (m_hWndMDIClient == nullptr) return;
  for (HWND w = ::GetWindow(m_hWndMDIClient, GW_CHILD); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT))
    ::SendMessageA(w, 2030, 0, 0);
}

void MdiFrameBase::OnEnterIdle(UINT reason, CWnd* window) {
  CMDIFrameWnd::OnEnterIdle(reason, window);
  if (reason == 0 && window != nullptr && window->GetSafeHwnd() != nullptr) window->SendMessage(2033, 0, 0);
}

void MdiFrameBase::SaveFocus() {
  HWND focus = ::GetFocus();
  savedFocus_ = focus != nullptr && ::IsChild(GetSafeHwnd(), focus) ? focus : nullptr;
}

void MdiFrameBase::RestoreFocus() {
  if (savedFocus_ != nullptr && ::IsWindow(savedFocus_)) ::SetFocus(savedFocus_);
  else savedFocus_ = nullptr;
}

void MdiFrameBase::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CMDIFrameWnd::OnActivate(state, other, minimized);
  if (state != WA_INACTIVE && !minimized) RestoreFocus();
  else SaveFocus();
}

void MdiFrameBase::OnActivateApp(BOOL active, DWORD thread) {
  CMDIFrameWnd::OnActivateApp(active, thread);
  if (active && !IsIconic()) RestoreFocus();
  else SaveFocus();
}

BOOL MdiFrameBase::OnQueryNewPalette() {
  return GetShellHost().RealizePalette(this, 1) != 0 ? TRUE : FALSE;
}

void MdiFrameBase::OnPaletteChanged(CWnd* focus) {
  if (focus == this) {
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
  } else {
    GetShellHost().RealizePalette(this, 1);
  }
}

void MdiFrameBase::SendToDocumentWindows(UINT message, WPARAM wParam, LPARAM lParam) {
  AppBase* app = AppBase::Instance();
  if (app == nullptr) return;
  const std::vector<DocumentObject*> documents = app->Documents();
  for (DocumentObject* doc : documents) GetDocumentLink().SendToWindows(doc, message, wParam, lParam);
}

void MdiFrameBase::OnWinIniChange(LPCSTR section) {
  if (AppBase* app = AppBase::Instance()) app->RefreshMetrics();
  SendToDocumentWindows(WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(section));
}

void MdiFrameBase::OnSysColorChange() {
  if (AppBase* app = AppBase::Instance()) app->RefreshMetrics();
  SendToDocumentWindows(WM_SYSCOLORCHANGE, 0, 0);
}

int MdiFrameBase::QueryClose() {
  AppBase* app = AppBase::Instance();
  DocumentObject* doc = app != nullptr ? app->GetActiveDocument() : nullptr;
  if (doc == nullptr) return 1;
  int proceed = 1;
  if (GetDocumentLink().SaveIfModified(doc, &proceed) == 0) return 1;
  return proceed;
}

void MdiFrameBase::OnClose() {
  if (QueryClose() == 0) return;
  if (AppBase* app = AppBase::Instance()) app->CloseAllDocuments();
  CMDIFrameWnd::OnClose();
}

BOOL MdiFrameBase::OnQueryEndSession() { return QueryClose() != 0 ? TRUE : FALSE; }

void MdiFrameBase::OnEndSession(BOOL ending) {
  if (ending) {
    if (AppBase* app = AppBase::Instance()) app->CloseAllDocuments();
    DestroyWindow();
    return;
  }
  CMDIFrameWnd::OnEndSession(ending);
}

void MdiFrameBase::CloseAllChildren() {
  for (;;) {
    CMDIChildWnd* active = MDIGetActive();
    if (active == nullptr || active->GetSafeHwnd() == nullptr) return;
    HWND before = active->GetSafeHwnd();
    if (::SendMessageA(before, WM_CLOSE, 0, 0) != 0) return;
    CMDIChildWnd* now = MDIGetActive();
    // A child that answers 0 but stays has refused.
    if (now != nullptr && now->GetSafeHwnd() == before) return;
  }
}

void MdiFrameBase::OnCloseAll() { CloseAllChildren(); }

void MdiFrameBase::OnUpdateCloseAll(CCmdUI* cmdUI) { cmdUI->Enable(MDIGetActive() != nullptr); }

LRESULT MdiFrameBase::OnCreateChildWindow(WPARAM, LPARAM lParam) {
  const auto* request = reinterpret_cast<const WindowOpenRequest*>(lParam);
  auto* panel = request != nullptr ? dynamic_cast<PanelWindow*>(request->window) : nullptr;
  if (panel == nullptr) return 0;
  if (request->value > 1) return 0;  // 25003: no such kind of frame
  PanelFrame* frame = panel->CreateFrame(int(request->value));
  if (frame == nullptr) return 0;  // 3
  // A frame whose window cannot be made deletes itself (25005).
  if (!frame->CreateFrameWindow(request->value == 1 ? request->text : "", this)) return 0;
  frame->Frame()->ActivateFrame(-1);
  return 1;
}

LRESULT MdiFrameBase::OnAddTip(WPARAM, LPARAM lParam) {
  auto* record = reinterpret_cast<TipRecord*>(lParam);
  if (tips_ == nullptr) {
    delete record;
    return 0;
  }
  tips_->AddRecord(record);
  return 0;
}

LRESULT MdiFrameBase::OnRemoveTips(WPARAM wParam, LPARAM lParam) {
  if (tips_ != nullptr)
    tips_->RemoveRecords(reinterpret_cast<HWND>(lParam), wParam == 0xFFFF ? -1 : static_cast<int16_t>(wParam));
  return 0;
}

LRESULT MdiFrameBase::OnShowTip(WPARAM wParam, LPARAM lParam) {
  if (tips_ != nullptr) tips_->ShowNow(reinterpret_cast<HWND>(lParam), static_cast<int16_t>(wParam));
  return 0;
}

LRESULT MdiFrameBase::OnApplyTitle(WPARAM, LPARAM) {
  CString title;
  GetTitleText(title);
  SetWindowText(title);
  return 0;
}
