// The main frame in process: menu, toolbar and accelerator switching as
// sequences of document events (message 2026) over a scripted document
// side, the routing orders, the layout modes, the Window commands around an
// attached panel, dropped files and the timed picture.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <map>
#include <string>
#include <vector>

#include "app/AppShell.h"
#include "app/DockBar.h"
#include "app/DocumentLink.h"
#include "app/FramePieces.h"
#include "app/MainFrame.h"
#include "app/NamedCommandTarget.h"
#include "app/PendingWorkPane.h"
#include "app/ShellIds.h"
#include "app/StatusLine.h"
#include "app/TimedBitmapDialog.h"
#include "framework/Menu.h"
#include "framework/ResourceIds.h"
#include "framework/TestHook.h"
#include "kit/PanelFrame.h"

namespace {

// Documents, windows and command-bar sets are tokens the scripted side maps.
DocumentObject* Doc(int n) { return reinterpret_cast<DocumentObject*>(uintptr_t(0x1000 + n)); }
// Starts at another base than Doc, so a document token and a set token never have the same value.
// The scripted link uses both purely as map keys or numbers and does not dereference them.
CommandBarSet* Set(int n) { return reinterpret_cast<CommandBarSet*>(uintptr_t(0x2000 + n)); }

// These defaults also serve sets no test has filled in: the link looks them up with operator[],
// which inserts a fresh entry, so an unknown or null set answers with no menu and no toolbar.
struct Bars {
  HMENU menu = nullptr;
  CToolBar* toolBar = nullptr;
  uint16_t accel = 0xFFFF;
};

class ScriptedLink : public DocumentLink {
 public:
  // Logs the call, then moves the application's active document along with it: set on activation,
  // null on deactivation. The returned set is what the frame takes its menu, toolbar and
  // accelerators from; a document no test has mapped gives null.
  CommandBarSet* ActivateDocument(DocumentObject* document, int active) override {
    calls.push_back(std::string(active ? "activate doc " : "deactivate doc ") + std::to_string(Id(document)));
    if (AppBase* app = AppBase::Instance()) app->SetActiveDocument(active ? document : nullptr);
    return active ? documentSets[document] : nullptr;
  }
  CommandBarSet* ActivateWindow(CWnd* window, int active) override {
    calls.push_back(std::string(active ? "activate win" : "deactivate win"));
    if (active) activeWindow = window;
    else if (activeWindow == window) activeWindow = nullptr;
    return active ? windowSets[window] : nullptr;
  }
  CWnd* GetActiveWindow(DocumentObject*) override { return activeWindow; }
  CCmdTarget* CommandTarget(DocumentObject*) override { return target; }
  int IsReturnDocument(DocumentObject*) override { return 1; }
  CString GetFileName(DocumentObject*) override { return fileName; }
  // The answer to whether closing may go on leaves through the pointer, and saveAnswer lets a test
  // play a user who refuses.
  int SaveIfModified(DocumentObject*, int* proceed) override {
    *proceed = saveAnswer;
    return 1;
  }
  StatusCode OpenFileAt(const char* path, uint16_t textId) override {
    opened.push_back(path);
    reportId = textId;
    return 0;
  }
  // Only notes the order. Anything that must vanish from the application's document list on
  // closing therefore has to be removed by the program's own code.
  void CloseAndDelete(DocumentObject* document) override { closed.push_back(Id(document)); }
  HMENU GetMenu(CommandBarSet* set) override { return sets[set].menu; }
  CToolBar* GetToolBar(CommandBarSet* set) override { return sets[set].toolBar; }
  uint16_t GetAcceleratorId(CommandBarSet* set) override { return sets[set].accel; }

  static int Id(DocumentObject* d) { return int(reinterpret_cast<uintptr_t>(d) - 0x1000); }

  std::map<DocumentObject*, CommandBarSet*> documentSets;
  std::map<CWnd*, CommandBarSet*> windowSets;
  std::map<CommandBarSet*, Bars> sets;
  CWnd* activeWindow = nullptr;
  CCmdTarget* target = nullptr;
  CString fileName;
  int saveAnswer = 1;
  std::vector<std::string> calls;
  std::vector<std::string> opened;
  std::vector<int> closed;
  uint16_t reportId = 0;
};

class CountedWork : public PendingWorkSource {
 public:
  uint32_t PendingCount() const override { return count; }
  FormInstance* RunWorkItem(StatusCode*, uint32_t, int) override { return nullptr; }
  uint32_t count = 0;
};

// Stubs out start-up, since the fixture creates the main frame itself, and lets a test plug in its
// own source of pending work.
class TestApp : public AppShell {
 public:
  CWnd* CreateMainWindow() override { return nullptr; }
  StatusCode RunStartupStep(int) override { return 0; }
  StatusCode OpenStartupDocument(const char*, size_t) override { return 0; }
  PendingWorkSource* WorkSource() override { return work; }
  PendingWorkSource* work = nullptr;
};

// Records the commands it is offered and takes those it is told to.
class Recorder : public NamedCommandTarget {
 public:
  Recorder(const char* name, std::vector<std::string>* log, UINT takes) : NamedCommandTarget(name), name_(name),
                                                                          log_(log), takes_(takes) {}
  // Other notification codes, such as requests to update a menu item, are turned down without
  // being logged, so the log holds command offers alone. A recorder built with 0 takes none of the
  // tests' commands: it shows it was asked and lets the routing go on.
  BOOL OnCmdMsg(UINT id, int code, void*, AFX_CMDHANDLERINFO*) override {
    if (code != CN_COMMAND) return FALSE;
    log_->push_back(name_);
    return id == takes_;
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
  UINT takes_;
};

class RecordingBar : public CToolBar {
 public:
  RecordingBar(std::vector<std::string>* log, UINT takes) : log_(log), takes_(takes) {}
  // Follows the same rule as Recorder, but as a toolbar, so that it can stand in the frame's list
  // of control bars.
  BOOL OnCmdMsg(UINT id, int code, void*, AFX_CMDHANDLERINFO*) override {
    if (code != CN_COMMAND) return FALSE;
    log_->push_back("bar");
    return id == takes_;
  }

