// Form-bound windows and their MDI frames: titles by form kind, the one
// initialisation on the first positive sizing, the cascade, the limit of 25
// frames (the first window that commits gives up its frame) and the
// maximised state carried to the next frame.
#include "ui/FormBoundWindow.h"

#include <gtest/gtest.h>

#include "document/FormShape.h"
#include "ui/tests/FormWindowTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new formtest::FormEnvironment);

class MainFrame : public CMDIFrameWnd {
 public:
  // The MDI client has to exist before child frames can be made, and the tests read its handle
  // from m_hWndMDIClient. If it cannot be made, FALSE ends the creation of the main frame.
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, void* pContext) override {
    return CreateClient(lpcs, nullptr) && CMDIFrameWnd::OnCreateClient(lpcs, pContext);
  }
};

// Counts its initialisations and commits; refuses a commit when told.
class CountingWindow : public FormBoundWindow {
 public:
  // Stands in for a form window while keeping the base's behaviour, except that commits are
  // answered from refuse. Without an instance it has no form to show, which is enough for the
  // frame tests.
  explicit CountingWindow(FormInstance* instance = nullptr) : FormBoundWindow(nullptr, instance) {}
  int inits = 0, commits = 0;
  // The status CommitEdit returns: 0 lets the frame be closed, another value keeps it open.
  StatusCode refuse = 0;
  StatusCode Initialize(UINT type, int cx, int cy) override {
    ++inits;
    return FormBoundWindow::Initialize(type, cx, cy);
  }
  // Does not call the base, so the test alone decides the outcome.
  StatusCode CommitEdit() override {
    ++commits;
    return refuse;
  }
};

class FormFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = new MainFrame;
    ASSERT_TRUE(main_->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700)));
    // The maximised state is static and outlives the windows, so it is reset before and after each
    // test.
    FormChildFrame::SetOpenMaximised(0);
  }
  void TearDown() override {
    for (CountingWindow* w : windows_) {
      // The form window is a child of its frame, so the frame is destroyed through the parent. A
      // window whose frame the limit has already closed has no handle and is just deleted, because
      // the object outlives its frame.
      if (w->m_hWnd && ::GetParent(w->m_hWnd)) CWnd::FromHandle(::GetParent(w->m_hWnd))->DestroyWindow();
      delete w;
    }
    // Destroyed after the child frames and not deleted here, as an MFC frame window deletes itself
    // with its window.
    main_->DestroyWindow();
    EXPECT_EQ(FormChildFrame::OpenFrameCount(), 0) << "every frame counted out";
    FormChildFrame::SetOpenMaximised(0);
  }
  CountingWindow* Open(const char* title = "Form", FormInstance* instance = nullptr) {
    CountingWindow* w = new CountingWindow(instance);
    // Stored before the frame is made, so a window whose frame is refused is still deleted in
    // TearDown. It also takes an index in windows_ in that case.
    windows_.push_back(w);
    PanelFrame* frame = w->CreateFrame(0);
    EXPECT_NE(dynamic_cast<FormChildFrame*>(frame), nullptr);
    if (!frame->CreateFrameWindow(title, main_)) return nullptr;
    return w;
  }
  formtest::FormHost host_;
  MainFrame* main_ = nullptr;
  std::vector<CountingWindow*> windows_;
};

