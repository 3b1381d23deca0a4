// The interview page's rectangle in a real workspace window: it starts
// below the band and the family strip, so neither lies over the page's
// text or entries, and the tabs follow it.
#include <gtest/gtest.h>

#include "framework/Afx.h"
#include "pages/PagePaneController.h"
#include "workspace/WorkspaceFactory.h"
#include "workspace/WorkspaceWindow.h"

namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// The strip: a plain window over the template's item.
class Strip : public CWnd {
 public:
  BOOL Create(LPCSTR, LPCSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              void* = nullptr) override {
    return CreateEx(0, "STATIC", name, style, rect, parent, id);
  }
};

class StripFactory : public WorkspaceFactory {
 public:
  ResourceHolder* CreateResourceHolder() override { return nullptr; }
  CWnd* CreateItemPanel(WorkspaceWindow*) override { return new Strip; }
  CWnd* CreateMonitorPanel(WorkspaceWindow*) override { return nullptr; }
};

struct PaneRect : ::testing::Test {
  void Open(int height = 460) {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 500), nullptr, 0));
    window = new WorkspaceWindow(nullptr, nullptr, &factory, &out);
    ASSERT_TRUE(window->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 660, height), &parent, 1));
  }
  ~PaneRect() override {
    if (window) {
      window->DestroyWindow();
      delete window;
    }
    parent.DestroyWindow();
  }
  StripFactory factory;
  CWnd parent;
  WorkspaceWindow* window = nullptr;
  WorkspaceWindow* out = nullptr;
};

TEST_F(PaneRect, ThePageStartsBelowTheBandAndTheStrip) {
  struct Case {
    const char* what;
    bool shown;
    RECT content;  // given to the controller; empty: the window's own
    LONG top, bottom;
  } cases[] = {
      {"band and strip", true, {0, 0, 0, 0}, 74, 274},
      {"a hidden strip", false, {0, 0, 0, 0}, 40, 240},
      {"content lower down", true, {0, 10, 640, 450}, 84, 284},
      {"a short content", true, {0, 0, 640, 150}, 74, 150},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Open()) << c.what;
    CWnd* strip = window->GetItemPanel();
    ASSERT_NE(strip, nullptr) << c.what;
    strip->ShowWindow(c.shown ? SW_SHOW : SW_HIDE);
    {
      PagePaneController pane(window);
      if (!::IsRectEmpty(&c.content)) pane.SetPaneRect(&c.content);
      else pane.UpdateRects();
      RECT page, header, tabs;
      pane.GetContentRect(&page);
      pane.GetPaneArea(&header);
      pane.GetTabRect(&tabs);
      EXPECT_EQ(page.top, c.top) << c.what;
      EXPECT_EQ(page.bottom, c.bottom) << c.what;
      EXPECT_EQ(header.top, 0) << c.what;
      EXPECT_EQ(header.bottom, c.shown ? 74 : 40) << c.what << ": the header holds the strip while it shows";
      if (c.shown) {
        RECT s;
        ::GetWindowRect(strip->m_hWnd, &s);
        ::MapWindowPoints(nullptr, window->m_hWnd, reinterpret_cast<POINT*>(&s), 2);
        EXPECT_LE(s.bottom, page.top) << c.what << ": the strip lies over the page";
      }
      EXPECT_LE(window->GetFirstAreaRect().bottom, page.top) << c.what << ": the band lies over the page";
      if (!::IsRectEmpty(&tabs)) {
        EXPECT_EQ(tabs.top, page.bottom + 9) << c.what;
      }
    }
    window->DestroyWindow();
    delete window;
    window = nullptr;
    parent.DestroyWindow();
  }
}

// In a short window the page gives up height, never below its least, so
// the tabs keep their least height above the Form view button.
TEST_F(PaneRect, InAShortWindowTheTabsFitAboveTheBottomControl) {
  const struct {
    int height;
    bool shortened;
  } cases[] = {{460, false}, {340, true}, {300, true}};
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Open(c.height)) << c.height;
    {
      PagePaneController pane(window);
      pane.UpdateRects();
      RECT page, tabs;
      pane.GetContentRect(&page);
      pane.GetTabRect(&tabs);
      EXPECT_EQ(page.top, 74) << c.height;
      EXPECT_GE(page.bottom - page.top, LONG(PagePaneController::kLeastPageHeight)) << c.height;
      EXPECT_EQ(page.bottom < 74 + 200, c.shortened) << c.height;
      window->KeepAboveBottomControl(&tabs);
      // Where the least page leaves room, the tabs show above Form view.
      if (c.height >= 340) {
        EXPECT_GT(tabs.bottom - tabs.top, 50) << c.height;
      }
    }
    window->DestroyWindow();
    delete window;
    window = nullptr;
    parent.DestroyWindow();
  }
}

}  // namespace