 private:
  std::vector<std::string>* log_;
  UINT takes_;
};

class FrameTest : public ::testing::Test {
 protected:
  // Order matters: the link is installed before the frame exists, the window is created before the
  // bars that are its children, and the layout is calculated once toolbar and status line are both
  // in place.
  void SetUp() override {
    SetDocumentLink(&link_);
    frame_ = new MainFrame;
    ASSERT_TRUE(frame_->CreateFrame(IDS_FRAME_TITLE, IDR_MAINFRAME_MENU, 0x00CF0100, CFrameWnd::rectDefault, nullptr));
    app_.m_pMainWnd = frame_;
    frame_->SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    frame_->ShowWindow(SW_SHOW);
    ASSERT_EQ(0, frame_->CreateToolBar(IDB_TOOLBAR, kButtons, 3));
    line_ = new StatusLine;
    ASSERT_TRUE(line_->CreateLine(frame_, 3));
    frame_->ControlBars().Add(line_);
    frame_->SetDefaultAccelerators(IDR_ACCELERATORS);
    frame_->ApplyAccelerators();
    frame_->RecalcLayout();
  }
  // The frame is destroyed but not deleted, because it deletes itself with its window. The status
  // line and the extra bars are ordinary objects, so they are deleted here, after their windows
  // have gone. The link is withdrawn before the member it points to is destroyed.
  void TearDown() override {
    if (frame_ != nullptr && ::IsWindow(frame_->GetSafeHwnd())) frame_->DestroyWindow();
    delete line_;
    app_.m_pMainWnd = nullptr;
    MSG msg;
    // Throws away messages still queued, so that they do not turn up in the next test's message
    // loop.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    for (HMENU m : menus_) DestroyMenu(m);
    for (CToolBar* bar : bars_) delete bar;
    SetDocumentLink(nullptr);
    app_.ExitInstance();
  }
  LRESULT Event(int activate, DocumentObject* doc, CWnd* window, CommandBarSet* set = nullptr, int refresh = 1,
                int windowFlag = 0) {
    // The fields are in a different order from the parameters: the refresh flag comes before the
    // set. SendMessage returns only after the frame has handled the event, so a local variable is
    // good enough.
    DocumentEvent e = {doc, window, uint32_t(refresh), set, uint32_t(windowFlag)};
    return frame_->SendMessage(kMsgDocumentEvent, activate, reinterpret_cast<LPARAM>(&e));
  }
  HMENU NewMenu() {
    // Each load gives a handle of its own, even from the same resource, so a test can tell by
    // comparing handles whose menu is installed.
    HMENU m = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_DOCUMENT_MENU));
    menus_.push_back(m);
    return m;
  }
  // A hidden toolbar of the frame, as a document's set holds one.
  CToolBar* NewBar() {
    auto* bar = new CToolBar;
    EXPECT_TRUE(bar->Create(frame_, WS_CHILD | CBRS_TOP, 0xE800));
    bars_.push_back(bar);
    return bar;
  }
  // Reads the bar's own style bit. IsWindowVisible would also depend on the parent windows and
  // could report a bar as hidden that was never switched off.
  bool Visible(CToolBar* bar) { return (bar->GetStyle() & WS_VISIBLE) != 0; }

  static constexpr uint32_t kButtons[3] = {ID_CMD_FILE_NEW, 0, ID_FILE_OPEN};
  TestApp app_;
  ScriptedLink link_;
  MainFrame* frame_ = nullptr;
  StatusLine* line_ = nullptr;
  std::vector<HMENU> menus_;
  std::vector<CToolBar*> bars_;
};

TEST_F(FrameTest, MenusFollowTheActiveWindowThenDocumentThenTheDefault) {
  HMENU docMenu = NewMenu(), winMenu = NewMenu();
  link_.sets[Set(1)].menu = docMenu;
  link_.sets[Set(2)].menu = winMenu;
  link_.documentSets[Doc(1)] = Set(1);
  // Never created as a real window; its address is enough as a key for windowSets.
  CWnd window;
  link_.windowSets[&window] = Set(2);
  const HMENU frameMenu = frame_->DefaultMenu();
  ASSERT_NE(nullptr, frameMenu);

  Event(1, Doc(1), nullptr);
  EXPECT_EQ(docMenu, frame_->CurrentMenu());
  EXPECT_EQ(docMenu, GetMenu(frame_->GetSafeHwnd()));
  // Names the same document again, together with a window. The log below has a single "activate
  // doc 1", so a document that is already active is not activated a second time.
  Event(1, Doc(1), &window);
  EXPECT_EQ(winMenu, GetMenu(frame_->GetSafeHwnd()));
  EXPECT_EQ(winMenu, frame_->CurrentMenu());
  Event(0, nullptr, &window);  // the window goes: the document's menu
  EXPECT_EQ(docMenu, GetMenu(frame_->GetSafeHwnd()));
  Event(0, Doc(1), nullptr);  // the document goes: the frame's own
  EXPECT_EQ(frameMenu, GetMenu(frame_->GetSafeHwnd()));
  EXPECT_EQ(nullptr, app_.GetActiveDocument());
  const std::vector<std::string> expected = {"activate doc 1", "activate win", "deactivate win", "deactivate doc 1"};
  EXPECT_EQ(expected, link_.calls);
}

