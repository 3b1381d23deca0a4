// The workspace window over recording controllers: what each screen change
// asks of the controller and the factory, what it posts, what the history
// and the navigation state keep; then real screens from the test
// resources.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/DocumentObject.h"
#include "document/NavigationState.h"
#include "document/tests/ComponentFixture.h"
#include "framework/Afx.h"
#include "kit/ShellHost.h"
#include "workspace/PaneController.h"
#include "workspace/ScreenBase.h"
#include "workspace/ScreenPaneController.h"
#include "workspace/WorkspaceFactory.h"
#include "workspace/WorkspaceWindow.h"

namespace {

class Environment : public ::testing::Environment {
 public:
  // Must run before the first window of any test is created; GoogleTest calls it once, ahead of
  // all tests.
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

using Log = std::vector<std::string>;

// Records posted commands; the fixture's return is the active one.
class Host : public ShellHost {
 public:
  // Registers itself as the shell host for its whole lifetime, so a window that reports to the
  // shell must be gone before this object is.
  Host() { SetShellHost(this); }
  ~Host() override { SetShellHost(nullptr); }
  // Only records the id. A posted ID_APP_EXIT therefore shows up in the list and does not end the
  // test run.
  void PostCommand(UINT id, LPARAM, UINT) override { posted.push_back(id); }
  LRESULT SendCommand(UINT id, LPARAM, UINT) override {
    sent.push_back(id);
    return 0;
  }
  FormDocument* GetActiveReturn(DocumentObject*) override { return active; }
  void RegisterWindow(CWnd*) override {}
  void UnregisterWindow(CWnd*) override {}
  std::vector<UINT> posted, sent;
  FormDocument* active = nullptr;
};

class Context : public NavigationContext {
 public:
  explicit Context(DocumentFile* f) : file(f) {}
  DocumentFile* GetFile() override { return file; }
  bool LibraryHasFlag10000() override { return true; }
  StatusCode ResolveLibraryName(TextString& out) override { return out.AssignText(resolved); }
  StatusCode ActiveLibraryName(TextString& out) override { return out.AssignText("F1120"); }
  DocumentFile* file;
  // A test may change this so that the resolved name differs from the active one, which stays
  // F1120; the names in a result then show where they came from.
  const char* resolved = "F1120";
};

// A controller of a given kind that logs its calls; answers[code] replaces
// the shown code, failing[code] is the status its show sets.
class Recorder : public PaneController {
 public:
  // The log, the maps and the next code are the factory's own, held by pointer. A test can change
  // an answer after the controller was made, and the log outlives the controller, but the factory
  // must outlive both.
  Recorder(WorkspaceWindow* w, int kind, Log* log, std::map<ScreenCode, ScreenCode>* answers,
           std::map<ScreenCode, StatusCode>* failing, const ScreenCode* next)
      : PaneController(w), kind_(kind), log_(log), answers_(answers), failing_(failing), next_(next) {}
  // Logged so that a test can see that a controller was left before it was deleted, and deleted
  // before the next was made.
  ~Recorder() override { log_->push_back("delete " + std::to_string(kind_)); }
  ScreenCode ShowScreen(StatusCode* st, ScreenCode code) override { return Answer("show", st, code); }
  ScreenCode ResumeScreen(StatusCode* st, ScreenCode code) override { return Answer("resume", st, code); }
  // The position values are dropped: the log tells only which way of showing was chosen and for
  // which code.
  ScreenCode ShowScreenAtPosition(StatusCode* st, ScreenCode code, uint32_t, uint32_t, uint32_t) override {
    return Answer("position", st, code);
  }
  ScreenCode ShowScreenAtEntry(StatusCode* st, ScreenCode code, uint16_t, uint32_t) override {
    return Answer("entry", st, code);
  }
  StatusCode LeaveScreen() override {
    log_->push_back("leave " + std::to_string(kind_));
    return 0;
  }
  RECT* GetContentRect(RECT* out) override {
    *out = pane;
    return out;
  }
  // An empty rectangle: these controllers leave no room for page tabs.
  void GetTabRect(RECT* out) override { ::SetRectEmpty(out); }
  RECT* GetPaneArea(RECT* out) override {
    *out = pane;
    return out;
  }
  int GetKind() override { return kind_; }
  // Reads the factory's value at the time of the call, so a change made after the controller was
  // created still counts.
  ScreenCode GetDefaultScreenCode() override {
    log_->push_back("default");
    return *next_;
  }
  // Public so that a test can move the pane's bottom and then ask the window for a new layout.
  RECT pane = {0, 40, 640, 340};

