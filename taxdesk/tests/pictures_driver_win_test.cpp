// The real taxdesk.exe on a copy of the sample 1120: the seventh family
// command reaches the start screen the 1120 library names, and the screens
// with pictures show them (10105's drifting picture stops at once and shows
// Form view), and the tour panel's list button opens the element list of
// its clip's item. The Screenshot test holds a screen for the camera.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/ShellIds.h"
#include "taxdesk/tests/DriverFixture.h"

namespace {

using namespace driver;

enum : UINT { kFamilyFirst = 21030, kFormView = 21001, kMsgGoToScreen = 4024, kReview = 21100, kPanelList = 1006 };
enum : int { kFirstListPage = 1005, kFormTitle = 1011 };

class PicturesDriver : public ProgramTest {
 protected:
  // The program on a fresh copy of the sample, on its overview.
  void Open(const char* name) {
    frame_ = StartOnCopy(name);
    ASSERT_NE(nullptr, frame_);
    ASSERT_EQ("The return at a glance", WaitForScreen(frame_, "The return at a glance"));
  }
  void GoTo(uint16_t code) {
    HWND title = FindControl(frame_, 21120);
    ASSERT_NE(nullptr, title);
    PostMessageA(GetParent(title), kMsgGoToScreen, code, LPARAM(0xFFFF0000));
  }
  // The control's size once it shows; (0, 0) when it never does.
  SIZE ShownSize(int id) {
    SIZE size = {0, 0};
    for (int i = 0; i < 50; ++i) {
      if (HWND h = FindControl(frame_, id)) {
        RECT r;
        GetWindowRect(h, &r);
        size = {r.right - r.left, r.bottom - r.top};
        break;
      }
      Sleep(100);
    }
    return size;
  }
  HWND frame_ = nullptr;
};

TEST_F(PicturesDriver, TheSeventhFamilyShowsTheLibrarysStartScreen) {
  ASSERT_NO_FATAL_FAILURE(Open("Start.DAT"));
  // The 1120 library names its start pair: 10703, with its Review button.
  PostMessageA(frame_, WM_COMMAND, kFamilyFirst + 6, 0);
  ASSERT_EQ("Finish the return", WaitForScreen(frame_, "Finish the return"));
  EXPECT_NE(0, ShownSize(kReview).cx) << "10703's Review button";
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
}

TEST_F(PicturesDriver, TheScreensShowTheirPictures) {
  ASSERT_NO_FATAL_FAILURE(Open("Pictures.DAT"));
  struct Case {
    uint16_t code;
    const char* title;
    int picture;
  } cases[] = {{10105, "Welcome back", 325}, {10626, "The other return type", 326}};
  for (const Case& c : cases) {
    GoTo(c.code);
    ASSERT_EQ(c.title, WaitForScreen(frame_, c.title)) << c.code;
    SIZE size = ShownSize(c.picture);
    EXPECT_EQ(48, size.cx) << c.code;
    EXPECT_EQ(32, size.cy) << c.code;
  }
  // 10105's timer shows Form view.
  GoTo(10105);
  ASSERT_EQ("Welcome back", WaitForScreen(frame_, "Welcome back"));
  EXPECT_NE(0, ShownSize(kFormView).cx);
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
}

TEST_F(PicturesDriver, TheTourPanelsListButtonOpensItsItemsExplanation) {
  ASSERT_NO_FATAL_FAILURE(Open("Tour.DAT"));
  GoTo(10109);
  ASSERT_EQ("Before you start", WaitForScreen(frame_, "Before you start"));
  HWND list = nullptr;
  for (int i = 0; i < 50 && (list = FindControl(frame_, kPanelList)) == nullptr; ++i) Sleep(100);
  ASSERT_NE(nullptr, list) << "no tour panel with its list button";
  EXPECT_TRUE(IsWindowVisible(list));
  PostMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(kPanelList, BN_CLICKED), LPARAM(list));
  // The clip names the corporation's name line (-X 1120:NAME).
  HWND dialog = WaitForWindow(pi_, "#32770", "Explanations");
  ASSERT_NE(nullptr, dialog) << "the list button \"" << WindowText(list) << "\" opened no element list";
  HWND page = GetDlgItem(dialog, kFirstListPage);
  for (int i = 0; i < 100 && (page == nullptr || !IsWindowVisible(page)); ++i, page = GetDlgItem(dialog, kFirstListPage))
    Sleep(100);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ("Form 1120, page 1", ControlText(GetDlgItem(page, kFormTitle)));
}

class Screenshot : public PicturesDriver {};

// Held for the camera: 10105 with its picture, or with TD_SCREENSHOT_SCREEN
// 10703 the seventh family's start screen, 10109 the tour panel, menu the
// Workspace menu open over the start screen.
TEST_F(Screenshot, AScreenForTheCamera) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << "only for tools: taxdesk/tests/pictures_screenshot.sh";
  const char* screen = getenv("TD_SCREENSHOT_SCREEN");
  ASSERT_NO_FATAL_FAILURE(Open("PicturesShot.DAT"));
  if (screen && std::string(screen) == "menu") {
    // The Workspace menu dropped open: its last family command's text.
    PostMessageA(frame_, WM_COMMAND, kFamilyFirst + 6, 0);
    ASSERT_EQ("Finish the return", WaitForScreen(frame_, "Finish the return"));
    PostMessageA(frame_, WM_SYSCOMMAND, SC_KEYMENU, 'o');
  } else if (screen && atoi(screen) == 10109) {
    GoTo(10109);
    ASSERT_EQ("Before you start", WaitForScreen(frame_, "Before you start"));
  } else if (screen && atoi(screen) == 10703) {
    PostMessageA(frame_, WM_COMMAND, kFamilyFirst + 6, 0);
    ASSERT_EQ("Finish the return", WaitForScreen(frame_, "Finish the return"));
  } else {
    GoTo(10105);
    ASSERT_EQ("Welcome back", WaitForScreen(frame_, "Welcome back"));
  }
  Sleep(800);
  camera.Shoot();
}

}  // namespace