TEST_F(FormFrameTest, TitlesFollowTheFormKind) {
  FormInstance* f1120 = formtest::Sample().Form("F1120");
  ASSERT_NE(f1120, nullptr);
  struct Case {
    const char* form;
  } cases[] = {{"F1120"}, {"OTHDED"}, {"F1125A"}};
  for (const Case& c : cases) {
    FormInstance* instance = formtest::Sample().Form(c.form);
    if (!instance) continue;
    SCOPED_TRACE(c.form);
    FormBoundWindow w(nullptr, instance);
    TextString title, want;
    w.GetTitle(title);
    const uint16_t kind = instance->GetDefinition()->FormKind();
    // Kinds 2 and 4 are titled with the qualified name, the others with the display name.
    if (kind == 2 || kind == 4) instance->GetQualifiedName(want, 0, 1);
    else instance->GetDisplayName(want, 0);
    EXPECT_STREQ(title.Text(), want.Text());
  }
  CountingWindow none;
  ASSERT_TRUE(none.Create(nullptr, "Plain", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  TextString title;
  EXPECT_STREQ(none.GetTitle(title).Text(), "Plain") << "without an instance, the base's title";
}

// The frame is captioned with its window's title (the MDI client lists the
// frames by it); a window outside a form frame leaves its parent's caption.
TEST_F(FormFrameTest, AFramesCaptionIsItsFormsTitle) {
  for (const char* form : {"F1120", "OTHDED", "F1125A"}) {
    FormInstance* instance = formtest::Sample().Form(form);
    if (!instance) continue;
    SCOPED_TRACE(form);
    // Opened with an empty title, so the caption can come only from the form. The check that the
    // wanted title is not empty keeps two empty strings from passing as equal.
    CountingWindow* w = Open("", instance);
    ASSERT_NE(w, nullptr);
    TextString want;
    w->GetTitle(want);
    ASSERT_NE(want.Text()[0], '\0');
    char caption[256] = "";
    ::GetWindowTextA(::GetParent(w->m_hWnd), caption, sizeof caption);
    EXPECT_STREQ(caption, want.Text());
  }
  // A plain window as parent: ApplyTitle has to see that it is not a form frame and leave the
  // caption "Host" alone.
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Host", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
  CountingWindow inside(formtest::Sample().Form("F1120"));
  ASSERT_TRUE(inside.Create(nullptr, "", WS_CHILD, CRect(0, 0, 40, 40), &host, 1));
  inside.ApplyTitle();
  char caption[64] = "";
  ::GetWindowTextA(host.m_hWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "Host");
  inside.DestroyWindow();
  host.DestroyWindow();
}

TEST_F(FormFrameTest, InitialisesOnceOnTheFirstPositiveSizing) {
  CountingWindow w;
  ASSERT_TRUE(w.Create(nullptr, "", WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0));
  // A size with one side zero does not count, so (0, 50) and (50, 0) leave the window
  // uninitialised. (50, 40) initialises it and (60, 40) must not do so again.
  w.SendMessage(WM_SIZE, 0, MAKELPARAM(0, 50));
  w.SendMessage(WM_SIZE, 0, MAKELPARAM(50, 0));
  EXPECT_EQ(w.inits, 0);
  w.SendMessage(WM_SIZE, 0, MAKELPARAM(50, 40));
  w.SendMessage(WM_SIZE, 0, MAKELPARAM(60, 40));
  EXPECT_EQ(w.inits, 1);
  EXPECT_EQ(w.CreateFrame(1) != nullptr, true);
  EXPECT_EQ(w.CreateFrame(2), nullptr);
}

TEST_F(FormFrameTest, FramesCascadeDownTheClientArea) {
  const int frame = ::GetSystemMetrics(SM_CYFRAME);
  const int step = frame + ::GetSystemMetrics(SM_CYCAPTION);
  // The tops use half the height, so 10 steps give 5 places. Frame 5 starts at frame + 4 * step,
  // and frame 6 is back at the top because (6 - 1) % 5 is 0.
  const RECT client = {0, 0, 900, 10 * step};  // five positions
  for (int count = 1; count <= 12; ++count) {
    const RECT r = FormChildFrame::CascadeRect(client, count);
    EXPECT_EQ(r.top, frame + ((count - 1) % 5) * step) << count;
    EXPECT_EQ(r.right - r.left, 640) << "wider clients give 640 pixels";
    EXPECT_EQ(r.bottom, client.bottom) << "later frames are shorter";
  }
  // One step high, so there is a single place and frame 7 starts where frame 1 does. The client is
  // narrower than 640, so its own width of 500 is used.
  const RECT low = {0, 0, 500, step};
  EXPECT_EQ(FormChildFrame::CascadeRect(low, 7).top, frame) << "too low for two steps";
  EXPECT_EQ(FormChildFrame::CascadeRect(low, 7).right, 500);

  // A frame made in the main frame lands at the cascade's place.
  CountingWindow* w = Open();
  ASSERT_NE(w, nullptr);
  // GetWindowRect gives screen coordinates while CascadeRect works in those of the MDI client, so
  // the rectangle is mapped before the two are compared.
  CRect placed;
  HWND frameWnd = ::GetParent(w->m_hWnd);
  ::GetWindowRect(frameWnd, &placed);
  ::MapWindowPoints(nullptr, main_->m_hWndMDIClient, reinterpret_cast<POINT*>(&placed), 2);
  RECT mdi;
  ::GetClientRect(main_->m_hWndMDIClient, &mdi);
  EXPECT_EQ(placed.top, FormChildFrame::CascadeRect(mdi, 1).top);
  EXPECT_EQ(placed.Width(), std::min<LONG>(640, mdi.right));
  EXPECT_EQ(FormChildFrame::OpenFrameCount(), 1);
}

TEST_F(FormFrameTest, TheTwentySixthFrameClosesTheFirstThatCommits) {
  host_.document = formtest::FakeDocument();
  for (int i = 0; i < 25; ++i) ASSERT_NE(Open(), nullptr) << i;
  // The host hands out windows by index, so this order is the order in which they are asked to
  // commit.
  for (CountingWindow* w : windows_) host_.formWindows.push_back(w);
  EXPECT_EQ(FormChildFrame::OpenFrameCount(), 25);
  windows_[0]->refuse = 10;  // a value that does not check
  // Window 0 refuses and keeps its frame, window 1 commits and loses its own, window 2 is not
  // asked. One closed and one opened leaves the count at 25.
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(windows_[0]->commits, 1);
  EXPECT_NE(::GetParent(windows_[0]->m_hWnd), nullptr) << "the refusing window keeps its frame";
  EXPECT_EQ(windows_[1]->commits, 1);
  EXPECT_FALSE(::IsWindow(windows_[1]->m_hWnd)) << "the next one's frame closed";
  EXPECT_EQ(windows_[2]->commits, 0) << "the walk stops there";
  EXPECT_EQ(FormChildFrame::OpenFrameCount(), 25);

  // When every window refuses, the frame opens anyway.
  for (CountingWindow* w : windows_) w->refuse = 10;
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(FormChildFrame::OpenFrameCount(), 26);

  // Without a current document no frame is made beyond the limit.
  host_.document = nullptr;
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(FormChildFrame::OpenFrameCount(), 26);
}

TEST_F(FormFrameTest, MaximisingCarriesToTheNextFrameUntilLeft) {
  CountingWindow* a = Open();
  ASSERT_NE(a, nullptr);
  CWnd* frameA = CWnd::FromHandle(::GetParent(a->m_hWnd));
  // Sent as the system command, since it is the user's command that sets the carried state; the
  // next frame reads it when it opens.
  frameA->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_EQ(FormChildFrame::IsOpenMaximised(), 1);
  CountingWindow* b = Open();
  ASSERT_NE(b, nullptr);
  CWnd* frameB = CWnd::FromHandle(::GetParent(b->m_hWnd));
  EXPECT_TRUE(frameB->IsZoomed()) << "opens maximised";
  frameB->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_EQ(FormChildFrame::IsOpenMaximised(), 0);
  CountingWindow* c = Open();
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(CWnd::FromHandle(::GetParent(c->m_hWnd))->IsZoomed());
  // Minimising a frame that is not maximised also stops it.
  FormChildFrame::SetOpenMaximised(1);
  // Window c is not zoomed, so the state was set by hand just before; minimising has to clear it
  // in this case too.
  CWnd::FromHandle(::GetParent(c->m_hWnd))->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(FormChildFrame::IsOpenMaximised(), 0);
}

}  // namespace
