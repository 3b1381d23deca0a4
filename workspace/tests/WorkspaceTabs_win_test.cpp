// The workspace's tab pages: ids from 21025 to 21029, the strip while a
// page exists, selection with and without remembering, removal.
#include "workspace/WorkspaceTabs.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/NavigationState.h"
#include "document/tests/ComponentFixture.h"
#include "framework/Afx.h"
#include "kit/ShellHost.h"
#include "workspace/WorkspaceFactory.h"
#include "workspace/WorkspaceWindow.h"

namespace {

// GoogleTest runs this SetUp once before the first test, so the framework has its module handle
// before a fixture creates a window.
class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// Answers the navigation state's questions with fixed values; both name lookups give F1120, so the
// resolved and the active library agree here. The file pointer is only held, so what it points to
// must outlive the context.
class Context : public NavigationContext {
 public:
  explicit Context(DocumentFile* f) : file(f) {}
  DocumentFile* GetFile() override { return file; }
  bool LibraryHasFlag10000() override { return true; }
  StatusCode ResolveLibraryName(TextString& out) override { return out.AssignText("F1120"); }
  StatusCode ActiveLibraryName(TextString& out) override { return out.AssignText("F1120"); }
  DocumentFile* file;
};

class Factory : public WorkspaceFactory {
 public:
  ResourceHolder* CreateResourceHolder() override { return nullptr; }
};

// Builds a host, a workspace window inside it and that window's tabs anew for each test. Host and
// window are both created visible because IsWindowVisible is true only when the whole parent chain
// is visible.
struct TabsTest : ::testing::Test {
  TabsTest() : fx(ScratchPath()), context(fx.file) {
    EXPECT_TRUE(parent.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 500), nullptr, 0));
    window = new WorkspaceWindow(nullptr, &context, &factory, &out);
    EXPECT_TRUE(window->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 660, 460), &parent, 1));
    tabs = window->GetTabs();
    tabs->SetRect(CRect(0, 300, 600, 440));
  }
  // The window object is deleted by hand after its handle is destroyed. The page objects stay
  // owned by the vector, which frees them after this body has run.
  ~TabsTest() override {
    window->DestroyWindow();
    delete window;
    for (auto& p : pages) p->DestroyWindow();
    parent.DestroyWindow();
  }
  // Adds a hidden STATIC window as a page and gives its id, or 0xFFFF when refused; after a
  // refusal the info still belongs to the caller and is deleted here. The vector follows the order
  // of calls, not the ids, and keeps the window of a refused page too.
  uint16_t Add(StatusCode* st) {
    pages.emplace_back(new CWnd);
    pages.back()->CreateEx(0, "STATIC", "", WS_CHILD, CRect(0, 0, 10, 10), window, 0);
    auto* info = new TabPageInfo;
    info->window = pages.back().get();
    uint16_t id = tabs->AddPage(st, info);
    if (id == 0xFFFF) delete info;
    return id;
  }
  // Looks the state up through the context the window was given, so it reads what the tabs wrote
  // there.
  uint16_t RememberedTab() {
    StatusCode st = 0;
    return NavigationState::GetOrCreate(st, &context)->GetTabId();
  }
  // Members are built in this order: the context takes the fixture's file in its initialiser, so
  // the fixture must stay declared above it.
  DocFixture fx;
  Context context;
  Factory factory;
  CWnd parent;
  WorkspaceWindow* window = nullptr;
  WorkspaceWindow* out = nullptr;
  WorkspaceTabs* tabs = nullptr;
  std::vector<std::unique_ptr<CWnd>> pages;
};