 private:
  // The status and the returned code are looked up separately, so a code can fail and still be
  // answered with itself. Both maps are asked with count first, because indexing a missing code
  // would insert it. With 10201 mapped to 10205, a show of 10201 logs "show 10201" and returns
  // 10205.
  ScreenCode Answer(const char* how, StatusCode* st, ScreenCode code) {
    log_->push_back(std::string(how) + " " + std::to_string(code));
    *st = failing_->count(code) ? (*failing_)[code] : 0;
    return answers_->count(code) ? (*answers_)[code] : code;
  }
  int kind_;
  Log* log_;
  std::map<ScreenCode, ScreenCode>* answers_;
  std::map<ScreenCode, StatusCode>* failing_;
  const ScreenCode* next_;
};

class RecordingFactory : public WorkspaceFactory {
 public:
  ResourceHolder* CreateResourceHolder() override { return nullptr; }
  // Counts its calls, including the last one that changes nothing, so a test can tell how often
  // the window asked.
  ScreenCode ResolveScreenCode(ScreenCode code, WorkspaceWindow*) override {
    ++resolves;
    return redirect.count(code) ? redirect[code] : code;
  }
  // The kind decides whether the window keeps its controller: 10104 and 10201 both give kind 1 and
  // share one, while 10539 is a list code and gives kind 7.
  PaneController* CreateScreenController(WorkspaceWindow* w, ScreenCode code) override {
    return Make(w, IsListScreenCode(code) ? 7 : 1);
  }
  // With pages set to 0 this answers null, which stands for a controller that cannot be made.
  PaneController* CreatePagePaneController(WorkspaceWindow* w) override { return pages ? Make(w, 2) : nullptr; }
  PaneController* CreatePane93Controller(WorkspaceWindow* w) override { return Make(w, 4); }
  PaneController* Make(WorkspaceWindow* w, int kind) {
    log.push_back("make " + std::to_string(kind));
    return new Recorder(w, kind, &log, &answers, &failing, &next);
  }
  // Entries of deleted controllers stay here, so a test reads one unbroken sequence; clear it to
  // look at a later step alone.
  Log log;
  std::map<ScreenCode, ScreenCode> answers, redirect;
  std::map<ScreenCode, StatusCode> failing;
  ScreenCode next = 10201;
  int resolves = 0;
  int pages = 1;
};

// A window over a return of the sample library, its navigation switch on.
struct Rig {
  // Prepares the active return and the navigation switch, but no window: a test can still change
  // the context or the factory before it calls Open.
  Rig() : fx(ScratchPath()), context(fx.file) {
    host.active = fx.NewReturn("F1120");
    StatusCode st = 0;
    NavigationState* state = NavigationState::GetOrCreate(st, &context);
    state->SetSwitch(true, 1);
  }
  // Takes the factory as an argument so that the same rig runs over recorded or real controllers.
  // The window keeps using it, so it must stay alive after this call.
  void Open(WorkspaceFactory& f) {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 500), nullptr, 0));
    window = new WorkspaceWindow(nullptr, &context, &f, &out);
    ASSERT_TRUE(window->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 660, 460), &parent, 1));
  }
  // The window may be missing when a test never opened it or an assertion stopped Open early. It
  // goes before its parent and while the factory still exists, since deleting a recorder writes to
  // the factory's log.
  ~Rig() {
    if (window) {
      window->DestroyWindow();
      delete window;
    }
    parent.DestroyWindow();
  }
  // Empties the thread's whole queue, not only the messages of the workspace window.
  void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  }
  // Lists the codes in the order they were visited; the latest is last.
  std::vector<uint16_t> History() {
    std::vector<uint16_t> codes;
    ScreenHistory* h = window->GetScreenHistory();
    for (uint16_t i = 0; i < h->GetCount(); ++i) codes.push_back(h->GetEntry(i)->screen);
    return codes;
  }
  // Declared first, so it is built before the other members and destroyed after them; the shell
  // host is in place as long as they are.
  Host host;
  DocFixture fx;
  Context context;
  CWnd parent;
  WorkspaceWindow* window = nullptr;
  WorkspaceWindow* out = nullptr;
  RecordingFactory factory;
};

// Gives each test its own rig. Tests that need a new one for each row of a table use Rig directly
// instead.
struct WorkspaceTest : ::testing::Test, Rig {};

TEST_F(WorkspaceTest, ConstructionWritesTheOutPointerAndDestructionClearsIt) {
  Open(factory);
  EXPECT_EQ(out, window);
  // The code a window reports before any screen was shown.
  EXPECT_EQ(window->GetCurrentCode(), 10100);
  EXPECT_EQ(window->GetContentRect().top, 0);
  window->DestroyWindow();
  // Destroying the window handle is enough to clear the pointer; the object itself still exists
  // until the rig deletes it.
  EXPECT_EQ(out, nullptr);
}

TEST(WorkspaceSequences, ScreenChanges) {
  struct Case {
    const char* what;
    std::vector<ScreenCode> codes;
    Log log;
    std::vector<UINT> posted;
    std::vector<uint16_t> history;
  } cases[] = {
      {"97 only ends the program", {97}, {}, {ID_APP_EXIT}, {}},
      {"same kind keeps the controller",
       {10104, 10201},
       {"make 1", "show 10104", "leave 1", "show 10201"},
       {},
       {10104, 10201}},
      {"another kind replaces it: left, deleted, made",
       {10104, 98, 93},
       {"make 1", "show 10104", "leave 1", "delete 1", "make 2", "resume 98", "leave 2", "delete 2", "make 4",
        "resume 93"},
       {},
       {10104, 98, 93}},
      {"list codes take kind 7", {10539}, {"make 7", "show 10539"}, {}, {10539}},
  };
  for (const Case& c : cases) {
    // A new rig for each case, so the log, the posted commands and the history start empty.
    Rig t;
    t.Open(t.factory);
    // With the second argument set, 98 and 93 are resumed while the ordinary codes are simply
    // shown.
    for (ScreenCode code : c.codes) EXPECT_EQ(t.window->GoToScreen(code, 1, 0, 0, 0, 0xFFFF, 0), 0) << c.what;
    EXPECT_EQ(t.factory.log, c.log) << c.what;
    EXPECT_EQ(t.host.posted, c.posted) << c.what;
    EXPECT_EQ(t.History(), c.history) << c.what;
  }
}