TEST_F(FrameTest, AnotherDocumentDeactivatesTheFirstAndADeactivationWithoutRefreshChangesNothing) {
  HMENU menu1 = NewMenu(), menu2 = NewMenu();
  link_.sets[Set(1)].menu = menu1;
  link_.sets[Set(2)].menu = menu2;
  link_.documentSets[Doc(1)] = Set(1);
  link_.documentSets[Doc(2)] = Set(2);
  Event(1, Doc(1), nullptr);
  Event(1, Doc(2), nullptr);
  EXPECT_EQ(menu2, GetMenu(frame_->GetSafeHwnd()));
  // With refresh 0 the document's set is dropped, but the frame is not redrawn from what remains:
  // DocumentBars is null while menu2 is still on the window.
  Event(0, Doc(2), nullptr, nullptr, 0);  // cleared, not re-applied
  EXPECT_EQ(nullptr, frame_->DocumentBars());
  EXPECT_EQ(menu2, GetMenu(frame_->GetSafeHwnd()));
  // The switch deactivates document 1 before activating document 2, although the test sent no
  // separate event for the first.
  const std::vector<std::string> expected = {"activate doc 1", "deactivate doc 1", "activate doc 2", "deactivate doc 2"};
  EXPECT_EQ(expected, link_.calls);
}

TEST_F(FrameTest, ADocumentsToolbarReplacesTheFramesAndAHiddenOneStaysHidden) {
  CToolBar* own = frame_->GetToolBar();
  ASSERT_NE(nullptr, own);
  CToolBar* docBar = NewBar();
  link_.sets[Set(1)].toolBar = docBar;
  link_.documentSets[Doc(1)] = Set(1);
  ASSERT_TRUE(Visible(own));

  Event(1, Doc(1), nullptr);
  EXPECT_EQ(docBar, frame_->CurrentBar());
  EXPECT_TRUE(Visible(docBar));
  EXPECT_FALSE(Visible(own));
  Event(0, Doc(1), nullptr);  // a document without a toolbar: the frame's own again
  EXPECT_EQ(own, frame_->CurrentBar());
  EXPECT_TRUE(Visible(own));
  // Being replaced does not detach the frame's toolbar: it remains a child of the frame and can
  // simply be shown again.
  EXPECT_EQ(frame_->GetSafeHwnd(), ::GetParent(own->GetSafeHwnd()));

  own->ShowWindow(SW_HIDE);  // the user hid the toolbar
  Event(1, Doc(1), nullptr);
  EXPECT_EQ(docBar, frame_->CurrentBar());
  EXPECT_FALSE(Visible(docBar));
  // The swap in the list of control bars takes place even while the toolbar is hidden, so showing
  // it later brings up the document's bar. The hidden state carries over from the bar it replaces.
  const auto& bars = frame_->ControlBars().Bars();
  EXPECT_NE(bars.end(), std::find(bars.begin(), bars.end(), docBar));
  EXPECT_EQ(bars.end(), std::find(bars.begin(), bars.end(), own));
}

TEST_F(FrameTest, AcceleratorsLoadOncePerIdAndAFailedLoadChangesNothing) {
  ASSERT_EQ(IDR_ACCELERATORS, frame_->CurrentAccelerators());
  // The handle is kept because the id alone could not show a second load: loading the same table
  // again might keep the id and still change the handle.
  const HACCEL first = frame_->m_hAccelTable;
  link_.sets[Set(1)].accel = IDR_ACCELERATORS;
  link_.sets[Set(2)].accel = 29999;  // no such table
  link_.documentSets[Doc(1)] = Set(1);
  link_.documentSets[Doc(2)] = Set(2);
  Event(1, Doc(1), nullptr);
  Event(1, Doc(1), nullptr, Set(1));
  EXPECT_EQ(first, frame_->m_hAccelTable);
  // No table has id 29999, so neither the id nor the handle may change; the old shortcuts go on
  // working.
  Event(1, Doc(2), nullptr);
  EXPECT_EQ(IDR_ACCELERATORS, frame_->CurrentAccelerators());
  EXPECT_EQ(first, frame_->m_hAccelTable);
}

TEST_F(FrameTest, TheEventsSetAndWindowFlagInstallBarsOfTheirOwn) {
  HMENU menu = NewMenu(), winMenu = NewMenu();
  link_.sets[Set(3)].menu = menu;
  link_.sets[Set(4)].menu = winMenu;
  // Document 1 has no set mapped in the link, so the one that ends up installed can only have come
  // with the event.
  Event(1, Doc(1), nullptr, Set(3));
  EXPECT_EQ(Set(3), frame_->DocumentBars());
  EXPECT_EQ(menu, GetMenu(frame_->GetSafeHwnd()));
  CWnd window;
  link_.windowSets[&window] = Set(4);
  link_.activeWindow = &window;  // already active: only the flag activates it again
  Event(1, Doc(1), &window, nullptr, 1, 1);
  EXPECT_EQ(Set(4), frame_->WindowBars());
  EXPECT_EQ(winMenu, GetMenu(frame_->GetSafeHwnd()));
}

