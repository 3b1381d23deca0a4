/*
 * Runs the frame and child windows of an MDI application on top of the system's MDICLIENT window.
 * The frame creates that client, and most operations on children are messages sent to it, so the
 * client keeps the record of which child is active and the code asks it each time instead of
 * caching the answer. Commands and accelerators are offered to the active child before the frame.
 * The menu bar follows activation: a child installs its own menu when it becomes active, and the
 * frame's default returns when none is left. The client must exist before a child can be created.
 */
#include "framework/MdiFrame.h"

#include "framework/App.h"
#include "framework/Menu.h"
#include "framework/ResourceIds.h"

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
  ON_COMMAND_EX(ID_WINDOW_ARRANGE, OnMDIWindowCmd)
  ON_COMMAND_EX(ID_WINDOW_CASCADE, OnMDIWindowCmd)
  ON_COMMAND_EX(ID_WINDOW_TILE_HORZ, OnMDIWindowCmd)
  ON_COMMAND_EX(ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
END_MESSAGE_MAP()

BOOL CMDIFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (cs.lpszClass == nullptr) cs.lpszClass = kAfxMDIFrame;
  return TRUE;
}

// The window menu is looked up in the menu already attached to the frame, so that menu has to be
// in place before the client is created.
BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, void*) {
  HMENU hMenu = ::GetMenu(m_hWnd);
  CMenu* pWindowMenu = CMenu::FromHandle(GetWindowMenuPopup(hMenu));
  return CreateClient(lpcs, pWindowMenu);
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu* pWindowMenu) {
  CLIENTCREATESTRUCT ccs = {};
  ccs.hWindowMenu = pWindowMenu->GetSafeHmenu();
  // Windows numbers the children upward from this id and uses the same ids for their entries in
  // the window menu, so other commands must stay clear of that range.
  ccs.idFirstChild = AFX_IDM_FIRST_MDICHILD;
  m_hWndMDIClient = ::CreateWindowExA(
      WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_HSCROLL | WS_VSCROLL |
          MDIS_ALLCHILDSTYLES,
      0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(uintptr_t(AFX_IDW_PANE_FIRST)),
      AfxGetInstanceHandle(), &ccs);
  return m_hWndMDIClient != nullptr;
}

// An MDI frame needs DefFrameProc in place of DefWindowProc: it handles picks from the window menu
// and resizes the client with the frame, for which it takes the client's handle.
LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefFrameProcA(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
  BOOL maximized = FALSE;
  HWND h = m_hWndMDIClient != nullptr
               ? reinterpret_cast<HWND>(::SendMessageA(m_hWndMDIClient, WM_MDIGETACTIVE, 0,
                                                       reinterpret_cast<LPARAM>(&maximized)))
               : nullptr;
  // The flag is written even when no child is active, and is then FALSE, so callers need not
  // initialise it.
  if (pbMaximized != nullptr) *pbMaximized = h != nullptr && maximized;
  // The permanent map is used so that no temporary wrapper is made; an active window that is not a
  // CMDIChildWnd object gives null.
  return DYNAMIC_DOWNCAST(CMDIChildWnd, CWnd::FromHandlePermanent(h));
}

void CMDIFrameWnd::MDIActivate(CWnd* pWnd) {
  ::SendMessageA(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pWnd->GetSafeHwnd()), 0);
}
void CMDIFrameWnd::MDICascade(int nType) { ::SendMessageA(m_hWndMDIClient, WM_MDICASCADE, WPARAM(nType), 0); }
void CMDIFrameWnd::MDITile(int nType) { ::SendMessageA(m_hWndMDIClient, WM_MDITILE, WPARAM(nType), 0); }
void CMDIFrameWnd::MDIIconArrange() { ::SendMessageA(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); }
void CMDIFrameWnd::MDIMaximize(CWnd* pWnd) {
  ::SendMessageA(m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(pWnd->GetSafeHwnd()), 0);
}
void CMDIFrameWnd::MDIRestore(CWnd* pWnd) {
  ::SendMessageA(m_hWndMDIClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(pWnd->GetSafeHwnd()), 0);
}
void CMDIFrameWnd::MDINext() { ::SendMessageA(m_hWndMDIClient, WM_MDINEXT, 0, 0); }

// Returns the frame menu that was replaced. The menu bar is not redrawn here, so the caller
// follows up with DrawMenuBar, as OnUpdateFrameMenu does.
CMenu* CMDIFrameWnd::MDISetMenu(CMenu* pFrameMenu, CMenu* pWindowMenu) {
  HMENU old = reinterpret_cast<HMENU>(::SendMessageA(
      m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(pFrameMenu->GetSafeHmenu()),
      reinterpret_cast<LPARAM>(pWindowMenu->GetSafeHmenu())));
  return CMenu::FromHandle(old);
}

void CMDIFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt) {
  // With a child active the choice of menu is the child's; passing it as its own pActivateWnd
  // selects the branch that installs its menu.
  if (CMDIChildWnd* pActive = MDIGetActive()) {
    pActive->OnUpdateFrameMenu(TRUE, pActive, hMenuAlt);
    return;
  }
  HMENU hMenu = hMenuAlt != nullptr ? hMenuAlt : m_hMenuDefault;
  if (hMenu == nullptr || m_hWndMDIClient == nullptr) return;
  ::SendMessageA(m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(hMenu),
                 reinterpret_cast<LPARAM>(GetWindowMenuPopup(hMenu)));
  ::DrawMenuBar(m_hWnd);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* pActive = MDIGetActive();
  return pActive != nullptr ? static_cast<CFrameWnd*>(pActive) : this;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The active child gets the first chance, so a command handled by both runs the child's handler,
  // and the frame sees just what the child declined.
  CMDIChildWnd* pActiveChild = MDIGetActive();
  if (pActiveChild != nullptr && pActiveChild->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    // Order sets priority: the MDI system keys such as Ctrl+F6 come first, then the active child's
    // table, then the frame's. Both tables are translated against the frame's window, so the
    // resulting WM_COMMAND arrives at the frame and reaches the child through OnCmdMsg.
    if (m_hWndMDIClient != nullptr && ::TranslateMDISysAccel(m_hWndMDIClient, pMsg)) return TRUE;
    CMDIChildWnd* pActive = MDIGetActive();
    if (pActive != nullptr && pActive->m_hAccelTable != nullptr &&
        ::TranslateAcceleratorA(m_hWnd, pActive->m_hAccelTable, pMsg)) {
      return TRUE;
    }
    if (m_hAccelTable != nullptr && ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg)) return TRUE;
  }
  return FALSE;
}

BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID) {
  switch (nID) {
    case ID_WINDOW_ARRANGE: MDIIconArrange(); return TRUE;
    case ID_WINDOW_CASCADE: MDICascade(); return TRUE;
    case ID_WINDOW_TILE_HORZ: MDITile(MDITILE_HORIZONTAL); return TRUE;
    case ID_WINDOW_TILE_VERT: MDITile(MDITILE_VERTICAL); return TRUE;
    default: return FALSE;
  }
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI) { pCmdUI->Enable(MDIGetActive() != nullptr); }

// ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
  ON_WM_MDIACTIVATE()
END_MESSAGE_MAP()

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (cs.lpszClass == nullptr) cs.lpszClass = kAfxFrameOrView;
  cs.style |= WS_CHILD;
  return TRUE;
}