TEST_F(WorkspaceTest, ShowVariantsFollowTheArguments) {
  Open(factory);
  // A third argument other than 0 asks for a position, a sixth other than 0xFFFF for an entry;
  // with neither, the screen is shown plainly. The last call passes 0 as the second argument, so
  // 98 is shown here and not resumed.
  window->GoToScreen(10104, 1, 5, 0, 0, 0xFFFF, 0);
  window->GoToScreen(10104, 1, 0, 0, 0, 3, 0);
  window->GoToScreen(10104, 0, 0, 0, 0, 0xFFFF, 0);
  window->GoToScreen(98, 0, 0, 0, 0, 0xFFFF, 0);
  EXPECT_EQ(factory.log, (Log{"make 1", "position 10104", "leave 1", "entry 10104", "leave 1", "show 10104",
                              "leave 1", "delete 1", "make 2", "show 98"}));
}

TEST_F(WorkspaceTest, HistoryEndsWithTheAnsweredCodeAndTheStateRecordsIt) {
  Open(factory);
  factory.answers[10201] = 10205;
  window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0);
  window->GoToScreen(10201, 1, 0, 0, 0, 0xFFFF, 0);
  // The history takes 10205, the code the controller answered, in place of the requested 10201.
  EXPECT_EQ(History(), (std::vector<uint16_t>{10104, 10205}));
  EXPECT_EQ(window->GetCurrentCode(), 10205);
  StatusCode st = 0;
  uint16_t code = 0;
  TextString name;
  NavigationState::GetOrCreate(st, &context)->GetFirstScreen(code, name);
  // The navigation state keeps the code that was asked for, 10201, though the window now stands at
  // 10205.
  EXPECT_EQ(code, 10201);
}

TEST_F(WorkspaceTest, ResolutionRepeatsUntilStable) {
  Open(factory);
  factory.redirect[10112] = 10113;
  factory.redirect[10113] = 10115;
  window->GoToScreen(10112, 1, 0, 0, 0, 0xFFFF, 0);
  // 10112 gives 10113, that gives 10115, and 10115 gives itself: the third call is the one that
  // ends the loop. A code without a redirect needs just one.
  EXPECT_EQ(factory.resolves, 3);
  EXPECT_EQ(window->GetCurrentCode(), 10115);
  factory.resolves = 0;
  window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0);
  EXPECT_EQ(factory.resolves, 1);
}

TEST_F(WorkspaceTest, AFailedShowFallsBackOneLevelOnly) {
  Open(factory);
  factory.failing[10104] = 10250;
  factory.failing[10201] = 10250;
  EXPECT_EQ(window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0), 10250);
  // 10104 fails, the controller names 10201 as its default, and that fails as well. The default is
  // not asked for a second time, so a default that keeps failing cannot go round in circles.
  EXPECT_EQ(factory.log, (Log{"make 1", "show 10104", "default", "leave 1", "show 10201"}));
  EXPECT_TRUE(host.posted.empty());
  // The failing way out must release the redraw lock too, or the window would stay frozen.
  EXPECT_EQ(window->GetRedrawLockCount(), 0);
}

TEST_F(WorkspaceTest, AFallbackThatSucceedsAnswersZero) {
  Open(factory);
  factory.failing[10104] = 10250;
  // The status is that of the fallback: 10104 failed with 10250, but 10201 was shown, so the
  // caller gets 0.
  EXPECT_EQ(window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0), 0);
  EXPECT_EQ(window->GetCurrentCode(), 10201);
  // The failed code keeps its place in the history, followed by the code shown instead.
  EXPECT_EQ(History(), (std::vector<uint16_t>{10104, 10201}));
}

TEST_F(WorkspaceTest, NoControllerAnswersThreeAndPostsOneFailureCommand) {
  Open(factory);
  factory.pages = 0;
  window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0);
  EXPECT_EQ(window->GoToScreen(98, 1, 0, 0, 0, 0xFFFF, 0), 3);
  EXPECT_EQ(host.posted, (std::vector<UINT>{kCmdScreenFailed}));
  // The code stays at the last screen that was shown, although its controller is already gone: the
  // old one is removed before the new one is made.
  EXPECT_EQ(window->GetCurrentCode(), 10104);
  EXPECT_EQ(window->GetPaneController(), nullptr);
}

TEST_F(WorkspaceTest, BackPostsTheGoToMessageWithTheNameIndex) {
  Open(factory);
  window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0);
  EXPECT_EQ(window->GetPaneController()->CanGoBack(), 0);
  // With a single entry there is nothing to go back to; the call answers 10250.
  EXPECT_EQ(window->GetPaneController()->GoBack(), 10250);
  window->GoToScreen(10201, 1, 0, 0, 0, 0xFFFF, 0);
  EXPECT_EQ(window->GetPaneController()->CanGoBack(), 1);
  EXPECT_EQ(window->GetPaneController()->GoBack(), 0);
  MSG msg;
  // Going back only posts the change, so the message has to be taken from the queue and dispatched
  // before the screen is shown.
  ASSERT_TRUE(::PeekMessageA(&msg, window->m_hWnd, kMsgGoToScreen, kMsgGoToScreen, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 10104u);
  // The high word carries the name index, 0 for this entry; the low word is 0 as well.
  EXPECT_EQ(uint32_t(msg.lParam), 0u << 16);
  ::DispatchMessageA(&msg);
  EXPECT_EQ(factory.log.back(), "show 10104");
  // Going back shortens the history: 10201 is dropped and 10104 is not added a second time.
  EXPECT_EQ(History(), (std::vector<uint16_t>{10104}));
}

TEST_F(WorkspaceTest, TheHomeCodeByMessageAsksTheDefaultCode) {
  Open(factory);
  ::SendMessageA(window->m_hWnd, kMsgGoToScreen, 10100, LPARAM(0xFFFF0000));
  EXPECT_TRUE(factory.log.empty());  // no controller yet: nothing happens
  window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0);
  ::SendMessageA(window->m_hWnd, kMsgGoToScreen, 10100, LPARAM(0xFFFF0000));
  EXPECT_EQ(factory.log, (Log{"make 1", "show 10104", "default", "leave 1", "show 10201"}));
  // A default that is the home code itself leads nowhere: the controller is asked once, and the
  // screen on show is neither left nor shown again.
  factory.next = 10100;
  factory.log.clear();
  ::SendMessageA(window->m_hWnd, kMsgGoToScreen, 10100, LPARAM(0xFFFF0000));
  EXPECT_EQ(factory.log, (Log{"default"}));
}