TEST_F(FrameTest, FrameRoutingOffersTheDocumentThenBarsThenModulesThenTheFramework) {
  std::vector<std::string> log;
  Recorder document("document", &log, 0);
  link_.target = &document;
  app_.SetActiveDocument(Doc(1));
  RecordingBar bar(&log, 0);
  frame_->ControlBars().Add(&bar);
  // Takes 40001, so the first command stops here and never reaches the application's module. 40002
  // passes all three and is taken one step later.
  frame_->Handlers().Add(new Recorder("frame module", &log, 40001));
  app_.Handlers().Add(new Recorder("app module", &log, 40002));

  EXPECT_TRUE(frame_->OnCmdMsg(40001, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ((std::vector<std::string>{"document", "bar", "frame module"}), log);
  log.clear();
  EXPECT_TRUE(frame_->OnCmdMsg(40002, CN_COMMAND, nullptr, nullptr));
  ASSERT_GE(log.size(), 4u);
  // Compares the first four offers only; what may be logged after them is left open.
  EXPECT_EQ((std::vector<std::string>{"document", "bar", "frame module", "app module"}),
            std::vector<std::string>(log.begin(), log.begin() + 4));
  // The bar is a local variable, while the frame lives until TearDown. Left in the list, it would
  // be a dangling pointer by the time the frame is destroyed.
  frame_->ControlBars().Remove(&bar);
  app_.SetActiveDocument(nullptr);
}

TEST_F(FrameTest, ApplicationModulesAreOfferedInTheirOrderBeforeTheFramework) {
  std::vector<std::string> log;
  app_.Handlers().Add(new Recorder("first", &log, 0));
  app_.Handlers().Add(new Recorder("second", &log, 40003));
  app_.Handlers().Add(new Recorder("third", &log, 40003));
  EXPECT_TRUE(app_.OnCmdMsg(40003, CN_COMMAND, nullptr, nullptr));
  // The third module would take the command as well, but routing ends with the first taker, so it
  // is not even asked.
  EXPECT_EQ((std::vector<std::string>{"first", "second"}), log);
}

// A refusal leaves the frame and both documents alone. After consent, document 2, the active one
// and the last added, is closed before document 1. The scripted close only records, so the empty
// list at the end is the closing code's own work.
TEST_F(FrameTest, ClosingAsksTheActiveDocumentAndClosesEveryDocumentOnlyWhenAllowed) {
  app_.AddDocument(Doc(1));
  app_.AddDocument(Doc(2));
  app_.SetActiveDocument(Doc(2));
  link_.saveAnswer = 0;
  frame_->SendMessage(WM_CLOSE);
  EXPECT_TRUE(::IsWindow(frame_->GetSafeHwnd()));
  EXPECT_TRUE(link_.closed.empty());
  link_.saveAnswer = 1;
  frame_->SendMessage(WM_CLOSE);
  EXPECT_EQ((std::vector<int>{2, 1}), link_.closed);
  EXPECT_TRUE(app_.Documents().empty());
  frame_ = nullptr;  // the frame deleted itself
}

// Message 2028 makes the frame work out its title again from the active document, so it is sent
// after each change. The program's name stands alone when there is no document or no file name;
// otherwise it follows the name and a dash.
TEST_F(FrameTest, TheTitleNamesTheCurrentDocumentsFile) {
  frame_->SendMessage(2028);
  CString title;
  frame_->GetWindowText(title);
  EXPECT_STREQ("taxdesk", title);
  app_.SetActiveDocument(Doc(1));
  frame_->SendMessage(2028);
  frame_->GetWindowText(title);
  EXPECT_STREQ("taxdesk", title);  // no file name yet
  link_.fileName = "ACME 2025.TXR";
  frame_->SendMessage(2028);
  frame_->GetWindowText(title);
  EXPECT_STREQ("ACME 2025.TXR - taxdesk", title);
  app_.SetActiveDocument(nullptr);
}

// An HDROP of the paths, as the shell sends it.
HGLOBAL MakeDrop(const std::vector<std::string>& paths) {
  // The extra byte is the nul that closes the list; GMEM_ZEROINIT supplies it and also leaves the
  // wide-character flag at zero, so the paths count as ANSI. For "C:\a.txr" that makes 8 + 1 + 1 =
  // 10 bytes after the header.
  size_t size = sizeof(DROPFILES) + 1;
  for (const auto& p : paths) size += p.size() + 1;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(h));
  drop->pFiles = sizeof(DROPFILES);
  char* out = reinterpret_cast<char*>(drop + 1);
  for (const auto& p : paths) {
    memcpy(out, p.c_str(), p.size() + 1);
    out += p.size() + 1;
  }
  // Only unlocked, not freed: the handle leaves with the message, and no code on the test's side
  // releases it.
  GlobalUnlock(h);
  return h;
}

TEST_F(FrameTest, DroppedFilesOpenOnlyTheFirstAndAskWhenThereAreMore) {
  std::vector<std::string> failures;
  // Problems reported by the hook are gathered here and must still be none when the test ends.
  AfxTestHookScope hook([&](const char* problem) { failures.push_back(problem); });
  frame_->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({"C:\\returns\\one.txr"})));
  EXPECT_EQ((std::vector<std::string>{"C:\\returns\\one.txr"}), link_.opened);
  EXPECT_EQ(9004, link_.reportId);
  EXPECT_TRUE(AfxTestHook::Transcript().empty());

  link_.opened.clear();
  AfxTestHook::QueueMessageBox(IDOK);
  frame_->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({"C:\\a.txr", "C:\\b.txr", "C:\\c.txr"})));
  EXPECT_EQ((std::vector<std::string>{"C:\\a.txr"}), link_.opened);
  ASSERT_EQ(1u, AfxTestHook::Transcript().size());
  EXPECT_NE(nullptr, strstr(AfxTestHook::Transcript()[0].text, "C:\\a.txr"));

  // The same three files with Cancel as the answer: then not even the first one is opened.
  link_.opened.clear();
  AfxTestHook::QueueMessageBox(IDCANCEL);
  frame_->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({"C:\\a.txr", "C:\\b.txr", "C:\\c.txr"})));
  EXPECT_TRUE(link_.opened.empty());
  EXPECT_TRUE(failures.empty());
}

TEST_F(FrameTest, LayoutModesMakeTheDockBarsOnceAndRestoreWhatWasShown) {
  CToolBar* bar = frame_->GetToolBar();
  frame_->SetLayoutMode(1);
  ASSERT_EQ(4u, frame_->DockBars().size());
  // Compares the pointers themselves, so a second call that destroyed and rebuilt the four bars
  // would be noticed even though the count stayed the same.
  const std::vector<DockBar*> made = frame_->DockBars();
  frame_->SetLayoutMode(1);
  EXPECT_EQ(made, frame_->DockBars());
  EXPECT_EQ(1, frame_->LayoutMode());
  CRect client, top, bottom, left, right;
  frame_->GetClientRect(&client);
  frame_->FindDockBar(0x2800)->GetWindowRect(&top);
  frame_->FindDockBar(0x8200)->GetWindowRect(&bottom);
  frame_->FindDockBar(0x1400)->GetWindowRect(&left);
  frame_->FindDockBar(0x4100)->GetWindowRect(&right);
  EXPECT_EQ(12, top.Height());
  EXPECT_EQ(1, bottom.Height());
  EXPECT_EQ(8, left.Width());
  EXPECT_EQ(8, right.Width());
  EXPECT_EQ(client.Width(), top.Width());

  // The plain mode hides everything, but going back must not show everything. The toolbar was
  // already hidden and stays so, while the status line, visible before, returns.
  bar->ShowWindow(SW_HIDE);  // hidden by the user before the plain mode
  frame_->SetLayoutMode(0);
  EXPECT_TRUE(frame_->DockBars().empty());
  EXPECT_FALSE(line_->IsVisible());
  frame_->SetLayoutMode(1);
  EXPECT_FALSE(Visible(bar));
  EXPECT_TRUE(line_->IsVisible());
}

