/*
 * Lays out, draws and updates the bars docked at the edges of a frame window. During layout a bar
 * receives WM_SIZEPARENT, asks the virtual CalcFixedLayout for its size, takes that strip from the
 * shared free rectangle and leaves the rest to the next bar. During idle time WM_IDLEUPDATECMDUI
 * leads to the virtual OnUpdateCmdUI, where the toolbar and status bar run a small CCmdUI object
 * over their items. The toolbar keeps its buttons in the common control and reads them back by
 * message, while the status bar keeps its panes in m_panes and pushes them to the control.
 */
#include "framework/ControlBar.h"

#include "framework/App.h"
#include "framework/Frame.h"
#include "framework/Gdi.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_WM_NCCALCSIZE()
  ON_WM_NCPAINT()
END_MESSAGE_MAP()

void CControlBar::SetBarStyle(DWORD dwStyle) {
  // Only the CBRS bits are stored; they steer docking and borders and are not window styles.
  m_dwStyle = dwStyle & CBRS_ALL;
  // Without a window the style is just remembered. With one, SWP_FRAMECHANGED forces a new
  // WM_NCCALCSIZE, so that OnNcCalcSize applies the changed borders.
  if (m_hWnd != nullptr) {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

BOOL CControlBar::CreateBar(LPCSTR lpszClass, DWORD dwStyle, DWORD dwCtrlStyle, CWnd* pParentWnd,
                            UINT nID) {
  // Splits dwStyle: the CBRS bits go to m_dwStyle, and the rest becomes window style. m_dwStyle is
  // set before Create because messages sent during creation may already need the borders.
  m_dwStyle = dwStyle & CBRS_ALL;
  DWORD windowStyle = (dwStyle & ~CBRS_ALL) | dwCtrlStyle | WS_CHILD;
  // The window starts empty; OnSizeParent gives it its real place at the next layout.
  CRect rect(0, 0, 0, 0);
  return CWnd::Create(lpszClass, nullptr, windowStyle, rect, pParentWnd, nID);
}

// Holds a width of 0 or 1 pixel for each side, not the corners of a rectangle.
CRect CControlBar::GetBorders() const {
  return CRect((m_dwStyle & CBRS_BORDER_LEFT) ? 1 : 0, (m_dwStyle & CBRS_BORDER_TOP) ? 1 : 0,
               (m_dwStyle & CBRS_BORDER_RIGHT) ? 1 : 0, (m_dwStyle & CBRS_BORDER_BOTTOM) ? 1 : 0);
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CRect rc;
  GetWindowRect(&rc);
  // 32767 means "as long as possible"; OnSizeParent cuts it down to the free space.
  if (bHorz) return CSize(bStretch ? 32767 : rc.Width(), rc.Height());
  return CSize(rc.Width(), bStretch ? 32767 : rc.Height());
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

void CControlBar::PostNcDestroy() {
  // With m_bAutoDelete set the object must come from new, and nothing may touch it after this
  // call.
  if (m_bAutoDelete) delete this;
}

// Docks the bar at one edge of p->rect and shrinks that rectangle for the bars that follow, so the
// order in which bars get this message decides which lies further out. Example: with 640 x 480
// free, a stretched top bar 28 high asks for 32767 x 28, gets 640 x 28 at the top, and leaves the
// free area starting at 28.
LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam) {
  AFX_SIZEPARENTPARAMS* p = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  DWORD align = m_dwStyle & CBRS_ALIGN_ANY;
  // Hidden bars and bars without an alignment take no space.
  if (p == nullptr || !(GetStyle() & WS_VISIBLE) || align == 0) return 0;
  BOOL bHorz = (align & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
  CSize size = CalcFixedLayout(p->bStretch, bHorz);
  CRect free(p->rect);
  CRect rect(free);
  // Limits the size to what is left, and to zero when earlier bars have used up the area, so the
  // free rectangle is never pushed past its opposite edge here.
  if (size.cx > free.Width()) size.cx = free.Width() > 0 ? free.Width() : 0;
  if (size.cy > free.Height()) size.cy = free.Height() > 0 ? free.Height() : 0;
  if (align & CBRS_ALIGN_TOP) {
    rect.bottom = rect.top + size.cy;
    rect.right = rect.left + size.cx;
    p->rect.top += size.cy;
  } else if (align & CBRS_ALIGN_BOTTOM) {
    rect.top = rect.bottom - size.cy;
    rect.right = rect.left + size.cx;
    p->rect.bottom -= size.cy;
  } else if (align & CBRS_ALIGN_LEFT) {
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    p->rect.left += size.cx;
  } else {
    rect.left = rect.right - size.cx;
    rect.bottom = rect.top + size.cy;
    p->rect.right -= size.cx;
  }
  // Horizontal bars add to the total height, vertical ones to the total width.
  if (bHorz) p->sizeTotal.cy += size.cy; else p->sizeTotal.cx += size.cx;
  // A null hDWP makes this a measuring pass: the rectangle and totals change, but no window moves.
  // The handle is stored back because DeferWindowPos may return a different one, which the next
  // bar must use.
  if (p->hDWP != nullptr) {
    p->hDWP = ::DeferWindowPos(p->hDWP, m_hWnd, nullptr, rect.left, rect.top, rect.Width(),
                               rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  if (!(GetStyle() & WS_VISIBLE)) return 0;
  CWnd* pOwner = GetOwner();
  // Prefers the owner if it is a frame, so command updates go there even when the bar's parent is
  // another window. The cast relies on IsFrameWnd.
  CFrameWnd* pTarget = (pOwner != nullptr && pOwner->IsFrameWnd()) ? static_cast<CFrameWnd*>(pOwner)
                                                                   : GetParentFrame();
  if (pTarget != nullptr) OnUpdateCmdUI(pTarget, BOOL(wParam));
  return 0;
}

void CControlBar::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp) {
  // Default handling runs first and leaves the proposed client area in rgrc[0]; the borders are
  // then taken off it. The first rectangle lies at the same address in both forms of the message,
  // so bCalcValidRects makes no difference.
  Default();
  CRect b = GetBorders();
  RECT& r = lpncsp->rgrc[0];
  (void)bCalcValidRects;
  r.left += b.left;
  r.top += b.top;
  r.right -= b.right;
  r.bottom -= b.bottom;
  // Keeps a bar smaller than its borders from getting an inverted client area.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
}

void CControlBar::OnNcPaint() {
  Default();
  CRect b = GetBorders();
  if (b.IsRectNull()) return;
  CWindowDC dc(this);
  CRect rc;
  GetWindowRect(&rc);
  // Moves the screen rectangle to origin 0,0, since a window DC counts from the window's top left
  // corner.
  rc.OffsetRect(-rc.left, -rc.top);
  COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  if (b.left) dc.FillSolidRect(rc.left, rc.top, 1, rc.Height(), shadow);
  if (b.top) dc.FillSolidRect(rc.left, rc.top, rc.Width(), 1, shadow);
  // Right and bottom are exclusive, so the last visible pixel is one less.
  if (b.right) dc.FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), shadow);
  if (b.bottom) dc.FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, shadow);
}

// --- CToolBar ---------------------------------------------------------------

namespace {

// Passes update results to the toolbar control by command ID, so m_nID must be set before
// DoUpdate. m_pOther is the toolbar.
class CToolCmdUI : public CCmdUI {
 public:
  void Enable(BOOL bOn) override {
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
    m_pOther->SendMessage(TB_ENABLEBUTTON, m_nID, MAKELPARAM(bOn ? TRUE : FALSE, 0));
  }
  void SetCheck(int nCheck) override {
    m_nCheck = nCheck;
    // State 1 is checked and 2 is indeterminate. Both messages go out each time, so the flag of
    // the former state is cleared.
    m_pOther->SendMessage(TB_CHECKBUTTON, m_nID, MAKELPARAM(nCheck == 1, 0));
    m_pOther->SendMessage(TB_INDETERMINATE, m_nID, MAKELPARAM(nCheck == 2, 0));
  }
  // Button text is not changed; the call is only recorded.
  void SetText(LPCSTR) override { m_bTextSet = TRUE; }
};

// Works on a pane by index instead of by ID. m_pOther must be a CStatusBar, as the casts assume;
// CStatusBar::OnUpdateCmdUI sets it so.
class CStatusCmdUI : public CCmdUI {
 public:
  void Enable(BOOL bOn) override {
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
    CStatusBar* pBar = static_cast<CStatusBar*>(m_pOther);
    UINT style = pBar->GetPaneStyle(int(m_nIndex));
    UINT now = bOn ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
    // Writes only on a change, since SetPaneStyle sends the text to the control again and updates
    // recur at idle time.
    if (now != style) pBar->SetPaneStyle(int(m_nIndex), now);
  }
  void SetCheck(int nCheck) override {
    m_nCheck = nCheck;
    CStatusBar* pBar = static_cast<CStatusBar*>(m_pOther);
    UINT style = pBar->GetPaneStyle(int(m_nIndex));
    // A checked pane is drawn raised, an unchecked one sunken; any nonzero nCheck counts as
    // checked.
    UINT now = nCheck ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT);
    if (now != style) pBar->SetPaneStyle(int(m_nIndex), now);
  }
  void SetText(LPCSTR lpszText) override {
    m_bTextSet = TRUE;
    CStatusBar* pBar = static_cast<CStatusBar*>(m_pOther);
    // Null is compared as empty text, and equal text is not sent again.
    if (pBar->GetPaneText(int(m_nIndex)) != (lpszText != nullptr ? lpszText : "")) {
      pBar->SetPaneText(int(m_nIndex), lpszText);
    }
  }
};

}  // namespace

