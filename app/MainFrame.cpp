#include "app/MainFrame.h"

#include <map>

#include "app/DockBar.h"
#include "app/MainApp.h"
#include "app/ShellIds.h"
#include "app/StatusLine.h"
#include "framework/ResourceIds.h"

IMPLEMENT_DYNAMIC(MainFrame, FileDropFrame)

BEGIN_MESSAGE_MAP(MainFrame, FileDropFrame)
  ON_COMMAND(ID_WINDOW_CASCADE, OnWindowCascade)
  ON_COMMAND(ID_WINDOW_TILE_HORZ, OnWindowTile)
  ON_COMMAND(ID_WINDOW_ARRANGE, OnWindowArrange)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateWindowCommand)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateWindowCommand)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateWindowCommand)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateWindowNew)
  ON_UPDATE_COMMAND_UI(kCmdCloseAllWindows, OnUpdateCloseAll)
  ON_COMMAND(ID_CMD_LAYOUT_DOCKED, OnLayoutDocked)
  ON_COMMAND(ID_CMD_LAYOUT_PLAIN, OnLayoutPlain)
END_MESSAGE_MAP()

MainFrame::MainFrame() : FileDropFrame(1) {}

MainFrame::~MainFrame() {
  for (DockBar* bar : dockBars_) delete bar;
  dockBars_.clear();
}

CWnd* MainFrame::GetStatusLine() { return GetDescendantWindow(IDW_STATUS_LINE, TRUE); }

DockBar* MainFrame::FindDockBar(DWORD alignment) const {
  for (DockBar* bar : dockBars_)
    if ((bar->Alignment() & CBRS_ALIGN_ANY) == (alignment & CBRS_ALIGN_ANY)) return bar;
  return nullptr;
}

void MainFrame::SetLayoutMode(int mode) {
  if (mode == layoutMode_) return;
  if (mode == 0) RemoveDockBars();
  else if (mode == 1) CreateDockBars();
}

void MainFrame::CreateDockBars() {
  MainApp* app = MainApp::Instance();
  CToolBar* toolBar = app != nullptr && app->GetToolBar() != nullptr ? app->GetToolBar() : GetToolBar();
  if (pendingToolBar_ != 0) {
    ToolBarHelper::Show(toolBar, pendingToolBar_ == 1 ? 1 : 0);
    pendingToolBar_ = 0;
  }
  auto* line = dynamic_cast<StatusLineBase*>(GetStatusLine());
  if (pendingStatusLine_ != 0 && line != nullptr) {
    line->ShowBar(pendingStatusLine_ == 1 ? 1 : 0);
    pendingStatusLine_ = 0;
  }
  struct Side {
    DWORD alignment;
    CSize pair;
  };
  const Side sides[] = {{0x2800, CSize(8, 12)}, {0x8200, CSize(8, 1)}, {0x1400, CSize(8, 12)}, {0x4100, CSize(8, 12)}};
  for (const Side& side : sides) {
    auto* bar = new DockBar;
    if (bar == nullptr) continue;
    if (!bar->Create(this, side.alignment, side.pair)) {
      delete bar;
      continue;
    }
    bar->ShowWindow(SW_SHOW);
    dockBars_.push_back(bar);
  }
  layoutMode_ = 1;
  RecalcLayout(TRUE);
}

void MainFrame::RemoveDockBars() {
  MainApp* app = MainApp::Instance();
  CToolBar* toolBar = app != nullptr && app->GetToolBar() != nullptr ? app->GetToolBar() : GetToolBar();
  if (pendingToolBar_ == 0) pendingToolBar_ = ToolBarHelper::Show(toolBar, 0) != 0 ? 1 : 2;
  auto* line = dynamic_cast<StatusLineBase*>(GetStatusLine());
  if (pendingStatusLine_ == 0 && line != nullptr) pendingStatusLine_ = line->ShowBar(0) != 0 ? 1 : 2;
  if (!dockBars_.empty()) {
    for (DockBar* bar : dockBars_) {
      bar->DestroyWindow();
      delete bar;
    }
    dockBars_.clear();
    RecalcLayout(TRUE);
  }
  layoutMode_ = 0;
}

int MainFrame::MdiChildCount(bool besidesPanel) const {
  int n = 0;
  if (m_hWndMDIClient == nullptr) return 0;
  HWND panel = attachedPanel_ != nullptr ? attachedPanel_->GetSafeHwnd() : nullptr;
  for (HWND w = ::GetWindow(m_hWndMDIClient, GW_CHILD); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
    if (::GetWindow(w, GW_OWNER) != nullptr) continue;  // an icon title
    if (besidesPanel && panel != nullptr && (w == panel || ::IsChild(w, panel))) continue;
    ++n;
  }
  return n;
}

