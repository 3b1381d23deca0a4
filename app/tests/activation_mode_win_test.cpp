// The activation word a form show sets, from the main window's MDI client: a
// real frame with an MDI client and children, maximized and not.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/ReturnFileDocument.h"
#include "framework/App.h"
#include "framework/Wnd.h"

// Checks ReturnFileDocument::ActivationModeFor against the state of live system windows. The
// fixture builds a frame, its MDI client and two children, then publishes the frame as theApp's
// main window, because the function itself is given only the window to show. The test drives the
// client with MDI messages, confirms the state it reached, and only then judges the answer.
CWinApp theApp("Tax Desk Test");

namespace {

// Looks the client up on each message instead of keeping its handle. While the frame itself is
// being created there is no client child yet, so the lookup gives null and that null is passed on.
LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  HWND client = FindWindowExA(w, nullptr, "MDIClient", nullptr);
  return DefFrameProcA(w, client, m, wp, lp);
}

class ActivationModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA frameClass = {};
    frameClass.lpfnWndProc = FrameProc;
    frameClass.hInstance = instance;
    frameClass.lpszClassName = "ActivationTestFrame";
    RegisterClassA(&frameClass);
    WNDCLASSA childClass = {};
    childClass.lpfnWndProc = DefMDIChildProcA;
    childClass.hInstance = instance;
    childClass.lpszClassName = "ActivationTestChild";
    RegisterClassA(&childClass);
    frame_ = CreateWindowA("ActivationTestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 600, 400,
                           nullptr, nullptr, instance, nullptr);
    ASSERT_NE(nullptr, frame_);
    // The MDIClient class takes its creation parameter as a CLIENTCREATESTRUCT, so one is passed
    // even though its fields stay zero.
    CLIENTCREATESTRUCT ccs = {};
    client_ = CreateWindowA("MDIClient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 600, 400, frame_,
                            nullptr, instance, &ccs);
    ASSERT_NE(nullptr, client_);
    for (HWND& child : children_) {
      MDICREATESTRUCTA mcs = {};
      mcs.szClass = "ActivationTestChild";
      mcs.szTitle = "Form";
      mcs.hOwner = instance;
      mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
      child = reinterpret_cast<HWND>(SendMessageA(client_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
      ASSERT_NE(nullptr, child);
    }
    main_.Attach(frame_);
    theApp.m_pMainWnd = &main_;
  }
  // Runs even when an assertion stopped SetUp halfway, hence the test of frame_. Destroying the
  // frame takes the client and the children with it.
  void TearDown() override {
    theApp.m_pMainWnd = nullptr;
    main_.Detach();
    if (frame_) DestroyWindow(frame_);
  }

  HWND frame_ = nullptr, client_ = nullptr;
  HWND children_[2] = {};
  CWnd main_;
};

TEST_F(ActivationModeTest, FollowsTheActiveChildAndItsMaximizedState) {
  CWnd other, active;
  other.Attach(children_[0]);
  active.Attach(children_[1]);
  // The word is 1 only when the active child is maximized and the shown window is not that child.
  // With children_[1] maximized, showing other or null gives 1 and showing active gives 0; with it
  // restored, all three give 0.
  struct Case {
    const char* name;
    bool maximized;
    CWnd* shown;
    int mode;
  } cases[] = {
      {"another window over a maximized child", true, &other, 1},
      {"the maximized active child itself", true, &active, 0},
      {"a new window over a maximized child", true, nullptr, 1},
      {"another window over a restored child", false, &other, 0},
      {"the restored active child itself", false, &active, 0},
      {"a new window over a restored child", false, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(children_[1]), 0);
    SendMessageA(client_, c.maximized ? WM_MDIMAXIMIZE : WM_MDIRESTORE, reinterpret_cast<WPARAM>(children_[1]), 0);
    BOOL maximized = FALSE;
    // WM_MDIGETACTIVE returns the active child and writes its maximized flag through lParam, so
    // one call proves both halves of the setup before the answer is judged.
    ASSERT_EQ(children_[1],
              reinterpret_cast<HWND>(SendMessageA(client_, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized))));
    ASSERT_EQ(c.maximized, maximized != FALSE);
    EXPECT_EQ(c.mode, ReturnFileDocument::ActivationModeFor(c.shown));
  }
  other.Detach();
  active.Detach();

  // Without children, and without a main window, a show always sets the word.
  SendMessageA(client_, WM_MDIDESTROY, reinterpret_cast<WPARAM>(children_[0]), 0);
  SendMessageA(client_, WM_MDIDESTROY, reinterpret_cast<WPARAM>(children_[1]), 0);
  // The same null argument gave 0 over a restored child; with no child at all it gives 1.
  EXPECT_EQ(1, ReturnFileDocument::ActivationModeFor(nullptr));
  theApp.m_pMainWnd = nullptr;
  EXPECT_EQ(1, ReturnFileDocument::ActivationModeFor(nullptr));
}

}  // namespace
