// The workspace's side panels made from its template: the family strip's
// buttons, highlight and commands; the value panel's place, its filler
// over a return without the value's form (none is made), its animation
// and its tip. Then, over the same workspace, a handler screen's choice of
// entries and message 4024 naming another return.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/DocumentObject.h"
#include "document/FormDocument.h"
#include "document/ItemTable.h"
#include "document/NameIndexComponent.h"
#include "document/NavigationState.h"
#include "document/tests/ComponentFixture.h"
#include "framework/Afx.h"
#include "kit/ButtonElement.h"
#include "kit/ShellHost.h"
#include "workspace/PaneController.h"
#include "workspace/ScreenBase.h"
#include "workspace/WorkspaceFactory.h"
#include "workspace/WorkspacePanels.h"
#include "workspace/WorkspaceTabs.h"
#include "workspace/WorkspaceWindow.h"

namespace {

// Global environments are set up before the first test runs, so the framework is initialised
// before a rig creates its first window.
class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// The shell host the tests run under. It installs itself for its own lifetime, drops the commands
// it is given and answers whatever return a test has put in active.
class Host : public ShellHost {
 public:
  Host() { SetShellHost(this); }
  ~Host() override { SetShellHost(nullptr); }
  void PostCommand(UINT, LPARAM, UINT) override {}
  LRESULT SendCommand(UINT, LPARAM, UINT) override { return 0; }
  FormDocument* GetActiveReturn(DocumentObject*) override { return active; }
  void RegisterWindow(CWnd* w) override { registered.push_back(w); }
  void UnregisterWindow(CWnd* w) override {
    // The loop has to stop once it erases, because erase invalidates the iterator it is walking
    // with.
    for (auto it = registered.begin(); it != registered.end(); ++it)
      if (*it == w) {
        registered.erase(it);
        break;
      }
  }
  std::vector<CWnd*> registered;
  // Not owned. Tests swap this pointer to act out a change of return; null stands for no return
  // being active.
  FormDocument* active = nullptr;
};

// Navigation context over one file. Both library names are F1120, which is the name the tests
// expect to find stored or treated as the active return's.
class Context : public NavigationContext {
 public:
  explicit Context(DocumentFile* f) : file(f) {}
  DocumentFile* GetFile() override { return file; }
  bool LibraryHasFlag10000() override { return true; }
  StatusCode ResolveLibraryName(TextString& out) override { return out.AssignText("F1120"); }
  StatusCode ActiveLibraryName(TextString& out) override { return out.AssignText("F1120"); }
  DocumentFile* file;
};

// Shows any code; its pane lies below the first area.
class Plain : public PaneController {
 public:
  explicit Plain(WorkspaceWindow* w) : PaneController(w) {}
  // The comma operator stores success first and then answers the code unchanged, so no screen is
  // refused or redirected here.
  ScreenCode ShowScreen(StatusCode* st, ScreenCode code) override { return *st = 0, code; }
  ScreenCode ResumeScreen(StatusCode* st, ScreenCode code) override { return *st = 0, code; }
  StatusCode LeaveScreen() override { return 0; }
  RECT* GetContentRect(RECT* out) override { return *out = {0, 40, 640, 340}, out; }
  void GetTabRect(RECT* out) override { *out = tabs; }
  RECT* GetPaneArea(RECT* out) override { return *out = {0, 40, 640, 340}, out; }
  int GetKind() override { return 1; }
  ScreenCode GetDefaultScreenCode() override { return 10101; }
  // Static because the factory creates the controllers, so a test can change the tab area without
  // getting hold of one. The value outlives the rig, so a test that changes it has to set it back
  // to empty.
  static RECT tabs;
};
RECT Plain::tabs = {0, 0, 0, 0};

class Factory : public WorkspaceFactory {
 public:
  ResourceHolder* CreateResourceHolder() override { return nullptr; }
  ScreenCode ResolveScreenCode(ScreenCode code, WorkspaceWindow*) override { return code; }
  PaneController* CreateScreenController(WorkspaceWindow* w, ScreenCode) override { return new Plain(w); }
  // The base factory creates the panel; the family source is attached before the panel is handed
  // back. The cast is unchecked and relies on the base making a WorkspaceItemPanel.
  CWnd* CreateItemPanel(WorkspaceWindow* w) override {
    auto* panel = static_cast<WorkspaceItemPanel*>(WorkspaceFactory::CreateItemPanel(w));
    panel->SetFamilySource(families);
    return panel;
  }
  // Has to be set before the workspace window is created, since CreateItemPanel copies the pointer
  // into the new panel.
  ScreenFamilySource* families = nullptr;
};

// The navigation module's families of the codes the tests show.
class Families : public ScreenFamilySource {
 public:
  // Answers a family from 1 to 7, or 0 for a code outside the map. 10539 is left out on purpose of
  // the table's use: the highlight test needs a code without a family.
  int ClassifyScreenCode(uint16_t code) override {
    static const std::map<uint16_t, int> kFamilies = {{10104, 1}, {10201, 2}, {10300, 3}, {10401, 4},
                                                      {10601, 5}, {10501, 6}, {10703, 7}};
    auto it = kFamilies.find(code);
    return it != kFamilies.end() ? it->second : 0;
  }
};

// A plain global, because the monitor's activity source is a bare function pointer that carries no
// object. The rig sets it back to 0 for each test.
uint32_t activity = 0;
uint32_t Activity() { return activity; }

// A complete workspace in a visible host window: shell host, file with one F1120 return,
// navigation context and factory. Each test gets a new one through PanelTest.
struct Rig {
  Rig() : fx(ScratchPath()), context(fx.file) {
    // The return is made active before the workspace exists, so the monitor already knows it when
    // a test first calls CheckReturn and gets 0.
    host.active = fx.NewReturn("F1120");
    StatusCode st = 0;
    NavigationState::GetOrCreate(st, &context)->SetSwitch(true, 1);
    factory.families = &families;
    SetMonitorActivitySource(&Activity);
    activity = 0;
    // EXPECT rather than ASSERT, because ASSERT returns from the function and gtest does not allow
    // that in a constructor.
    EXPECT_TRUE(parent.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 500), nullptr, 0));
    window = new WorkspaceWindow(nullptr, &context, &factory, &out);
    EXPECT_TRUE(window->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 660, 460), &parent, 1));
  }
  // Takes the workspace down before its parent and while the host is still alive, since the panels
  // unregister from the host as they go. One test has already destroyed the window by then, so
  // DestroyWindow runs a second time on the same object, and the delete is still needed.
  ~Rig() {
    SetMonitorActivitySource(nullptr);
    if (window) {
      window->DestroyWindow();
      delete window;
    }
    parent.DestroyWindow();
  }
  // The cast gives null if the workspace holds another kind of panel, which the first test checks
  // for.
  WorkspaceItemPanel* Strip() { return dynamic_cast<WorkspaceItemPanel*>(window->GetItemPanel()); }
  WorkspaceMonitorPanel* Monitor() { return dynamic_cast<WorkspaceMonitorPanel*>(window->GetMonitorPanel()); }
  // The window's rectangle in its parent's client coordinates. A panel is therefore measured in
  // the workspace and a strip button in the strip. MapWindowPoints is told 2 points because the
  // rectangle is passed as its two corners.
  static CRect InParent(CWnd* w) {
    CRect r;
    ::GetWindowRect(w->m_hWnd, &r);
    ::MapWindowPoints(nullptr, ::GetParent(w->m_hWnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // Members are built in this order and destroyed in reverse. The host comes first so that it
  // outlives the others, and fx precedes context because context is built from fx.file.
  Host host;
  DocFixture fx;
  Context context;
  Families families;
  Factory factory;
  CWnd parent;
  WorkspaceWindow* window = nullptr;
  WorkspaceWindow* out = nullptr;
};

struct PanelTest : ::testing::Test, Rig {};

TEST_F(PanelTest, TheTemplateMakesBothPanelsAsChildrenOfTheWorkspace) {
  ASSERT_NE(Strip(), nullptr);
  ASSERT_NE(Monitor(), nullptr);
  EXPECT_EQ(::GetParent(Strip()->m_hWnd), window->m_hWnd);
  EXPECT_EQ(::GetDlgCtrlID(Strip()->m_hWnd), 21064);
  EXPECT_EQ(::GetDlgCtrlID(Monitor()->m_hWnd), 21065);
  EXPECT_TRUE(::IsWindowVisible(Monitor()->m_hWnd));
}

// ItemAt counts from 0 and CommandOfButton from 1, so button i is compared with command i + 1. The
// expected list needs one entry for each of the kButtonCount buttons.
TEST_F(PanelTest, ButtonsCarryTheFamilyCommandsInFamilyOrder) {
  // The fifth family (schedules, 106xx) is the sixth family command.
  const uint16_t expected[] = {21030, 21031, 21032, 21033, 21035, 21034, 21036};
  for (int i = 0; i < WorkspaceItemPanel::kButtonCount; ++i) {
    SCOPED_TRACE(i);
    ButtonElement* button = Strip()->ItemAt(i);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(::GetDlgCtrlID(button->m_hWnd), expected[i]);
    EXPECT_EQ(WorkspaceItemPanel::CommandOfButton(i + 1), expected[i]);
  }
  // 0 and 8 lie just outside the valid button numbers 1 to 7, and both answer 0 instead of a
  // command.
  EXPECT_EQ(WorkspaceItemPanel::CommandOfButton(0), 0);
  EXPECT_EQ(WorkspaceItemPanel::CommandOfButton(8), 0);
  char caption[32] = "";
  ::GetWindowTextA(Strip()->ItemAt(0)->m_hWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "Information");
  ::GetWindowTextA(Strip()->ItemAt(4)->m_hWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "Schedules");
  // Buttons side by side, none over another.
  for (int i = 1; i < WorkspaceItemPanel::kButtonCount; ++i)
    EXPECT_LT(InParent(Strip()->ItemAt(i - 1)).right, InParent(Strip()->ItemAt(i)).left) << i;
}

// Family numbers start at 1 and button positions at 0: 10601 is family 5 and so lights position 4.
// 10539 has no family and clears the highlight, and 10300 after it shows that the highlight comes
// back.
TEST_F(PanelTest, TheHighlightFollowsEachScreenChange) {
  struct Case {
    ScreenCode code;
    int current;  // -1: none
  } cases[] = {{10104, 0}, {10201, 1}, {10601, 4}, {10501, 5}, {10703, 6}, {10539, -1}, {10300, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(window->GoToScreen(c.code, 1, 0, 0, 0, 0xFFFF, 0), 0);
    EXPECT_EQ(Strip()->Current(), c.current);
    RECT frame = Strip()->HighlightRect();
    if (c.current >= 0) {
      // The frame surrounds the button.
      CRect button = InParent(Strip()->ItemAt(c.current));
      EXPECT_LE(frame.left, button.left);
      EXPECT_GE(frame.right, button.right);
    }
  }
}

TEST_F(PanelTest, WithoutFamiliesTheStripAnswersZeroAndSelectsNothing) {
  Strip()->SetFamilySource(nullptr);
  // 10104 belongs to family 1 and would select button 0 if the source were still attached.
  EXPECT_EQ(Strip()->Highlight(10104), 0);
  EXPECT_EQ(Strip()->Current(), -1);
}

TEST_F(PanelTest, AButtonClickPostsItsFamilyCommandToTheWorkspace) {
  MSG drop;
  // Removes commands already waiting in the queue, so that the message found after the click is
  // the click's own.
  while (::PeekMessageA(&drop, window->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
  }
  // Position 5 carries 21034 and not 21035, because the commands of the fifth and sixth buttons
  // are swapped against their order.
  ButtonElement* sixth = Strip()->ItemAt(5);
  ::SendMessageA(sixth->m_hWnd, BM_CLICK, 0, 0);
  MSG msg;
  // The command is posted, so it is still in the queue when BM_CLICK returns and can be read
  // without a message loop.
  ASSERT_TRUE(::PeekMessageA(&msg, window->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(LOWORD(msg.wParam), 21034);
}

// The instance count is read before and after a tick: looking for the value must not create the
// form in the return.
TEST_F(PanelTest, WithoutTheValuesFormTheMonitorShowsItsFillerAndMakesNoForm) {
  WorkspaceMonitorPanel* monitor = Monitor();
  EXPECT_EQ(host.active->GetInstanceCount(), 0);
  EXPECT_EQ(monitor->GetShownText(), WorkspaceMonitorPanel::FillerText());
  EXPECT_EQ(monitor->GetInstance(), nullptr);
  EXPECT_EQ(monitor->FindInstance(), 10250);  // no library records
  monitor->OnTick();
  EXPECT_EQ(host.active->GetInstanceCount(), 0);
  // Registered for the broadcasts while it lives.
  bool registered = false;
  for (CWnd* w : host.registered) registered = registered || w == monitor;
  EXPECT_TRUE(registered);
  EXPECT_EQ(monitor->BuildTip(), "The return's taxable income.");
}

// The expected place is computed from the workspace's own first area. With the area ending at 640,
// the monitor's right edge is at 633.
TEST_F(PanelTest, TheMonitorSitsSevenPixelsInsideTheFirstAreasRightEdge) {
  CRect area = window->GetFirstAreaRect();
  CRect r = InParent(Monitor());
  EXPECT_EQ(r.right, area.right - 7);
  EXPECT_EQ(r.top, area.top);
  EXPECT_EQ(r.Height(), area.Height());
  EXPECT_GT(r.Width(), 20);  // the picture and the filler text
}

TEST_F(PanelTest, InANarrowWorkspaceTheMonitorKeepsToItsRightEdgeAndTheStripFitsIt) {
  // At 500 pixels the workspace is narrower than the 640-pixel area, so the monitor is placed from
  // the window's edge and ends at 493.
  window->SetWindowPos(nullptr, 0, 0, 500, 460, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(InParent(Monitor()).right, 500 - 7);
  EXPECT_EQ(InParent(Strip()).right, 500);
  // The last button stays inside the strip.
  EXPECT_LE(InParent(Strip()->ItemAt(WorkspaceItemPanel::kButtonCount - 1)).right, 500);
  // At 660 the area ends before the window does, so the limit is 640 again: the monitor returns to
  // 633, not 653.
  window->SetWindowPos(nullptr, 0, 0, 660, 460, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(InParent(Monitor()).right, 640 - 7);
}

// Starting and stopping have different limits. The animation starts above 25 pending and runs on
// until the count is 0, so a count moving around 25 does not switch it on and off.
TEST_F(PanelTest, TheMonitorAnimatesWhileMuchWorkIsPendingAndStopsOnFrameOne) {
  WorkspaceMonitorPanel* monitor = Monitor();
  ASSERT_EQ(monitor->GetFrameCount(), 8);
  EXPECT_EQ(monitor->GetFrame(), 0);
  activity = 25;  // the threshold itself does not start it
  monitor->OnTick();
  EXPECT_FALSE(monitor->IsAnimating());
  activity = 26;
  monitor->OnTick();
  EXPECT_TRUE(monitor->IsAnimating());
  std::vector<int> frames;
  for (int i = 0; i < 10; ++i) {
    // The timer message is sent directly, so each step happens at once and the test does not wait
    // for a real timer.
    monitor->SendMessage(WM_TIMER, WorkspaceMonitorPanel::kAnimationTimer, 0);
    frames.push_back(monitor->GetFrame());
  }
  // Frame 0 is the state before the first run. Stepping goes from 8 back to 1, so ten steps from 0
  // end on frame 2.
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 1, 2}));
  activity = 3;  // still busy: runs on
  monitor->OnTick();
  EXPECT_TRUE(monitor->IsAnimating());
  activity = 0;
  monitor->OnTick();
  EXPECT_FALSE(monitor->IsAnimating());
  // The run stood on frame 2 when the work ran out, so stopping resets the frame rather than
  // leaving it where it was.
  EXPECT_EQ(monitor->GetFrame(), 1);
}

// CheckReturn answers 1 once for each change and remembers the return it saw, so asking again
// gives 0. Going from a return to none counts as a change too.
TEST_F(PanelTest, TheMonitorFollowsTheActiveReturn) {
  WorkspaceMonitorPanel* monitor = Monitor();
  EXPECT_EQ(monitor->CheckReturn(), 0);
  FormDocument* other = fx.NewReturn("F1120");
  host.active = other;
  EXPECT_EQ(monitor->CheckReturn(), 1);
  EXPECT_EQ(monitor->CheckReturn(), 0);
  host.active = nullptr;
  EXPECT_EQ(monitor->CheckReturn(), 1);
  EXPECT_EQ(monitor->UpdateText(0), 0);  // still the filler
  EXPECT_EQ(monitor->GetShownText(), WorkspaceMonitorPanel::FillerText());
}

TEST_F(PanelTest, ThePanelsGoWithTheWorkspace) {
  // The handles are copied while the panels exist, so that IsWindow can be asked about them after
  // the workspace is gone.
  HWND strip = Strip()->m_hWnd, monitor = Monitor()->m_hWnd;
  window->DestroyWindow();
  EXPECT_FALSE(::IsWindow(strip));
  EXPECT_FALSE(::IsWindow(monitor));
  // The host's list is empty only if whatever registered has also unregistered during the destroy.
  EXPECT_TRUE(host.registered.empty());
}

// Entries with their two tests' answers; records the choices.
class Choices : public EntryChoices {
 public:
  struct Entry {
    int first, second;
  };
  explicit Choices(std::vector<Entry> e) : entries(std::move(e)) {}
  int EntryCount() override { return int(entries.size()); }
  // flag selects which of the entry's two prepared answers is given: 0 the first, anything else
  // the second.
  int PassesTest(int index, int flag) override { return flag ? entries[index].second : entries[index].first; }
  // Counts the calls as well, so a test can tell a cleared list from one that was empty all along.
  void ClearAll() override { chosen.clear(), ++clears; }
  void Choose(int index) override { chosen.push_back(index); }
  int HasChosenEntry() override { return chosen.empty() ? 0 : 1; }
  std::vector<Entry> entries;
  std::vector<int> chosen;
  int clears = 0;
};

// flag picks the test and with it the stored code, 10504 for the first and 10542 for the second.
// With flag 0 the entries {1,0}, {0,1}, {1,1} give the choices 0 and 2. Both flags together post a
// move to 94 and do not leave; any other case with a choice presses 21074 and leaves. Without a
// choice nothing is stored.
TEST_F(PanelTest, ChoosingEntriesStoresTheThirdPairAndFinishesOrGoesToTheFramedPages) {
  struct Case {
    const char* what;
    int flag, goFlag;
    std::vector<Choices::Entry> entries;
    std::vector<int> chosen;
    int answer, leaving, pressed;
    uint16_t third;     // 0: not stored
    bool posts94;
  } cases[] = {
      {"nothing passes: unfinished", 0, 0, {{0, 1}, {0, 1}}, {}, 0, 0, -1, 0, false},
      {"an empty list: unfinished", 1, 1, {}, {}, 0, 0, -1, 0, false},
      {"first test", 0, 0, {{1, 0}, {0, 1}, {1, 1}}, {0, 2}, 1, 1, 21074, 10504, false},
      {"second test", 1, 0, {{1, 0}, {0, 1}, {1, 1}}, {1, 2}, 1, 1, 21074, 10542, false},
      {"the go flag alone finishes", 0, 1, {{1, 0}}, {0}, 1, 1, 21074, 10504, false},
      {"both flags go to 94", 1, 1, {{0, 1}}, {0}, 1, 0, -1, 10542, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0), 0);
    StatusCode st = 0;
    NavigationState* state = NavigationState::GetOrCreate(st, &context);
    // Clears what the case before stored, so a code of 0 afterwards means this case stored
    // nothing.
    state->SetThirdScreen(0, "");
    MSG drop;
    // A go-to message left in the queue would be taken for one posted by ChooseEntries.
    while (::PeekMessageA(&drop, window->m_hWnd, kMsgGoToScreen, kMsgGoToScreen,
                          PM_REMOVE)) {
    }
    HandlerScreen screen(window->GetPaneController(), 10104);
    Choices choices(c.entries);
    EXPECT_EQ(screen.ChooseEntries(choices, c.flag, c.goFlag), c.answer);
    // The old choices are cleared exactly once, even where no entry passes and the call answers 0.
    EXPECT_EQ(choices.clears, 1);
    EXPECT_EQ(choices.chosen, c.chosen);
    EXPECT_EQ(screen.IsLeaving(), c.leaving);
    EXPECT_EQ(screen.GetPressedControl(), c.pressed);
    uint16_t code = 0;
    TextString name;
    state->GetThirdScreen(code, name);
    EXPECT_EQ(code, c.third);
    if (c.third != 0) {
      EXPECT_STREQ(name.Text(), "F1120");
    }
    MSG msg;
    bool posted = ::PeekMessageA(&msg, window->m_hWnd, kMsgGoToScreen,
                                 kMsgGoToScreen, PM_REMOVE) != FALSE;
    EXPECT_EQ(posted, c.posts94);
    if (posted) {
      EXPECT_EQ(msg.wParam, 94u);
    }
    if (c.leaving) {
      EXPECT_EQ(screen.GetNextScreenCode(), 99);
    }
  }
}

// Records where 4024 asked to go in another return.
class Switch : public ReturnScreenSwitch {
 public:
  // Notes the request as code and name, such as "10201 F1065", and reports success without showing
  // anything, so the workspace's current code stays as it was.
  StatusCode GoToScreenInReturn(DocumentObject*, ScreenCode code, const char* name) override {
    asked.push_back(std::to_string(code) + " " + name);
    return 0;
  }
  std::vector<std::string> asked;
};

// The switch is asked only when the index names a return different from the active one. Without an
// index, with an index that has no name, or with no active return to compare, the screen is shown
// in this workspace.
TEST_F(PanelTest, AGoToMessageNamingAnotherReturnGoesThroughTheSwitch) {
  Switch target;
  SetReturnScreenSwitch(&target);
  StatusCode st = 0;
  const uint16_t same = window->FindOrAddName(st, "f1120");
  const uint16_t other = window->FindOrAddName(st, "F1065");
  ASSERT_EQ(st, 0);
  struct Case {
    const char* what;
    uint16_t index;
    bool active;
    const char* asked;  // null: shown here
  } cases[] = {
      {"no name", 0xFFFF, true, nullptr},
      {"the active return's name, case ignored", same, true, nullptr},
      {"a name past the table", 40, true, nullptr},
      {"another return", other, true, "10201 F1065"},
      {"no active return", other, false, nullptr},
  };
  FormDocument* active = host.active;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from 10104, so a current code of 10201 afterwards proves that the message
    // was handled here.
    ASSERT_EQ(window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0), 0);
    target.asked.clear();
    host.active = c.active ? active : nullptr;
    // The screen code travels in wParam and the name's index in the high word of lParam: index 1
    // would be 0x10000. SendMessage returns after the handling, so the results can be checked
    // straight away.
    window->SendMessage(kMsgGoToScreen, 10201, LPARAM(uint32_t(c.index) << 16));
    host.active = active;
    if (c.asked != nullptr) {
      EXPECT_EQ(target.asked, std::vector<std::string>{c.asked});
      EXPECT_EQ(window->GetCurrentCode(), 10104);
    } else {
      EXPECT_TRUE(target.asked.empty());
      EXPECT_EQ(window->GetCurrentCode(), 10201);
    }
  }
  // target is a local object, so the switch has to be withdrawn before the test ends. The message
  // after it names the other return again, this time with nobody to pass it to.
  SetReturnScreenSwitch(nullptr);
  window->SendMessage(kMsgGoToScreen, 10104, LPARAM(uint32_t(other) << 16));
  EXPECT_EQ(window->GetCurrentCode(), 10104) << "without a switch the screen shows here";
}

TEST_F(PanelTest, ALongBackRunShowsTheBackTipOnlyWithTheOptionAndATabPage) {
  CWnd page;
  ASSERT_TRUE(page.CreateEx(0, nullptr, "page", WS_CHILD, CRect(0, 0, 10, 10), window, 0xFFFF));
  struct Case {
    const char* what;
    int option;
    bool tabs;
    bool reset;  // the Back run starts again
  } cases[] = {
      {"option and a tab page", 1, true, true},
      {"no option", 0, true, false},
      {"no tab page shown", 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty rectangle stands for no tab page being shown. In the last case the page is still in
    // the tab set and just has no area.
    Plain::tabs = c.tabs ? RECT{0, 340, 640, 440} : RECT{0, 0, 0, 0};
    // The page is added in the first case and stays for the later ones, which do not add it again.
    if (c.tabs && window->GetTabs()->GetPageCount() == 0) {
      auto* info = new TabPageInfo;
      info->window = &page;
      info->firstId = 278;
      info->captionId = 279;
      StatusCode st = 0;
      const uint16_t id = window->GetTabs()->AddPage(&st, info);
      ASSERT_NE(id, 0xFFFF);
      window->SelectTab(id);
    }
    window->SetBackTipOption(c.option);
    // Six screens, then five steps back: the last step's screen is shown again.
    for (int i = 0; i < 6; ++i) ASSERT_EQ(window->GoToScreen(i % 2 ? 10201 : 10104, 1, 0, 0, 0, 0xFFFF, 0), 0);
    for (int i = 0; i < 5; ++i) ASSERT_NE(window->GetScreenHistory()->GoBack(), nullptr);
    ASSERT_TRUE(ScreenHistory::IsLongBackRun());
    ASSERT_EQ(window->GoToScreen(window->GetScreenHistory()->GetCurrent()->screen, 1, 0, 0, 0, 0xFFFF, 0), 0);
    // The Back run starts again only where the tip was shown, so the run's state tells whether it
    // was.
    EXPECT_EQ(!ScreenHistory::IsLongBackRun(), c.reset);
  }
  // The run belongs to the ScreenHistory class and not to one window, and the last two cases leave
  // a long one behind that would carry over into other tests.
  ScreenHistory::ResetBackRun();
  Plain::tabs = {0, 0, 0, 0};
  // The tab set holds the address of the local page window, so the page is taken out before it is
  // destroyed.
  window->GetTabs()->RemovePage(window->GetTabs()->GetCurrentId());
  page.DestroyWindow();
}

// Positions the item table refreshed.
class Refreshes : public ItemTableListener {
 public:
  void OnRefresh(uint16_t position) override { refreshed.push_back(position); }
  std::vector<uint16_t> refreshed;
};

TEST_F(PanelTest, LeavingAScreenMarksItsItemRowOfTheActiveReturn) {
  StatusCode st = 0;
  ItemTableComponent* component = ItemTableComponent::GetOrCreate(st, fx.file, nullptr);
  ASSERT_NE(component, nullptr);
  DocumentItemTable& table = component->Table();
  // Starts from an empty table, so the rows inserted below stand at positions 0 to 3.
  table.Clear();
  const uint16_t ours = window->FindOrAddName(st, "F1120");
  const uint16_t theirs = window->FindOrAddName(st, "F1065");
  struct Row {
    uint8_t kind;
    uint16_t code, name;
  } rows[] = {{1, 10201, theirs}, {0, 10104, ours}, {1, 10104, ours}, {1, 10401, ours}};
  for (const Row& r : rows) {
    // Byte 0 is the kind, byte 1 the flags, bytes 2 and 3 the code and bytes 8 and 9 the name's
    // index, low byte first. 10201 is 0x27D9 and is written as D9, 27.
    uint8_t record[kItemRecordSize] = {0};
    record[0] = r.kind;
    record[2] = uint8_t(r.code);
    record[3] = uint8_t(r.code >> 8);
    record[8] = uint8_t(r.name);
    record[9] = uint8_t(r.name >> 8);
    table.Insert(st, record);
    ASSERT_EQ(st, 0);
  }
  ASSERT_EQ(window->GoToScreen(10201, 1, 0, 0, 0, 0xFFFF, 0), 0);
  ASSERT_EQ(window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0), 0);
  Refreshes listener;
  table.AddListener(&listener);
  // Reads bit 0x10 of each row's flag byte, the mark this test is about, and drops the other
  // flags.
  auto flags = [&] {
    std::vector<int> f;
    for (uint16_t p = 0; p < 4; ++p) f.push_back(table.GetRecord(st, p)[1] & 0x10);
    return f;
  };
  const std::vector<int> before = flags();
  // Leaving 10201: only another return's row has that code, nothing changes.
  ASSERT_EQ(window->GoToScreen(10401, 1, 0, 0, 0, 0xFFFF, 0), 0);
  ASSERT_EQ(window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0), 0);
  // Leaving 10104: its kind-1 row of this return is marked and refreshed.
  listener.refreshed.clear();
  ASSERT_EQ(window->GoToScreen(10201, 1, 0, 0, 0, 0xFFFF, 0), 0);
  EXPECT_EQ(listener.refreshed, std::vector<uint16_t>{2});
  std::vector<int> after = flags();
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], 0) << "a kind-0 row is not a screen's row";
  EXPECT_EQ(after[2], 0x10);
  // The listener is a local object, so the table must let go of it before the test returns.
  table.RemoveListener(&listener);
}