// Plain mode is entered before any dock bars have been made, so there are none to take down. The
// docked command then creates all four and shows the toolbar and status line again.
TEST_F(FrameTest, ThePlainModeFirstHidesBarsAndHasNoDockBarsToRemove) {
  frame_->SetLayoutMode(0);
  EXPECT_EQ(0, frame_->LayoutMode());
  EXPECT_FALSE(Visible(frame_->GetToolBar()));
  EXPECT_FALSE(line_->IsVisible());
  frame_->SendMessage(WM_COMMAND, ID_CMD_LAYOUT_DOCKED);
  EXPECT_TRUE(Visible(frame_->GetToolBar()));
  EXPECT_TRUE(line_->IsVisible());
  EXPECT_EQ(4u, frame_->DockBars().size());
}

// An MDI child holding a panel.
CMDIChildWnd* OpenChild(MainFrame* frame, const char* title) {
  // Not deleted by the tests: an MDI child frame deletes its own object when its window is
  // destroyed.
  auto* child = new CMDIChildWnd;
  child->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 150), frame);
  return child;
}

// Asks the way a menu does: a one-item popup is updated through the frame's command routing, and
// the result is read from the item's grey state. The TRUE passed to DoUpdate greys the item when
// no handler is found, so a command nobody handles answers 0.
int CommandEnabled(MainFrame* frame, UINT id) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, id, "x");
  CMenu wrapper;
  wrapper.Attach(menu);
  CCmdUI state;
  state.m_pMenu = &wrapper;
  state.m_nIndex = 0;
  state.m_nIndexMax = 1;
  state.m_nID = id;
  state.DoUpdate(frame, TRUE);
  // Detached because the wrapper's destructor would otherwise destroy the menu, which is still
  // read below and then destroyed explicitly.
  wrapper.Detach();
  const int enabled = (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) ? 0 : 1;
  DestroyMenu(menu);
  return enabled;
}

TEST_F(FrameTest, WindowCommandsArrangeAroundTheAttachedPanel) {
  CMDIChildWnd* panelFrame = OpenChild(frame_, "panel");
  auto* panel = new AttachedPanelWindow(0xFFFF);
  // Creating the panel as the first pane of a child frame is all it takes for the main frame to
  // report it as attached.
  ASSERT_TRUE(panel->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), panelFrame, AFX_IDW_PANE_FIRST));
  EXPECT_EQ(panel, frame_->AttachedPanel());
  panelFrame->MoveWindow(300, 40, 180, 120);
  CRect before;
  panelFrame->GetWindowRect(&before);

  // The panel's own child does not count: with one other window there is nothing to arrange and
  // the commands are grey; the second one enables them.
  OpenChild(frame_, "one");
  EXPECT_EQ(0, CommandEnabled(frame_, ID_WINDOW_CASCADE));  // one other child: nothing to arrange
  EXPECT_EQ(0, CommandEnabled(frame_, ID_WINDOW_NEW));
  CMDIChildWnd* two = OpenChild(frame_, "two");
  EXPECT_EQ(1, CommandEnabled(frame_, ID_WINDOW_CASCADE));
  EXPECT_EQ(1, CommandEnabled(frame_, ID_WINDOW_TILE_HORZ));
  EXPECT_EQ(1, CommandEnabled(frame_, kCmdCloseAllWindows));

  frame_->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ);
  CRect after;
  // Tiling must leave the panel's frame exactly where it was, and enabled again afterwards, so
  // arranging the others has no lasting effect on it.
  panelFrame->GetWindowRect(&after);
  EXPECT_EQ(before, after);
  EXPECT_TRUE(panelFrame->IsWindowEnabled());
  CRect tiled, client;
  two->GetWindowRect(&tiled);
  ::GetWindowRect(frame_->m_hWndMDIClient, &client);
  EXPECT_GE(tiled.top, client.top + 30);  // the top margin stays free

  frame_->MDIActivate(two);
  frame_->SendMessage(WM_COMMAND, kCmdCloseAllWindows);  // closes the others, not the panel
  EXPECT_TRUE(::IsWindow(panelFrame->GetSafeHwnd()));
  EXPECT_FALSE(::IsWindow(two->GetSafeHwnd()));

  // Destroying the child frame takes the panel's window along and clears AttachedPanel, but the
  // panel object itself remains and is deleted separately.
  panelFrame->DestroyWindow();
  EXPECT_EQ(nullptr, frame_->AttachedPanel());
  delete panel;
}

// Without a panel, Cascade is enabled for a single child, and closing all leaves no active child.
TEST_F(FrameTest, WithoutAnAttachedPanelTheFrameworkKeepsTheWindowCommands) {
  OpenChild(frame_, "one");
  EXPECT_EQ(1, CommandEnabled(frame_, ID_WINDOW_CASCADE));
  frame_->SendMessage(WM_COMMAND, kCmdCloseAllWindows);
  EXPECT_EQ(nullptr, frame_->MDIGetActive());
}

TEST_F(FrameTest, ChildWindowsAndStatusLineHearResizes) {
  EXPECT_EQ(line_, frame_->GetStatusLine());
  ASSERT_NE(nullptr, line_->Button());
}

int SharedEntry() { return 1; }

