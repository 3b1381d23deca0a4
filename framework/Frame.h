#pragma once
// Frame windows: CFrameWnd (main or popup frame) with its control bars,
// accelerators, menu and command routing.
//
// Command routing of a frame (OnCmdMsg): the active view (SetActiveView; any
// CWnd, which may route on to its document in its own OnCmdMsg), then the
// frame's own map, then the application. A frame receives WM_INITMENUPOPUP
// for its menus and updates each item through that routing
// (ON_UPDATE_COMMAND_UI); with m_bAutoMenuEnable, items whose command has no
// handler are greyed. A menu or accelerator command whose update handler
// disables it is not run.
//
// Layout (RecalcLayout): every child control bar, in child order, takes its
// side of the client area by its CBRS_ALIGN_* bits (see ControlBar.h); the
// child with id AFX_IDW_PANE_FIRST (the view or the MDI client) gets the rest.
//
// Frames delete themselves when their window is destroyed (PostNcDestroy):
// make them with new. Destroying the application's main window posts WM_QUIT.
#include <windows.h>

#include <vector>

#include "framework/Wnd.h"

class CControlBar;
class CMenu;
class CCmdTarget;

// Updates each item of a popup menu through the target's routing
// (ON_UPDATE_COMMAND_UI); a popup item takes its first command's state. With
// autoDisable, items below 0xF000 whose command has no handler are greyed.
void AfxUpdateMenuItems(CMenu* pMenu, CCmdTarget* pTarget, BOOL autoDisable);

enum : DWORD {
  FWS_ADDTOTITLE = 0x00008000,  // the frame's title gets " - " and the document's name
  FWS_PREFIXTITLE = 0x00004000,
  FWS_SNAPTOBARS = 0x00002000,
};

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  static const CRect rectDefault;  // CW_USEDEFAULT position and size

  CFrameWnd();
  ~CFrameWnd() override;

  HACCEL m_hAccelTable = nullptr;
  HMENU m_hMenuDefault = nullptr;   // the menu of the frame when nothing overrides it
  BOOL m_bAutoMenuEnable = TRUE;
  UINT m_nIDHelp = 0;

  // lpszMenuName names a menu resource of the current resource module
  // (MAKEINTRESOURCE(id)); FALSE when it is missing or the window cannot be
  // made (the object has then deleted itself unless the window was never tied).
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName,
                      DWORD dwStyle = WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                      CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
                      DWORD dwExStyle = 0, void* pContext = nullptr);
  // Title from string nIDResource (up to its first '\n'), menu, accelerators
  // and icon from the resources of the same id.
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = nullptr, void* pContext = nullptr);
  BOOL LoadAccelTable(LPCSTR lpszResourceName);

  virtual void RecalcLayout(BOOL bNotify = TRUE);
  // Shows the frame (-1: SW_SHOW, or SW_RESTORE when iconic) and brings it up.
  virtual void ActivateFrame(int nCmdShow = -1);
  // Puts the frame's menu in place (hMenuAlt, or m_hMenuDefault).
  virtual void OnUpdateFrameMenu(HMENU hMenuAlt);
  virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
  // The popup holding the Window commands (ID_WINDOW_*), or null.
  virtual HMENU GetWindowMenuPopup(HMENU hMenuBar);
  virtual CFrameWnd* GetActiveFrame();
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, void* pContext);

  CWnd* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CWnd* pViewNew, BOOL bNotify = TRUE);
  void SetTitle(LPCSTR lpszTitle) { m_strTitle = lpszTitle; }
  CString GetTitle() const { return m_strTitle; }

  // The status line (the bar with id AFX_IDW_STATUS_BAR) pane 0.
  CWnd* GetMessageBar();
  void SetMessageText(LPCSTR lpszText);
  void SetMessageText(UINT nID);
  CControlBar* GetControlBar(UINT nID);
  void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);

  BOOL IsFrameWnd() const override { return TRUE; }
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void PostNcDestroy() override;

  // Every frame object alive (idle processing updates the visible ones).
  static const std::vector<CFrameWnd*>& AllFrames();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
  afx_msg void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
  afx_msg BOOL OnBarCheck(UINT nID);
  afx_msg void OnUpdateKeyIndicator(CCmdUI* pCmdUI);
  // Tooltip text of a toolbar button: the part after '\n' of the string
  // whose id is the button's command (TTN_NEEDTEXTA/W).
  afx_msg void OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);

  DECLARE_MESSAGE_MAP()

 protected:
  CWnd* m_pViewActive = nullptr;
  CString m_strTitle;
  BOOL m_bInRecalcLayout = FALSE;
};
