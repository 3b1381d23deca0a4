// Frames: the MDI frame with a toolbar, a status bar and two children;
// command routing, idle command UI, menus, accelerators and bar layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "framework/tests/MessageLog.h"
#include "framework/tests/TestResources.h"

namespace {

// Drives a real MDI frame with two children and checks how the framework routes commands, updates
// command UI and lays out bars. The command targets note their names in the shared g_route as
// OnCmdMsg reaches them, and handlers add a further entry, so a test can compare the whole path of
// a command. g_log separately records which window procedures got WM_COMMAND. The MDI fixture
// builds the frame and children anew for each test, while theApp lives through them all, so state
// set on it carries over unless a test resets it.
enum : UINT {
  ID_VIEW_CMD = 33001,
  ID_DOC_CMD = 33002,
  ID_CHILD_CMD = 33003,
  ID_APP_CMD = 33004,
  ID_FRAME_CMD = 33005,
  ID_FRAME_EXTRA_CMD = 33006,
  ID_APP_EXTRA_CMD = 33007,
  ID_NOBODY_CMD = 33008,
};

std::vector<std::string> g_route;
MessageLog g_log;

// Keeps only real commands from the test's own id range. Update queries and framework commands
// take the same OnCmdMsg path and would otherwise clutter the expected routes.
void Route(const std::string& who, UINT nID, int nCode) {
  if (nCode == CN_COMMAND && nID >= ID_VIEW_CMD && nID <= ID_NOBODY_CMD) g_route.push_back(who);
}

// A command target consulted after another one's own routing.
class ExtraTarget : public CCmdTarget {
 public:
  explicit ExtraTarget(const char* name, UINT id) : m_name(name), m_id(id) {}
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
    Route(m_name, nID, nCode);
    if (nCode == CN_COMMAND && nID == m_id) {
      // A non-null pInfo means the caller only asks whether a handler exists. The answer is still
      // TRUE, but nothing counts as run.
      if (pInfo == nullptr) g_route.push_back(m_name + ":handled");
      return TRUE;
    }
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pInfo);
  }
  std::string m_name;
  UINT m_id;
};

// The single application object, the last stop of a frame's standard routing. Its map handles one
// routed command and the gamma command and fills the test indicator pane; m_extra is asked only
// when that map declines.
class TestApp : public CWinApp {
 public:
  ExtraTarget m_extra{"app extra", ID_APP_EXTRA_CMD};
  CString m_status = "3 pending";
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
    Route("app", nID, nCode);
    if (CWinApp::OnCmdMsg(nID, nCode, pExtra, pInfo)) return TRUE;
    return m_extra.OnCmdMsg(nID, nCode, pExtra, pInfo);
  }
  afx_msg void OnAppCmd() { g_route.push_back("app:handled"); }
  // Reads m_status at each update, so a test changes the pane by setting the string and running
  // idle again.
  afx_msg void OnUpdateIndicator(CCmdUI* p) { p->SetText(m_status); }
  afx_msg void OnGamma() { g_route.push_back("gamma"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
  ON_COMMAND(ID_APP_CMD, OnAppCmd)
  ON_COMMAND(ID_CMD_GAMMA, OnGamma)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_TEST, OnUpdateIndicator)
END_MESSAGE_MAP()

TestApp theApp;

class TestDoc : public CCmdTarget {
 public:
  explicit TestDoc(std::string name) : m_name(std::move(name)) {}
  // Notes the visit before looking in the map, so a document appears in the route even when it has
  // no handler.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
    Route(m_name, nID, nCode);
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pInfo);
  }
  afx_msg void OnDocCmd() { g_route.push_back(m_name + ":handled"); }
  std::string m_name;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestDoc, CCmdTarget)
  ON_COMMAND(ID_DOC_CMD, OnDocCmd)
END_MESSAGE_MAP()

