#include "framework/Frame.h"

#include <algorithm>

#include "framework/App.h"
#include "framework/ControlBar.h"
#include "framework/Menu.h"
#include "framework/ResourceIds.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

namespace {

std::vector<CFrameWnd*>& FrameList() {
  static std::vector<CFrameWnd*> frames;
  return frames;
}

// Width or height of rect, keeping CW_USEDEFAULT as it is.
int Extent(LONG from, LONG to) {
  if (from == LONG(CW_USEDEFAULT)) return int(CW_USEDEFAULT);
  return int(to - from);
}

}  // namespace

const std::vector<CFrameWnd*>& CFrameWnd::AllFrames() { return FrameList(); }

CFrameWnd::CFrameWnd() { FrameList().push_back(this); }

CFrameWnd::~CFrameWnd() {
  auto& frames = FrameList();
  frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
}

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_CLOSE()
  ON_WM_SETFOCUS()
  ON_WM_INITMENUPOPUP()
  ON_WM_MENUSELECT()
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
  ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
  ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
  ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
  ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
  ON_NOTIFY_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
  ON_NOTIFY_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                       const RECT& rect, CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle,
                       void* pContext) {
  HMENU hMenu = nullptr;
  if (lpszMenuName != nullptr) {
    hMenu = ::LoadMenuA(AfxGetResourceHandle(), lpszMenuName);
    if (hMenu == nullptr) {
      PostNcDestroy();
      return FALSE;
    }
  }
  m_strTitle = lpszWindowName;
  if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                Extent(rect.left, rect.right), Extent(rect.top, rect.bottom),
                pParentWnd->GetSafeHwnd(), hMenu, pContext)) {
    if (hMenu != nullptr) ::DestroyMenu(hMenu);
    return FALSE;
  }
  m_hMenuDefault = hMenu;
  return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, void* pContext) {
  CString title;
  title.LoadString(nIDResource);
  int nl = title.Find('\n');
  if (nl >= 0) title = title.Left(nl);
  HICON hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
  LPCSTR cls = kAfxFrameOrView;
  if (hIcon != nullptr) {
    cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)),
                              reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), hIcon);
  }
  if (!Create(cls, title, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCEA(nIDResource), 0,
              pContext)) {
    return FALSE;
  }
  LoadAccelTable(MAKEINTRESOURCEA(nIDResource));
  return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR lpszResourceName) {
  if (m_hAccelTable != nullptr) return FALSE;
  m_hAccelTable = ::LoadAcceleratorsA(AfxGetResourceHandle(), lpszResourceName);
  return m_hAccelTable != nullptr;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (cs.lpszClass == nullptr) cs.lpszClass = kAfxFrameOrView;
  return TRUE;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, void*) { return TRUE; }

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (Default() == -1) return -1;
  if (!OnCreateClient(lpCreateStruct, lpCreateStruct->lpCreateParams)) return -1;
  RecalcLayout();
  return 0;
}

void CFrameWnd::OnSize(UINT nType, int, int) {
  Default();
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnClose() { DestroyWindow(); }

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
  if (m_pViewActive != nullptr && m_pViewActive->m_hWnd != nullptr) {
    m_pViewActive->SetFocus();
  } else {
    CWnd::OnSetFocus(pOldWnd);
  }
}

void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::RecalcLayout(BOOL) {
  if (m_bInRecalcLayout || m_hWnd == nullptr) return;
  m_bInRecalcLayout = TRUE;
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
  m_bInRecalcLayout = FALSE;
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
  if (nCmdShow == -1) nCmdShow = IsIconic() ? SW_RESTORE : SW_SHOW;
  ShowWindow(nCmdShow);
  if (::IsWindowVisible(m_hWnd)) BringWindowToTop();
}

void CFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt) {
  HMENU hMenu = hMenuAlt != nullptr ? hMenuAlt : m_hMenuDefault;
  if (hMenu != nullptr && ::GetMenu(m_hWnd) != hMenu) ::SetMenu(m_hWnd, hMenu);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL) {
  CString now;
  GetWindowText(now);
  if (now != m_strTitle) SetWindowText(m_strTitle);
}

HMENU CFrameWnd::GetWindowMenuPopup(HMENU hMenuBar) {
  if (hMenuBar == nullptr) return nullptr;
  int n = ::GetMenuItemCount(hMenuBar);
  for (int i = n - 1; i >= 0; --i) {
    HMENU hPopup = ::GetSubMenu(hMenuBar, i);
    if (hPopup == nullptr) continue;
    int m = ::GetMenuItemCount(hPopup);
    for (int j = 0; j < m; ++j) {
      UINT id = ::GetMenuItemID(hPopup, j);
      if (id >= ID_WINDOW_NEW && id <= 0xE13F) return hPopup;
    }
  }
  return nullptr;
}

CFrameWnd* CFrameWnd::GetActiveFrame() { return this; }