// The command side's map for the test: 10201 and 10211 are bit 2 with the
// list row 10201, 10104 bit 1 with its own row; other codes map to none.
class Bits : public ScreenBitMap {
 public:
  // The map is in force exactly as long as the object lives, so creating or not creating one
  // decides whether a case has a map.
  Bits() { SetScreenBitMap(this); }
  ~Bits() override { SetScreenBitMap(nullptr); }
  // The two results are written only together with true; for an unmapped code they keep their old
  // values.
  bool MapCodeToBit(uint16_t code, int* bit, uint16_t* value) override {
    if (code == 10201 || code == 10211) {
      *bit = 2;
      *value = 10201;
      return true;
    }
    if (code == 10104) {
      *bit = 1;
      *value = 10104;
      return true;
    }
    // Both codes lead to the row 10601, which the test stores with kind 1, unlike the kind-0 list
    // rows of the other two bits.
    if (code == 10601 || code == 10602) {
      *bit = 5;
      *value = 10601;
      return true;
    }
    return false;
  }
};

// A row is found in two ways: by the code of the screen left, and by the row its bit maps to if
// that bit is set. Leaving 10201 with bit 2 set marks row 2 the first way and row 1 the second.
// Row 0 has the same code but another return's name and stays clear.
TEST_F(PanelTest, LeavingAScreenOfASetBitMarksTheBitsListRow) {
  StatusCode st = 0;
  ItemTableComponent* component = ItemTableComponent::GetOrCreate(st, fx.file, nullptr);
  ASSERT_NE(component, nullptr);
  DocumentItemTable& table = component->Table();
  const uint16_t ours = window->FindOrAddName(st, "F1120");
  const uint16_t theirs = window->FindOrAddName(st, "F1065");
  struct Row {
    uint8_t kind;
    uint16_t code, name;
  };
  // 0: another return's list row, 1: this return's list row of bit 2,
  // 2: a screen row of 10201, 3: the list row of bit 1, 4: the group row
  // bit 5's family stands under.
  const Row rows[] = {{0, 10201, theirs}, {0, 10201, ours}, {1, 10201, ours}, {0, 10104, ours}, {1, 10601, ours}};
  struct Case {
    const char* what;
    bool mapped;
    uint32_t bits;            // navigation bits set (bit n: 1 << (n - 1))
    ScreenCode left;          // the screen left for 10401
    std::vector<int> marked;  // flag 0x10 of rows 0-4 afterwards
  };
  const Case cases[] = {
      {"bit set: the list row and the screen row", true, 0x2, 10201, {0, 0x10, 0x10, 0, 0}},
      {"bit clear: the screen row only", true, 0x1, 10201, {0, 0, 0x10, 0, 0}},
      {"another code of the bit", true, 0x2, 10211, {0, 0x10, 0, 0, 0}},
      {"a code of no bit", true, 0xFF, 10501, {0, 0, 0, 0, 0}},
      {"no map", false, 0x2, 10201, {0, 0, 0x10, 0, 0}},
      {"bit 1 set, its row keyed by the code", true, 0x1, 10104, {0, 0, 0, 0x10, 0}},
      {"bit 5 set: its family's group row", true, 0x10, 10602, {0, 0, 0, 0, 0x10}},
      {"bit 5 clear: no row", true, 0x1, 10602, {0, 0, 0, 0, 0}},
      {"bit 5 set, the group row's own screen", true, 0x10, 10601, {0, 0, 0, 0, 0x10}},
      {"bit 5 set, no map", false, 0x10, 10602, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Also discards the marks of the case before, since the rows are inserted again with their
    // flags at 0.
    table.Clear();
    for (const Row& r : rows) {
      uint8_t record[kItemRecordSize] = {0};
      record[0] = r.kind;
      record[2] = uint8_t(r.code);
      record[3] = uint8_t(r.code >> 8);
      record[8] = uint8_t(r.name);
      record[9] = uint8_t(r.name >> 8);
      table.Insert(st, record);
      ASSERT_EQ(st, 0);
    }
    NavigationState* state = NavigationState::GetOrCreate(st, &context);
    ASSERT_NE(state, nullptr);
    // Writes eight bits, set or clear, so nothing remains from the case before. For 0x10 only n =
    // 5 gives 1, as 0x10 >> 4 is 1.
    for (uint16_t n = 1; n <= 8; ++n) state->SetBit(n, (c.bits >> (n - 1)) & 1);
    // Declared inside the loop so that the map is withdrawn at the end of each case.
    std::unique_ptr<Bits> bits(c.mapped ? new Bits : nullptr);
    ASSERT_EQ(window->GoToScreen(c.left, 1, 0, 0, 0, 0xFFFF, 0), 0);
    Refreshes listener;
    // Attached after the screen is entered, so only refreshes caused by leaving it are recorded.
    table.AddListener(&listener);
    ASSERT_EQ(window->GoToScreen(10401, 1, 0, 0, 0, 0xFFFF, 0), 0);
    table.RemoveListener(&listener);
    std::vector<int> marked;
    std::vector<uint16_t> refreshed;
    for (uint16_t p = 0; p < 5; ++p) {
      marked.push_back(table.GetRecord(st, p)[1] & 0x10);
      if (marked.back() != 0) refreshed.push_back(p);
    }
    EXPECT_EQ(marked, c.marked);
    // The order of the refreshes is left open, so they are sorted before comparing. A row
    // refreshed twice still fails, which matters for 10601 with bit 5 set, where both ways lead to
    // row 4.
    std::sort(listener.refreshed.begin(), listener.refreshed.end());
    EXPECT_EQ(listener.refreshed, refreshed) << "each row marked is refreshed once";
  }
}

}  // namespace