// A view: its own map, then its document.
class TestView : public CWnd {
 public:
  // The document is borrowed: it is a member of the child frame, which deletes the view before its
  // own members go.
  TestView(std::string name, TestDoc* doc) : m_name(std::move(name)), m_pDoc(doc) {}
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
    Route(m_name, nID, nCode);
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pInfo)) return TRUE;
    // Reached only when the view's own map declines, which puts the document after its view in
    // every route.
    return m_pDoc->OnCmdMsg(nID, nCode, pExtra, pInfo);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Logs commands that arrive as window messages. Routing calls OnCmdMsg directly, so a routed
    // command leaves no entry here.
    if (message == WM_COMMAND) g_log.Add(m_name, message, wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
  afx_msg void OnViewCmd() { g_route.push_back(m_name + ":handled"); }
  std::string m_name;
  TestDoc* m_pDoc;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestView, CWnd)
  ON_COMMAND(ID_VIEW_CMD, OnViewCmd)
END_MESSAGE_MAP()

class TestChild : public CMDIChildWnd {
 public:
  // The suffix after the five letters of "child" names the parts: "child1" gives "doc1" and later
  // "view1". m_name must stay declared before m_doc, whose initializer reads it.
  explicit TestChild(std::string name) : m_name(std::move(name)), m_doc("doc" + m_name.substr(5)) {}
  std::string m_name;
  TestDoc m_doc;
  TestView* m_pView = nullptr;
  // Switches the alpha command off while TRUE. Tests flip it to see buttons, menus and
  // accelerators follow the active child.
  BOOL m_bDisableAlpha = TRUE;

