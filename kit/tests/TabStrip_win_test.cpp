// The tab strip: tabs by id, widths from the captions and the face's caps,
// selection by click and arrow keys told to the target, removal.
#include "kit/TabStrip.h"

#include <gtest/gtest.h>

#include "framework/Afx.h"
#include "kit/tests/KitTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new KitEnvironment);

class Target : public CCmdTarget {
 public:
  std::vector<UINT> commands;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
    if (nCode == CN_COMMAND && pExtra == nullptr && pInfo == nullptr) {
      commands.push_back(nID);
      return TRUE;
    }
    return FALSE;
  }
};

TEST(TabStrip, TabsSelectionAndKeys) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 300), nullptr, 0));
  HMODULE self = ::GetModuleHandleA(nullptr);
  TabStrip strip;
  BitmapKey face(300, self, 300, self);
  strip.SetBitmaps(face, face);
  Target target;
  strip.SetTarget(&target);
  ASSERT_TRUE(strip.Create(WS_VISIBLE | WS_GROUP, CRect(5, 200, 495, 224), &host, 3001));
  EXPECT_EQ(strip.GetDlgCtrlID(), 3001);
  EXPECT_EQ(strip.ClientHeight(), 24);
  EXPECT_EQ(strip.Insert(21025, 500, self), 0);
  EXPECT_EQ(strip.Insert(21026, 501, self), 0);
  EXPECT_EQ(strip.Insert(21027, 502, self), 0);
  EXPECT_EQ(strip.Insert(21026, 500, self), 10250);  // the id is taken
  strip.Recompute();

  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  SIZE items, forms;
  ::GetTextExtentPoint32A(dc, "Items", 5, &items);
  ::GetTextExtentPoint32A(dc, "Forms of the return", 19, &forms);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  RECT first = strip.TabRect(21025), second = strip.TabRect(21026);
  EXPECT_EQ(first.right - first.left, items.cx + 32);  // caps: face 64 less slice 32
  EXPECT_EQ(second.left, first.right);
  EXPECT_EQ(second.right - second.left, forms.cx + 32);
  CRect window;
  strip.GetWindowRect(&window);
  host.ScreenToClient(&window);
  EXPECT_EQ(window, CRect(5, 200, strip.TabRect(21027).right + 5, 224)) << "the window fits its tabs";

  EXPECT_EQ(strip.Select(21099), 10250);
  EXPECT_EQ(strip.Select(21025), 0);
  strip.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(second.left + 3, 5));
  EXPECT_EQ(strip.GetCurrentId(), 21026);
  EXPECT_EQ(strip.HandleKey(VK_RIGHT), 0);
  EXPECT_EQ(strip.GetCurrentId(), 21027);
  EXPECT_EQ(strip.HandleKey(VK_RIGHT), 0);  // at the end: taken, nothing moves
  EXPECT_EQ(strip.GetCurrentId(), 21027);
  EXPECT_EQ(strip.HandleKey(VK_LEFT), 0);
  EXPECT_EQ(strip.HandleKey(VK_DOWN), 1);
  EXPECT_EQ(target.commands, (std::vector<UINT>{21026, 21027, 21026}));

  EXPECT_EQ(strip.Remove(21026), 0);
  EXPECT_EQ(strip.GetCurrentId(), 0xFFFF);
  EXPECT_EQ(strip.Remove(21026), 10250);
  strip.Recompute();
  EXPECT_EQ(strip.TabRect(21027).left, strip.TabRect(21025).right);
  EXPECT_EQ(strip.GetCount(), 2);
  strip.UpdateWindow();  // paints without a failure

  TabStrip plain;
  ASSERT_TRUE(plain.Create(WS_VISIBLE, CRect(0, 0, 100, 20), &host, 3002));
  EXPECT_GT(plain.ClientHeight(), 8);
  host.DestroyWindow();
}

}  // namespace
