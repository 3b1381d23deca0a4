// Panel controls: list lines with data and notifications to the command
// window, owner-drawn rows, trees with data and marks, the scrolling window,
// framed children, text and edit controls.
#include <gtest/gtest.h>

#include <vector>

#include "kit/ControlWindow.h"
#include "kit/ListControl.h"
#include "kit/ScrollPanel.h"
#include "kit/TreeControl.h"
#include "kit/tests/KitTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new KitEnvironment);

// Logs the commands and notifications it hears.
class Listener : public CWnd {
 public:
  std::vector<std::pair<UINT, UINT>> commands;  // (id, code)
  std::vector<UINT> notes;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.push_back({LOWORD(wParam), HIWORD(wParam)});
    if (message == WM_NOTIFY) notes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    ASSERT_TRUE(commands.CreateEx(0, nullptr, "commands", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  }
  void TearDown() override {
    host.DestroyWindow();
    commands.DestroyWindow();
  }
  Listener host, commands;
};

TEST_F(ControlTest, ListLinesAndNotifications) {
  ListControl list(7001, 0, &commands, 1);
  ASSERT_TRUE(list.Create(WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 200, 100), &host, 50));
  EXPECT_EQ(list.AddLine("Form 1120", 11), 0);
  EXPECT_EQ(list.AddLine("Schedule L", 12), 1);
  EXPECT_EQ(list.AddLine("Form 1125-A", 13, 0), 0);
  EXPECT_EQ(list.GetItemData(1), 11u);
  CString text;
  list.GetText(0, text);
  EXPECT_EQ(text, "Form 1125-A");
  host.SendMessage(WM_COMMAND, MAKEWPARAM(50, LBN_DBLCLK), reinterpret_cast<LPARAM>(list.m_hWnd));
  host.SendMessage(WM_COMMAND, MAKEWPARAM(50, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list.m_hWnd));
  std::vector<std::pair<UINT, UINT>> want = {{7001, LBN_DBLCLK}, {7001, LBN_SELCHANGE}};
  EXPECT_EQ(commands.commands, want);
  // The parent hears its list box too.
  EXPECT_EQ(host.commands.size(), 2u);

  CWnd raw;
  ASSERT_TRUE(raw.CreateEx(0, "LISTBOX", "", WS_CHILD | LBS_NOTIFY, CRect(0, 0, 50, 50), &host, 51));
  ListControl attached;
  EXPECT_FALSE(attached.Attach(52, &host));
  raw.Detach();
  EXPECT_TRUE(attached.Attach(51, &host));
  EXPECT_EQ(attached.AddLine("Line", 5), 0);
}

TEST_F(ControlTest, OwnerDrawnRows) {
  OwnerDrawList list(0, 0, nullptr, 0, 22);
  ASSERT_TRUE(list.Create(WS_VISIBLE, CRect(0, 0, 200, 100), &host, 53));
  EXPECT_EQ(list.GetStyle() & LBS_OWNERDRAWFIXED, DWORD(LBS_OWNERDRAWFIXED));
  list.AddLine("A very long line that cannot fit into the row of the list at all", 1);
  EXPECT_EQ(list.GetItemHeight(0), 22);
  Canvas canvas(200, 22);
  RECT r = {0, 0, 200, 22};
  list.DrawRow(canvas.dc(), r, 0, true, false);
  EXPECT_EQ(canvas.At(199, 1), ::GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(ControlTest, TreeDataSelectionAndMarks) {
  TreeControl tree;
  ASSERT_TRUE(tree.Create(WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 200, 200), &host, 54));
  HTREEITEM root = tree.AddRoot("Return", 1);
  HTREEITEM a = tree.AddItem(root, "Form 1120", 2);
  HTREEITEM b = tree.AddItem(root, "Schedule K", 3);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(tree.Expand(root));
  EXPECT_TRUE(tree.Select(b));
  EXPECT_EQ(tree.GetSelected(), b);
  EXPECT_EQ(tree.GetData(a), 2);
  EXPECT_EQ(tree.GetMark(a), 0);
  tree.SetMark(a, 1);
  tree.SetMark(b, 2);
  tree.SetMark(b, 2);  // no change: no notification
  tree.SetMark(a, 5);  // not a mark
  EXPECT_EQ(tree.GetMark(a), 1);
  EXPECT_EQ(tree.GetMark(b), 2);
  int marks = 0, selections = 0;
  for (UINT code : host.notes) {
    if (code == TreeControl::kMarkChanged) ++marks;
    if (code == TreeControl::kSelChanged) ++selections;
  }
  EXPECT_EQ(marks, 2);
  EXPECT_GE(selections, 1);
}

TEST_F(ControlTest, ScrollWindowMovesItsChildrenWithinItsRange) {
  ScrollPanel scroll;
  ASSERT_TRUE(scroll.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host, 55));
  CWnd child;
  ASSERT_TRUE(child.CreateEx(0, "STATIC", "x", WS_CHILD | WS_VISIBLE, CRect(10, 300, 60, 320), &scroll, 1));
  scroll.SetRange(1000, 200, 20);
  scroll.ScrollTo(250);
  EXPECT_EQ(scroll.Position(), 250);
  CRect r;
  child.GetWindowRect(&r);
  scroll.ScreenToClient(&r);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(scroll.GetContentNode()->GetParent()->Rect().top, -250);
  scroll.ScrollTo(5000);
  EXPECT_EQ(scroll.Position(), 800);
  scroll.ScrollTo(-3);
  EXPECT_EQ(scroll.Position(), 0);
  scroll.SendMessage(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(scroll.Position(), 20);
  scroll.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(scroll.Position(), 220);
}

TEST_F(ControlTest, FramedChildTextAndEdit) {
  FrameControl frame(&host, 0);
  ASSERT_TRUE(frame.Create(&host, WS_VISIBLE, CRect(0, 0, 100, 80), 56, ""));
  CWnd inner;
  ASSERT_TRUE(inner.CreateEx(0, nullptr, "inner", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &frame, 1));
  frame.SetChild(&inner);
  CRect r;
  inner.GetWindowRect(&r);
  frame.ScreenToClient(&r);
  EXPECT_EQ(r, CRect(3, 3, 97, 77));
  frame.MoveWindow(0, 0, 60, 40);
  inner.GetWindowRect(&r);
  frame.ScreenToClient(&r);
  EXPECT_EQ(r, CRect(3, 3, 57, 37));

  ControlWindow caption(&host, ControlWindow::kOpaqueBand);
  ASSERT_TRUE(caption.Create(&host, WS_VISIBLE, CRect(0, 100, 200, 120), 57, "Caption"));
  caption.Setup(0, nullptr, RGB(255, 255, 255), RGB(16, 57, 148), DT_SINGLELINE | DT_VCENTER);
  caption.UpdateWindow();

  TextControl text;
  ASSERT_TRUE(text.Create("Gross receipts", WS_VISIBLE, CRect(0, 130, 200, 150), &host, 58));
  text.SetText("Net receipts");
  EXPECT_STREQ(text.GetTextStyle().GetText(), "Net receipts");
  text.UpdateWindow();

  PanelEdit edit(7002, &commands);
  ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 160, 200, 180), &host, 59));
  edit.SetWindowText("1,250");
  bool told = false;
  for (const auto& c : commands.commands) told = told || (c.first == 7002 && c.second == EN_CHANGE);
  EXPECT_TRUE(told);
}

}  // namespace
