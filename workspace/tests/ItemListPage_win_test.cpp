// The item list page under Wine: notices while the workspace is frozen are
// queued behind timer 666 and drawn nothing; the first free moment replays
// them in order; a selection after an insertion survives the rebuild.
#include "workspace/ItemListPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/NavigationState.h"
#include "document/tests/ComponentFixture.h"
#include "framework/Afx.h"
#include "workspace/WorkspaceFactory.h"
#include "workspace/WorkspaceTabs.h"
#include "workspace/WorkspaceWindow.h"

namespace {

// MFC has to be initialised before any window is made. An environment's SetUp runs once ahead of
// all tests, and gtest owns and deletes the object.
class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// Answers the workspace's questions with fixed values. It borrows the file from DocFixture, which
// is declared before it in the fixture and so outlives it.
class Context : public NavigationContext {
 public:
  explicit Context(DocumentFile* f) : file(f) {}
  DocumentFile* GetFile() override { return file; }
  bool LibraryHasFlag10000() override { return true; }
  StatusCode ResolveLibraryName(TextString& out) override { return out.AssignText("F1120"); }
  StatusCode ActiveLibraryName(TextString& out) override { return out.AssignText("F1120"); }
  DocumentFile* file;
};

// The log is global because the factory creates the actions out of the tests' reach. The fixture
// clears it last in its setup, so each test starts with an empty one.
std::vector<std::string> g_actions;

class Action : public ItemAction {
 public:
  Action(const uint8_t* record, uint16_t c) : ItemAction(record, nullptr), code(c) {}
  StatusCode GoTo() override {
    g_actions.push_back("goto " + std::to_string(code));
    return 0;
  }
  StatusCode Open(int flag) override {
    g_actions.push_back("open " + std::to_string(code) + " " + std::to_string(flag));
    return 0;
  }
  uint16_t code;
};

class Factory : public WorkspaceFactory {
 public:
  ResourceHolder* CreateResourceHolder() override { return nullptr; }
  void* CreateItemAction(const uint8_t* record, void*) override {
    // The result travels as void*, so it is turned into ItemAction* first. Whoever casts it back
    // to ItemAction* then gets the right address even if Action's layout should differ from its
    // base.
    return static_cast<ItemAction*>(new Action(record, uint16_t(record[2] | record[3] << 8)));
  }
};

// Handles what is waiting and returns; it does not wait for timers that are not yet due.
void Pump() {
  MSG m;
  while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&m);
}

// Builds host window, workspace, three table rows and then the page, so the page finds a filled
// table when it is created. Rows 10104, 10201 and 10301 sit at positions 0 to 2.
struct PageTest : ::testing::Test {
  PageTest() : fx(ScratchPath()), context(fx.file) {
    EXPECT_TRUE(parent.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 500), nullptr, 0));
    window = new WorkspaceWindow(nullptr, &context, &factory, &out);
    EXPECT_TRUE(window->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 660, 460), &parent, 1));
    for (uint16_t code : {10104, 10201, 10301}) Add(code);
    page = std::make_unique<ItemListPage>(window, &table, 75, nullptr);
    EXPECT_TRUE(page->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), window, 2));
    list = page->GetListWindow();
    // Lets messages left over from creation run now, so they cannot disturb a test later.
    Pump();
    g_actions.clear();
  }
  ~PageTest() override {
    // The page is a child of the workspace window, so it goes first, and the host goes last. The
    // workspace object is deleted by hand after its window is destroyed.
    page.reset();
    window->DestroyWindow();
    delete window;
    parent.DestroyWindow();
  }
  // Once the page exists, an insertion also sends it a notice, so tests use this to change the
  // list as well as the table.
  void Add(uint16_t code) {
    uint8_t record[kItemRecordSize] = {0};
    record[2] = uint8_t(code);
    record[3] = uint8_t(code >> 8);
    StatusCode st = 0;
    table.Insert(st, record);
    EXPECT_EQ(st, 0);
  }
  // Asking restarts the interval of a running timer, so this check also puts off the next real
  // tick.
  bool TimerRunning() {
    // Killing answers whether the timer was there; start it again if it was.
    if (!::KillTimer(page->m_hWnd, kItemListTimer)) return false;
    ::SetTimer(page->m_hWnd, kItemListTimer, kItemListTimerMs, nullptr);
    return true;
  }
  DocFixture fx;
  Context context;
  Factory factory;
  CWnd parent;
  WorkspaceWindow* window = nullptr;
  WorkspaceWindow* out = nullptr;
  DocumentItemTable table;
  std::unique_ptr<ItemListPage> page;
  DocumentItemListWindow* list = nullptr;
};

