#include "app/StatusLine.h"

#include "app/ShellIds.h"
#include "framework/ResourceIds.h"

namespace {
// The message pane, the program's two panes, and the button's own pane.
const UINT kPanes[] = {ID_SEPARATOR, IDS_PANE_SECOND, IDS_PANE_FIRST, IDC_STATUS_BUTTON};
const int kButtonPane = 3;
const int kButtonWidth = 72;
}  // namespace

void StatusLineButton::DrawItem(LPDRAWITEMSTRUCT item) {
  RECT r = item->rcItem;
  const bool down = (item->itemState & ODS_SELECTED) != 0;
  ::FillRect(item->hDC, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  ::DrawEdge(item->hDC, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  char text[64];
  ::GetWindowTextA(item->hwndItem, text, sizeof text);
  ::SetBkMode(item->hDC, TRANSPARENT);
  ::SetTextColor(item->hDC, ::GetSysColor((item->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  if (down) ::OffsetRect(&r, 1, 1);
  ::DrawTextA(item->hDC, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

IMPLEMENT_DYNAMIC(StatusLine, CStatusBar)

BEGIN_MESSAGE_MAP(StatusLine, CStatusBar)
  ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL StatusLine::CreateLine(CWnd* frame) {
  if (!Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, IDW_STATUS_LINE)) return FALSE;
  SetIndicators(kPanes, int(sizeof kPanes / sizeof kPanes[0]));
  SetPaneInfo(kButtonPane, IDC_STATUS_BUTTON, SBPS_NOBORDERS, kButtonWidth);
  SetMinHeight(22);
  CString idle;
  idle.LoadString(AFX_IDS_IDLEMESSAGE);
  SetPaneText(0, idle);
  CString label;
  label.LoadString(IDS_PANE_THIRD);
  button_.Create(label, 0x5000000B, CRect(0, 0, kButtonWidth, 18), this, IDC_STATUS_BUTTON);
  PlaceButton();
  return TRUE;
}

void StatusLine::OnSize(UINT type, int cx, int cy) {
  CStatusBar::OnSize(type, cx, cy);
  PlaceButton();
}

void StatusLine::PlaceButton() {
  if (button_.GetSafeHwnd() == nullptr) return;
  CRect pane;
  GetItemRect(kButtonPane, &pane);
  button_.MoveWindow(pane.left, pane.top, pane.Width(), pane.Height() > 8 ? pane.Height() : 8);
}