  BOOL OnCreateClient(LPCREATESTRUCT, void*) override {
    m_pView = new TestView("view" + m_name.substr(5), &m_doc);
    // The size is only provisional; the pane id lets the frame's layout stretch the view over its
    // client area.
    CRect r(0, 0, 10, 10);
    if (!m_pView->Create(nullptr, nullptr, WS_VISIBLE, r, this, AFX_IDW_PANE_FIRST)) return FALSE;
    // Without an active view the child frame would have nowhere to pass commands, and neither view
    // nor document would show up in a route.
    SetActiveView(m_pView);
    return TRUE;
  }
  void PostNcDestroy() override {
    // The view was allocated with new and does not delete itself. This must precede the base call,
    // because in MFC a frame deletes itself there and m_pView could no longer be read.
    delete m_pView;  // its window went with ours
    CMDIChildWnd::PostNcDestroy();
  }
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
    Route(m_name, nID, nCode);
    return CMDIChildWnd::OnCmdMsg(nID, nCode, pExtra, pInfo);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) g_log.Add(m_name, message, wParam);
    return CMDIChildWnd::WindowProc(message, wParam, lParam);
  }
  afx_msg void OnChildCmd() { g_route.push_back(m_name + " map:handled"); }
  // When alpha is allowed, the handler decides nothing and passes the query on. No other map has
  // an update handler for it, so the default applies: enabled, because OnAlpha exists.
  afx_msg void OnUpdateAlpha(CCmdUI* p) { if (m_bDisableAlpha) p->Enable(FALSE); else p->ContinueRouting(); }
  // Stands in front of the main frame's handler for the same id and lets the query through, so the
  // check mark set there proves that ContinueRouting works.
  afx_msg void OnUpdateBeta(CCmdUI* p) { p->ContinueRouting(); }
  afx_msg void OnAlpha() { g_route.push_back("alpha"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestChild, CMDIChildWnd)
  ON_COMMAND(ID_CHILD_CMD, OnChildCmd)
  ON_COMMAND(ID_CMD_ALPHA, OnAlpha)
  ON_UPDATE_COMMAND_UI(ID_CMD_ALPHA, OnUpdateAlpha)
  ON_UPDATE_COMMAND_UI(ID_CMD_BETA, OnUpdateBeta)
END_MESSAGE_MAP()

class TestMainFrame : public CMDIFrameWnd {
 public:
  ExtraTarget m_extra{"frame extra", ID_FRAME_EXTRA_CMD};
  CToolBar m_wndToolBar;
  CStatusBar m_wndStatusBar;

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
    Route("mdi", nID, nCode);
    if (CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pInfo)) return TRUE;
    // Asked after the base class has tried the active child, the frame's own map and the
    // application, so it comes last in a route.
    return m_extra.OnCmdMsg(nID, nCode, pExtra, pInfo);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) g_log.Add("mdi", message, wParam);
    return CMDIFrameWnd::WindowProc(message, wParam, lParam);
  }
  // Builds the bars while the frame is being created. Returning -1 makes window creation fail, so
  // a missing bitmap or button shows up as a failed LoadFrame.
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
    // The separator counts as a button, hence the 5 given to SetButtons. The last id has no
    // handler in the maps, so that its button can be seen disabled.
    static const UINT buttons[] = {ID_CMD_ALPHA, ID_CMD_BETA, ID_SEPARATOR, ID_CMD_GAMMA, ID_CMD_UNHANDLED};
    // Pane 0 is the separator, where prompts appear; pane 1 is the indicator that the application
    // fills.
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_TEST};
    if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS) ||
        !m_wndToolBar.LoadBitmap(IDR_TOOLBAR) || !m_wndToolBar.SetButtons(buttons, 5)) {
      return -1;
    }
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 2)) return -1;
    // Both bars exist only now, so the layout is computed once more to give them their places.
    RecalcLayout();
    return 0;
  }
  afx_msg void OnFrameCmd() { g_route.push_back("mdi map:handled"); }
  afx_msg void OnUpdateBeta(CCmdUI* p) { p->SetCheck(1); }
  afx_msg void OnBeta() { g_route.push_back("beta"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestMainFrame, CMDIFrameWnd)
  ON_WM_CREATE()
  ON_COMMAND(ID_FRAME_CMD, OnFrameCmd)
  ON_COMMAND(ID_CMD_BETA, OnBeta)
  ON_UPDATE_COMMAND_UI(ID_CMD_BETA, OnUpdateBeta)
END_MESSAGE_MAP()

CRect ChildRect(CWnd* parent, CWnd* child) {
  // GetWindowRect answers in screen coordinates, while layouts are expected in the parent's client
  // coordinates. A child at screen (110, 220) in a client area starting at (100, 200) becomes (10,
  // 20).
  CRect r;
  child->GetWindowRect(&r);
  parent->ScreenToClient(&r);
  return r;
}

// Writes a rectangle as "left,top,right,bottom" for failure messages.
std::string Str(const CRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Gives each test a visible main frame with two children, the second one active. The frames are
// never deleted here: destroying the main window takes the children with it, and the objects go
// with their windows.
class MdiFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW);
  }
  void SetUp() override {
    m_pFrame = new TestMainFrame;
    ASSERT_TRUE(m_pFrame->LoadFrame(IDR_MAINFRAME));
    // Idle processing and message translation start from the application's main window, so it must
    // be set before a test uses either.
    theApp.m_pMainWnd = m_pFrame;
    m_pFrame->SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
    m_pFrame->ShowWindow(SW_SHOW);
    m_pChild1 = new TestChild("child1");
    ASSERT_TRUE(m_pChild1->Create(nullptr, "First", 0x52CF0000, CFrameWnd::rectDefault, m_pFrame));
    m_pChild1->ActivateFrame(-1);
    m_pChild2 = new TestChild("child2");
    ASSERT_TRUE(m_pChild2->Create(nullptr, "Second", 0x52CF0000, CFrameWnd::rectDefault, m_pFrame));
    // Activated last, so child2 is the active child that the expected routes begin with.
    m_pChild2->ActivateFrame(-1);
    // Delivers the messages posted during creation, so they do not turn up in the middle of a
    // test.
    PumpWaiting();
  }
  void TearDown() override {
    theApp.m_pMainWnd = nullptr;  // no WM_QUIT for the test thread
    if (m_pFrame != nullptr && m_pFrame->m_hWnd != nullptr) m_pFrame->DestroyWindow();
    // Clears out what destruction posted before the next test builds its frame on the same thread.
    PumpWaiting();
    AfxDeleteTempMaps();
  }
  std::vector<std::string> Send(UINT id) {
    g_route.clear();
    // A zero high word and a zero lParam mark the command as coming from a menu. SendMessage
    // returns after the handlers have run, so the route is complete.
    m_pFrame->SendMessage(WM_COMMAND, id, 0);
    return g_route;
  }

  TestMainFrame* m_pFrame = nullptr;
  TestChild* m_pChild1 = nullptr;
  TestChild* m_pChild2 = nullptr;
};

