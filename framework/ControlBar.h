#pragma once
// Control bars: windows along an edge of their frame's client area.
//
// A bar's CBRS_* bits live in m_dwStyle, not in the window style. In
// RecalcLayout each visible bar takes, from the room still free, a strip on
// the side its CBRS_ALIGN_* bit names (top, bottom, left, right; bars without
// one are not placed), in child order; CBRS_BORDER_* bits add a one-pixel
// line on those sides (drawn in the non-client area). The size across the
// strip comes from CalcFixedLayout.
//
// Idle processing sends WM_IDLEUPDATECMDUI to each bar, which updates its
// items (toolbar buttons, status panes) through its frame's command routing
// (OnUpdateCmdUI): ON_UPDATE_COMMAND_UI handlers enable, check and set text;
// with bDisableIfNoHndler a toolbar button without a command handler is
// disabled.
//
// CToolBar and CStatusBar are the common toolbar and status-bar controls.
// Differs from MFC: bars do not dock or float (CBRS_FLOATING and the dock
// sites are not built); a status pane keeps the width of its id's string.
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "framework/Wnd.h"

class CFrameWnd;

enum : DWORD {
  CBRS_ALIGN_LEFT = 0x1000,
  CBRS_ALIGN_TOP = 0x2000,
  CBRS_ALIGN_RIGHT = 0x4000,
  CBRS_ALIGN_BOTTOM = 0x8000,
  CBRS_ALIGN_ANY = 0xF000,
  CBRS_BORDER_LEFT = 0x0100,
  CBRS_BORDER_TOP = 0x0200,
  CBRS_BORDER_RIGHT = 0x0400,
  CBRS_BORDER_BOTTOM = 0x0800,
  CBRS_BORDER_ANY = 0x0F00,
  CBRS_TOOLTIPS = 0x0010,
  CBRS_FLYBY = 0x0020,
  CBRS_FLOAT_MULTI = 0x0040,
  CBRS_HIDE_INPLACE = 0x0008,
  CBRS_SIZE_DYNAMIC = 0x0004,
  CBRS_SIZE_FIXED = 0x0002,
  CBRS_FLOATING = 0x0001,
  CBRS_ALL = 0x0040FFFF,
  CBRS_NOALIGN = 0,
  CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT,
  CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM,
  CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT,
  CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP,
};

// Status-pane styles.
enum : UINT {
  SBPS_NORMAL = 0x0000,
  SBPS_NOBORDERS = 0x0100,
  SBPS_POPOUT = 0x0200,
  SBPS_OWNERDRAW = 0x1000,
  SBPS_DISABLED = 0x04000000,  // the pane's text is not shown
  SBPS_STRETCH = 0x08000000,   // the pane takes the width left over
};

// Toolbar button styles (TBBS_*), as the common control's.
enum : UINT {
  TBBS_BUTTON = TBSTYLE_BUTTON,
  TBBS_SEPARATOR = TBSTYLE_SEP,
  TBBS_CHECKBOX = TBSTYLE_CHECK,
  TBBS_GROUP = TBSTYLE_GROUP,
  TBBS_CHECKGROUP = TBSTYLE_CHECKGROUP,
};

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
 public:
  CControlBar() = default;

  DWORD m_dwStyle = 0;         // CBRS_* bits
  BOOL m_bAutoDelete = FALSE;  // delete the object when its window goes

  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD dwStyle);
  BOOL IsVisible() const { return (GetStyle() & WS_VISIBLE) != 0; }
  virtual int GetCount() const { return 0; }
  CFrameWnd* GetDockingFrame() const { return GetParentFrame(); }

  // Size of the bar with its borders: across a horizontal bar its height,
  // along it the whole width with bStretch (32767, cut to the room there is).
  // The base keeps the window's current size across the strip.
  virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
  virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);
  // The borders its CBRS_BORDER_* bits ask for.
  CRect GetBorders() const;

  void PostNcDestroy() override;

  afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg void OnNcPaint();

  DECLARE_MESSAGE_MAP()

 protected:
  // Splits dwStyle into window style and bar bits; FALSE when not made.
  BOOL CreateBar(LPCSTR lpszClass, DWORD dwStyle, DWORD dwCtrlStyle, CWnd* pParentWnd, UINT nID);
};

class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)
 public:
  CToolBar() = default;
  ~CToolBar() override;

  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
              UINT nID = AFX_IDW_TOOLBAR);
  void SetSizes(SIZE sizeButton, SIZE sizeImage);
  // The button images: one bitmap of the current resource module, images
  // side by side at the image size (16 x 15 unless SetSizes said otherwise).
  BOOL LoadBitmap(UINT nIDResource);
  BOOL LoadBitmap(LPCSTR lpszResourceName);
  // Buttons for the ids, ID_SEPARATOR (0) making a separator; images are
  // taken in order by the buttons. Null ids make nIDCount empty buttons.
  BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
  int CommandToIndex(UINT nIDFind) const;
  UINT GetItemID(int nIndex) const;
  void GetItemRect(int nIndex, LPRECT lpRect) const;
  UINT GetButtonStyle(int nIndex) const;
  void SetButtonStyle(int nIndex, UINT nStyle);
  void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
  void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
  int GetCount() const override;
  // Button state through the control: TB_ISBUTTONENABLED/TB_ISBUTTONCHECKED.
  BOOL IsButtonEnabled(UINT nID) const;
  BOOL IsButtonChecked(UINT nID) const;

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

 protected:
  CSize m_sizeButton = CSize(23, 22);
  CSize m_sizeImage = CSize(16, 15);
  HBITMAP m_hbmImageWell = nullptr;
};

class CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)
 public:
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
              UINT nID = AFX_IDW_STATUS_BAR);
  // One pane per id; a pane's text is the string of its id (ID_SEPARATOR: an
  // empty pane; the first such pane stretches and shows the messages).
  BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
  int CommandToIndex(UINT nIDFind) const;
  UINT GetItemID(int nIndex) const;
  void GetItemRect(int nIndex, LPRECT lpRect) const;
  void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
  void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
  UINT GetPaneStyle(int nIndex) const;
  void SetPaneStyle(int nIndex, UINT nStyle);
  CString GetPaneText(int nIndex) const;
  void GetPaneText(int nIndex, CString& rString) const;
  BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);
  // The bar's height is at least this many pixels. Differs from MFC: on the
  // bar itself (MFC has it on the status-bar control object).
  void SetMinHeight(int cyMin);
  int GetCount() const override { return int(m_panes.size()); }

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 protected:
  struct Pane {
    UINT nID;
    UINT nStyle;
    int cxText;
    CString strText;
  };
  void UpdateParts();
  void ShowPane(int nIndex);
  std::vector<Pane> m_panes;
  int m_cyMin = 0;
};