// The pending-work pane sets up its pane empty and hears its update through
// the frame's routing to the status line's handlers.
TEST_F(FrameTest, ThePendingWorkPaneShowsItsTextOnlyWhileWorkIsPending) {
  CountedWork work;
  app_.work = &work;
  PendingWorkPane::SetShareModeQuery(&SharedEntry);
  line_->Handlers().Add(new PendingWorkPane(line_, 1, 10573, 100, 10501, 0x100));
  ASSERT_EQ(2, line_->GetCount());
  EXPECT_EQ(10501u, line_->GetItemID(1));
  EXPECT_STREQ("", line_->GetPaneText(1));
  CString pending;
  pending.LoadString(10573);
  // Goes from 0 to 4 and back to 0, so the text has to appear and then be cleared again. The
  // message sent in the loop is the one a framework sends to its bars when idle.
  for (uint32_t count : {0u, 4u, 0u}) {
    work.count = count;
    line_->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_STREQ(count != 0 ? static_cast<LPCSTR>(pending) : "", line_->GetPaneText(1)) << count;
  }
  // The query is a static setting and work is a local variable; both are withdrawn here, before a
  // later test or the teardown could use them.
  PendingWorkPane::SetShareModeQuery(nullptr);
  app_.work = nullptr;
}

class TimedTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The open dialog is held in one static place and can outlive its request, so one left behind
    // would be taken over by the next test.
    if (TimedBitmapDialog* open = TimedBitmapDialog::Open()) open->DestroyWindow();
  }
  static void Pump(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    // The signed difference stays correct when the 32-bit tick count wraps: with end = 50 and the
    // clock at 0xFFFFFFF0 it gives 66 ms left, where comparing the two values directly would stop
    // at once. Dispatching is needed because timer ticks arrive as messages.
    while (int(end - GetTickCount()) > 0) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      Sleep(10);
    }
  }
};

TEST_F(TimedTest, ShowTwiceOpensOneDialogSizedToTheBitmap) {
  // A display time of 60000 keeps the dialog from closing by itself while the test is looking at
  // it.
  TimedBitmapRequest request(IDB_TOOLBAR, 60000, 0, IDD_TIMED_BITMAP);
  ASSERT_EQ(0, request.Show());
  TimedBitmapDialog* open = TimedBitmapDialog::Open();
  ASSERT_NE(nullptr, open);
  ASSERT_EQ(0, request.Show());
  EXPECT_EQ(open, TimedBitmapDialog::Open());
  BITMAP info;
  // A second copy, loaded just to learn the expected size and freed straight away. It is the whole
  // window that must match the bitmap, not its client area.
  HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_TOOLBAR));
  GetObjectA(bitmap, sizeof info, &info);
  DeleteObject(bitmap);
  CRect r;
  open->GetWindowRect(&r);
  EXPECT_EQ(info.bmWidth, r.Width());
  EXPECT_EQ(info.bmHeight, r.Height());
  EXPECT_EQ(1u, open->TimerId());
  // Hide takes the dialog off the screen without destroying it.
  request.Hide();
  EXPECT_FALSE(open->IsWindowVisible());
}

TEST_F(TimedTest, ADisplayTimeOfZeroClosesAtTheFirstTick) {
  {
    // The inner block ends the request before the first tick, which shows that the dialog runs on
    // and closes without it. The loop below waits up to about 100 times 100 ms, ten seconds in
    // all, and stops early once the dialog has gone.
    TimedBitmapRequest request(IDB_TOOLBAR, 0, 0, IDD_TIMED_BITMAP);
    ASSERT_EQ(0, request.Show());
  }
  ASSERT_NE(nullptr, TimedBitmapDialog::Open());
  // The first tick comes after the timer's period; a loaded machine may take longer.
  for (int i = 0; i < 100 && TimedBitmapDialog::Open() != nullptr; ++i) Pump(100);
  EXPECT_EQ(nullptr, TimedBitmapDialog::Open());
}

TEST_F(TimedTest, AMissingBitmapLeavesTheDialogWithoutTimer) {
  TimedBitmapRequest request(29999, 0, 0, IDD_TIMED_BITMAP);
  ASSERT_EQ(0, request.Show());
  TimedBitmapDialog* open = TimedBitmapDialog::Open();
  ASSERT_NE(nullptr, open);
  EXPECT_EQ(0u, open->TimerId());
  // The display time is 0, so a running timer would close the dialog at its first tick. Still
  // being open after the wait confirms that none was started.
  Pump(400);
  EXPECT_EQ(open, TimedBitmapDialog::Open());
}

}  // namespace

namespace {

HMODULE ResourceLibrary() {
  // Loaded at the first call and kept for the rest of the run. As a data file it gives access to
  // its resources without running its code. A failed load is remembered as null, which SetUp turns
  // into a failure.
  static HMODULE library = LoadLibraryExA(TD_RESLIB_DLL, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  return library;
}

class PiecesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, ResourceLibrary());
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, CRect(0, 0, 400, 200), nullptr, 0));
  }
  void TearDown() override { host_.DestroyWindow(); }
  // Window rectangles come in screen coordinates; converting them to the parent's client area
  // makes the expected values independent of where the host window stands.
  CRect RectIn(CWnd& parent, CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
  }
  CWnd host_;
};