TEST_F(WorkspaceTest, OnlyChangesInvalidate) {
  Open(factory);
  window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0);
  uint32_t before = window->GetInvalidateCount();
  window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0);
  // Showing the same code again leaves the count alone, although the controller is left and shown
  // again; a change to another code adds exactly one.
  EXPECT_EQ(window->GetInvalidateCount(), before);
  window->GoToScreen(10201, 1, 0, 0, 0, 0xFFFF, 0);
  EXPECT_EQ(window->GetInvalidateCount(), before + 1);
}

TEST_F(WorkspaceTest, RedrawLockNests) {
  Open(factory);
  // 0 takes a lock and 1 releases one. Two locks and one release leave 1, so redrawing stays off
  // until the outer lock is released as well.
  window->LockRedraw(0);
  window->LockRedraw(0);
  window->LockRedraw(1);
  EXPECT_EQ(window->GetRedrawLockCount(), 1);
  window->LockRedraw(1);
  window->LockRedraw(1);
  EXPECT_EQ(window->GetRedrawLockCount(), 0);
}

TEST_F(WorkspaceTest, Mnemonics) {
  Open(factory);
  // The template's buttons use C (Continue), B (Back) and F (Form view).
  ::SetWindowTextA(::GetDlgItem(window->m_hWnd, 21050), "&Continue");
  ::SetWindowTextA(::GetDlgItem(window->m_hWnd, 21051), "&Back");
  ::SetWindowTextA(::GetDlgItem(window->m_hWnd, 21001), "A && b & c &Form view");
  // The starts of words are tried before the letters inside them, and case does not matter. In
  // "Balance sheet" B is taken, so s gets the mark; in "cB fx" both word starts and the B are
  // taken, which leaves x. "Cbf" has no free letter: the caption stays as it was and the answer is
  // 0. The doubled ampersand in the third button's caption is a literal one and reserves nothing.
  struct Case {
    const char* caption;
    const char* result;
    int placed;
  } cases[] = {
      {"Balance sheet", "Balance &sheet", 1},
      {"Officers", "&Officers", 1},
      {"Cbf", "Cbf", 0},
      {"cB fx", "cB f&x", 1},
  };
  for (const Case& c : cases) {
    TextString caption;
    caption.AssignText(c.caption);
    EXPECT_EQ(window->AssignMnemonic(caption), c.placed) << c.caption;
    EXPECT_STREQ(caption.Text(), c.result);
  }
}

TEST_F(WorkspaceTest, ARelayoutPlacesContinueAtThePanesNewBottom) {
  Open(factory);
  ASSERT_EQ(window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0), 0);
  // The cast holds because the recording factory makes nothing but recorders.
  auto* pane = static_cast<Recorder*>(window->GetPaneController());
  // Gives a control's top in the workspace's client coordinates, the ones the pane rectangle uses.
  auto top = [&](int id) {
    RECT r;
    ::GetWindowRect(::GetDlgItem(window->m_hWnd, id), &r);
    ::MapWindowPoints(nullptr, window->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r.top;
  };
  ASSERT_NE(::GetDlgItem(window->m_hWnd, 21050), nullptr);
  const LONG start = top(21050);
  const LONG bottom = pane->pane.bottom;
  struct Case {
    // The pane's bottom starts at 340 and goes to 280, 320 and back to 340. Each step is compared
    // with the first position, so shifts that added up from one layout to the next would show in
    // the later rows.
    LONG bottom;
  } cases[] = {{bottom - 60}, {bottom - 20}, {bottom}};
  for (const Case& c : cases) {
    pane->pane.bottom = c.bottom;
    window->RelayoutPane();
    EXPECT_EQ(top(21050) - start, c.bottom - bottom) << "Continue follows the pane's bottom " << c.bottom;
    EXPECT_EQ(top(21051), top(21050)) << "Back beside it";
  }
}

TEST_F(WorkspaceTest, FramedPagesFromTheDeductionsScreensHandBackToTheirFollowers) {
  Open(factory);
  // Differs from the active name F1120, so the expected names can be told apart: the 104xx rows
  // give the resolved name, the row for 10627 does not.
  context.resolved = "F1120MAIN";
  StatusCode st = 0;
  NavigationState* state = NavigationState::GetOrCreate(st, &context);
  ASSERT_NE(state, nullptr);
  struct Case {
    uint16_t recorded, third;
    const char* name;
  } cases[] = {
      {10401, 10404, "F1120MAIN"}, {10403, 10404, "F1120MAIN"}, {10405, 10404, "F1120MAIN"},
      {10627, 10628, "F1120"},     {10400, 0, ""},              {10406, 0, ""},
      {10104, 0, ""},              {10628, 0, ""},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so a 0 afterwards means that nothing was recorded and not that an
    // earlier row's value was left.
    state->SetThirdScreen(0, "");
    ASSERT_EQ(state->SetScreen(context, c.recorded, nullptr), 0);
    WorkspaceFactory::RecordFramedReturnScreen(window);
    // Starts at a value no row expects, so the 0 in the last rows must really have been written by
    // the getter.
    uint16_t code = 0xFFFF;
    TextString name;
    state->GetThirdScreen(code, name);
    EXPECT_EQ(code, c.third) << c.recorded;
    // An empty text may come back as a null pointer, so null counts as empty here.
    EXPECT_STREQ(name.Text() != nullptr ? name.Text() : "", c.name) << c.recorded;
  }
}