void CFrameWnd::SetActiveView(CWnd* pViewNew, BOOL) { m_pViewActive = pViewNew; }

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  CWnd* pView = m_pViewActive;
  if (pView != nullptr && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* pApp = AfxGetApp();
  return pApp != nullptr && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable != nullptr) {
    // Accelerators act for the top-level frame that holds the focus window.
    if (::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg)) return TRUE;
  }
  return FALSE;
}

void AfxUpdateMenuItems(CMenu* pMenu, CCmdTarget* pTarget, BOOL autoDisable) {
  if (pMenu == nullptr || pTarget == nullptr) return;
  CCmdUI state;
  state.m_pMenu = pMenu;
  state.m_nIndexMax = pMenu->GetMenuItemCount();
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = pMenu->GetMenuItemID(int(state.m_nIndex));
    if (state.m_nID == 0) continue;  // separator
    if (state.m_nID == UINT(-1)) {
      // A popup item: its first command decides whether it is enabled.
      state.m_pSubMenu = pMenu->GetSubMenu(int(state.m_nIndex));
      if (state.m_pSubMenu == nullptr) continue;
      state.m_nID = state.m_pSubMenu->GetMenuItemID(0);
      if (state.m_nID == 0 || state.m_nID == UINT(-1)) continue;
      state.DoUpdate(pTarget, FALSE);
    } else {
      state.m_pSubMenu = nullptr;
      state.DoUpdate(pTarget, autoDisable && state.m_nID < 0xF000);
    }
    // A handler may have removed items (the recent-file list): keep in step.
    UINT nCount = pMenu->GetMenuItemCount();
    if (nCount < state.m_nIndexMax) {
      state.m_nIndex -= (state.m_nIndexMax - nCount);
      while (state.m_nIndex < nCount && pMenu->GetMenuItemID(int(state.m_nIndex)) == state.m_nID) {
        state.m_nIndex++;
      }
    }
    state.m_nIndexMax = nCount;
  }
}

void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu) {
  if (bSysMenu || pMenu == nullptr) return;
  AfxUpdateMenuItems(pMenu, this, m_bAutoMenuEnable);
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
  if (nFlags == 0xFFFF && hSysMenu == nullptr) {
    SetMessageText(AFX_IDS_IDLEMESSAGE);
  } else if (!(nFlags & (MF_POPUP | MF_SEPARATOR)) && nItemID != 0) {
    SetMessageText(nItemID);
  }
  Default();
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) { return 0; }

CWnd* CFrameWnd::GetMessageBar() { return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE); }

void CFrameWnd::SetMessageText(LPCSTR lpszText) {
  SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CFrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, nID, 0); }

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  CWnd* pBar = GetMessageBar();
  CStatusBar* pStatus = DYNAMIC_DOWNCAST(CStatusBar, pBar);
  if (pStatus == nullptr) return 0;
  CString text;
  if (lParam != 0) {
    text = reinterpret_cast<LPCSTR>(lParam);
  } else if (wParam != 0) {
    text.LoadString(UINT(wParam));
    int nl = text.Find('\n');
    if (nl >= 0) text = text.Left(nl);
  }
  pStatus->SetPaneText(0, text);
  return 0;
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
  return DYNAMIC_DOWNCAST(CControlBar, GetDescendantWindow(int(nID), TRUE));
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
  if (pBar == nullptr) return;
  pBar->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
  if (!bDelay) RecalcLayout();
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
  CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
  if (pBar == nullptr) {
    pCmdUI->ContinueRouting();
    return;
  }
  pCmdUI->SetCheck((pBar->GetStyle() & WS_VISIBLE) != 0);
}

BOOL CFrameWnd::OnBarCheck(UINT nID) {
  CControlBar* pBar = GetControlBar(nID);
  if (pBar == nullptr) return FALSE;
  ShowControlBar(pBar, (pBar->GetStyle() & WS_VISIBLE) == 0, FALSE);
  return TRUE;
}

void CFrameWnd::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
  UINT nID = UINT(pNMHDR->idFrom);
  if (pNMHDR->code == TTN_NEEDTEXTA && (reinterpret_cast<NMTTDISPINFOA*>(pNMHDR)->uFlags & TTF_IDISHWND)) {
    nID = UINT(::GetDlgCtrlID(reinterpret_cast<HWND>(pNMHDR->idFrom)));
  }
  CString text;
  if (nID != 0 && text.LoadString(nID)) {
    int nl = text.Find('\n');
    text = nl >= 0 ? text.Mid(nl + 1) : CString();
  }
  if (pNMHDR->code == TTN_NEEDTEXTA) {
    NMTTDISPINFOA* p = reinterpret_cast<NMTTDISPINFOA*>(pNMHDR);
    lstrcpynA(p->szText, text, int(sizeof p->szText));
    p->lpszText = p->szText;
  } else {
    NMTTDISPINFOW* p = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, p->szText, int(sizeof p->szText / sizeof(WCHAR)));
    p->lpszText = p->szText;
  }
  *pResult = 0;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI) {
  int vk = pCmdUI->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL
           : pCmdUI->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK : VK_SCROLL;
  pCmdUI->Enable(::GetKeyState(vk) & 1);
}