TEST_F(TabsTest, IdsTakeTheLowestFreeNumberAndStopAtFive) {
  StatusCode st = 0;
  EXPECT_EQ(tabs->GetStrip(), nullptr);
  EXPECT_EQ(Add(&st), 21025);
  EXPECT_EQ(Add(&st), 21026);
  ASSERT_NE(tabs->GetStrip(), nullptr);
  EXPECT_EQ(tabs->RemovePage(21025), 0);
  // 21025 was freed while 21026 is still taken, so the new page fills the gap instead of getting
  // 21027.
  EXPECT_EQ(Add(&st), 21025);
  for (uint16_t id : {21027, 21028, 21029}) EXPECT_EQ(Add(&st), id);
  // All five ids are in use: the sixth page gets 0xFFFF and status 10250, and the count stays at
  // five.
  EXPECT_EQ(Add(&st), 0xFFFF);
  EXPECT_EQ(st, 10250);
  EXPECT_EQ(tabs->GetPageCount(), 5);
}

TEST_F(TabsTest, TheFirstPageIsShownWithoutRemembering) {
  StatusCode st = 0;
  Add(&st);
  EXPECT_EQ(tabs->GetCurrentId(), 21025);
  EXPECT_EQ(tabs->HasCurrentPage(), 1);
  EXPECT_TRUE(pages[0]->IsWindowVisible());
  // The first page becomes current by itself, but the state still says that no tab was chosen.
  EXPECT_EQ(RememberedTab(), NavigationState::kNoTab);
}

TEST_F(TabsTest, SelectingAndRemoving) {
  StatusCode st = 0;
  Add(&st);
  Add(&st);
  // The second argument asks for the choice to be remembered; with 0 the page changes and the
  // state keeps its old value.
  EXPECT_EQ(tabs->SelectPage(21026, 1), 0);
  EXPECT_EQ(RememberedTab(), 21026);
  EXPECT_FALSE(pages[0]->IsWindowVisible());
  EXPECT_TRUE(pages[1]->IsWindowVisible());
  // The page shown already: nothing is remembered.
  EXPECT_EQ(tabs->SelectPage(21025, 0), 0);
  EXPECT_EQ(tabs->SelectPage(21025, 1), 0);
  // 21025 was already current when it was selected with remembering, so the state still holds
  // 21026 from the earlier choice.
  EXPECT_EQ(RememberedTab(), 21026);
  EXPECT_EQ(tabs->SelectPage(21030, 1), 10250);
  // Removing the current page selects the other one and remembers it.
  EXPECT_EQ(tabs->RemovePage(21025), 0);
  EXPECT_EQ(tabs->GetCurrentId(), 21026);
  EXPECT_EQ(RememberedTab(), 21026);
  EXPECT_EQ(tabs->RemovePage(21025), 10250);
  EXPECT_EQ(tabs->RemovePage(21026), 0);
  // With the last page gone the strip goes too, and the current id becomes 0xFFFF, which is itself
  // not a page that can be selected.
  EXPECT_EQ(tabs->GetStrip(), nullptr);
  EXPECT_EQ(tabs->GetCurrentId(), 0xFFFF);
  EXPECT_EQ(tabs->SelectPage(0xFFFF, 0), 10250);
}

