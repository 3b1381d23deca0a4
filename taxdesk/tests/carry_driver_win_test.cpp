// The real taxdesk.exe carrying last year's return into this year's: the
// earlier file is named in an earlier year's recent-file list, the step
// screen finds it, "Bring it in" carries its name, EIN, date incorporated
// and address, the review lists the form that holds them, and the return is
// saved (carry_expect.txt checks the saved marks). The Screenshot test
// holds the review for the camera.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "app/ShellIds.h"
#include "taxdesk/tests/DriverWindows.h"

#ifndef TD_PROGRAM_EXE
#define TD_PROGRAM_EXE ""
#endif

namespace {

using namespace driver;

const char kFrameClass[] = "TaxdeskFrame";
enum : UINT {
  kMsgGoToScreen = 4024,
  kFileSave = 0xE103,
  kTitle = 21120,
  kFoundList = 21349,
  kReviewList = 21344,
  kBringIn = 21408,
  kAnotherFile = 21409,
};

FILETIME WriteTime(const std::string& path) {
  FILETIME t = {};
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) t = data.ftLastWriteTime;
  return t;
}

// A list box row of the program's (its window may be a Unicode one).
std::string RowText(HWND list, int row) {
  wchar_t wide[MAX_PATH] = L"";
  const LRESULT n = SendMessageW(list, LB_GETTEXTLEN, row, 0);
  if (n <= 0 || n >= MAX_PATH) return std::string();
  SendMessageW(list, LB_GETTEXT, row, LPARAM(wide));
  char text[MAX_PATH * 2] = "";
  WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
  return text;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CarryDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(TD_PROGRAM_EXE).empty()) GTEST_SKIP() << "taxdesk.exe is not built";
    if (GetFileAttributesA(TD_PRIOR_RETURN) == INVALID_FILE_ATTRIBUTES ||
        GetFileAttributesA(TD_NEW_RETURN) == INVALID_FILE_ATTRIBUTES)
      GTEST_SKIP() << "the carry-over samples are not built";
    HMODULE program = LoadLibraryExA(TD_PROGRAM_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, program);
    char name[MAX_PATH] = "", folder[MAX_PATH] = "";
    LoadStringA(program, IDS_INI_NAME, name, sizeof name);
    FreeLibrary(program);
    GetWindowsDirectoryA(folder, sizeof folder);
    ini_ = std::string(folder) + "\\" + name;
    std::ofstream(ini_, std::ios::binary | std::ios::trunc) << "";
    // Last year's program listed last year's file among its recent files.
    // In a folder of its own: the step also lists the other files of the
    // folder the recent file is in.
    const std::string priorFolder = std::string(TD_DRIVER_OUT) + "\\carry-last-year";
    CreateDirectoryA(priorFolder.c_str(), nullptr);
    prior_ = priorFolder + "\\LastYear.DAT";
    ASSERT_TRUE(CopyFileA(TD_PRIOR_RETURN, prior_.c_str(), FALSE)) << GetLastError();
    recent_ = std::string(folder) + "\\T24DESK.INI";
    std::ofstream(recent_, std::ios::binary | std::ios::trunc)
        << "[Recent File List]\r\nFile1=" << prior_ << "\r\n";
  }
  void TearDown() override {
    if (pi_.hProcess != nullptr) {
      if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 99);
      WaitForSingleObject(pi_.hProcess, 10000);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
    DeleteFileA(ini_.c_str());
    DeleteFileA(recent_.c_str());
  }
  // The program on a fresh copy of this year's return, on its overview.
  void Open(const std::string& path) {
    ASSERT_TRUE(CopyFileA(TD_NEW_RETURN, path.c_str(), FALSE)) << GetLastError();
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
  HWND Workspace() {
    HWND title = FindControl(frame_, kTitle);
    return title ? GetParent(title) : nullptr;
  }
  // Asks for the step that opens last year's file; it finds the file and
  // lists it, and Bring it in carries it and shows what came in.
  void CarryIn() {
    ASSERT_NE(nullptr, Workspace());
    PostMessageA(Workspace(), kMsgGoToScreen, 10113, LPARAM(0xFFFF0000));
    ASSERT_EQ("Last year's returns found", WaitForScreen(frame_, "Last year's returns found"));
    HWND list = FindControl(frame_, kFoundList);
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(1, SendMessageA(list, LB_GETCOUNT, 0, 0));
    EXPECT_EQ("LastYear.DAT", RowText(list, 0));
    EXPECT_EQ(0, SendMessageA(list, LB_GETCURSEL, 0, 0));
    PostMessageA(Workspace(), WM_COMMAND, kBringIn, 0);
    ASSERT_EQ("What came in from last year", WaitForScreen(frame_, "What came in from last year"));
    Sleep(300);
    EXPECT_EQ(nullptr, FindControl(frame_, kAnotherFile)) << "the found-file screen's button stayed";
    EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
  }
  std::string ini_, recent_, prior_;
  PROCESS_INFORMATION pi_ = {};
  HWND frame_ = nullptr;
};

TEST_F(CarryDriver, LastYearsReturnCarriesIntoThisYearsAndIsSaved) {
  const std::string path = std::string(TD_DRIVER_OUT) + "\\CARRIED.DAT";
  ASSERT_NO_FATAL_FAILURE(Open(path));
  ASSERT_NO_FATAL_FAILURE(CarryIn());
  // The review lists the main form, which now holds the carried lines.
  HWND review = FindControl(frame_, kReviewList);
  ASSERT_NE(nullptr, review);
  ASSERT_GE(SendMessageA(review, LB_GETCOUNT, 0, 0), 1);
  const std::string row = RowText(review, 0);
  EXPECT_NE(std::string::npos, row.find("1120")) << row;

  const FILETIME before = WriteTime(path);
  PostMessageA(frame_, WM_COMMAND, kFileSave, 0);
  bool saved = false;
  for (int i = 0; i < 300 && !saved; ++i) {
    const FILETIME now = WriteTime(path);
    saved = CompareFileTime(&now, &before) != 0;
    if (!saved) Sleep(100);
  }
  EXPECT_TRUE(saved) << "the return was not saved";
  Sleep(500);
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
  // Last year's file was only read.
  EXPECT_EQ(Bytes(TD_PRIOR_RETURN), Bytes(prior_));
}

// Held for the camera: the review of what came in.
class Screenshot : public CarryDriver {};

TEST_F(Screenshot, WhatCameInFromLastYear) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  ASSERT_NO_FATAL_FAILURE(Open(std::string(TD_DRIVER_OUT) + "\\CarriedShot.DAT"));
  ASSERT_NO_FATAL_FAILURE(CarryIn());
  Sleep(500);
  camera.Shoot();
}

}  // namespace