BOOL CMDIChildWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                          const RECT& rect, CMDIFrameWnd* pParentWnd, void* pContext) {
  // Without a parent argument the application's main window is used, provided it is an MDI frame.
  if (pParentWnd == nullptr) pParentWnd = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
  if (pParentWnd == nullptr || pParentWnd->m_hWndMDIClient == nullptr || m_hWnd != nullptr) {
    // Failure here still runs PostNcDestroy, the hook where a frame object may delete itself, so a
    // caller must not touch the object after FALSE.
    PostNcDestroy();
    return FALSE;
  }
  AfxRegisterFrameworkClasses();
  CREATESTRUCTA cs = {};
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = LONG(dwStyle);
  cs.x = rect.left;
  cs.y = rect.top;
  // CW_USEDEFAULT in left or top stands for the matching extent too, because a subtraction from it
  // would be meaningless. Otherwise left 10 and right 210 give a width of 200.
  cs.cx = rect.left == LONG(CW_USEDEFAULT) ? int(CW_USEDEFAULT) : int(rect.right - rect.left);
  cs.cy = rect.top == LONG(CW_USEDEFAULT) ? int(CW_USEDEFAULT) : int(rect.bottom - rect.top);
  cs.hwndParent = pParentWnd->m_hWndMDIClient;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = pContext;
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  m_strTitle = lpszWindowName;
  MDICREATESTRUCTA mcs = {};
  mcs.szClass = cs.lpszClass;
  mcs.szTitle = cs.lpszName;
  mcs.hOwner = cs.hInstance;
  mcs.x = cs.x;
  mcs.y = cs.y;
  mcs.cx = cs.cx;
  mcs.cy = cs.cy;
  // The child is created hidden and unmaximised, and both states are applied below once the window
  // exists. They are read back from cs.style, so changes made by PreCreateWindow count as well.
  mcs.style = DWORD(cs.style) & ~(WS_MAXIMIZE | WS_VISIBLE);
  mcs.lParam = reinterpret_cast<LPARAM>(pContext);
  // The hook ties this object to the window while WM_MDICREATE is being processed, so messages
  // sent during creation already reach it. It must be removed straight after the send, or it could
  // catch an unrelated window.
  AfxHookWindowCreate(this);
  HWND hWnd = reinterpret_cast<HWND>(
      ::SendMessageA(pParentWnd->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  if (!AfxUnhookWindowCreate()) PostNcDestroy();
  if (hWnd == nullptr) return FALSE;
  if (cs.style & WS_MAXIMIZE) MDIMaximize();
  if (cs.style & WS_VISIBLE) {
    ::ShowWindow(hWnd, SW_SHOW);
    MDIActivate();
  }
  return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, void* pContext) {
  CString title;
  title.LoadString(nIDResource);
  // Only the text before the first newline of the resource string becomes the title:
  // "Drawing\nDoc" gives "Drawing".
  int nl = title.Find('\n');
  if (nl >= 0) title = title.Left(nl);
  HMENU hMenu = ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
  if (!Create(nullptr, title, dwDefaultStyle, rectDefault, DYNAMIC_DOWNCAST(CMDIFrameWnd, pParentWnd),
              pContext)) {
    // The menu has not been handed to the object yet, so it is freed here. Only locals are used on
    // this path, since Create may already have led to the object's deletion.
    if (hMenu != nullptr) ::DestroyMenu(hMenu);
    return FALSE;
  }
  m_hMenuShared = hMenu;
  LoadAccelTable(MAKEINTRESOURCEA(nIDResource));
  return TRUE;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
  // The child's parent is the MDICLIENT window, so the frame is two levels up.
  HWND hClient = ::GetParent(m_hWnd);
  return DYNAMIC_DOWNCAST(CMDIFrameWnd, CWnd::FromHandlePermanent(::GetParent(hClient)));
}

void CMDIChildWnd::MDIDestroy() {
  HWND hClient = ::GetParent(m_hWnd);
  ::SendMessageA(hClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
}
void CMDIChildWnd::MDIActivate() {
  ::SendMessageA(::GetParent(m_hWnd), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}
void CMDIChildWnd::MDIMaximize() {
  ::SendMessageA(::GetParent(m_hWnd), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}
void CMDIChildWnd::MDIRestore() {
  ::SendMessageA(::GetParent(m_hWnd), WM_MDIRESTORE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

BOOL CMDIChildWnd::DestroyWindow() {
  if (m_hWnd == nullptr) return FALSE;
  // The client must do the destroying so that it can activate another child and update the window
  // menu. No member is used afterwards, as the object may be gone by then.
  MDIDestroy();
  return TRUE;
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefMDIChildProcA(m_hWnd, message, wParam, lParam);
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG*) {
  // The MDI frame translates this child's accelerators (see CMDIFrameWnd).
  return FALSE;
}

void CMDIChildWnd::ActivateFrame(int nCmdShow) {
  BOOL bVisible = IsWindowVisible();
  // -1 means show the window as it is, except that a minimised one is restored.
  if (nCmdShow == -1) nCmdShow = IsIconic() ? SW_RESTORE : SW_SHOW;
  if (!bVisible || nCmdShow != SW_SHOW) ShowWindow(nCmdShow);
  CMDIFrameWnd* pFrame = GetMDIFrame();
  if (pFrame != nullptr && pFrame->MDIGetActive() != this) MDIActivate();
  BringWindowToTop();
}

void CMDIChildWnd::OnUpdateFrameMenu(BOOL bActive, CWnd* pActivateWnd, HMENU hMenuAlt) {
  CMDIFrameWnd* pFrame = GetMDIFrame();
  if (pFrame == nullptr) return;
  HMENU hMenu = nullptr;
  // Three cases: this child is becoming active and brings its menu; no child is taking over, so
  // the alternative or the frame's default is used; or another child is taking over, and setting a
  // menu here would just be overwritten.
  if (bActive && pActivateWnd == this) {
    hMenu = hMenuAlt != nullptr ? hMenuAlt : m_hMenuShared;
  } else if (pActivateWnd == nullptr) {
    hMenu = hMenuAlt;
  } else {
    return;  // another child takes over and sets its own menu
  }
  if (hMenu == nullptr) hMenu = pFrame->m_hMenuDefault;
  if (hMenu == nullptr) return;
  ::SendMessageA(pFrame->m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(hMenu),
                 reinterpret_cast<LPARAM>(pFrame->GetWindowMenuPopup(hMenu)));
  ::DrawMenuBar(pFrame->m_hWnd);
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*) {
  // The default procedure handles the activation before the menu is changed. In a switch from A to
  // B both children get this message: A finds B in pActivateWnd and leaves the menu alone, while B
  // installs its own. When the last child closes, pActivateWnd is null and the frame's default
  // menu returns.
  Default();
  OnUpdateFrameMenu(bActivate, pActivateWnd, nullptr);
}
