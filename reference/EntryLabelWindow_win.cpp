/*
 * Passes a label window's mouse and paint messages to its LabelLinkSource, which does the layout.
 * Cursor and click both ask IsOnLink, so they agree on where the link is. Without an entry, no
 * point is on a link and nothing is drawn.
 */
#include "reference/EntryLabelWindow.h"

#include "render/DisplayMetrics.h"

void SetBusyCursor(int busy) {
  // A missing icon falls back to the arrow.
  HICON icon = busy ? GetProgramIcon() : nullptr;
  ::SetCursor(icon ? static_cast<HCURSOR>(icon) : ::LoadCursor(nullptr, IDC_ARROW));
}

BEGIN_MESSAGE_MAP(EntryLabelWindow, CWnd)
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_PAINT()
  ON_MESSAGE(WM_SETFONT, OnSetFont)
  ON_MESSAGE(WM_GETFONT, OnGetFont)
END_MESSAGE_MAP()

LRESULT EntryLabelWindow::OnSetFont(WPARAM font, LPARAM redraw) {
  font_ = HFONT(font);
  if (redraw) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return 0;
}

LRESULT EntryLabelWindow::OnGetFont(WPARAM, LPARAM) { return LRESULT(font_); }

int EntryLabelWindow::IsOnLink(POINT point) { return entry_ && entry_->LayoutLabel(&point, this) ? 1 : 0; }

// IsOnLink is 0 for a null entry, so entry_ is set when followed.
StatusCode EntryLabelWindow::Click(POINT point) { return IsOnLink(point) ? entry_->FollowLink() : StatusCode(kStatusOk); }

BOOL EntryLabelWindow::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  if (window != this || hitTest != HTCLIENT) return CWnd::OnSetCursor(window, hitTest, message);
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(m_hWnd, &p);
  SetBusyCursor(IsOnLink(p));
  return TRUE;
}

void EntryLabelWindow::OnLButtonDown(UINT, CPoint point) { Click(POINT{point.x, point.y}); }

void EntryLabelWindow::OnPaint() {
  // This pair validates the update region; without it WM_PAINT would keep coming.
  PAINTSTRUCT ps;
  ::BeginPaint(m_hWnd, &ps);
  ::EndPaint(m_hWnd, &ps);
  if (entry_) entry_->LayoutLabel(nullptr, this);
}
