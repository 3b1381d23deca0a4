// Frame pieces: a panel in an MDI child frame or a popup tool frame, a host
// panel laying out its bars and child, a panel created as a bar.
#include "kit/PanelFrame.h"

#include <gtest/gtest.h>

#include "framework/Afx.h"
#include "kit/HostPanel.h"
#include "kit/PanelWindow.h"
#include "kit/tests/KitTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new KitEnvironment);

class FramedPanel : public PanelWindow {
 public:
  PanelFrame* CreateFrame(int kind) override {
    if (kind == 0) return new PanelChildFrame(this);
    if (kind == 1) return new PanelToolFrame(this);
    return nullptr;
  }
};

class MainFrame : public CMDIFrameWnd {
 public:
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, void* pContext) override {
    return CreateClient(lpcs, nullptr) && CMDIFrameWnd::OnCreateClient(lpcs, pContext);
  }
};

TEST(PanelFrames, ChildAndToolFramesHoldThePanel) {
  MainFrame* main = new MainFrame;
  ASSERT_TRUE(main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480)));
  FramedPanel panel;
  EXPECT_EQ(panel.CreateFrame(7), nullptr);

  PanelFrame* child = panel.CreateFrame(0);
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(child->CreateFrameWindow("Schedule C", main));
  CFrameWnd* frame = child->Frame();
  EXPECT_EQ(::GetParent(panel.m_hWnd), frame->m_hWnd);
  EXPECT_EQ(panel.GetDlgCtrlID(), int(AFX_IDW_PANE_FIRST));
  EXPECT_EQ(frame->GetActiveView(), &panel);
  EXPECT_EQ(frame->GetStyle() & 0x52CF0000u, 0x52CF0000u);
  CRect client, inner;
  frame->GetClientRect(&client);
  panel.GetWindowRect(&inner);
  EXPECT_EQ(inner.Size(), client.Size());

  // The same panel moves into a popup tool frame owned by the main window.
  PanelFrame* tool = panel.CreateFrame(1);
  ASSERT_TRUE(tool->CreateFrameWindow("Find", main));
  EXPECT_EQ(::GetParent(panel.m_hWnd), tool->Frame()->m_hWnd);
  EXPECT_EQ(::GetWindow(tool->Frame()->m_hWnd, GW_OWNER), main->m_hWnd);
  EXPECT_EQ(tool->Frame()->GetStyle() & 0x92CC0000u, 0x92CC0000u);
  ::SetParent(panel.m_hWnd, nullptr);
  panel.DestroyWindow();
  tool->Frame()->DestroyWindow();
  main->DestroyWindow();
}

TEST(PanelFrames, HostPanelStacksBarsOverItsChild) {
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  HostPanel host;
  ASSERT_TRUE(host.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &top, 1));
  PanelWindow bar1, bar2, hidden, child;
  ASSERT_TRUE(bar1.CreateBar(CSize(32767, 33), &host, 10240, WS_CHILD, 0xFFFF, 1));
  EXPECT_EQ(bar1.GetBarStyle(), 10240u);
  ASSERT_TRUE(bar2.CreateBar(CSize(100, 20), &host, 0, WS_CHILD, 2, 1));
  ASSERT_TRUE(hidden.CreateBar(CSize(100, 50), &host, 0, WS_CHILD, 3, 0));
  EXPECT_FALSE(hidden.IsWindowVisible());
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &host, 4));
  host.Bars() = {&bar1, &hidden, &bar2};
  host.SetChild(&child);
  host.Layout(0);
  auto placed = [&](CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    host.ScreenToClient(&r);
    return r;
  };
  EXPECT_EQ(placed(bar1), CRect(0, 0, 400, 33));
  EXPECT_EQ(placed(bar2), CRect(0, 33, 400, 53));
  EXPECT_EQ(placed(child), CRect(0, 53, 400, 300));
  host.MoveWindow(0, 0, 300, 200);
  EXPECT_EQ(placed(child), CRect(0, 53, 300, 200));
  top.DestroyWindow();
}

}  // namespace