TEST_F(MdiFrameTest, CommandsRouteThroughTheActiveChildFirst) {
  ASSERT_EQ(m_pFrame->MDIGetActive(), m_pChild2);
  const std::vector<std::string> childChain = {"mdi", "child2", "view2", "doc2"};
  // Puts a case's tail after the four stops common to commands that the view does not handle
  // itself.
  auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> all = childChain;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  // The application can appear twice in a route. The child's routing ends at the application, and
  // when nothing there handles the command, the main frame tries its own map and then the
  // application again. ID_FRAME_CMD stops at that map, so its route holds "app" once.
  struct Case {
    const char* name;
    UINT id;
    std::vector<std::string> route;
  } cases[] = {
      {"view", ID_VIEW_CMD, {"mdi", "child2", "view2", "view2:handled"}},
      {"document after its view", ID_DOC_CMD, with({"doc2:handled"})},
      {"child frame's own map after the document", ID_CHILD_CMD, with({"child2 map:handled"})},
      {"application as the child's routing reaches it", ID_APP_CMD, with({"app", "app:handled"})},
      {"application's own addition after its map", ID_APP_EXTRA_CMD,
       with({"app", "app extra", "app extra:handled"})},
      {"MDI frame's own map after the child", ID_FRAME_CMD,
       with({"app", "app extra", "mdi map:handled"})},
      {"MDI frame's addition last", ID_FRAME_EXTRA_CMD,
       with({"app", "app extra", "app", "app extra", "frame extra", "frame extra:handled"})},
      {"nobody", ID_NOBODY_CMD, with({"app", "app extra", "app", "app extra", "frame extra"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log grows across commands, so it is emptied for each case to leave exactly one
    // WM_COMMAND to compare.
    g_log.Clear();
    EXPECT_EQ(Send(c.id), c.route);
    // Only the frame's window procedure sees the command.
    EXPECT_SEQUENCE(g_log, (std::set<UINT>{WM_COMMAND}), {"mdi:WM_COMMAND"});
  }
  // The same document command must now reach doc1, which shows that the route follows the
  // activation and not the order of creation.
  m_pChild1->MDIActivate();
  EXPECT_EQ(m_pFrame->MDIGetActive(), m_pChild1);
  EXPECT_EQ(Send(ID_DOC_CMD), (std::vector<std::string>{"mdi", "child1", "view1", "doc1", "doc1:handled"}));
}

TEST_F(MdiFrameTest, IdleUpdatesToolbarButtonsAndStatusPanes) {
  m_pChild2->m_bDisableAlpha = TRUE;
  // The first idle step sends update queries for the toolbar buttons and status panes. Here it is
  // called by hand, since no message loop runs.
  theApp.OnIdle(0);
  CToolBar& tb = m_pFrame->m_wndToolBar;
  struct Case {
    const char* name;
    UINT id;
    BOOL enabled;
    BOOL checked;
  } cases[] = {
      {"update handler of the child disables", ID_CMD_ALPHA, FALSE, FALSE},
      {"child continues the routing, the frame checks", ID_CMD_BETA, TRUE, TRUE},
      {"a handler in the application enables", ID_CMD_GAMMA, TRUE, FALSE},
      {"no handler anywhere disables", ID_CMD_UNHANDLED, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sides are reduced to true or false, because a BOOL may carry any nonzero value.
    EXPECT_EQ(tb.IsButtonEnabled(c.id) != FALSE, c.enabled != FALSE);
    EXPECT_EQ(tb.IsButtonChecked(c.id) != FALSE, c.checked != FALSE);
  }
  EXPECT_EQ(m_pFrame->m_wndStatusBar.GetPaneText(1), "3 pending");
  char text[64] = {};
  // Asks the native control as well, to prove that the text got there and is not just held by the
  // wrapper.
  m_pFrame->m_wndStatusBar.SendMessage(SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "3 pending");

  // The state follows the active child.
  m_pChild2->m_bDisableAlpha = FALSE;
  theApp.m_status = "0 pending";
  theApp.OnIdle(0);
  EXPECT_TRUE(tb.IsButtonEnabled(ID_CMD_ALPHA));
  EXPECT_EQ(m_pFrame->m_wndStatusBar.GetPaneText(1), "0 pending");
}

TEST_F(MdiFrameTest, PopupMenusAreUpdatedWhenTheyOpen) {
  HMENU bar = ::GetMenu(m_pFrame->m_hWnd);
  ASSERT_NE(bar, nullptr);
  HMENU file = ::GetSubMenu(bar, 0);
  // A size of zero means that no recent-file list is kept, so the placeholder item stays and is
  // greyed.
  theApp.LoadStdProfileSettings(0);
  // Opening the menu is simulated by the message Windows sends beforehand. The zero lParam says
  // position 0 and not the system menu.
  m_pFrame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  // GetMenuState answers UINT(-1), with all bits set, for an item that does not exist. A false
  // MF_GRAYED check therefore also proves that the item is there.
  auto state = [&](UINT id) { return ::GetMenuState(file, id, MF_BYCOMMAND); };
  EXPECT_TRUE(state(ID_CMD_ALPHA) & MF_GRAYED);
  EXPECT_TRUE(state(ID_CMD_BETA) & MF_CHECKED);
  EXPECT_FALSE(state(ID_CMD_BETA) & MF_GRAYED);
  EXPECT_FALSE(state(ID_CMD_GAMMA) & MF_GRAYED);
  EXPECT_TRUE(state(ID_CMD_UNHANDLED) & MF_GRAYED);
  EXPECT_TRUE(state(ID_FILE_MRU_FILE1) & MF_GRAYED);  // no recent-file list

  // The recent-file list replaces its placeholder with the entries.
  theApp.m_pszProfileName = _strdup("Z:\\nonexistent-taxdesk-test.ini");
  theApp.LoadStdProfileSettings(4);
  theApp.AddToRecentFileList("C:\\RETURNS\\ONE.TDX");
  theApp.AddToRecentFileList("C:\\RETURNS\\TWO.TDX");
  // Differs from the first path only in case, so it counts as the same file. The list goes from
  // ONE to TWO, ONE and then to one, TWO: the entry moves to the front and takes the new spelling.
  theApp.AddToRecentFileList("c:\\returns\\one.tdx");
  m_pFrame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  char text[80];
  ::GetMenuStringA(file, ID_FILE_MRU_FILE1, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&1 c:\\returns\\one.tdx");
  ::GetMenuStringA(file, ID_FILE_MRU_FILE1 + 1, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&2 C:\\RETURNS\\TWO.TDX");
  EXPECT_FALSE(state(ID_FILE_MRU_FILE1) & MF_GRAYED);
  EXPECT_TRUE(state(ID_APP_EXIT) != UINT(-1));  // the items after it are kept
  // The application outlives the test, so the list is removed and the pointer cleared; a later
  // test would otherwise find these entries.
  delete theApp.m_pRecentFileList;
  theApp.m_pRecentFileList = nullptr;

  // A popup menu under the test hook: updated, then the queued choice runs.
  std::vector<std::string> problems;
  AfxTestHookScope hook([&](const char* p) { problems.push_back(p); });
  CMenu menu;
  // A second copy of the menu, separate from the frame's bar, so its items have not been updated
  // by the messages above.
  ASSERT_TRUE(menu.LoadMenu(IDR_MAINFRAME));
  // The choices are used in the order queued: the first TrackPopupMenu takes gamma, the second
  // takes alpha.
  AfxTestHook::QueuePopupMenu(ID_CMD_GAMMA);
  AfxTestHook::QueuePopupMenu(ID_CMD_ALPHA);  // disabled: nothing runs
  g_route.clear();
  EXPECT_TRUE(menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN, 0, 0, m_pFrame));
  EXPECT_FALSE(menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN, 0, 0, m_pFrame));
  // Lets a command that was posted instead of sent arrive before the route is compared.
  PumpWaiting();
  EXPECT_EQ(g_route, (std::vector<std::string>{"gamma"}));
  EXPECT_TRUE(problems.empty());
}

TEST_F(MdiFrameTest, AcceleratorsFireTheirCommandsUnlessDisabled) {
  MSG msg = {};
  // The key goes to the view, the innermost window, so the frame's accelerators have to be found
  // through its parents.
  msg.hwnd = m_pChild2->m_pView->m_hWnd;
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_F5;
  msg.lParam = 1;
  g_route.clear();
  EXPECT_TRUE(theApp.PreTranslateMessage(&msg));
  EXPECT_EQ(g_route, (std::vector<std::string>{"beta"}));

  BYTE keys[256];
  ::GetKeyboardState(keys);
  // The high bit of a key's byte means that it is down. SetKeyboardState changes this thread's key
  // table, which GetKeyState reads and accelerator matching relies on for Ctrl.
  keys[VK_CONTROL] = 0x80;
  ::SetKeyboardState(keys);
  // Where the change does not take effect, the Ctrl cases would fail for no fault of the
  // framework, so the key is put back and the test skips.
  if (!(::GetKeyState(VK_CONTROL) & 0x8000)) {
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
    GTEST_SKIP() << "the key state cannot be set here";
  }
  struct Case {
    const char* name;
    WPARAM key;
    BOOL disableAlpha;
    std::vector<std::string> route;
  } cases[] = {
      {"Ctrl+G", 'G', TRUE, {"gamma"}},
      {"Ctrl+A while disabled", 'A', TRUE, {}},
      {"Ctrl+A when enabled", 'A', FALSE, {"alpha"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_pChild2->m_bDisableAlpha = c.disableAlpha;
    msg.wParam = c.key;
    g_route.clear();
    // True even for the disabled command: the accelerator swallows the key, and only the route
    // shows that nothing ran.
    EXPECT_TRUE(theApp.PreTranslateMessage(&msg));
    EXPECT_EQ(g_route, c.route);
  }
  // The key table belongs to the thread and would leave Ctrl pressed for the tests that follow.
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
}

TEST_F(MdiFrameTest, BarsAndTheMdiClientShareTheClientArea) {
  CRect client;
  m_pFrame->GetClientRect(&client);
  CRect tb = ChildRect(m_pFrame, &m_pFrame->m_wndToolBar);
  CRect sb = ChildRect(m_pFrame, &m_pFrame->m_wndStatusBar);
  // The MDI client is known by its bare handle, so it is measured with the API call and then
  // converted like the bars.
  CRect mdi;
  ::GetWindowRect(m_pFrame->m_hWndMDIClient, &mdi);
  m_pFrame->ScreenToClient(&mdi);
  EXPECT_EQ(tb.top, 0);
  EXPECT_EQ(tb.Width(), client.Width());
  EXPECT_GT(tb.Height(), 22);
  EXPECT_EQ(sb.bottom, client.bottom);
  EXPECT_GT(sb.Height(), 10);
  // One equality rules out both gaps and overlaps: the MDI client starts where the toolbar ends,
  // stops where the status bar begins and spans the full width.
  EXPECT_EQ(mdi, CRect(0, tb.bottom, client.right, sb.top)) << Str(mdi);

  // Hiding the toolbar gives its room to the MDI client.
  m_pFrame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR, 0);
  EXPECT_FALSE(m_pFrame->m_wndToolBar.IsVisible());
  ::GetWindowRect(m_pFrame->m_hWndMDIClient, &mdi);
  m_pFrame->ScreenToClient(&mdi);
  EXPECT_EQ(mdi.top, 0);
}

TEST_F(MdiFrameTest, PromptsAndTooltipsComeFromTheCommandsStrings) {
  // The low word carries the command id, the high word the item's flags. By MFC convention one
  // string resource holds the prompt and, after a newline, the tooltip.
  m_pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_CMD_ALPHA, 0), reinterpret_cast<LPARAM>(::GetMenu(m_pFrame->m_hWnd)));
  EXPECT_EQ(m_pFrame->m_wndStatusBar.GetPaneText(0), "Runs alpha");
  m_pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);  // the menu closed
  EXPECT_EQ(m_pFrame->m_wndStatusBar.GetPaneText(0), "Ready");

  NMTTDISPINFOA tip = {};
  // Fills in the request by hand as a tooltip would send it, with the command id in idFrom, so no
  // mouse has to hover.
  tip.hdr.hwndFrom = m_pFrame->m_wndToolBar.m_hWnd;
  tip.hdr.idFrom = ID_CMD_ALPHA;
  tip.hdr.code = TTN_NEEDTEXTA;
  m_pFrame->SendMessage(WM_NOTIFY, ID_CMD_ALPHA, reinterpret_cast<LPARAM>(&tip));
  ASSERT_NE(tip.lpszText, nullptr);
  EXPECT_STREQ(tip.lpszText, "Alpha");
  tip.hdr.idFrom = ID_CMD_BETA;  // a command without a string has no tip
  // The structure still points to "Alpha" from the first request, so the handler has to write an
  // empty text and not just leave the field alone.
  m_pFrame->SendMessage(WM_NOTIFY, ID_CMD_BETA, reinterpret_cast<LPARAM>(&tip));
  EXPECT_STREQ(tip.lpszText, "");
}

TEST_F(MdiFrameTest, WindowCommandsArrangeTheChildren) {
  m_pFrame->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ, 0);
  CRect a;
  CRect b;
  m_pChild1->GetWindowRect(&a);
  m_pChild2->GetWindowRect(&b);
  CRect both;
  // IntersectRect returns FALSE when the rectangles share no area, which is what tiling promises.
  // Cascading must give overlap with different corners.
  EXPECT_FALSE(both.IntersectRect(&a, &b)) << Str(a) << " / " << Str(b);
  m_pFrame->SendMessage(WM_COMMAND, ID_WINDOW_CASCADE, 0);
  m_pChild1->GetWindowRect(&a);
  m_pChild2->GetWindowRect(&b);
  EXPECT_TRUE(both.IntersectRect(&a, &b));
  EXPECT_NE(a.TopLeft(), b.TopLeft());
}

TEST_F(MdiFrameTest, ClosingAChildLeavesTheOtherActive) {
  // Closing destroys the window and with it the child object, so m_pChild2 must not be used from
  // here on.
  m_pChild2->SendMessage(WM_CLOSE);
  PumpWaiting();
  EXPECT_EQ(m_pFrame->MDIGetActive(), m_pChild1);
  EXPECT_EQ(Send(ID_CHILD_CMD),
            (std::vector<std::string>{"mdi", "child1", "view1", "doc1", "child1 map:handled"}));
  // Without children the frame's own routing remains.
  m_pChild1->MDIDestroy();
  EXPECT_EQ(m_pFrame->MDIGetActive(), nullptr);
  // With a child present this command passed the application first. Now the frame's own map comes
  // directly after "mdi" and ends the search.
  EXPECT_EQ(Send(ID_FRAME_CMD), (std::vector<std::string>{"mdi", "mdi map:handled"}));
}

// --- Layout of bars on all four sides ----------------------------------------

class FixedBar : public CControlBar {
 public:
  // The style is stored before the window is created, so the side and borders are already known
  // when the frame first lays out its children.
  BOOL Make(CWnd* parent, DWORD barStyle, UINT id, int thickness) {
    m_dwStyle = barStyle;
    m_thickness = thickness;
    CRect r(0, 0, thickness, thickness);
    return CWnd::Create(nullptr, nullptr, WS_VISIBLE, r, parent, id);
  }
  // Asks for a fixed thickness plus borders across the bar and 32767 along it, a length that the
  // frame cuts down to the room it has. A horizontal bar of 15 with a one-pixel top border asks
  // for a height of 16.
  CSize CalcFixedLayout(BOOL, BOOL bHorz) override {
    CRect b = GetBorders();
    return bHorz ? CSize(32767, m_thickness + b.top + b.bottom)
                 : CSize(m_thickness + b.left + b.right, 32767);
  }
  int m_thickness = 0;
};

TEST(RecalcLayout, PlacesBarsTopBottomLeftAndRightAroundTheClient) {
  AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW);
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "layout", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
  // The bars and the view live on the stack. Their windows must be destroyed through the frame
  // before the function returns and the objects disappear.
  FixedBar top, bottom, left, right;
  CWnd view;
  ASSERT_TRUE(top.Make(frame, CBRS_ALIGN_TOP, AFX_IDW_CONTROLBAR_FIRST + 1, 20));
  ASSERT_TRUE(bottom.Make(frame, CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP, AFX_IDW_CONTROLBAR_FIRST + 2, 15));
  ASSERT_TRUE(left.Make(frame, CBRS_ALIGN_LEFT, AFX_IDW_CONTROLBAR_FIRST + 3, 30));
  ASSERT_TRUE(right.Make(frame, CBRS_ALIGN_RIGHT, AFX_IDW_CONTROLBAR_FIRST + 4, 25));
  // The pane id marks the view as the window that gets whatever the bars leave; its own 1 by 1
  // size is replaced by the layout.
  ASSERT_TRUE(view.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 1, 1), frame, AFX_IDW_PANE_FIRST));
  frame->RecalcLayout();
  CRect c;
  frame->GetClientRect(&c);
  const int W = c.Width();
  const int H = c.Height();
  // Top and bottom take the full width, and left and right get only the height between them. For a
  // client area of 392 by 260 the view would be (30, 20, 367, 244), the lower edge being 260 - 15
  // - 1.
  struct Case {
    const char* name;
    CWnd* wnd;
    CRect expected;
  } cases[] = {
      {"top", &top, CRect(0, 0, W, 20)},
      {"bottom, with its top border", &bottom, CRect(0, H - 16, W, H)},
      {"left", &left, CRect(0, 20, 30, H - 16)},
      {"right", &right, CRect(W - 25, 20, W, H - 16)},
      {"view in the rest", &view, CRect(30, 20, W - 25, H - 16)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CRect r = ChildRect(frame, k.wnd);
    EXPECT_EQ(r, k.expected) << Str(r) << " expected " << Str(k.expected);
  }
  CRect inside;
  bottom.GetClientRect(&inside);
  EXPECT_EQ(inside.Height(), 15);  // the border is outside the client area

  // A hidden bar takes no room, so the view's left edge moves from 30 to 0 while the other three
  // stay.
  left.ShowWindow(SW_HIDE);
  frame->RecalcLayout();
  EXPECT_EQ(ChildRect(frame, &view), CRect(0, 20, W - 25, H - 16));
  frame->DestroyWindow();
}

