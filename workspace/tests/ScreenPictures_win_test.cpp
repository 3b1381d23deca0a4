// The screens' pictures over a real workspace window: which template items
// become pictures, the drifting one's timer (started, routed through the
// window's WM_TIMER, stopped at the header's edge and with the screen), and
// the picture panel the window shows over its pane.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "document/NavigationState.h"
#include "document/tests/ComponentFixture.h"
#include "framework/Afx.h"
#include "kit/ShellHost.h"
#include "workspace/PaneController.h"
#include "workspace/ScreenBase.h"
#include "workspace/ScreenPaneController.h"
#include "workspace/WorkspaceFactory.h"
#include "workspace/WorkspacePicturePanel.h"
#include "workspace/WorkspaceWindow.h"
#include "workspace/screens/FamilyScreens.h"

namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

class Host : public ShellHost {
 public:
  Host() { SetShellHost(this); }
  ~Host() override { SetShellHost(nullptr); }
  void PostCommand(UINT, LPARAM, UINT) override {}
  LRESULT SendCommand(UINT, LPARAM, UINT) override { return 0; }
  FormDocument* GetActiveReturn(DocumentObject*) override { return active; }
  void RegisterWindow(CWnd*) override {}
  void UnregisterWindow(CWnd*) override {}
  FormDocument* active = nullptr;
};

class Context : public NavigationContext {
 public:
  explicit Context(DocumentFile* f) : file(f) {}
  DocumentFile* GetFile() override { return file; }
  bool LibraryHasFlag10000() override { return true; }
  StatusCode ResolveLibraryName(TextString& out) override { return out.AssignText("F1120"); }
  StatusCode ActiveLibraryName(TextString& out) override { return out.AssignText("F1120"); }
  DocumentFile* file;
};

// Every code is a plain screen of its template, 10626 its own class.
class PlainScreens : public WorkspaceFactory {
 public:
  ResourceHolder* CreateResourceHolder() override { return nullptr; }
  ScreenBase* CreateScreen(ScreenCode code, PaneController* controller) override {
    if (code == 10626) return new CodeScreen10626(controller, code);
    return new ScreenBase(controller, code);
  }
};

class Lists : public PictureListOpener {
 public:
  void OpenPictureList(DocumentObject*, const char* type, const char* text, CWnd* owner) override {
    names.push_back(std::string(type) + "|" + text);
    owners.push_back(owner);
  }
  std::vector<std::string> names;
  std::vector<CWnd*> owners;
};

struct PictureTest : ::testing::Test {
  PictureTest() : fx(ScratchPath()), context(fx.file) { host.active = fx.NewReturn("F1120"); }
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 500), nullptr, 0));
    window = new WorkspaceWindow(nullptr, &context, &factory, &out);
    ASSERT_TRUE(window->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 660, 460), &parent, 1));
  }
  void TearDown() override {
    SetPictureListOpener(nullptr);
    if (window) {
      window->DestroyWindow();
      delete window;
    }
    parent.DestroyWindow();
  }
  ScreenBase* Show(ScreenCode code) {
    if (window->GoToScreen(code, 1, 0, 0, 0, 0xFFFF, 0) != 0) return nullptr;
    auto* panes = dynamic_cast<ScreenPaneController*>(window->GetPaneController());
    return panes ? panes->GetScreen() : nullptr;
  }
  RECT InWindow(HWND h) {
    RECT r;
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(nullptr, window->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // KillTimer answers FALSE for a timer that does not run.
  bool TimerRuns(UINT id) {
    if (!::KillTimer(window->m_hWnd, id)) return false;
    ::SetTimer(window->m_hWnd, id, ScreenBase::kAnimationMs, nullptr);
    return true;
  }
  Host host;
  DocFixture fx;
  Context context;
  CWnd parent;
  PlainScreens factory;
  WorkspaceWindow* window = nullptr;
  WorkspaceWindow* out = nullptr;
};

TEST_F(PictureTest, PictureItemsAreBuiltAndOnlyTheAnimatedIdsStartTheTimer) {
  struct Case {
    ScreenCode code;
    size_t pictures;
    bool animated;
    std::vector<int> ids;
  } cases[] = {
      {10120, 1, true, {325}},
      // 375 names a bitmap the library lacks: no picture, no timer.
      {10121, 2, false, {324, 376}},
  };
  for (const Case& c : cases) {
    ScreenBase* screen = Show(c.code);
    ASSERT_NE(screen, nullptr) << c.code;
    ASSERT_EQ(screen->GetPictureCount(), c.pictures) << c.code;
    EXPECT_EQ(screen->GetAnimatedPicture() != nullptr, c.animated) << c.code;
    EXPECT_EQ(TimerRuns(c.code), c.animated) << c.code;
    for (size_t i = 0; i < c.pictures; ++i) {
      HWND h = screen->GetPicture(i)->m_hWnd;
      EXPECT_EQ(::GetDlgCtrlID(h), c.ids[i]) << c.code;
      RECT r = InWindow(h);
      // The bitmap's size, at the item moved into the pane.
      EXPECT_EQ(r.right - r.left, 48) << c.code;
      EXPECT_EQ(r.bottom - r.top, 32) << c.code;
    }
  }
  // 10121's first picture: item (20, 120) moved by the pane offset (10, 10)
  // and the third area's top (60).
  ScreenBase* still = Show(10121);
  RECT r = InWindow(still->GetPicture(0)->m_hWnd);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 190);
}