TEST_F(PageTest, CreationListsEveryPosition) {
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(::GetDlgCtrlID(list->m_hWnd), kItemListControlId);
  EXPECT_EQ(list->GetCount(), 3);
  // Each list item carries its table position as data, which is how a row leads back to its
  // record.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list->GetItemData(i), DWORD_PTR(i));
  EXPECT_EQ(page->GetDeferredState(), ItemListPage::kIdle);
}

// The page paints the margins around its list: what was drawn there
// before (the list where it was made, before the layout moved it) does
// not stay; the list itself is left to draw itself.
TEST_F(PageTest, ThePagePaintsTheMarginsTheListLeaves) {
  CRect l;
  // The window rectangle comes in screen coordinates and must be converted before it can be
  // compared with the page's client area.
  list->GetWindowRect(&l);
  page->ScreenToClient(&l);
  CRect client;
  page->GetClientRect(&client);
  ASSERT_GE(l.top, 10) << "the list keeps a margin at the top";
  // A colour that the page does not paint itself. The whole client area is filled with it, so any
  // pixel still showing it afterwards was not repainted.
  const COLORREF stale = RGB(255, 0, 255);
  HDC dc = ::GetDC(page->m_hWnd);
  HBRUSH brush = ::CreateSolidBrush(stale);
  ::FillRect(dc, &client, brush);
  ::DeleteObject(brush);
  ::ReleaseDC(page->m_hWnd, dc);
  ::RedrawWindow(page->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // The first two points lie halfway into the top and bottom margins and must turn white. The
  // third lies just inside the list, where the fill must survive, since the page may not paint
  // over its child.
  const struct {
    const char* where;
    POINT at;
    COLORREF want;
  } cases[] = {
      {"above the list", {l.left + 20, l.top / 2}, RGB(255, 255, 255)},
      {"below the list", {l.left + 20, (l.bottom + client.bottom) / 2}, RGB(255, 255, 255)},
      {"inside the list (not painted over)", {l.left + 20, l.top + 5}, stale},
  };
  dc = ::GetDC(page->m_hWnd);
  for (const auto& c : cases) EXPECT_EQ(::GetPixel(dc, c.at.x, c.at.y), c.want) << c.where;
  ::ReleaseDC(page->m_hWnd, dc);
}

TEST_F(PageTest, FreeWorkspacePassesNoticesStraightOn) {
  Add(10401);
  EXPECT_EQ(list->GetCount(), 4);
  table.Select(3);
  EXPECT_EQ(list->GetCurSel(), 3);
  EXPECT_EQ(page->GetDeferredState(), ItemListPage::kIdle);
  // With nothing held back there is nothing to wait for, so the timer is never started.
  EXPECT_FALSE(TimerRunning());
}

// Runs the same frozen sequence three times, once for each event that can trigger the replay. No
// messages are pumped after the freeze, so a real timer tick cannot replay the queue early.
TEST_F(PageTest, FrozenNoticesWaitForTheFirstFreeMoment) {
  enum Moment { kNextNotice, kPaint, kTimer };
  for (Moment moment : {kNextNotice, kPaint, kTimer}) {
    // Puts the selection back to row 0, which the queued selection must later report as its
    // previous row.
    table.Select(0);
    Pump();
    // Clears any pending repaint, so that an update region found later can only come from the
    // frozen notices.
    list->ValidateRect(nullptr);
    // 0 freezes and 1 releases, which is easy to read the wrong way round.
    window->LockRedraw(0);
    Add(10401);
    EXPECT_TRUE(TimerRunning()) << moment;
    table.Select(3);  // a selection after the insertion is kept
    table.Refresh(1);
    // The queue keeps the order of arrival: 2 is the insertion, 1 the selection, 0 the refresh.
    // Order matters because position 3 does not exist in the list until the insertion has been
    // replayed.
    ASSERT_EQ(page->GetQueue().size(), 3u) << moment;
    EXPECT_EQ(page->GetQueue()[0].kind, 2u);
    EXPECT_EQ(page->GetQueue()[1].kind, 1u);
    EXPECT_EQ(page->GetQueue()[1].position, 3);
    EXPECT_EQ(page->GetQueue()[1].previous, 0);
    EXPECT_EQ(page->GetQueue()[2].kind, 0u);
    // Nothing drawn or changed while frozen.
    EXPECT_EQ(list->GetCount(), 3) << moment;
    EXPECT_EQ(list->GetCurSel(), 0) << moment;
    EXPECT_FALSE(::GetUpdateRect(list->m_hWnd, nullptr, FALSE)) << moment;
    // The timer while still frozen does nothing.
    page->SendMessage(WM_TIMER, kItemListTimer, 0);
    // A tick during the freeze must not drop or replay anything; the queue stays for a later
    // attempt.
    EXPECT_EQ(page->GetQueue().size(), 3u) << moment;
    window->LockRedraw(1);
    switch (moment) {
      case kNextNotice: table.Refresh(0); break;
      case kPaint:
        page->Invalidate();
        // Sends the paint message at once instead of leaving it to the message loop, so the replay
        // is finished before the checks below.
        page->UpdateWindow();
        break;
      case kTimer: page->SendMessage(WM_TIMER, kItemListTimer, 0); break;
    }
    EXPECT_EQ(page->GetDeferredState(), ItemListPage::kIdle) << moment;
    EXPECT_TRUE(page->GetQueue().empty()) << moment;
    EXPECT_FALSE(TimerRunning()) << moment;
    EXPECT_EQ(list->GetCount(), 4) << moment;
    // The rebuild for the new row must not bring back the old selection, row 0.
    EXPECT_EQ(list->GetCurSel(), 3) << moment;
    EXPECT_EQ(list->GetSelectedData(), 3) << moment;
    // Takes the added row out again, so the next pass starts from three rows. It also shows that
    // notices pass straight through once the queue is empty.
    table.DeleteRange(3, 1);
    EXPECT_EQ(list->GetCount(), 3) << moment;
  }
}

// Locking the current tab page holds notices back just as the workspace lock does, although the
// window itself is not locked here.
TEST_F(PageTest, TabPageLockFreezesToo) {
  uint16_t id = 0;
  StatusCode st = 0;
  auto* info = new TabPageInfo;
  info->window = page.get();
  id = window->GetTabs()->AddPage(&st, info);
  ASSERT_NE(id, 0xFFFF);
  window->GetTabs()->SelectPage(id, 0);
  window->GetTabs()->LockPageRedraw(0);
  // The lock counts only if there is a current page. Without one the notices would pass straight
  // on and the checks below would have nothing to test.
  if (window->GetTabs()->GetPageRedrawLockCount() == 0) GTEST_SKIP() << "no current page to lock";
  Add(10401);
  EXPECT_EQ(page->GetDeferredState(), ItemListPage::kWaiting);
  EXPECT_EQ(list->GetCount(), 3);
  window->GetTabs()->LockPageRedraw(1);
  // After the release this notice is the free moment that replays the waiting insertion.
  table.Refresh(0);
  EXPECT_EQ(list->GetCount(), 4);
  // The tab's info points at the fixture's page, so the tab is removed before the fixture destroys
  // that page.
  window->GetTabs()->RemovePage(id);
}

TEST_F(PageTest, SelectionStepsOnTheTimerAndANewOneEndsTheRunningOne) {
  table.Select(0);
  // Finishes whatever the first selection started, so the next one begins from a resting list.
  list->EndAnimation();
  table.Select(1);  // old row 0 visible, no scroll: all four steps
  EXPECT_EQ(list->GetAnimationStep(), 1);
  EXPECT_EQ(list->GetAnimationOldRow(), 0);
  EXPECT_EQ(list->GetAnimationNewRow(), 1);
  EXPECT_EQ(list->RowBack(0, false), RGB(115, 123, 140));  // highlight 1 on the old row
  EXPECT_EQ(list->RowBack(1, true), RGB(255, 255, 255));   // the new row waits for step 2
  // Sending the tick by hand moves the animation exactly one step, without depending on the clock.
  list->SendMessage(WM_TIMER, DocumentItemListWindow::kAnimationTimer, 0);
  EXPECT_EQ(list->GetAnimationStep(), 2);
  EXPECT_EQ(list->RowBack(0, false), RGB(165, 181, 222));
  EXPECT_EQ(list->RowBack(1, true), RGB(165, 181, 222));  // highlight 2
  table.Select(2);  // ends the running one first
  EXPECT_EQ(list->GetAnimationStep(), 1);
  // The old row is 1, where the interrupted animation was heading, not 0, where it began.
  EXPECT_EQ(list->GetAnimationOldRow(), 1);
  EXPECT_EQ(list->GetAnimationNewRow(), 2);
  // Four ticks take it from step 1 through 2, 3 and 4 back to 0, which means at rest.
  for (int i = 0; i < 4; ++i) list->SendMessage(WM_TIMER, DocumentItemListWindow::kAnimationTimer, 0);
  EXPECT_EQ(list->GetAnimationStep(), 0);
  EXPECT_EQ(list->RowBack(2, true), RGB(57, 148, 156));
  // KillTimer fails when there is no such timer, so this shows that the last step stopped it.
  EXPECT_FALSE(::KillTimer(list->m_hWnd, DocumentItemListWindow::kAnimationTimer));
  // The real timer runs the steps to the end by itself.
  table.Select(0);
  // Bounded to 100 rounds of 10 ms, about a second, so a stuck animation fails the test instead of
  // hanging it.
  for (int i = 0; i < 100 && list->GetAnimationStep() != 0; ++i) {
    ::Sleep(10);
    Pump();
  }
  EXPECT_EQ(list->GetAnimationStep(), 0);
  EXPECT_EQ(list->GetCurSel(), 0);
}

// Opening passes flag 1 to the action's Open, and showing calls its GoTo. With no row selected
// both do nothing, and ShowSelected still answers 0.
TEST_F(PageTest, OpenAndShowGoThroughTheSelectedRowsAction) {
  page->OpenSelected();
  EXPECT_EQ(page->ShowSelected(), 0);
  EXPECT_TRUE(g_actions.empty());  // no selected row: nothing
  list->SetCurSel(1);
  page->OpenSelected();
  EXPECT_EQ(page->ShowSelected(), 0);
  EXPECT_EQ(g_actions, (std::vector<std::string>{"open 10201 1", "goto 10201"}));
  // The row was set in the list alone, yet the table's selection has followed it by the time the
  // action has run.
  EXPECT_EQ(table.GetSelectedPosition(), 1);
  g_actions.clear();
  list->SetCurSel(2);
  // A list box reports a double click to its parent as WM_COMMAND, with the control id in the low
  // word and the notification in the high word. It must act like ShowSelected, not OpenSelected.
  page->SendMessage(WM_COMMAND, MAKEWPARAM(kItemListControlId, LBN_DBLCLK), LPARAM(list->m_hWnd));
  EXPECT_EQ(g_actions, std::vector<std::string>{"goto 10301"});
}

// The list's marks come from bitmap 602 of the resource library: the
// current row's bullet, and an icon per row whose visited form differs from
// the plain one. Without the bitmap the list keeps its drawn bullet.
TEST_F(PageTest, RowsShowTheLibrarysBulletAndVisitedIcons) {
  // The library stays loaded until the list window is destroyed, and is freed last.
  HMODULE library = ::LoadLibraryA(TD_RESLIB);
  ASSERT_NE(library, nullptr);
  DocumentItemTable marks;
  // The middle row carries the flag that selects the visited icon, and row 2 becomes the current
  // one. That way the tick and the bullet are tested on different rows.
  for (int flags : {0, int(kItemLeftFlag), 0}) {
    uint8_t record[kItemRecordSize] = {0};
    record[1] = uint8_t(flags);
    StatusCode st = 0;
    marks.Insert(st, record);
    ASSERT_EQ(st, 0);
  }
  marks.Select(2);
  DocumentItemListWindow bare(&marks);
  // The test program itself has no such bitmap, so setup answers 0, the case in which the list
  // falls back to its drawn bullet.
  EXPECT_EQ(bare.SetupStyles(::GetModuleHandleA(nullptr)), 0);
  // Hides the fixture's member of the same name; from here on, list means this local window.
  DocumentItemListWindow list(&marks);
  ASSERT_EQ(list.SetupStyles(library), 1);
  EXPECT_EQ(list.GetIndentUnit(), 16);
  EXPECT_EQ(list.RowHeight(), 18);  // the font's rows are taller than the marks
  // This list shares its parent with the workspace window, so it is raised to the top next;
  // otherwise the pixels read below could belong to the sibling that covers it.
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 80), &parent, 7));
  ::SetWindowPos(list.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  list.Rebuild(0);
  ::RedrawWindow(list.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  const COLORREF navy = RGB(16, 57, 148), teal = RGB(57, 148, 156), white = RGB(255, 255, 255);
  // A mark is 16 x 16 at the top of its 18-pixel row; the icon sits one
  // indent in, the bullet at the row's left.
  const struct {
    const char* where;
    int x, row, y;
    COLORREF want;
  } cases[] = {
      {"plain form icon: its outline", 16 + 3, 0, 9, navy},
      {"visited form icon: the tick", 16 + 3, 1, 9, teal},
      {"icon's key colour shows the row", 16 + 0, 0, 0, white},
      {"no bullet on a row that is not current", 7, 0, 7, white},
      {"bullet on the current row", 7, 2, 7, navy},
  };
  HDC dc = ::GetDC(list.m_hWnd);
  for (const auto& c : cases) {
    // Rows are 18 pixels high, so the bullet on row 2 is read at y = 2 * 18 + 7 = 43. All three
    // rows end at 54, within the list's height of 80.
    EXPECT_EQ(::GetPixel(dc, c.x, c.row * 18 + c.y), c.want) << c.where;
  }
  ::ReleaseDC(list.m_hWnd, dc);
  // Icon numbers 2 and 4 map to the cell of the same number, while 0 goes to cell 5 and 9 to cell
  // 3, so an icon number cannot be used directly as a cell index.
  EXPECT_EQ(DocumentItemListWindow::IconCell(0), 5u);
  EXPECT_EQ(DocumentItemListWindow::IconCell(2), 2u);
  EXPECT_EQ(DocumentItemListWindow::IconCell(4), 4u);
  EXPECT_EQ(DocumentItemListWindow::IconCell(9), 3u);
  list.DestroyWindow();
  ::FreeLibrary(library);
}

}  // namespace
