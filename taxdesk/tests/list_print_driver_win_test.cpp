// The list print screen of the running taxdesk.exe on this year's carry
// sample: "Every form" prints the return's forms on the test printer (the
// ctest step after this one reads the file with Ghostscript), and
// "Statements", whose forms the return does not hold, says so and prints
// nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/ShellIds.h"
#include "framework/PrintDialog.h"
#include "taxdesk/tests/DriverPrint.h"
#include "taxdesk/tests/DriverWindows.h"

#ifndef TD_PROGRAM_EXE
#define TD_PROGRAM_EXE ""
#endif

namespace {

using namespace driver;

const char kFrameClass[] = "TaxdeskFrame";
enum : UINT { kMsgGoToScreen = 4024, kTitle = 21120, kEveryForm = 21398, kStatements = 21397 };

// Callback for EnumChildWindows: lParam carries the address of the string to append to, one line
// per child window. Returning TRUE keeps the enumeration going to the last child.
BOOL CALLBACK CollectText(HWND w, LPARAM lParam) {
  auto* out = reinterpret_cast<std::string*>(lParam);
  *out += WindowText(w) + "\n";
  return TRUE;
}

class ListPrintDriver : public ::testing::Test {
 protected:
  // The ini_ path is filled in only after the skip checks, so a skipped test leaves TearDown no
  // file to delete.
  void SetUp() override {
    if (std::string(TD_PROGRAM_EXE).empty()) GTEST_SKIP() << "taxdesk.exe is not built";
    if (GetFileAttributesA(TD_NEW_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
    const char* out = std::getenv("TD_PRINTER_OUT");
    if (out == nullptr || !HaveTestPrinter()) {
      // With CI set, a missing printer is a failure, so a build server can't pass by quietly
      // skipping; elsewhere it is a skip with a note on stderr.
      if (std::getenv("CI") != nullptr) FAIL() << "the test printer is not installed";
      std::fprintf(stderr, "*** SKIPPED: the test printer is not installed\n");
      GTEST_SKIP();
    }
    printerOut_ = out;
    // Mapped as data: the resources can be read without running the program's code. The settings
    // file's name comes from its string table, so the test follows the program's own name for it.
    HMODULE program = LoadLibraryExA(TD_PROGRAM_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, program);
    char name[MAX_PATH] = "", folder[MAX_PATH] = "";
    LoadStringA(program, IDS_INI_NAME, name, sizeof name);
    FreeLibrary(program);
    GetWindowsDirectoryA(folder, sizeof folder);
    ini_ = std::string(folder) + "\\" + name;
    // Truncation drops settings left by an earlier run. The temporary stream closes at the end of
    // the statement, before Open starts the program.
    std::ofstream(ini_, std::ios::binary | std::ios::trunc) << "";
  }
  void TearDown() override {
    if (pi_.hProcess != nullptr) {
      // A wait of 0 only polls. A program still running is ended, then given up to 10 seconds to
      // go, so it no longer holds the settings file when that is deleted.
      if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 99);
      WaitForSingleObject(pi_.hProcess, 10000);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
    if (!ini_.empty()) DeleteFileA(ini_.c_str());
  }
  void Open() {
    const std::string path = std::string(TD_DRIVER_OUT) + "\\LISTPRINT.DAT";
    ASSERT_TRUE(CopyFileA(TD_NEW_RETURN, path.c_str(), FALSE)) << GetLastError();
    std::string exe = TD_PROGRAM_EXE;
    std::string folder = exe.substr(0, exe.rfind('\\'));
    // Both paths are quoted so that a space in either doesn't split the argument.
    std::string line = "\"" + exe + "\" \"" + path + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    ASSERT_TRUE(CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi_));
    // Up to 600 tries 100 ms apart, about a minute, for the frame to appear.
    for (int i = 0; i < 600 && frame_ == nullptr; ++i) {
      frame_ = FindWindowOf(pi_.dwProcessId, kFrameClass);
      if (frame_ == nullptr) Sleep(100);
    }
    ASSERT_NE(nullptr, frame_);
    ASSERT_EQ("The return at a glance", WaitForScreen(frame_, "The return at a glance"));
  }
  // Looked up afresh on each call through the title control's parent; null while no title is
  // found.
  HWND Workspace() {
    HWND title = FindControl(frame_, kTitle);
    return title ? GetParent(title) : nullptr;
  }
  std::string printerOut_, ini_;
  PROCESS_INFORMATION pi_ = {};
  HWND frame_ = nullptr;
};

TEST_F(ListPrintDriver, EveryFormPrintsAndAnAbsentListSaysSo) {
  // An ASSERT inside Open leaves only Open, so this wrapper is what stops the test.
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NE(nullptr, Workspace());
  PostMessageA(Workspace(), kMsgGoToScreen, 10704, LPARAM(0xFFFF0000));
  ASSERT_EQ("Print the return's lists", WaitForScreen(frame_, "Print the return's lists"));

  // The statements: none is in the return.
  DeleteFileA(printerOut_.c_str());
  // Posted, not sent: a send would not return while the message box is up, and the test itself has
  // to close that box.
  PostMessageA(Workspace(), WM_COMMAND, kStatements, 0);
  HWND box = nullptr;
  for (int i = 0; i < 300 && box == nullptr; ++i) {
    box = FindWindowOf(pi_.dwProcessId, "#32770");
    if (box == nullptr) Sleep(100);
  }
  ASSERT_NE(nullptr, box) << "no message for a list without forms";
  Sleep(300);
  std::string texts;
  EnumChildWindows(box, CollectText, LPARAM(&texts));
  EXPECT_NE(std::string::npos, texts.find("None of the forms on this list are in the return.")) << texts;
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 100 && IsWindow(box); ++i) Sleep(100);
  EXPECT_FALSE(IsWindow(box));
  Sleep(500);
  // The output file was deleted before the command, so its absence after the half-second pause
  // shows that no print job wrote it.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(printerOut_.c_str())) << "an empty list printed";

  // Every form.
  PostMessageA(Workspace(), WM_COMMAND, kEveryForm, 0);
  const long printed = WaitForPrint(printerOut_, 200);
  std::string shown;
  // Any message on screen is read before the checks, so a failure reports its caption and text.
  if (HWND up = FindWindowOf(pi_.dwProcessId, "#32770")) {
    shown = WindowText(up) + ": ";
    EnumChildWindows(up, CollectText, LPARAM(&shown));
  }
  EXPECT_GT(printed, 0) << "nothing was printed " << shown;
  // A modal window disables its owner frame, so wait up to 30 seconds for the frame to be enabled
  // before looking for leftover dialogs.
  for (int i = 0; i < 300 && !IsWindowEnabled(frame_); ++i) Sleep(100);
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up: " << shown;
  CopyFileA(printerOut_.c_str(), (std::string(TD_DRIVER_OUT) + "\\print_list_every.ps").c_str(), FALSE);
}

}  // namespace
