#include "kit/PanelWindow.h"

#include "framework/App.h"
#include "kit/ShellHost.h"

IMPLEMENT_DYNAMIC(PanelWindow, CWnd)

BEGIN_MESSAGE_MAP(PanelWindow, CWnd)
  ON_WM_PAINT()
  ON_WM_SHOWWINDOW()
  ON_WM_DESTROY()
  ON_WM_SIZE()
END_MESSAGE_MAP()

PanelWindow::PanelWindow(DocumentObject* document, uint32_t value) : document_(document), value_(value) {}

PanelWindow::~PanelWindow() {
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL PanelWindow::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, void* pContext) {
  root_.SetWindow(nullptr);
  BOOL made = CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
  if (made) {
    root_.SetWindow(m_hWnd);
    CRect client;
    GetClientRect(&client);
    root_.SetRect(client);
  }
  return made;
}

BOOL PanelWindow::CreateBar(CSize pair, CWnd* parent, DWORD barStyle, DWORD style, UINT id, int show) {
  barStyle_ = barStyle;
  CRect r(0, 0, pair.cx, pair.cy);
  if (!Create(nullptr, "", (style | WS_CHILD) & ~DWORD(WS_VISIBLE), r, parent, id)) return FALSE;
  if (show) ShowWindow(SW_SHOW);
  return TRUE;
}

void PanelWindow::OnPaint() { root_.Paint(m_hWnd); }

TextString& PanelWindow::GetTitle(TextString& out) {
  char text[256] = "";
  if (m_hWnd != nullptr) ::GetWindowTextA(m_hWnd, text, sizeof text);
  if (text[0] == 0 && value_ != 0xFFFF) ::LoadStringA(AfxGetResourceHandle(), value_, text, sizeof text);
  out.AssignText(text);
  return out;
}

void PanelWindow::Update(uint32_t) {
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void PanelWindow::UpdateView(uint32_t hint) {
  if ((hint & 1) && m_hWnd != nullptr) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

CommandBarSet* PanelWindow::OnActivateWindow(int16_t) { return nullptr; }
CCmdTarget* PanelWindow::GetCommandTarget() { return nullptr; }
PanelFrame* PanelWindow::CreateFrame(int) { return nullptr; }

StatusCode PanelWindow::OpenInHost(int kind, const char* title) {
  if (document_ == nullptr) return kStatusWindowRefused;
  return GetShellHost().OpenDocumentWindow(document_, this, kind, title, AfxGetMainWnd());
}

BOOL PanelWindow::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  CCmdTarget* target = GetCommandTarget();
  // A target that routes back to this window does not loop.
  if (target != nullptr && target != this && !routing_) {
    routing_ = true;
    BOOL handled = target->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    routing_ = false;
    if (handled) return TRUE;
  }
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void PanelWindow::OnShowWindow(BOOL, UINT) { Default(); }
void PanelWindow::OnDestroy() { Default(); }
void PanelWindow::OnSize(UINT, int cx, int cy) {
  Default();
  RECT r = {0, 0, cx, cy};
  root_.SetRect(r);
}