// --- The frame held open under Xvfb for the screenshot script ---------------

TEST(Screenshot, HoldsTheTestFrameForTheCamera) {
  const char* ready = getenv("TD_SCREENSHOT_READY");
  const char* done = getenv("TD_SCREENSHOT_DONE");
  if (ready == nullptr || done == nullptr) GTEST_SKIP() << "only for tools: framework/tests/screenshot.sh";
  AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW);
  TestMainFrame* frame = new TestMainFrame;
  ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
  theApp.m_pMainWnd = frame;
  frame->SetWindowPos(nullptr, 20, 20, 760, 540, SWP_NOZORDER);
  frame->ShowWindow(SW_SHOW);
  for (const char* title : {"First child", "Second child"}) {
    TestChild* child = new TestChild(title == std::string("First child") ? "child1" : "child2");
    ASSERT_TRUE(child->Create(nullptr, title, 0x52CF0000, CFrameWnd::rectDefault, frame));
    child->ActivateFrame(-1);
  }
  frame->m_wndStatusBar.SetPaneText(0, "Ready");
  // Brings buttons and panes to their proper states before painting; no message loop has done so
  // yet.
  theApp.OnIdle(0);
  frame->UpdateWindow();
  PumpWaiting();
  // Only the existence of the file matters, so it is created empty and closed at once. This has to
  // come after painting, or the picture could show a half-drawn frame.
  HANDLE h = ::CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ::CloseHandle(h);
  // Waits at most 600 rounds of 100 ms, about a minute, so a script that dies cannot hang the run.
  // Pumping in each round keeps the window repainting.
  for (int i = 0; i < 600 && ::GetFileAttributesA(done) == INVALID_FILE_ATTRIBUTES; ++i) {
    PumpWaiting();
    ::Sleep(100);
  }
  theApp.m_pMainWnd = nullptr;
  frame->DestroyWindow();
}

}  // namespace
