#include "kit/HostPanel.h"

IMPLEMENT_DYNAMIC(HostPanel, PanelWindow)

BEGIN_MESSAGE_MAP(HostPanel, PanelWindow)
  ON_WM_SIZE()
END_MESSAGE_MAP()

void HostPanel::Layout(int redraw) {
  if (m_hWnd == nullptr) return;
  CRect client;
  GetClientRect(&client);
  int top = client.top;
  for (CWnd* bar : bars_) {
    if (bar == nullptr || bar->m_hWnd == nullptr || !(bar->GetStyle() & WS_VISIBLE)) continue;
    CRect r;
    bar->GetWindowRect(&r);
    ::MoveWindow(bar->m_hWnd, client.left, top, client.Width(), r.Height(), redraw);
    top += r.Height();
  }
  if (child_ != nullptr && child_->m_hWnd != nullptr) {
    int h = client.bottom - top;
    ::MoveWindow(child_->m_hWnd, client.left, top, client.Width(), h > 0 ? h : 0, redraw);
  }
}

void HostPanel::OnSize(UINT nType, int cx, int cy) {
  PanelWindow::OnSize(nType, cx, cy);
  Layout(1);
}