void MainFrame::ArrangeWindows(int cascade, const RECT& m) {
  CRect r;
  ::GetWindowRect(m_hWndMDIClient, &r);
  ScreenToClient(&r);
  const bool margins = m.left != 0 || m.top != 0 || m.right != 0 || m.bottom != 0;
  HWND panel = attachedPanel_ != nullptr ? attachedPanel_->GetSafeHwnd() : nullptr;
  // The attached panel's frame is the MDI child that stays where it is.
  HWND child = panel;
  while (child != nullptr && ::GetParent(child) != m_hWndMDIClient) child = ::GetParent(child);
  RECT kept = {0, 0, 0, 0};
  if (child != nullptr) {
    ::GetWindowRect(child, &kept);
    ::MapWindowPoints(nullptr, m_hWndMDIClient, reinterpret_cast<POINT*>(&kept), 2);
  }
  if (margins) {
    SendMessage(WM_SETREDRAW, FALSE, 0);
    ::SetWindowPos(m_hWndMDIClient, nullptr, r.left + m.left, r.top + m.top, r.Width() - m.left - m.right,
                   r.Height() - m.top - m.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (child != nullptr) ::EnableWindow(child, FALSE);
  ::SendMessageA(m_hWndMDIClient, cascade != 0 ? WM_MDICASCADE : WM_MDITILE, MDITILE_SKIPDISABLED, 0);
  if (child != nullptr) ::EnableWindow(child, TRUE);
  if (!margins) return;
  std::vector<std::pair<HWND, RECT>> placed;
  for (HWND w = ::GetWindow(m_hWndMDIClient, GW_CHILD); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
    RECT wr;
    ::GetWindowRect(w, &wr);
    placed.emplace_back(w, wr);
  }
  ::SetWindowPos(m_hWndMDIClient, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessage(WM_SETREDRAW, TRUE, 0);
  HDWP batch = ::BeginDeferWindowPos(3);
  for (auto& [w, wr] : placed) {
    // Screen places kept in the restored client; the attached panel where it was.
    POINT corner = {wr.left, wr.top};
    ::ScreenToClient(m_hWndMDIClient, &corner);
    if (w == child) corner = POINT{kept.left, kept.top};
    if (batch != nullptr)
      batch = ::DeferWindowPos(batch, w, nullptr, corner.x, corner.y, wr.right - wr.left, wr.bottom - wr.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(w, nullptr, TRUE);
  }
  if (batch != nullptr) ::EndDeferWindowPos(batch);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void MainFrame::OnWindowCascade() {
  if (attachedPanel_ == nullptr) {
    OnMDIWindowCmd(ID_WINDOW_CASCADE);
    return;
  }
  ArrangeWindows(1, RECT{0, 30, 0, 0});
}

void MainFrame::OnWindowTile() {
  if (attachedPanel_ == nullptr) {
    OnMDIWindowCmd(ID_WINDOW_TILE_HORZ);
    return;
  }
  ArrangeWindows(0, RECT{0, 30, 0, 0});
}

void MainFrame::OnWindowArrange() { OnMDIWindowCmd(ID_WINDOW_ARRANGE); }

void MainFrame::OnUpdateWindowCommand(CCmdUI* cmdUI) {
  if (attachedPanel_ == nullptr) {
    cmdUI->ContinueRouting();
    return;
  }
  // Arranging needs two windows besides the attached panel.
  cmdUI->Enable(MdiChildCount(true) >= 2);
}

void MainFrame::OnUpdateWindowNew(CCmdUI* cmdUI) {
  if (attachedPanel_ == nullptr) cmdUI->ContinueRouting();
  else cmdUI->Enable(FALSE);
}

void MainFrame::CloseAllChildren() {
  if (attachedPanel_ == nullptr) {
    MdiFrameBase::CloseAllChildren();
    return;
  }
  for (;;) {
    CMDIChildWnd* active = MDIGetActive();
    if (active == nullptr || active->GetSafeHwnd() == nullptr) return;
    HWND before = active->GetSafeHwnd();
    if (before == attachedPanel_->GetSafeHwnd() || ::IsChild(before, attachedPanel_->GetSafeHwnd())) return;
    ::SendMessageA(before, WM_CLOSE, 0, 0);
    CMDIChildWnd* now = MDIGetActive();
    if (now != nullptr && now->GetSafeHwnd() == before) return;  // it refused
  }
}

void MainFrame::OnUpdateCloseAll(CCmdUI* cmdUI) {
  if (attachedPanel_ == nullptr) MdiFrameBase::OnUpdateCloseAll(cmdUI);
  else cmdUI->Enable(MdiChildCount(false) >= 2);
}

void MainFrame::OnLayoutDocked() { SetLayoutMode(1); }

void MainFrame::OnLayoutPlain() { SetLayoutMode(0); }
