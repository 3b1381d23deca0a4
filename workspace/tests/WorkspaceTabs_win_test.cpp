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

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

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

struct TabsTest : ::testing::Test {
  TabsTest() : fx(ScratchPath()), context(fx.file) {
    EXPECT_TRUE(parent.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 500), nullptr, 0));
    window = new WorkspaceWindow(nullptr, &context, &factory, &out);
    EXPECT_TRUE(window->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 660, 460), &parent, 1));
    tabs = window->GetTabs();
    tabs->SetRect(CRect(0, 300, 600, 440));
  }
  ~TabsTest() override {
    window->DestroyWindow();
    delete window;
    for (auto& p : pages) p->DestroyWindow();
    parent.DestroyWindow();
  }
  uint16_t Add(StatusCode* st) {
    pages.emplace_back(new CWnd);
    pages.back()->CreateEx(0, "STATIC", "", WS_CHILD, CRect(0, 0, 10, 10), window, 0);
    auto* info = new TabPageInfo;
    info->window = pages.back().get();
    uint16_t id = tabs->AddPage(st, info);
    if (id == 0xFFFF) delete info;
    return id;
  }
  uint16_t RememberedTab() {
    StatusCode st = 0;
    return NavigationState::GetOrCreate(st, &context)->GetTabId();
  }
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
  EXPECT_EQ(Add(&st), 21025);
  for (uint16_t id : {21027, 21028, 21029}) EXPECT_EQ(Add(&st), id);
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
  EXPECT_EQ(RememberedTab(), NavigationState::kNoTab);
}

TEST_F(TabsTest, SelectingAndRemoving) {
  StatusCode st = 0;
  Add(&st);
  Add(&st);
  EXPECT_EQ(tabs->SelectPage(21026, 1), 0);
  EXPECT_EQ(RememberedTab(), 21026);
  EXPECT_FALSE(pages[0]->IsWindowVisible());
  EXPECT_TRUE(pages[1]->IsWindowVisible());
  // The page shown already: nothing is remembered.
  EXPECT_EQ(tabs->SelectPage(21025, 0), 0);
  EXPECT_EQ(tabs->SelectPage(21025, 1), 0);
  EXPECT_EQ(RememberedTab(), 21026);
  EXPECT_EQ(tabs->SelectPage(21030, 1), 10250);
  // Removing the current page selects the other one and remembers it.
  EXPECT_EQ(tabs->RemovePage(21025), 0);
  EXPECT_EQ(tabs->GetCurrentId(), 21026);
  EXPECT_EQ(RememberedTab(), 21026);
  EXPECT_EQ(tabs->RemovePage(21025), 10250);
  EXPECT_EQ(tabs->RemovePage(21026), 0);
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
  EXPECT_FALSE(tabs->OnCmdMsg(21027, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(tabs->GetPageFlag(21026), 1);
  EXPECT_EQ(tabs->SetPageFlag(21026, 0), 0);
  EXPECT_EQ(tabs->GetPageFlag(21026), 0);
  EXPECT_EQ(tabs->SetPageFlag(21029, 0), 10250);
  EXPECT_EQ(tabs->FindPage(pages[1].get()), 21026);
  EXPECT_EQ(tabs->GetPageWindow(21026), pages[1].get());
}

}  // namespace