// The real screen controller and factory over the test resources.
class RealFactory : public WorkspaceFactory {
 public:
  // The only override; the choice of screen codes and controllers is left to the base factory.
  ResourceHolder* CreateResourceHolder() override { return nullptr; }
};

struct ScreenTest : WorkspaceTest {
  RealFactory real;
};

TEST_F(ScreenTest, AScreenIsBuiltFromItsTemplate) {
  Open(real);
  ASSERT_EQ(window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0), 0);
  // A checked cast, since it also proves which controller the base factory chose for this code.
  auto* panes = dynamic_cast<ScreenPaneController*>(window->GetPaneController());
  ASSERT_NE(panes, nullptr);
  ScreenBase* screen = panes->GetScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_STREQ(window->GetScrollText().Text(), "Company information");
  struct Part {
    int id;
    const char* cls;
    int width;  // 0: not checked
  } want[] = {{21100, "Button", 120}, {21101, "Button", 80}, {21102, "Button", 160},
              {21103, "Edit", 120},   {21104, "ListBox", 120}};
  // Asserted before the loop, because the loop indexes the parts by number; their order has to
  // match the table as well.
  ASSERT_EQ(screen->GetPartCount(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    HWND h = screen->GetPart(i)->m_hWnd;
    EXPECT_EQ(::GetDlgCtrlID(h), want[i].id);
    char cls[32] = "";
    ::GetClassNameA(h, cls, sizeof cls);
    EXPECT_STRCASEEQ(cls, want[i].cls);
    RECT r;
    ::GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, want[i].width) << want[i].id;
    if (want[i].cls[0] == 'B') {
      LONG style = ::GetWindowLongA(h, GWL_STYLE);
      // These bits are WS_VISIBLE and BS_OWNERDRAW. Other style bits are free to differ because
      // the value is masked first.
      EXPECT_EQ(style & 0x1000000B, 0x1000000B);
    }
  }
  // Placed in the pane: the first area's left and the pane offset.
  RECT r;
  ::GetWindowRect(screen->GetPart(0)->m_hWnd, &r);
  window->ScreenToClient(&r);
  // The sums give 20 and 170 in client coordinates; they are left unadded so that a changed area
  // or offset can be corrected in its own term.
  EXPECT_EQ(r.left, 10 + 10 + 0);
  EXPECT_EQ(r.top, 100 + 10 + 60);
}

// The template's texts take the workspace's fonts and colours by their id:
// the title its large font, the second text the body font, the others the
// text font; each its own colour when drawn.
TEST_F(ScreenTest, TheTemplatesTextsTakeTheirFontsAndColoursByTheirId) {
  Open(real);
  ASSERT_EQ(window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0), 0);
  const struct {
    int id;
    WorkspaceWindow::ScreenFont font;
    COLORREF colour;
  } cases[] = {
      {21120, WorkspaceWindow::kTitleFont, RGB(16, 57, 148)},
      {21121, WorkspaceWindow::kBodyFont, RGB(44, 44, 32)},
      {21122, WorkspaceWindow::kTextFont, RGB(57, 148, 156)},
      {21123, WorkspaceWindow::kTextFont, RGB(110, 109, 97)},
  };
  HDC dc = ::CreateCompatibleDC(nullptr);
  // The device context's colour is set to a value no row expects before each message, so a text
  // whose colour the window does not set fails instead of passing with the previous row's colour.
  for (const auto& c : cases) {
    HWND text = ::GetDlgItem(window->m_hWnd, c.id);
    ASSERT_NE(text, nullptr) << c.id;
    ASSERT_NE(window->GetScreenFont(c.font), nullptr) << c.id;
    EXPECT_EQ(HFONT(::SendMessageA(text, WM_GETFONT, 0, 0)), window->GetScreenFont(c.font)) << c.id;
    ::SetTextColor(dc, RGB(1, 2, 3));
    ::SendMessageA(window->m_hWnd, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(text));
    EXPECT_EQ(::GetTextColor(dc), c.colour) << c.id;
  }
  ::DeleteDC(dc);
  // Were the two fonts the same, the font checks above could not tell the title from the body.
  EXPECT_NE(window->GetScreenFont(WorkspaceWindow::kTitleFont), window->GetScreenFont(WorkspaceWindow::kBodyFont));
}