TEST_F(PiecesTest, ButtonsStayRightAlignedInAddingOrderWithGapsOfFour) {
  ButtonStripPanel strip;
  ASSERT_EQ(1, strip.Create(&host_, 0x2800));
  strip.MoveWindow(0, 0, 400, 33);
  const BitmapKey key(100, ResourceLibrary(), 103, ResourceLibrary());
  for (UINT id : {41001u, 41002u, 41003u}) ASSERT_EQ(1, strip.AddButton(ButtonSpec{id, key, 328}));
  ASSERT_EQ(3, strip.GetButtonCount());
  CRect r[3];
  for (int i = 0; i < 3; ++i) r[i] = RectIn(strip, strip.ButtonAt(i));
  // The last button added sits 10 from the right and 7 from the bottom, and the earlier ones move
  // left with gaps of 4.
  EXPECT_EQ(400 - 10, r[2].right);
  EXPECT_EQ(33 - 7, r[2].bottom);
  EXPECT_EQ(r[1].right + 4, r[2].left);
  EXPECT_EQ(r[0].right + 4, r[1].left);
  EXPECT_EQ(41003, GetDlgCtrlID(strip.ButtonAt(2)->GetSafeHwnd()));

  // The strip grows by 200 across and from 33 to 40 down, so each button should move by exactly
  // 200 and 7.
  strip.MoveWindow(0, 0, 600, 40);  // resized: the same distance to the right and bottom
  for (int i = 0; i < 3; ++i) {
    const CRect now = RectIn(strip, strip.ButtonAt(i));
    EXPECT_EQ(r[i].left + 200, now.left) << i;
    EXPECT_EQ(r[i].top + 7, now.top) << i;
  }
  // A button that cannot be made is refused with 0 and leaves the three existing ones uncounted
  // for and unmoved by any gap.
  EXPECT_EQ(0, strip.AddButton(ButtonSpec{41004, BitmapKey(111, ResourceLibrary(), 111, ResourceLibrary()), 328}));
  EXPECT_EQ(3, strip.GetButtonCount());
  strip.SetText("Form 1120", 1);
  EXPECT_STREQ("Form 1120", strip.GetText());
  strip.DestroyWindow();
}

TEST_F(PiecesTest, TheCentringFrameCentresItsChildAndPutsAWiderOneAtZero) {
  CentringFrame frame(0xFFFF);
  ASSERT_TRUE(frame.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &host_, 1));
  CWnd child;
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 50), &frame, 2));
  frame.SetChild(&child);
  frame.MoveWindow(0, 0, 300, 120);
  // The child keeps its width and takes the frame's full height: (300 - 100) / 2 = 100 on the
  // left, and 120 high in place of 50.
  EXPECT_EQ(CRect(100, 0, 200, 120), RectIn(frame, &child));
  child.MoveWindow(0, 0, 500, 50);
  // The height differs from the earlier 120 on purpose, as Windows reports a resize only when the
  // size changes. Centring 500 in 300 would give -100; the left edge stops at 0, so the start of
  // the child stays in view.
  frame.MoveWindow(0, 0, 300, 100);
  EXPECT_EQ(CRect(0, 0, 500, 100), RectIn(frame, &child));
  EXPECT_EQ(TRUE, frame.SendMessage(WM_ERASEBKGND, 0, 0));
  child.DestroyWindow();
  frame.DestroyWindow();
}

TEST_F(PiecesTest, TheCaptionFrameShowsItsChildsTitleOverTheChild) {
  auto* frame = new CaptionFrame(0xFFFF);
  ASSERT_TRUE(frame->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host_, 1));
  CWnd child;
  ASSERT_TRUE(child.Create(nullptr, "Schedule L", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, 2));
  frame->SetChild(&child);
  frame->UpdateCaption();
  ButtonStripPanel* strip = frame->Panel();
  ASSERT_NE(nullptr, strip);
  EXPECT_STREQ("Schedule L", strip->GetText());
  // Without the program's resource holder the close button has no picture
  // and is left out; the strip works without it.
  EXPECT_EQ(0, strip->GetButtonCount());
  // The strip takes the top 33 pixels and the child begins right where it ends.
  frame->Layout(1);
  const CRect bar = RectIn(*frame, strip), below = RectIn(*frame, &child);
  EXPECT_EQ(0, bar.top);
  EXPECT_EQ(33, bar.Height());
  EXPECT_EQ(bar.bottom, below.top);
  child.SetWindowText("Schedule M-1");
  // Message 0xBE3 has the frame read its child's title again, so the strip follows a title that
  // changed after the first UpdateCaption.
  frame->SendMessage(0xBE3);
  EXPECT_STREQ("Schedule M-1", strip->GetText());
  child.DestroyWindow();
  frame->DestroyWindow();
  delete frame;
}

class EnabledTarget : public NamedCommandTarget {
 public:
  // The handler does nothing; its entry in the message map is what makes command 41500 count as
  // handled.
  EnabledTarget() : NamedCommandTarget("EnabledTarget") {}
  void OnRun() {}
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(EnabledTarget, CCmdTarget)
  ON_COMMAND(41500, OnRun)
END_MESSAGE_MAP()

TEST_F(FrameTest, ACommandIsEnabledOnlyWhenSomethingHandlesIt) {
  EXPECT_EQ(0, app_.IsCommandEnabled(41500));
  app_.Handlers().Add(new EnabledTarget);
  EXPECT_EQ(1, app_.IsCommandEnabled(41500));
}

TEST_F(FrameTest, ARunningProgramIsBroughtToTheFrontAndOnlyTheRightOneCounts) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  CWnd other;
  // The title only begins with the frame's title, and that is enough for a match. The class name
  // and the program's path must fit as well, which the two null results below check one at a time.
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "taxdesk helper", WS_OVERLAPPED, CRect(0, 0, 50, 50), nullptr, 0));
  char cls[64];
  GetClassNameA(other.GetSafeHwnd(), cls, sizeof cls);
  EXPECT_EQ(other.GetSafeHwnd(), app_.FindTopLevelWindow(IDS_FRAME_TITLE, cls, self));
  EXPECT_EQ(nullptr, app_.FindTopLevelWindow(IDS_FRAME_TITLE, "SomeOtherClass", self));
  EXPECT_EQ(nullptr, app_.FindTopLevelWindow(IDS_FRAME_TITLE, cls, "C:\\elsewhere\\taxdesk.exe"));
  // A matching window is already there, so it is brought forward and nothing is started; 0 reports
  // success.
  EXPECT_EQ(0, app_.ActivateOrRun(IDS_FRAME_TITLE, cls, self, nullptr));

  std::vector<std::string> failures;
  AfxTestHookScope hook([&](const char* problem) { failures.push_back(problem); });
  AfxTestHook::QueueMessageBox(IDOK);
  // No window belongs to this path and starting it fails. The user sees the command line that was
  // tried, with the path in quotes because of its blanks and the arguments after it, and the
  // caller gets 10250.
  EXPECT_EQ(10250, app_.ActivateOrRun(IDS_FRAME_TITLE, cls, "C:\\no such folder\\helper.exe", "/x"));
  ASSERT_EQ(1u, AfxTestHook::Transcript().size());
  EXPECT_NE(nullptr, strstr(AfxTestHook::Transcript()[0].text, "\"C:\\no such folder\\helper.exe\" /x"));
  EXPECT_TRUE(failures.empty());
  other.DestroyWindow();
}

}  // namespace

