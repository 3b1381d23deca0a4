#include "kit/PanelFrame.h"

#include "framework/App.h"
#include "kit/PanelWindow.h"

IMPLEMENT_DYNAMIC(PanelChildFrame, CMDIChildWnd)
IMPLEMENT_DYNAMIC(PanelToolFrame, CFrameWnd)

BOOL PanelFrame::AdoptPanel(CFrameWnd* frame) {
  PanelWindow* panel = panel_;
  if (panel == nullptr) return FALSE;
  CRect client;
  frame->GetClientRect(&client);
  if (panel->m_hWnd == nullptr) {
    char title[256] = "";
    ::GetWindowTextA(frame->m_hWnd, title, sizeof title);
    if (!panel->Create(nullptr, title, WS_CHILD | WS_VISIBLE, client, frame, AFX_IDW_PANE_FIRST)) return FALSE;
  } else {
    ::SetParent(panel->m_hWnd, frame->m_hWnd);
    ::SetWindowLongA(panel->m_hWnd, GWL_ID, AFX_IDW_PANE_FIRST);
    panel->MoveWindow(&client, TRUE);
    panel->ShowWindow(SW_SHOW);
  }
  frame->SetActiveView(panel, FALSE);
  ApplyResources(frame);
  return TRUE;
}

void PanelFrame::ApplyResources(CFrameWnd* frame) {
  if (resourceId_ == 0) return;
  HINSTANCE module = AfxGetResourceHandle();
  if (HICON icon = ::LoadIconA(module, MAKEINTRESOURCEA(resourceId_))) {
    frame->SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  }
  if (HACCEL accel = ::LoadAcceleratorsA(module, MAKEINTRESOURCEA(resourceId_))) frame->m_hAccelTable = accel;
}

BOOL PanelChildFrame::CreateFrameWindow(const char* title, CWnd* owner) {
  CMDIFrameWnd* main = DYNAMIC_DOWNCAST(CMDIFrameWnd, owner != nullptr ? owner : AfxGetMainWnd());
  if (main == nullptr) {
    delete this;
    return FALSE;
  }
  return Create(nullptr, title, 0x52CF0000, rectDefault, main);
}

BOOL PanelChildFrame::OnCreateClient(LPCREATESTRUCT, void*) { return AdoptPanel(this); }

BOOL PanelToolFrame::CreateFrameWindow(const char* title, CWnd* owner) {
  if (owner == nullptr) owner = AfxGetMainWnd();
  return Create(nullptr, title, 0x92CC0000, rectDefault, owner);
}

BOOL PanelToolFrame::OnCreateClient(LPCREATESTRUCT, void*) { return AdoptPanel(this); }