// An erase of the window alone (an invalidation without its children, as a
// page's change asks) leaves what the visible children drew: the family
// strip's buttons are not painted over.
TEST_F(ScreenTest, AnEraseLeavesTheVisibleChildren) {
  Open(real);
  ASSERT_EQ(window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0), 0);
  CWnd* strip = window->GetItemPanel();
  ASSERT_NE(strip, nullptr);
  CRect client;
  window->GetClientRect(&client);
  HDC screen = ::GetDC(window->m_hWnd);
  HDC dc = ::CreateCompatibleDC(screen);
  // Made to match the window's device context: a new memory context holds a monochrome bitmap, and
  // one made to match that would lose the colours.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.Width(), client.Height());
  ::ReleaseDC(window->m_hWnd, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  // Red marks what has not been touched: a point that is still red afterwards was not erased.
  HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
  ::FillRect(dc, &client, red);
  ::DeleteObject(red);
  // A memory context has no clipping to the window's children, so the erase handler itself has to
  // leave them out.
  window->SendMessage(WM_ERASEBKGND, WPARAM(dc), 0);
  CRect s;
  ::GetWindowRect(strip->m_hWnd, &s);
  window->ScreenToClient(&s);
  EXPECT_EQ(::GetPixel(dc, s.CenterPoint().x, s.CenterPoint().y), RGB(255, 0, 0)) << "the strip was painted over";
  // A point no visible child covers is erased.
  int erased = 0, uncovered = 0;
  for (int y = client.top + 2; y < client.bottom; y += 17) {
    for (int x = client.left + 2; x < client.right; x += 23) {
      POINT p = {x, y};
      // The call returns the window itself where no visible child lies; the other points of the
      // grid belong to a child and are skipped.
      if (::ChildWindowFromPointEx(window->m_hWnd, p, CWP_SKIPINVISIBLE) != window->m_hWnd) continue;
      ++uncovered;
      if (::GetPixel(dc, x, y) != RGB(255, 0, 0)) ++erased;
    }
  }
  // Without at least one uncovered point the next check would compare 0 with 0 and prove nothing.
  EXPECT_GT(uncovered, 0);
  EXPECT_EQ(erased, uncovered);
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

TEST_F(ScreenTest, CaptionsAndTextsStayInsideTheirButtonsAndTheWindow) {
  Open(real);
  ASSERT_EQ(window->GoToScreen(10201, 1, 0, 0, 0, 0xFFFF, 0), 0);
  auto width = [](HWND h) {
    RECT r;
    ::GetWindowRect(h, &r);
    return int(r.right - r.left);
  };
  // Measures with the panel font selected, since the width of a caption depends on the font; the
  // previous font is put back before the context is released.
  auto captionWidth = [&](HWND h) {
    char text[128] = "";
    ::GetWindowTextA(h, text, sizeof text);
    HDC dc = ::GetDC(h);
    HGDIOBJ old = ::SelectObject(dc, window->GetPanelFont());
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(dc, text, int(strlen(text)), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(h, dc);
    return int(size.cx);
  };
  // Wider than every standard width: the caption's own width; a caption
  // that fits keeps the widest standard width its template asks for.
  HWND wide = ::GetDlgItem(window->m_hWnd, 21404);
  HWND plain = ::GetDlgItem(window->m_hWnd, 21405);
  ASSERT_NE(wide, nullptr);
  ASSERT_NE(plain, nullptr);
  // Makes sure of the case itself: a caption of 160 or less would fit the widest standard width,
  // and the next check would say nothing about wider ones.
  EXPECT_GT(captionWidth(wide), 160);
  EXPECT_GT(width(wide), captionWidth(wide));
  EXPECT_EQ(width(plain), 160);
  // The second line wraps inside the window instead of running past it.
  HWND text = ::GetDlgItem(window->m_hWnd, 21121);
  ASSERT_NE(text, nullptr);
  CRect r, client;
  ::GetWindowRect(text, &r);
  window->ScreenToClient(&r);
  window->GetClientRect(&client);
  // The text has to keep a margin of 10 pixels at the window's right edge.
  EXPECT_LE(r.right, client.right - 10);
}

TEST_F(ScreenTest, ContinueBackAndPartsGiveTheRecordsCodes) {
  Open(real);
  struct Case {
    const char* what;
    UINT control;
    ScreenCode next;
  } cases[] = {{"Continue", 21050, 10201}, {"Back", 21051, 10539}, {"part", 21101, 10201}};
  for (const Case& c : cases) {
    // Each case starts again from 10104, where the default is still the home code; the check
    // before the click depends on it.
    ASSERT_EQ(window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0), 0);
    auto* panes = static_cast<ScreenPaneController*>(window->GetPaneController());
    EXPECT_EQ(panes->GetDefaultScreenCode(), 10100) << c.what;
    ::SendMessageA(window->m_hWnd, WM_COMMAND, MAKEWPARAM(c.control, BN_CLICKED),
                         LPARAM(::GetDlgItem(window->m_hWnd, c.control)));
    // The click only stores where to go next: Continue stores 10201 and Back 10539, while the
    // window is still at 10104.
    EXPECT_EQ(panes->GetDefaultScreenCode(), c.next) << c.what;
    // The switch is on: the window goes on by the default code.
    MSG msg;
    ASSERT_TRUE(::PeekMessageA(&msg, window->m_hWnd, kMsgGoToScreen, kMsgGoToScreen, PM_REMOVE)) << c.what;
    // The message carries the home code, not the target. Dispatching it makes the window ask the
    // controller for its default, which by now is the stored code, and show that.
    EXPECT_EQ(msg.wParam, 10100u);
    ::DispatchMessageA(&msg);
    EXPECT_EQ(window->GetCurrentCode(), c.next) << c.what;
  }
}

TEST_F(ScreenTest, ContinueWithACommandSendsItToTheMainWindow) {
  Open(real);
  ASSERT_EQ(window->GoToScreen(10201, 1, 0, 0, 0, 0xFFFF, 0), 0);
  ::SendMessageA(window->m_hWnd, WM_COMMAND, MAKEWPARAM(21050, BN_CLICKED), 0);
  // The command is sent, not posted, and it goes out before the click returns. The click message
  // has no control handle, so the button is recognised by its id alone.
  EXPECT_EQ(host.sent, (std::vector<UINT>{30123}));
  auto* panes = static_cast<ScreenPaneController*>(window->GetPaneController());
  // The command does not replace the next screen: the record's code is stored as well.
  EXPECT_EQ(panes->GetDefaultScreenCode(), 10401);
}

TEST_F(ScreenTest, AMissingTemplateFallsBackToTheDefaultCode) {
  Open(real);
  // 10401 has no template: its show fails and the screen's default (10100
  // without a leave) is tried once, which has no template either.
  EXPECT_EQ(window->GoToScreen(10402, 1, 0, 0, 0, 0xFFFF, 0), 149);
  EXPECT_TRUE(host.posted.empty());
  // The failed attempt must leave the window usable: the next code with a template is shown as
  // usual.
  ASSERT_EQ(window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0), 0);
  EXPECT_EQ(window->GetCurrentCode(), 10104);
}

