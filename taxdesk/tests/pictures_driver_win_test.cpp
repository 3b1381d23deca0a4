// The real taxdesk.exe on a copy of the sample 1120: the seventh family
// command reaches the start screen the 1120 library names, and the screens
// with pictures show them (10105's drifting picture stops at once and shows
// Form view). The Screenshot test holds a screen for the camera.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/ShellIds.h"
#include "taxdesk/tests/DriverWindows.h"

#ifndef TD_PROGRAM_EXE
#define TD_PROGRAM_EXE ""
#endif

namespace {

using namespace driver;

const char kFrameClass[] = "TaxdeskFrame";
enum : UINT { kFamilyFirst = 21030, kFormView = 21001, kMsgGoToScreen = 4024, kReview = 21100 };

class PicturesDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(TD_PROGRAM_EXE).empty()) GTEST_SKIP() << "taxdesk.exe is not built";
    if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
    HMODULE program = LoadLibraryExA(TD_PROGRAM_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, program);
    char name[MAX_PATH] = "", folder[MAX_PATH] = "";
    LoadStringA(program, IDS_INI_NAME, name, sizeof name);
    FreeLibrary(program);
    GetWindowsDirectoryA(folder, sizeof folder);
    ini_ = std::string(folder) + "\\" + name;
    std::ofstream(ini_, std::ios::binary | std::ios::trunc) << "";
  }
  void TearDown() override {
    if (pi_.hProcess != nullptr) {
      if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 99);
      WaitForSingleObject(pi_.hProcess, 10000);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
    DeleteFileA(ini_.c_str());
  }
  // The program on a fresh copy of the sample, on its overview.
  void Open(const char* name) {
    std::string path = std::string(TD_DRIVER_OUT) + "\\" + name;
    ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, path.c_str(), FALSE)) << GetLastError();
    std::string exe = TD_PROGRAM_EXE;
    std::string folder = exe.substr(0, exe.rfind('\\'));
    std::string line = "\"" + exe + "\" \"" + path + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    ASSERT_TRUE(CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi_));
    for (int i = 0; i < 600 && frame_ == nullptr; ++i) {
      frame_ = FindWindowOf(pi_.dwProcessId, kFrameClass);
      if (frame_ == nullptr) Sleep(100);
    }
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
  std::string ini_;
  PROCESS_INFORMATION pi_ = {};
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

class Screenshot : public PicturesDriver {};

// Held for the camera: 10105 with its picture, or with TD_SCREENSHOT_SCREEN
// 10703 the seventh family's start screen.
TEST_F(Screenshot, AScreenForTheCamera) {
  const char* ready = getenv("TD_SCREENSHOT_READY");
  const char* done = getenv("TD_SCREENSHOT_DONE");
  if (ready == nullptr || done == nullptr) GTEST_SKIP() << "only for tools: taxdesk/tests/pictures_screenshot.sh";
  const char* screen = getenv("TD_SCREENSHOT_SCREEN");
  ASSERT_NO_FATAL_FAILURE(Open("PicturesShot.DAT"));
  if (screen && atoi(screen) == 10703) {
    PostMessageA(frame_, WM_COMMAND, kFamilyFirst + 6, 0);
    ASSERT_EQ("Finish the return", WaitForScreen(frame_, "Finish the return"));
  } else {
    GoTo(10105);
    ASSERT_EQ("Welcome back", WaitForScreen(frame_, "Welcome back"));
  }
  Sleep(800);
  std::ofstream(ready) << "ready";
  for (int i = 0; i < 600 && GetFileAttributesA(done) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
}

}  // namespace
