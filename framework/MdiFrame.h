#pragma once
// MDI frames: CMDIFrameWnd with its MDI client (m_hWndMDIClient, id
// AFX_IDW_PANE_FIRST) and CMDIChildWnd.
//
// Routing of a command the MDI frame receives: the active MDI child's
// OnCmdMsg first (its active view, the child frame's own map, then the
// application), then the MDI frame's own routing (its active view, its own
// map, the application). The first handler ends it. Accelerators: the MDI
// system keys (Ctrl+F4, Ctrl+F6), then the active child's table, then the
// frame's, all translated as commands to the MDI frame.
// Differs from MFC: WM_COMMAND is not first sent to the child's window
// procedure; the routing above is the only path, so each target is asked once
// per route (the application twice when the child's route does not end it).
#include <windows.h>

#include "framework/Frame.h"

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIFrameWnd)
 public:
  HWND m_hWndMDIClient = nullptr;

  // Makes the MDI client with pWindowMenu as the popup the children are
  // listed in (child ids from AFX_IDM_FIRST_MDICHILD).
  virtual BOOL CreateClient(LPCREATESTRUCT lpCreateStruct, CMenu* pWindowMenu);
  // The active child's object (null when none or when it has none); the
  // flag tells whether it is maximized.
  CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
  void MDIActivate(CWnd* pWndActivate);
  void MDICascade(int nType = 0);
  void MDITile(int nType = MDITILE_HORIZONTAL);
  void MDIIconArrange();
  void MDIMaximize(CWnd* pWnd);
  void MDIRestore(CWnd* pWnd);
  void MDINext();
  // WM_MDISETMENU; returns the previous frame menu.
  CMenu* MDISetMenu(CMenu* pFrameMenu, CMenu* pWindowMenu);

  BOOL OnCreateClient(LPCREATESTRUCT lpcs, void* pContext) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnUpdateFrameMenu(HMENU hMenuAlt) override;
  CFrameWnd* GetActiveFrame() override;

  // ID_WINDOW_ARRANGE, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT.
  afx_msg BOOL OnMDIWindowCmd(UINT nID);
  afx_msg void OnUpdateMDIWindowCmd(CCmdUI* pCmdUI);

  DECLARE_MESSAGE_MAP()
};

class CMDIChildWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIChildWnd)
 public:
  HMENU m_hMenuShared = nullptr;  // the frame's menu while this child is active (null: default)

  // Made by the MDI client of pParentWnd (the main window when null). The
  // style may add WS_VISIBLE, WS_MAXIMIZE and the caption bits; WS_CHILD is
  // always there.
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName,
                      DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                      const RECT& rect = rectDefault, CMDIFrameWnd* pParentWnd = nullptr,
                      void* pContext = nullptr);
  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_CHILD | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, void* pContext = nullptr) override;
  CMDIFrameWnd* GetMDIFrame() const;
  void MDIDestroy();
  void MDIActivate();
  void MDIMaximize();
  void MDIRestore();

  void ActivateFrame(int nCmdShow = -1) override;
  BOOL DestroyWindow() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The frame's menu for this child's activation (m_hMenuShared), or the
  // default when the last child goes.
  virtual void OnUpdateFrameMenu(BOOL bActive, CWnd* pActivateWnd, HMENU hMenuAlt);
  using CFrameWnd::OnUpdateFrameMenu;

  afx_msg void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);

  DECLARE_MESSAGE_MAP()
};