// What the workspace erased: the clip box of each WM_ERASEBKGND.
std::vector<RECT> erased;
// The window's own procedure while the recorder is in its place. RecordErase passes each message
// on to it, and the test puts it back afterwards.
WNDPROC workspaceProc = nullptr;

// Notes the clip box before the window handles the message, then lets the window erase as usual.
// The box is in client coordinates, like the rectangles it is compared with.
LRESULT CALLBACK RecordErase(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) {
    RECT box;
    ::GetClipBox(reinterpret_cast<HDC>(wParam), &box);
    erased.push_back(box);
  }
  return ::CallWindowProcA(workspaceProc, w, msg, wParam, lParam);
}

// Whether the erased boxes together cover r (each point of its corners
// and centre lies in some box).
bool ErasedCovers(const RECT& r) {
  // One less on the right and at the bottom, because PtInRect does not count those edges as
  // inside. The points may lie in different boxes, but a gap between the five points would go
  // unseen.
  const POINT points[] = {{r.left, r.top},         {r.right - 1, r.top},
                          {r.left, r.bottom - 1},  {r.right - 1, r.bottom - 1},
                          {(r.left + r.right) / 2, (r.top + r.bottom) / 2}};
  for (const POINT& p : points) {
    bool in = false;
    for (const RECT& box : erased) in = in || ::PtInRect(&box, p);
    if (!in) return false;
  }
  return true;
}

TEST_F(ScreenTest, AChangeErasesWhatTheOldScreenShowed) {
  Open(real);
  struct Case {
    ScreenCode from, to;
    // 21102 is a part, while 21120 and 21121 are texts of the template; the last row goes the
    // other way, from 10201 to 10104.
    int oldPart;  // a control of the first screen that the second lacks
  } cases[] = {{10104, 10201, 21102}, {10104, 10201, 21121}, {10201, 10104, 21120}};
  for (const Case& c : cases) {
    ASSERT_EQ(window->GoToScreen(c.from, 1, 0, 0, 0, 0xFFFF, 0), 0);
    // Finishes the painting still due from the first screen, so that the boxes recorded later come
    // from the change alone.
    Pump();
    ::UpdateWindow(window->m_hWnd);
    HWND part = ::GetDlgItem(window->m_hWnd, c.oldPart);
    ASSERT_NE(part, nullptr) << c.oldPart;
    // Taken while the control still exists; the change of screen removes it.
    RECT r;
    ::GetWindowRect(part, &r);
    ::MapWindowPoints(nullptr, window->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    erased.clear();
    // The recorder is in place only during the call, and nothing forces a repaint before it is
    // removed, so the erase has to happen before GoToScreen returns.
    workspaceProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(window->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordErase)));
    window->GoToScreen(c.to, 1, 0, 0, 0, 0xFFFF, 0);
    ::SetWindowLongPtrA(window->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(workspaceProc));
    EXPECT_TRUE(ErasedCovers(r)) << c.from << " -> " << c.to << ": " << c.oldPart << " not erased";
  }
}

TEST_F(ScreenTest, ABandTextSetWhileLockedIsDrawnAtTheUnlock) {
  Open(real);
  ASSERT_EQ(window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0), 0);
  Pump();
  ::UpdateWindow(window->m_hWnd);
  // The place of the band whose text is changed below; an empty rectangle would make the check at
  // the end meaningless.
  const RECT band = window->GetFirstAreaRect();
  ASSERT_FALSE(::IsRectEmpty(&band));
  erased.clear();
  workspaceProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(window->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordErase)));
  // The text changes while redrawing is off, so the unlock has to bring about the repaint. The
  // recorder stays in place past the UpdateWindow call, so an erase that is merely due is counted
  // as well.
  window->LockRedraw(0);
  window->SetScrollText("Income");
  window->LockRedraw(1);
  ::UpdateWindow(window->m_hWnd);
  ::SetWindowLongPtrA(window->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(workspaceProc));
  EXPECT_TRUE(ErasedCovers(band)) << "the band keeps the old text";
}