CToolBar::~CToolBar() {
  if (m_hbmImageWell != nullptr) {
    // The control must not hold the bitmap any longer.
    if (m_hWnd != nullptr) ::DestroyWindow(m_hWnd);
    ::DeleteObject(m_hbmImageWell);
  }
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  // These styles stop the common control from placing and sizing itself, which would work against
  // OnSizeParent.
  DWORD ctrl = CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE |
               ((dwStyle & CBRS_TOOLTIPS) ? TBSTYLE_TOOLTIPS : 0);
  ::InitCommonControls();
  if (!CreateBar(TOOLBARCLASSNAMEA, dwStyle, ctrl, pParentWnd, nID)) return FALSE;
  // The control needs the structure size before any button is added, and the bitmap size set by
  // SetSizes before any bitmap.
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  SetSizes(m_sizeButton, m_sizeImage);
  return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
  m_sizeButton = sizeButton;
  m_sizeImage = sizeImage;
  // Sizes set before the window exists are kept, and Create sends them later.
  if (m_hWnd == nullptr) return;
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(sizeImage.cx, sizeImage.cy));
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(sizeButton.cx, sizeButton.cy));
}

BOOL CToolBar::LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCEA(nIDResource)); }

BOOL CToolBar::LoadBitmap(LPCSTR lpszResourceName) {
  HBITMAP hbm = static_cast<HBITMAP>(
      ::LoadImageA(AfxGetResourceHandle(), lpszResourceName, IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
  if (hbm == nullptr) return FALSE;
  BITMAP bm = {};
  ::GetObjectA(hbm, sizeof bm, &bm);
  TBADDBITMAP ab = {nullptr, reinterpret_cast<UINT_PTR>(hbm)};
  // The number of images follows from the strip's width: 160 pixels at 16 per image give 10. A
  // strip narrower than one image gives 0 and is refused.
  int count = m_sizeImage.cx > 0 ? bm.bmWidth / m_sizeImage.cx : 0;
  if (count <= 0 || SendMessage(TB_ADDBITMAP, WPARAM(count), reinterpret_cast<LPARAM>(&ab)) == -1) {
    ::DeleteObject(hbm);
    return FALSE;
  }
  if (m_hbmImageWell != nullptr) ::DeleteObject(m_hbmImageWell);
  m_hbmImageWell = hbm;
  return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
  while (SendMessage(TB_BUTTONCOUNT) > 0) SendMessage(TB_DELETEBUTTON, 0);
  if (nIDCount <= 0) return TRUE;
  std::vector<TBBUTTON> buttons(static_cast<size_t>(nIDCount));
  int image = 0;
  for (int i = 0; i < nIDCount; ++i) {
    TBBUTTON& b = buttons[size_t(i)];
    UINT id = lpIDArray != nullptr ? lpIDArray[i] : 0;
    // ID 0 makes a separator, for which iBitmap is the width in pixels. Separators use up no
    // image: IDs 100, 0, 101 get image 0, a gap and image 1. Without an array every entry becomes
    // a button with ID 0 and the next image, to be filled in through SetButtonInfo.
    if (lpIDArray != nullptr && id == 0) {
      b.iBitmap = 8;
      b.fsStyle = TBSTYLE_SEP;
    } else {
      b.iBitmap = image++;
      b.idCommand = int(id);
      b.fsState = TBSTATE_ENABLED;
      b.fsStyle = TBSTYLE_BUTTON;
    }
  }
  return BOOL(SendMessage(TB_ADDBUTTONSA, WPARAM(nIDCount), reinterpret_cast<LPARAM>(buttons.data())));
}

int CToolBar::GetCount() const { return int(SendMessage(TB_BUTTONCOUNT)); }
int CToolBar::CommandToIndex(UINT nIDFind) const { return int(SendMessage(TB_COMMANDTOINDEX, nIDFind)); }

UINT CToolBar::GetItemID(int nIndex) const {
  TBBUTTON b = {};
  if (!SendMessage(TB_GETBUTTON, WPARAM(nIndex), reinterpret_cast<LPARAM>(&b))) return 0;
  // Separators report 0, which OnUpdateCmdUI uses to skip them.
  return (b.fsStyle & TBSTYLE_SEP) ? 0 : UINT(b.idCommand);
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  ::SetRectEmpty(lpRect);
  SendMessage(TB_GETITEMRECT, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
  TBBUTTON b = {};
  if (!SendMessage(TB_GETBUTTON, WPARAM(nIndex), reinterpret_cast<LPARAM>(&b))) return 0;
  return b.fsStyle;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
  UINT id;
  UINT style;
  int image;
  // Reads ID and image back so that only the style differs when SetButtonInfo rebuilds the button.
  GetButtonInfo(nIndex, id, style, image);
  SetButtonInfo(nIndex, id, nStyle, image);
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
  TBBUTTON b = {};
  SendMessage(TB_GETBUTTON, WPARAM(nIndex), reinterpret_cast<LPARAM>(&b));
  nID = UINT(b.idCommand);
  nStyle = b.fsStyle;
  iImage = b.iBitmap;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
  TBBUTTON b = {};
  b.iBitmap = iImage;
  b.idCommand = int(nID);
  b.fsState = TBSTATE_ENABLED;
  b.fsStyle = BYTE(nStyle);
  // Replaces the button by deleting it and inserting a new one at the same index. The new button
  // starts enabled and unchecked, whatever the old state was.
  SendMessage(TB_DELETEBUTTON, WPARAM(nIndex));
  SendMessage(TB_INSERTBUTTONA, WPARAM(nIndex), reinterpret_cast<LPARAM>(&b));
}

BOOL CToolBar::IsButtonEnabled(UINT nID) const { return BOOL(SendMessage(TB_ISBUTTONENABLED, nID)); }
BOOL CToolBar::IsButtonChecked(UINT nID) const { return BOOL(SendMessage(TB_ISBUTTONCHECKED, nID)); }

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CRect b = GetBorders();
  int count = GetCount();
  int along = 0;
  for (int i = 0; i < count; ++i) {
    CRect r;
    // Adds up the real item rectangles, so separators count with their own width. Three buttons of
    // 23 and a separator of 8 give 77, and with padding of 2 at both ends 81 plus borders.
    GetItemRect(i, &r);
    along += bHorz ? r.Width() : r.Height();
  }
  const int pad = 2;
  if (bHorz) {
    int cy = m_sizeButton.cy + 2 * pad + b.top + b.bottom;
    return CSize(bStretch ? 32767 : along + 2 * pad + b.left + b.right, cy);
  }
  int cx = m_sizeButton.cx + 2 * pad + b.left + b.right;
  return CSize(cx, bStretch ? 32767 : along + 2 * pad + b.top + b.bottom);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CToolCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = UINT(GetCount());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = GetItemID(int(state.m_nIndex));
    // Separators and buttons without a command have nothing to update.
    if (state.m_nID == 0) continue;
    state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
}

// --- CStatusBar -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
  ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  DWORD ctrl = CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE;
  ::InitCommonControls();
  return CreateBar(STATUSCLASSNAMEA, dwStyle, ctrl, pParentWnd, nID);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  m_panes.clear();
  if (nIDCount < 0 || nIDCount > 255) return FALSE;
  CClientDC dc(this);
  HFONT hFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  // Selects the control's own font, so the measured widths match the text it draws. The old font
  // goes back before dc ends.
  HGDIOBJ hOld = hFont != nullptr ? dc.SelectObject(hFont) : nullptr;
  BOOL ok = TRUE;
  bool stretchGiven = false;
  for (int i = 0; i < nIDCount; ++i) {
    Pane pane = {lpIDArray != nullptr ? lpIDArray[i] : 0, SBPS_NORMAL, 0, CString()};
    if (pane.nID != 0) {
      // A missing string makes the result FALSE, but the pane is still added, so the indexes match
      // lpIDArray.
      if (!pane.strText.LoadString(pane.nID)) ok = FALSE;
      // The width is fixed by the resource string; later texts set with SetPaneText do not change
      // it.
      pane.cxText = dc.GetTextExtent(pane.strText).cx;
    } else if (!stretchGiven) {
      // Only the first pane with ID 0 stretches; further ones keep the normal style and a text
      // width of 0.
      pane.nStyle = SBPS_NOBORDERS | SBPS_STRETCH;
      stretchGiven = true;
    }
    m_panes.push_back(pane);
  }
  if (hOld != nullptr) dc.SelectObject(hOld);
  UpdateParts();
  return ok;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const {
  for (size_t i = 0; i < m_panes.size(); ++i) {
    if (m_panes[i].nID == nIDFind) return int(i);
  }
  return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const {
  return nIndex >= 0 && size_t(nIndex) < m_panes.size() ? m_panes[size_t(nIndex)].nID : 0;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  ::SetRectEmpty(lpRect);
  SendMessage(SB_GETRECT, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
  // For a bad index the output arguments stay unchanged.
  if (nIndex < 0 || size_t(nIndex) >= m_panes.size()) return;
  const Pane& p = m_panes[size_t(nIndex)];
  nID = p.nID;
  nStyle = p.nStyle;
  cxWidth = p.cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
  if (nIndex < 0 || size_t(nIndex) >= m_panes.size()) return;
  Pane& p = m_panes[size_t(nIndex)];
  p.nID = nID;
  p.nStyle = nStyle;
  p.cxText = cxWidth;
  // ID, style and width may all have changed, so all part edges are worked out again.
  UpdateParts();
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
  return nIndex >= 0 && size_t(nIndex) < m_panes.size() ? m_panes[size_t(nIndex)].nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
  if (nIndex < 0 || size_t(nIndex) >= m_panes.size()) return;
  m_panes[size_t(nIndex)].nStyle = nStyle;
  // Shows the new look and text, but leaves the part edges as they are.
  ShowPane(nIndex);
}

CString CStatusBar::GetPaneText(int nIndex) const {
  return nIndex >= 0 && size_t(nIndex) < m_panes.size() ? m_panes[size_t(nIndex)].strText : CString();
}

void CStatusBar::GetPaneText(int nIndex, CString& rString) const { rString = GetPaneText(nIndex); }

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate) {
  if (nIndex < 0 || size_t(nIndex) >= m_panes.size()) return FALSE;
  m_panes[size_t(nIndex)].strText = lpszNewText;
  ShowPane(nIndex);
  if (bUpdate) UpdateWindow();
  return TRUE;
}

void CStatusBar::SetMinHeight(int cyMin) {
  m_cyMin = cyMin;
  SendMessage(SB_SETMINHEIGHT, WPARAM(cyMin));
}

// Sends one pane's text and look to the control. The index is not checked here; callers have done
// so.
void CStatusBar::ShowPane(int nIndex) {
  const Pane& p = m_panes[size_t(nIndex)];
  UINT type = 0;
  if (p.nStyle & SBPS_NOBORDERS) type |= SBT_NOBORDERS;
  if (p.nStyle & SBPS_POPOUT) type |= SBT_POPOUT;
  // A disabled pane shows empty text while strText is kept, so enabling it brings the text back.
  LPCSTR text = (p.nStyle & SBPS_DISABLED) ? "" : static_cast<LPCSTR>(p.strText);
  // The part index fills the low byte and the drawing flags lie above it, so both fit in one
  // WPARAM.
  SendMessage(SB_SETTEXTA, WPARAM(nIndex) | type, reinterpret_cast<LPARAM>(text));
}

void CStatusBar::UpdateParts() {
  // Panes can be set up without a window; there is nothing to lay out then.
  if (m_hWnd == nullptr) return;
  CRect client;
  GetClientRect(&client);
  const int margin = 8;
  int fixed = 0;
  for (const Pane& p : m_panes) {
    if (!(p.nStyle & SBPS_STRETCH)) fixed += p.cxText + margin;
  }
  std::vector<int> edges;
  int x = 0;
  for (const Pane& p : m_panes) {
    // A stretching pane gets what the others leave. With a client width of 400 and panes of
    // stretch, 50 and 30, fixed is 58 + 38 = 96, the widths are 304, 58 and 38, and the edges 304,
    // 362 and 400.
    int w = (p.nStyle & SBPS_STRETCH) ? client.Width() - fixed : p.cxText + margin;
    // In a narrow window the remainder can be negative; zero keeps the edges from running
    // backwards.
    if (w < 0) w = 0;
    x += w;
    edges.push_back(x);
  }
  // -1 lets the last part reach the right border of the control.
  if (!edges.empty()) edges.back() = -1;
  SendMessage(SB_SETPARTS, WPARAM(edges.size()), reinterpret_cast<LPARAM>(edges.data()));
  // Sends each pane again, so that texts and flags match the new parts.
  for (size_t i = 0; i < m_panes.size(); ++i) ShowPane(int(i));
}

void CStatusBar::OnSize(UINT, int, int) {
  // The control handles its own resize first; the edges then follow the new client width.
  Default();
  UpdateParts();
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CRect b = GetBorders();
  CClientDC dc(this);
  HFONT hFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  HGDIOBJ hOld = hFont != nullptr ? dc.SelectObject(hFont) : nullptr;
  TEXTMETRICA tm = {};
  dc.GetTextMetrics(&tm);
  if (hOld != nullptr) dc.SelectObject(hOld);
  // The height comes from the font: 13 plus 0 leading plus 8 gives 21. SetMinHeight can raise it,
  // and the borders are added after that.
  int cy = tm.tmHeight + tm.tmExternalLeading + 8;
  if (cy < m_cyMin) cy = m_cyMin;
  cy += b.top + b.bottom;
  (void)bHorz;
  return CSize(bStretch ? 32767 : 0, cy);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CStatusCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = UINT(m_panes.size());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = m_panes[state.m_nIndex].nID;
    // Panes with ID 0, such as the stretching one, belong to no command.
    if (state.m_nID == 0) continue;
    // A pane without an update handler keeps its state.
    state.DoUpdate(pTarget, FALSE);
  }
  (void)bDisableIfNoHndler;
}