TEST_F(PictureTest, TheAnimatedPictureDriftsOnTheWindowsTimerAndStopsAtTheHeadersEdge) {
  ScreenBase* screen = Show(10120);
  ASSERT_NE(screen, nullptr);
  HWND picture = screen->GetAnimatedPicture()->m_hWnd;
  const RECT start = InWindow(picture);
  EXPECT_EQ(start.left, 30);
  EXPECT_EQ(start.top, 5);
  // A timer of another id moves nothing.
  window->SendMessage(WM_TIMER, 4711, 0);
  EXPECT_EQ(InWindow(picture).left, start.left);
  // The real timer, through the window's message loop.
  const DWORD until = ::GetTickCount() + 2000;
  MSG msg;
  while (InWindow(picture).left == start.left && ::GetTickCount() < until) {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
    ::Sleep(10);
  }
  RECT moved = InWindow(picture);
  ASSERT_GT(moved.left, start.left);
  EXPECT_EQ((moved.left - start.left) * 2, (start.top - moved.top) * 3);  // 3 right for 2 up
  // One tick before the header's right edge (640): it stops where it is.
  RECT header;
  window->GetPaneController()->GetPaneArea(&header);
  ::MoveWindow(picture, header.right - 48 - 3, 20, 48, 32, FALSE);
  window->SendMessage(WM_TIMER, 10120, 0);
  EXPECT_EQ(InWindow(picture).left, header.right - 48 - 3);
  EXPECT_FALSE(TimerRuns(10120));
  // Below the header's bottom edge it stops as well.
  ::SetTimer(window->m_hWnd, 10120, ScreenBase::kAnimationMs, nullptr);
  ::MoveWindow(picture, 100, header.bottom - 30, 48, 32, FALSE);
  window->SendMessage(WM_TIMER, 10120, 0);
  EXPECT_EQ(InWindow(picture).left, 100);
  EXPECT_FALSE(TimerRuns(10120));
}

TEST_F(PictureTest, TenSixTwentySixsPictureSinksUntilItWouldReachControl21345) {
  ScreenBase* screen = Show(10626);
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->GetAnimatedPicture(), nullptr);
  HWND picture = screen->GetAnimatedPicture()->m_hWnd;
  RECT limit = InWindow(::GetDlgItem(window->m_hWnd, 21345));
  const RECT start = InWindow(picture);
  window->SendMessage(WM_TIMER, 10626, 0);
  RECT moved = InWindow(picture);
  EXPECT_EQ(moved.left, start.left - 3);
  EXPECT_EQ(moved.top, start.top + 4);
  EXPECT_TRUE(TimerRuns(10626));
  // A tick that would bring its bottom to the control's top stops it.
  ::MoveWindow(picture, 100, limit.top - 32 - 4, 48, 32, FALSE);
  window->SendMessage(WM_TIMER, 10626, 0);
  EXPECT_EQ(InWindow(picture).top, limit.top - 32 - 4);
  EXPECT_FALSE(TimerRuns(10626));
}

TEST_F(PictureTest, NoTimerOrPictureIsLeftAfterASwitch) {
  ScreenBase* screen = Show(10120);
  ASSERT_NE(screen, nullptr);
  HWND picture = screen->GetAnimatedPicture()->m_hWnd;
  ASSERT_TRUE(TimerRuns(10120));
  ASSERT_NE(Show(10104), nullptr);
  EXPECT_FALSE(TimerRuns(10120));
  EXPECT_FALSE(::IsWindow(picture));
  // And when the window goes with the screen still shown.
  ASSERT_NE(Show(10120), nullptr);
  window->DestroyWindow();
  delete window;
  window = nullptr;
}