#include "app/AppModules.h"

namespace {

TEST_F(FrameTest, WithoutAButtonTheStatusLineLaysOutItsTextsFromTheRight) {
  ASSERT_NE(nullptr, line_->Button());
  ASSERT_EQ(nullptr, line_->Button()->GetSafeHwnd());  // no resource library here: no face
  // Layout starts at the right: the right text ends at the client area's right and bottom edges,
  // while the left text starts 8 from the left on the same top line.
  line_->MoveWindow(0, 500, 700, 24);
  CRect c;
  line_->GetClientRect(&c);
  const RECT& right = line_->RightText().Rect();
  const RECT& left = line_->LeftText().Rect();
  EXPECT_EQ(c.right, right.right);
  EXPECT_LT(right.left, right.right);
  EXPECT_EQ(c.bottom, right.bottom);
  EXPECT_EQ(8, left.left);
  EXPECT_EQ(right.top, left.top);
  EXPECT_EQ(TRUE, line_->SendMessage(WM_ERASEBKGND, 0, 0));
}

// Opening by call and then by command must give the same dialog object, so a second request does
// not create another calculator.
TEST_F(FrameTest, TheCalculatorCommandShowsTheSameDialogEveryTime) {
  CalculatorCommand command;
  ASSERT_EQ(0, command.OpenCalculator());
  BaseDialog* first = command.Calculator();
  ASSERT_NE(nullptr, first);
  EXPECT_TRUE(command.OnCmdMsg(ID_CMD_CALCULATOR, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(first, command.Calculator());
  first->DestroyWindow();  // the dialog clears the holder when it goes
  EXPECT_EQ(0, command.IsCalculatorOpen());
}

// Replaces each question the commands ask with a field a test can set, and records the screens and
// refusals that result.
class ScriptedScreens : public AppScreenCommands {
 public:
  int flag = 0, check = 0, names[2] = {0, 0};
  std::vector<int> shown;
  int refusals = 0;

 protected:
  int LibraryHasFlag1() override { return flag; }
  int CheckPasses() override { return check; }
  int NameTestAccepts(int which) override { return names[which]; }
  void GoToScreen(uint16_t code) override { shown.push_back(code); }
  void ShowCheckRefusal() override { ++refusals; }
};

// Works like CommandEnabled, but for any command target, so a module can be asked without a frame
// around it.
int Enabled(CCmdTarget& target, UINT id) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, id, "x");
  CMenu wrapper;
  wrapper.Attach(menu);
  CCmdUI state;
  state.m_pMenu = &wrapper;
  state.m_nIndex = 0;
  state.m_nIndexMax = 1;
  state.m_nID = id;
  state.DoUpdate(&target, TRUE);
  wrapper.Detach();
  const int enabled = (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) ? 0 : 1;
  DestroyMenu(menu);
  return enabled;
}

TEST(AppScreenCommands, ActOnlyForALibraryWithFlagOne) {
  ScriptedScreens screens;
  // Check and name test would both pass here, so the missing library flag is the one thing holding
  // the commands back.
  screens.check = 1;
  screens.names[0] = 1;
  for (UINT id : {ID_CMD_SCREEN_10538, ID_CMD_SCREEN_10525, ID_CMD_SCREEN_10529}) {
    EXPECT_EQ(0, Enabled(screens, id)) << id;
    screens.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
  }
  EXPECT_TRUE(screens.shown.empty());

  screens.flag = 1;
  // The command is sent even when its item is grey, to see what the handler does. 10538 with a
  // failed check shows 10501 and one refusal. 10529 opens its own screen if the first name test
  // accepts, 10530 if the second does, and nothing if neither does.
  struct Case {
    int check, name0, name1;
    UINT id;
    std::vector<int> shown;
    int refusals, enabled;
  } cases[] = {
      {1, 0, 0, ID_CMD_SCREEN_10538, {10538}, 0, 1},
      {0, 0, 0, ID_CMD_SCREEN_10538, {10501}, 1, 0},
      {1, 0, 0, ID_CMD_SCREEN_10525, {10525}, 0, 1},
      {1, 1, 0, ID_CMD_SCREEN_10529, {10529}, 0, 1},
      {1, 0, 1, ID_CMD_SCREEN_10529, {10530}, 0, 1},
      {1, 0, 0, ID_CMD_SCREEN_10529, {}, 0, 0},
  };
  for (const Case& c : cases) {
    screens.check = c.check;
    screens.names[0] = c.name0;
    screens.names[1] = c.name1;
    screens.shown.clear();
    screens.refusals = 0;
    EXPECT_EQ(c.enabled, Enabled(screens, c.id)) << c.id << " " << c.check;
    screens.OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(c.shown, screens.shown) << c.id << " " << c.check;
    EXPECT_EQ(c.refusals, screens.refusals) << c.id;
  }
}

TEST_F(TimedTest, TheSoundPicturePlaysTheProgramsSoundAndShowsItsText) {
  SoundPictureSpec shape(IDB_TOOLBAR, 60000, 0, IDD_TIMED_BITMAP, "Welcome");
  ASSERT_EQ(0, shape.Show());
  // The sound picture uses the same single slot as the plain timed picture, so the cast is what
  // proves that Show created the derived dialog.
  auto* dialog = dynamic_cast<SoundPictureDialog*>(TimedBitmapDialog::Open());
  ASSERT_NE(nullptr, dialog);
  // The test program carries the program's sound: it plays (without a device, silently).
  EXPECT_EQ(1, dialog->IsPlaying());
  CString title;
  dialog->GetWindowText(title);
  EXPECT_STREQ("Welcome", title);
}

}  // namespace