TEST_F(TabsTest, APageIdAsACommandSelectsThePage) {
  StatusCode st = 0;
  Add(&st);
  Add(&st);
  EXPECT_TRUE(tabs->OnCmdMsg(21026, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(tabs->GetCurrentId(), 21026);
  // No page has this id, so the command is reported as not handled.
  EXPECT_FALSE(tabs->OnCmdMsg(21027, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(tabs->GetPageFlag(21026), 1);
  EXPECT_EQ(tabs->SetPageFlag(21026, 0), 0);
  EXPECT_EQ(tabs->GetPageFlag(21026), 0);
  EXPECT_EQ(tabs->SetPageFlag(21029, 0), 10250);
  EXPECT_EQ(tabs->FindPage(pages[1].get()), 21026);
  EXPECT_EQ(tabs->GetPageWindow(21026), pages[1].get());
}

// The strip draws the library's tab faces: the selected tab the page's
// cream with a teal foot, the others a darker shade closed at the top; the
// strip is as tall as a face and each tab as wide as its caption and caps.
TEST_F(TabsTest, TabsShowTheLibrarysFaces) {
  HMODULE library = ::LoadLibraryA(TD_RESLIB);
  ASSERT_NE(library, nullptr);
  HINSTANCE saved = AfxGetResourceHandle();
  // The library is the resource source only while the pages are added; the earlier handle is put
  // back before anything else is placed or drawn.
  AfxSetResourceHandle(library);
  StatusCode st = 0;
  Add(&st);
  Add(&st);
  AfxSetResourceHandle(saved);
  tabs->SetRect(CRect(0, 300, 600, 440));  // the strip below the pages
  WorkspaceTabControl* strip = tabs->GetStrip();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->ClientHeight(), 22);
  CRect window;
  strip->GetWindowRect(&window);
  // Two tabs of 24 pixels, each only its two caps, make the 48.
  EXPECT_EQ(window.Size(), CSize(48, 22)) << "the strip fits its two tabs";
  ::SetWindowPos(strip->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::RedrawWindow(strip->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT selected = strip->TabRect(21025), other = strip->TabRect(21026);
  EXPECT_EQ(selected.right - selected.left, 24);  // no caption: the two caps
  const int mid = (selected.left + selected.right) / 2, otherMid = (other.left + other.right) / 2;
  const struct {
    const char* where;
    int x, y;
    COLORREF want;
  } cases[] = {
      {"selected tab's body", mid, 8, RGB(255, 247, 222)},
      {"selected tab's foot", mid, 19, RGB(57, 148, 156)},
      {"selected tab open at the top", mid, 0, RGB(255, 247, 222)},
      {"other tab's body", otherMid, 8, RGB(201, 200, 174)},
      {"other tab's top line", otherMid, 0, RGB(117, 100, 95)},
  };
  HDC dc = ::GetDC(strip->m_hWnd);
  for (const auto& c : cases) EXPECT_EQ(::GetPixel(dc, c.x, c.y), c.want) << c.where;
  ::ReleaseDC(strip->m_hWnd, dc);
  ::FreeLibrary(library);
}

// Moving the strip and pages up leaves the workspace to repaint what they
// covered before, not what they cover now.
TEST_F(TabsTest, PlacingAgainRepaintsWhatTheyLeave) {
  StatusCode st = 0;
  Add(&st);
  tabs->SetRect(CRect(0, 300, 600, 440));
  CRect strip;
  tabs->GetStrip()->GetWindowRect(&strip);
  // The old place is taken in client coordinates, the same ones the update region uses.
  window->ScreenToClient(&strip);
  ::ValidateRect(window->m_hWnd, nullptr);
  // The earlier validation emptied the update region, so what it holds afterwards comes from this
  // move. The bottom goes from 440 to 400, which takes the strip off its old place, while y 360 is
  // still inside the new area.
  tabs->SetRect(CRect(0, 300, 600, 400));
  HRGN update = ::CreateRectRgn(0, 0, 0, 0);
  ::GetUpdateRgn(window->m_hWnd, update, FALSE);
  EXPECT_TRUE(::PtInRegion(update, strip.left + 2, strip.bottom - 2)) << "the strip's old place";
  EXPECT_FALSE(::PtInRegion(update, strip.left + 2, 360)) << "a page still covers it";
  ::DeleteObject(update);
}

// A page added while the pane hides the tabs leaves the strip hidden; it
// shows again with the tabs.
TEST_F(TabsTest, APageAddedToHiddenTabsKeepsTheStripHidden) {
  StatusCode st = 0;
  Add(&st);
  ASSERT_TRUE(tabs->GetStrip()->IsWindowVisible());
  tabs->SetVisible(0);
  // The strip exists already and is hidden with the tabs; adding a second page must not show it.
  Add(&st);
  EXPECT_FALSE(tabs->GetStrip()->IsWindowVisible());
  tabs->SetVisible(1);
  EXPECT_TRUE(tabs->GetStrip()->IsWindowVisible());
}

}  // namespace
