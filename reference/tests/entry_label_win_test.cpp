// The entry label under Wine: the busy cursor over its link only, and a
// click that follows the link only on it.
#include <windows.h>

#include <gtest/gtest.h>

#include "framework/Afx.h"
#include "framework/App.h"
#include "reference/EntryLabelWindow.h"
#include "render/DisplayMetrics.h"

CWinApp theApp("taxdesk");

namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
// Registered while statics are initialized, before the tests run. The framework owns the object
// and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

// A label whose link covers (10, 5)-(60, 20) of the window.
class FakeEntry : public LabelLinkSource {
 public:
  int LayoutLabel(const POINT* point, CWnd* window) override {
    // Counts the calls that bring a window. A null point is counted as a layout; a real point is
    // only tested against the link.
    windows += window != nullptr;
    if (!point) {
      ++layouts;
      return 0;
    }
    const RECT link = {10, 5, 60, 20};
    return ::PtInRect(&link, *point);
  }
  StatusCode FollowLink() override {
    ++follows;
    return answer;
  }
  int layouts = 0, follows = 0, windows = 0;
  StatusCode answer = kStatusOk;
};

class EntryLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(main_.CreateEx(0, AfxRegisterWndClass(0), "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                               nullptr, 0));
    ASSERT_TRUE(label_.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(20, 20, 220, 60), &main_,
                                100));
  }
  // Destroying the main window also destroys the label, its child.
  void TearDown() override { main_.DestroyWindow(); }
  CWnd main_;
  FakeEntry entry_;
  // Declared after entry_, whose address it takes, so the label is destroyed first.
  EntryLabelWindow label_{&entry_};
};

TEST_F(EntryLabelTest, AClickFollowsTheLinkOnlyOnIt) {
  struct Case {
    POINT point;
    // PtInRect counts the left and top edges as inside but not the right and bottom ones, so (59,
    // 19) is on the link and (60, 19) is not.
    int follows;
  } cases[] = {{{10, 5}, 1}, {{59, 19}, 1}, {{60, 19}, 0}, {{9, 10}, 0}, {{30, 25}, 0}};
  for (const Case& c : cases) {
    const int before = entry_.follows;
    EXPECT_EQ(label_.IsOnLink(c.point), c.follows) << c.point.x << "," << c.point.y;
    label_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.point.x, c.point.y));
    EXPECT_EQ(entry_.follows - before, c.follows) << c.point.x << "," << c.point.y;
  }
  // The link's status is the click's answer.
  entry_.answer = 10250;
  EXPECT_EQ(label_.Click(POINT{20, 10}), 10250);
  // The entry would still answer 10250, so kStatusOk shows that a click off the link does not ask
  // it.
  EXPECT_EQ(label_.Click(POINT{100, 30}), kStatusOk);
  EXPECT_GT(entry_.windows, 0) << "the label is laid against its own window";
}

TEST_F(EntryLabelTest, OverTheLinkThePointerIsTheBusyCursor) {
  // The cursor is cleared before each check, so a null program icon would match even if nothing
  // had been set.
  ASSERT_NE(GetProgramIcon(), nullptr);
  struct Case {
    POINT client;
    bool busy;
  } cases[] = {{{30, 10}, true}, {{100, 30}, false}};
  for (const Case& c : cases) {
    POINT screen = c.client;
    ::ClientToScreen(label_.m_hWnd, &screen);
    ::SetCursorPos(screen.x, screen.y);
    POINT now;
    ::GetCursorPos(&now);
    // WM_SETCURSOR carries no coordinates, so the real pointer has to be at the point for the case
    // to mean anything.
    if (now.x != screen.x || now.y != screen.y) GTEST_SKIP() << "the display does not move the pointer";
    ::SetCursor(nullptr);
    EXPECT_EQ(label_.SendMessage(WM_SETCURSOR, WPARAM(label_.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
    EXPECT_EQ(::GetCursor(), c.busy ? static_cast<HCURSOR>(GetProgramIcon()) : ::LoadCursor(nullptr, IDC_ARROW))
        << c.client.x;
  }
  SetBusyCursor(0);
  EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(EntryLabelTest, PaintingLaysTheLabelOut) {
  const int before = entry_.layouts;
  // RDW_UPDATENOW paints before the call returns, so the count can be compared at once.
  label_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_GT(entry_.layouts, before);
}

}  // namespace