TEST_F(PictureTest, ThePicturePanelIsPlacedInThePaneAndHidden) {
  // No panel and no name: none is made.
  EXPECT_EQ(window->ShowPicturePanel(0, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(window->GetPicturePanel(), nullptr);
  ASSERT_NE(Show(10104), nullptr);
  CWnd* panel = window->ShowPicturePanel(15, 25, "-S 300,110 nothere.avi", nullptr);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(::GetDlgCtrlID(panel->m_hWnd), 0xFFFF);
  EXPECT_TRUE(::GetWindowLongA(panel->m_hWnd, GWL_STYLE) & WS_TABSTOP);
  EXPECT_TRUE(window->IsPicturePanelShown());
  RECT pane;
  window->GetPaneController()->GetContentRect(&pane);
  RECT r = InWindow(panel->m_hWnd);
  EXPECT_EQ(r.left, window->GetContentRect().left + 10 + 15);
  EXPECT_EQ(r.top, pane.top + 10 + 25);
  // Without a name: hidden, no answer, the same panel kept.
  EXPECT_EQ(window->ShowPicturePanel(0, 0, nullptr, nullptr), nullptr);
  EXPECT_FALSE(window->IsPicturePanelShown());
  EXPECT_EQ(window->GetPicturePanel(), panel);
  // A text too short for a clip shows nothing.
  EXPECT_EQ(window->ShowPicturePanel(0, 0, "a.av", nullptr), nullptr);
  EXPECT_FALSE(window->IsPicturePanelShown());
  // Another owner takes the panel, in its own coordinates.
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(100, 50, 600, 400), window, 77));
  ASSERT_EQ(window->ShowPicturePanel(15, 25, "-S 300,110 nothere.avi", &other), panel);
  EXPECT_EQ(::GetParent(panel->m_hWnd), other.m_hWnd);
  RECT inOther;
  ::GetWindowRect(panel->m_hWnd, &inOther);
  ::MapWindowPoints(nullptr, other.m_hWnd, reinterpret_cast<POINT*>(&inOther), 2);
  EXPECT_EQ(inOther.left, window->GetContentRect().left + 10 + 15 - 100);
  ASSERT_EQ(window->ShowPicturePanel(15, 25, "-S 300,110 nothere.avi", nullptr), panel);
  EXPECT_EQ(::GetParent(panel->m_hWnd), window->m_hWnd);
  other.DestroyWindow();
  // The next screen change hides it.
  ASSERT_NE(Show(10121), nullptr);
  EXPECT_FALSE(window->IsPicturePanelShown());
}

TEST_F(PictureTest, AScreensPanelItemShowsThePanelWhoseListButtonOpensTheList) {
  Lists lists;
  SetPictureListOpener(&lists);
  ASSERT_NE(Show(10122), nullptr);
  CWnd* panel = window->GetPicturePanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(window->IsPicturePanelShown());
  RECT pane;
  window->GetPaneController()->GetContentRect(&pane);
  RECT r = InWindow(panel->m_hWnd);
  EXPECT_EQ(r.left, window->GetContentRect().left + 10 + 30);
  EXPECT_EQ(r.top, pane.top + 10 + 20);
  // The list button names the clip's -X type and text.
  panel->SendMessage(WM_COMMAND, kPanelList, 0);
  ASSERT_EQ(lists.names.size(), 1u);
  EXPECT_EQ(lists.names[0], "guide|tour");
  EXPECT_EQ(lists.owners[0], panel);
  // Its access key reaches it through the window's key translation while
  // it shows, and only then.
  MSG key = {window->m_hWnd, WM_SYSCHAR, 'm', 0, 0, {0, 0}};
  EXPECT_TRUE(window->PreTranslateMessage(&key));
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  EXPECT_EQ(lists.names.size(), 2u);
  window->ShowPicturePanel(0, 0, nullptr, nullptr);
  window->PreTranslateMessage(&key);
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  EXPECT_EQ(lists.names.size(), 2u);
  window->ShowPicturePanel(30, 20, "-S 300,110 -X guide:tour nothere.avi", nullptr);
  // Without an opener the button does nothing.
  SetPictureListOpener(nullptr);
  panel->SendMessage(WM_COMMAND, kPanelList, 0);
  EXPECT_EQ(lists.names.size(), 2u);
}

// Screen 10120 with its picture in the band after two ticks, and the
// picture panel shown over the pane.
struct Screenshot : PictureTest {};
TEST_F(Screenshot, ScreenWithPictures) {
  const char* ready = getenv("TD_SCREENSHOT_READY");
  const char* done = getenv("TD_SCREENSHOT_DONE");
  if (ready == nullptr || done == nullptr) GTEST_SKIP() << "only for tools: framework/tests/screenshot.sh";
  ScreenBase* screen = Show(10120);
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(window->ShowPicturePanel(200, 60, "-S 300,110 -X guide:tour nothere.avi", nullptr), nullptr);
  HWND picture = screen->GetAnimatedPicture() ? screen->GetAnimatedPicture()->m_hWnd : nullptr;
  const LONG start = picture ? InWindow(picture).left : 0;
  MSG msg;
  const DWORD until = ::GetTickCount() + 3000;
  // Two ticks, then held still (it leaves the window's top in a few more).
  while (picture && InWindow(picture).left < start + 6 && ::GetTickCount() < until) {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
    ::Sleep(10);
  }
  ::KillTimer(window->m_hWnd, 10120);
  parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  HANDLE h = CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  for (;;) {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
    if (GetFileAttributesA(done) != INVALID_FILE_ATTRIBUTES) break;
    Sleep(50);
  }
}

}  // namespace
