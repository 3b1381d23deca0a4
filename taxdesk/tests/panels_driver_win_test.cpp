// The real taxdesk.exe on a copy of the sample 1120: the workspace's
// family strip and value panel. The value panel names the return's
// taxable income; a strip button goes to its family's screen and the
// strip's highlight follows.
#include <gtest/gtest.h>
#include <windows.h>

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
enum : int { kItemPanel = 21064, kMonitorPanel = 21065 };

class PanelsDriver : public ::testing::Test {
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
  std::string ini_;
  PROCESS_INFORMATION pi_ = {};
  HWND frame_ = nullptr;
};

TEST_F(PanelsDriver, TheValuePanelNamesTaxableIncomeAndTheStripMovesBetweenFamilies) {
  ASSERT_NO_FATAL_FAILURE(Open("Panels.DAT"));
  HWND monitor = FindControl(frame_, kMonitorPanel);
  ASSERT_NE(nullptr, monitor);
  const std::string shown = WindowText(monitor);
  EXPECT_EQ(0u, shown.find("Taxable income:")) << shown;
  HWND strip = FindControl(frame_, kItemPanel);
  ASSERT_NE(nullptr, strip);
  struct Step {
    int button;  // the family command the button carries
    const char* title;
  } steps[] = {{21031, "Income"}, {21033, "Deductions"}, {21030, "Corporation information"}};
  for (const Step& s : steps) {
    HWND button = GetDlgItem(strip, s.button);
    ASSERT_NE(nullptr, button) << s.button;
    PostMessageA(button, BM_CLICK, 0, 0);
    EXPECT_EQ(s.title, WaitForScreen(frame_, s.title)) << s.button;
  }
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
}

}  // namespace