TEST_F(ScreenTest, ContinueAndBackStayInViewWhenTheWindowShrinks) {
  Open(real);
  ASSERT_EQ(window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0), 0);
  auto place = [&](int id) {
    RECT r;
    ::GetWindowRect(::GetDlgItem(window->m_hWnd, id), &r);
    ::MapWindowPoints(nullptr, window->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  RECT pane;
  // Read once, at the full height, and used for all the heights below.
  window->GetPaneController()->GetContentRect(&pane);
  POINT offset;
  window->GetPaneOffset(&offset);
  const RECT tall = place(21050);
  struct Case {
    // The first two heights cut the window down, and the last is the height it was created with,
    // which shows that the buttons return to their first place.
    int height;
  } cases[] = {{200}, {120}, {460}};
  for (const Case& c : cases) {
    window->SetWindowPos(nullptr, 0, 0, 660, c.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    window->GetClientRect(&client);
    const RECT next = place(21050), back = place(21051);
    EXPECT_LE(next.bottom, client.bottom) << c.height;
    EXPECT_GE(next.top, 0) << c.height;
    EXPECT_EQ(next.top, back.top) << "Back keeps its distance to Continue";
    // The exact place holds only when the pane fits the window: its bottom less the button's
    // height and the pane's offset. In a shorter window the checks above ask only that the button
    // stays in view.
    if (pane.bottom <= client.bottom) {
      EXPECT_EQ(next.top, tall.top) << "in a tall window Continue sits at the pane's bottom";
      EXPECT_EQ(next.top, pane.bottom - (tall.bottom - tall.top) - offset.y);
    }
  }
}

TEST_F(ScreenTest, ThePageTabsEndAboveTheFormViewButton) {
  Open(real);
  ASSERT_EQ(window->GoToScreen(10104, 1, 0, 0, 0, 0xFFFF, 0), 0);
  HWND button = ::GetDlgItem(window->m_hWnd, 21001);
  ASSERT_NE(button, nullptr);
  RECT b;
  ::GetWindowRect(button, &b);
  ::MapWindowPoints(nullptr, window->m_hWnd, reinterpret_cast<POINT*>(&b), 2);
  struct Case {
    // Shown, hidden and shown again: the last row proves that the tabs give the room back when the
    // button returns.
    int shown;
  } cases[] = {{1}, {0}, {1}};
  for (const Case& c : cases) {
    window->ShowBottomControl(c.shown);
    RECT tabs;
    window->GetPaneController()->GetTabRect(&tabs);
    ASSERT_FALSE(::IsRectEmpty(&tabs)) << c.shown;
    if (c.shown) {
      EXPECT_LT(tabs.bottom, b.top) << "the tabs reach the Form view button";
    } else {
      EXPECT_EQ(tabs.bottom, window->GetContentRect().bottom) << "without the button the tabs keep the foot";
    }
  }
}

// A child that draws itself: it fills the item with its colour, or
// declines and leaves the drawing to its parent.
class SelfDrawn : public CWnd {
 public:
  // Returning FALSE tells the parent that the item is still to be drawn. The request is counted
  // before that decision, so a child that declines counts as asked too; other messages go to the
  // base class.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, result);
    ++asked;
    if (!draws) return FALSE;
    auto* item = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
    HBRUSH brush = ::CreateSolidBrush(RGB(200, 0, 0));
    ::FillRect(item->hDC, &item->rcItem, brush);
    ::DeleteObject(brush);
    // The caller may pass no place for the result.
    if (result) *result = TRUE;
    return TRUE;
  }
  bool draws = true;
  int asked = 0;
};

// The centre of what the workspace's WM_DRAWITEM draws for the child into
// a bitmap that starts black.
COLORREF DrawnCentre(HWND workspace, HWND child) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 40;
  info.bmiHeader.biHeight = 20;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  // A 32-bit bitmap of its own, so the colours read back are exact and do not depend on the
  // display's depth.
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT all = {0, 0, 40, 20};
  ::FillRect(dc, &all, HBRUSH(::GetStockObject(BLACK_BRUSH)));
  // Built by hand, so the test needs no painting by the system; the id and the window handle are
  // what lead the workspace to the child.
  DRAWITEMSTRUCT item = {};
  item.CtlType = ODT_BUTTON;
  item.CtlID = UINT(::GetDlgCtrlID(child));
  item.itemAction = ODA_DRAWENTIRE;
  item.hwndItem = child;
  item.hDC = dc;
  item.rcItem = all;
  ::SendMessageA(workspace, WM_DRAWITEM, item.CtlID, LPARAM(&item));
  // Read while the bitmap is still selected, and at 20, 10, the middle of the 40 by 20 item, away
  // from any border.
  COLORREF centre = ::GetPixel(dc, 20, 10);
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  return centre;
}

TEST_F(WorkspaceTest, ChildrenThatDrawThemselvesAreAskedFirst) {
  Open(factory);
  const COLORREF own = RGB(240, 242, 248);  // the workspace's plain button face
  struct Case {
    const char* what;
    bool selfDrawn, draws;
    COLORREF centre;
  } cases[] = {
      {"a child drawing itself", true, true, RGB(200, 0, 0)},
      {"a child declining", true, false, own},
      {"a plain owner-drawn button", false, false, own},
  };
  UINT id = 7000;
  for (const Case& c : cases) {
    std::unique_ptr<CWnd> child;
    // A second pointer to the same object, kept to read its counter; the unique_ptr owns it.
    SelfDrawn* self = nullptr;
    if (c.selfDrawn) {
      self = new SelfDrawn;
      self->draws = c.draws;
      child.reset(self);
    } else {
      child.reset(new CWnd);
    }
    ASSERT_TRUE(child->CreateEx(0, "BUTTON", "", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 40, 20), window, ++id))
        << c.what;
    EXPECT_EQ(DrawnCentre(window->m_hWnd, child->m_hWnd), c.centre) << c.what;
    if (self) {
      // One request for one message, also when the child declines and the workspace draws the
      // button face itself.
      EXPECT_EQ(self->asked, 1) << c.what;
    }
    // The handle is destroyed here, while the object still exists; the unique_ptr frees the object
    // at the end of the round.
    child->DestroyWindow();
  }
}

// A bitmap button's style table: Continue and Back have their own, the
// shared faces 156, 211 and 218 keep table 156 on any control.
TEST(WorkspaceButtons, StyleTableByControlAndBitmap) {
  // The bitmap decides before the control does: 21050 has table 1506 with bitmap 81, but 156 with
  // bitmap 156. Bitmap 157 is not one of the shared faces, so 21100 keeps the ordinary 1507.
  const struct {
    UINT id;
    uint16_t bitmap, table;
  } cases[] = {
      {21050, 81, 1506}, {21051, 81, 1506}, {21001, 81, 1507}, {21100, 300, 1507},
      {21050, 156, 156}, {21001, 211, 156}, {21100, 218, 156}, {21100, 157, 1507},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WorkspaceWindow::ButtonStyleTable(c.id, c.bitmap), c.table) << c.id << " " << c.bitmap;
  }
}

}  // namespace
