// The main frame the program makes, in process: menu 30000 item by item,
// the toolbar's buttons from RCDATA 30000, the status line with its button
// and the accelerators 30001.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/MainFrame.h"
#include "app/ProgramApp.h"
#include "app/ShellIds.h"
#include "app/ShellParts.h"
#include "app/StatusLine.h"

// The program's factories live with its entry point; the frame needs none.
StatusCode ProgramApp::CreateWorkspaceFactory() { return 0; }
NamedCommandTarget* ProgramApp::CreateServiceModule() { return nullptr; }
FieldStatusTextMap* ProgramApp::CreateFieldStatusTextMap() { return new FieldStatusTextMap; }

namespace {

TEST(MainFrame, HasTheProgramsMenuToolbarAndStatusLine) {
  ProgramApp app;
  CWnd* window = app.CreateMainWindow();
  ASSERT_NE(nullptr, window);
  auto* frame = static_cast<MainFrame*>(window);
  app.m_pMainWnd = frame;

  HMENU expected = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME_MENU));
  HMENU menu = GetMenu(frame->GetSafeHwnd());
  ASSERT_NE(nullptr, menu);
  ASSERT_EQ(GetMenuItemCount(expected), GetMenuItemCount(menu));
  for (int i = 0; i < GetMenuItemCount(expected); ++i) {
    HMENU a = GetSubMenu(expected, i), b = GetSubMenu(menu, i);
    ASSERT_NE(nullptr, b) << i;
    ASSERT_EQ(GetMenuItemCount(a), GetMenuItemCount(b)) << i;
    for (int j = 0; j < GetMenuItemCount(a); ++j) EXPECT_EQ(GetMenuItemID(a, j), GetMenuItemID(b, j)) << i << "," << j;
  }
  DestroyMenu(expected);
  EXPECT_EQ(menu, frame->DefaultMenu());

  StatusCode status = 0;
  ToolBarButtonList buttons(&status, IDR_TOOLBAR_BUTTONS, GetModuleHandleA(nullptr));
  ASSERT_EQ(0, status);
  CToolBar* bar = frame->GetToolBar();
  ASSERT_NE(nullptr, bar);
  ASSERT_EQ(int(buttons.Count()), bar->GetCount());
  for (uint32_t i = 0; i < buttons.Count(); ++i) EXPECT_EQ(buttons.Ids()[i], bar->GetItemID(int(i))) << i;

  auto* line = static_cast<StatusLine*>(app.GetStatusLine());
  ASSERT_NE(nullptr, line);
  EXPECT_EQ(IDW_STATUS_LINE, GetDlgCtrlID(line->GetSafeHwnd()));
  // Without the resource library (no holder here) the button has no face
  // and no window; the driver sees it in the real program.
  ASSERT_NE(nullptr, line->Button());
  EXPECT_EQ(2u, frame->ControlBars().Bars().size());
  EXPECT_NE(nullptr, frame->m_hAccelTable);

  frame->DestroyWindow();
  app.m_pMainWnd = nullptr;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  app.ExitInstance();
}

TEST(ToolBarButtonList, ReadsTokensUpToTheEnd) {
  StatusCode status = 1;
  const uint16_t two[] = {10000, 0xE101, 0xFFFF, 7};
  ToolBarButtonList list(&status, two, sizeof two);
  EXPECT_EQ(0, status);
  ASSERT_EQ(2u, list.Count());
  EXPECT_EQ(10000u, list.Ids()[0]);
  EXPECT_EQ(0xE101u, list.Ids()[1]);
  const uint16_t none[] = {0xFFFF};
  ToolBarButtonList empty(&status, none, sizeof none);
  EXPECT_EQ(0u, empty.Count());
  EXPECT_EQ(nullptr, empty.Ids());
  ToolBarButtonList missing(&status, 29999, GetModuleHandleA(nullptr));
  EXPECT_EQ(10250, status);
}

}  // namespace
