// Starts the real taxdesk.exe on a copy of the sample 1120 and opens the
// element list from the Help menu's "Help for This Line": four tabbed pages
// from the program folder's catalog, the current form and field named on
// the page, the arrow key moving to the next page, Go back returning, the
// Catalog button opening the reference window, "Notes for This Line" at
// the notes page, Print of the page shown (the ctest step after this one
// reads the test printer's file with Ghostscript), and Close.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/ShellIds.h"
#include "framework/ResourceIds.h"
#include "taxdesk/tests/DriverPrint.h"
#include "taxdesk/tests/DriverWindows.h"
#include "taxdesk/tests/WindowReport.h"

#ifndef TD_PROGRAM_EXE
#define TD_PROGRAM_EXE ""
#endif

namespace {

const char kFrameClass[] = "TaxdeskFrame";
const char kListTitle[] = "Explanations";
enum : UINT {
  kExplainLine = 11205,
  kLineNotes = 11207,
  kTabs = 1013,
  kCatalog = 1001,
  kGoBack = 1002,
  kPrint = 1003,
  kFirstPage = 1005,  // a page's window is 1004 + its number
  kFormTitle = 1011,
  kFieldTitle = 1012,
  kGoToField = 3031,
  kQuestionNo = 1003,  // the save question's No
};
constexpr WPARAM kFieldL1A = 10;

std::string IniPath() {
  HMODULE program = LoadLibraryExA(TD_PROGRAM_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  char name[256] = "";
  if (program != nullptr) {
    LoadStringA(program, IDS_INI_NAME, name, sizeof name);
    FreeLibrary(program);
  }
  char folder[MAX_PATH];
  GetWindowsDirectoryA(folder, sizeof folder);
  return std::string(folder) + "\\" + name;
}

// The number of the visible page (0: none).
int VisiblePage(HWND dialog) {
  for (int page = 1; page <= 4; ++page) {
    HWND w = GetDlgItem(dialog, kFirstPage + page - 1);
    if (w != nullptr && IsWindowVisible(w)) return page;
  }
  return 0;
}

// A visible top-level window of the process, of any class, whose caption
// is one of the texts; null when none comes within 30 s.
struct TitledSearch {
  DWORD pid;
  std::vector<std::string> titles;
  HWND found;
};
BOOL CALLBACK FindTitled(HWND w, LPARAM l) {
  auto* s = reinterpret_cast<TitledSearch*>(l);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != s->pid || !IsWindowVisible(w)) return TRUE;
  for (const std::string& t : s->titles) {
    if (driver::WindowText(w) == t) {
      s->found = w;
      return FALSE;
    }
  }
  return TRUE;
}
HWND WaitForTitled(const PROCESS_INFORMATION& pi, const std::vector<std::string>& titles) {
  for (int i = 0; i < 300; ++i) {
    TitledSearch s = {pi.dwProcessId, titles, nullptr};
    EnumWindows(FindTitled, reinterpret_cast<LPARAM>(&s));
    if (s.found != nullptr) return s.found;
    if (WaitForSingleObject(pi.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

int WaitForPage(HWND dialog, int page) {
  for (int i = 0; i < 100 && VisiblePage(dialog) != page; ++i) Sleep(100);
  return VisiblePage(dialog);
}

class ExplainDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(TD_PROGRAM_EXE).empty()) GTEST_SKIP() << "taxdesk.exe is not built";
    if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
    ini_ = IniPath();
    std::ofstream(ini_, std::ios::binary | std::ios::trunc) << "";
  }
  void TearDown() override {
    if (pi_.hProcess != nullptr) {
      if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 99);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
      pi_ = {};
    }
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str());
    DeleteFileA(ini_.c_str());
  }
  HWND Open(const char* name) {
    const std::string path = std::string(TD_DRIVER_OUT) + "\\" + name;
    if (!CopyFileA(TD_SAMPLE_RETURN, path.c_str(), FALSE)) return nullptr;
    std::string folder = TD_PROGRAM_EXE;
    folder = folder.substr(0, folder.rfind('\\'));
    std::string line = "\"" + std::string(TD_PROGRAM_EXE) + "\" \"" + path + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (!CreateProcessA(TD_PROGRAM_EXE, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi_))
      return nullptr;
    HWND frame = driver::WaitForWindow(pi_, kFrameClass);
    if (frame == nullptr) return nullptr;
    WaitForInputIdle(pi_.hProcess, 60000);
    return driver::ShowFormView(frame) != nullptr ? frame : nullptr;
  }
  // Puts the form view's caret on line 1a, then opens the element list.
  HWND OpenList(HWND frame) {
    HWND child = driver::ActiveChild(frame);
    HWND editor = child != nullptr ? driver::VisibleEditor(child) : nullptr;
    if (editor == nullptr) return nullptr;
    SendMessageA(GetParent(editor), kGoToField, kFieldL1A, 0);
    PostMessageA(frame, WM_COMMAND, kExplainLine, 0);
    HWND dialog = driver::WaitForWindow(pi_, "#32770", kListTitle);
    if (dialog != nullptr) WaitForPage(dialog, 1);
    return dialog;
  }

  std::string ini_;
  PROCESS_INFORMATION pi_ = {};
};

TEST_F(ExplainDriverTest, HelpForThisLineShowsTheCatalogsPagesOnTheCurrentField) {
  HWND frame = Open("EXPLAIN.DAT");
  ASSERT_NE(nullptr, frame) << "no form window";
  HWND dialog = OpenList(frame);
  ASSERT_NE(nullptr, dialog) << "no element list";
  ASSERT_EQ(1, VisiblePage(dialog));
  for (int page = 1; page <= 4; ++page) EXPECT_NE(nullptr, GetDlgItem(dialog, kFirstPage + page - 1)) << page;
  HWND first = GetDlgItem(dialog, kFirstPage);
  EXPECT_EQ("Form 1120, page 1", driver::ControlText(GetDlgItem(first, kFormTitle)));
  EXPECT_EQ("1a Gross receipts or sales", driver::ControlText(GetDlgItem(first, kFieldTitle)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kGoBack)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kCatalog))) << "the catalog's window is the reference window";

  // The right arrow on the tabs moves to the second page; Go back returns.
  PostMessageA(GetDlgItem(dialog, kTabs), WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(2, WaitForPage(dialog, 2));
  for (int i = 0; i < 50 && !IsWindowEnabled(GetDlgItem(dialog, kGoBack)); ++i) Sleep(100);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kGoBack)));
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kGoBack, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, kGoBack)));
  EXPECT_EQ(1, WaitForPage(dialog, 1));

  // A second request fronts the same dialog.
  PostMessageA(frame, WM_COMMAND, kExplainLine, 0);
  Sleep(500);
  EXPECT_EQ(dialog, driver::FindWindowOf(pi_.dwProcessId, "#32770", kListTitle));

  // The notes command shows the same list at its notes page.
  PostMessageA(frame, WM_COMMAND, kLineNotes, 0);
  EXPECT_EQ(3, WaitForPage(dialog, 3));
  EXPECT_EQ("1a Gross receipts or sales", driver::ControlText(GetDlgItem(GetDlgItem(dialog, kFirstPage + 2), kFieldTitle)));

  // Catalog opens the reference window over the same return.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kCatalog, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, kCatalog)));
  HWND tool = WaitForTitled(pi_, {"Reference", "&Help for this line", "Help for this line"});
  EXPECT_NE(nullptr, tool) << "the reference window did not open";
  EXPECT_TRUE(IsWindow(dialog)) << "the list stays open";

  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
  for (int i = 0; i < 100 && IsWindow(dialog); ++i) Sleep(100);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(pi_.hProcess, 0)) << "the program runs on";
}

// The list shows the return's form copies: closing the return closes it
// too, and the program runs on without a document.
TEST_F(ExplainDriverTest, ClosingTheReturnClosesTheList) {
  HWND frame = Open("EXPLAINCLOSE.DAT");
  ASSERT_NE(nullptr, frame) << "no form window";
  HWND dialog = OpenList(frame);
  ASSERT_NE(nullptr, dialog) << "no element list";
  PostMessageA(frame, WM_COMMAND, ID_FILE_CLOSE, 0);
  // Calculated totals count as a change: a save question is answered No.
  auto named = [&] { return driver::WindowText(frame).find("EXPLAINCLOSE.DAT") != std::string::npos; };
  for (int i = 0; i < 300 && (IsWindow(dialog) || named()); ++i) {
    HWND question = driver::FindWindowOf(pi_.dwProcessId, "#32770", "EXPLAINCLOSE.DAT");
    if (question != nullptr) PostMessageA(GetDlgItem(question, kQuestionNo), BM_CLICK, 0, 0);
    Sleep(100);
  }
  EXPECT_FALSE(named()) << "the return did not close; the program's windows:" << driver::TopWindows(pi_.dwProcessId);
  EXPECT_FALSE(IsWindow(dialog)) << "the element list outlived its return";
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(pi_.hProcess, 0)) << "the program runs on";
  // With no return, Help for This Line opens nothing.
  PostMessageA(frame, WM_COMMAND, kExplainLine, 0);
  Sleep(800);
  EXPECT_EQ(nullptr, driver::FindWindowOf(pi_.dwProcessId, "#32770", kListTitle));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(pi_.hProcess, 0)) << "the program runs on";
}

// Print prints the page shown (here the second, the form's instructions)
// with Close disabled while the job runs; the list stays open.
TEST_F(ExplainDriverTest, PrintPrintsThePageShown) {
  const char* out = std::getenv("TD_PRINTER_OUT");
  if (out == nullptr || !driver::HaveTestPrinter()) {
    if (std::getenv("CI") != nullptr) FAIL() << "the test printer is not installed";
    GTEST_SKIP() << "the test printer is not installed";
  }
  HWND frame = Open("EXPLAINPRINT.DAT");
  ASSERT_NE(nullptr, frame) << "no form window";
  HWND dialog = OpenList(frame);
  ASSERT_NE(nullptr, dialog) << "no element list";
  PostMessageA(GetDlgItem(dialog, kTabs), WM_KEYDOWN, VK_RIGHT, 0);
  ASSERT_EQ(2, WaitForPage(dialog, 2));
  HWND print = GetDlgItem(dialog, kPrint);
  ASSERT_NE(nullptr, print);
  EXPECT_EQ("&Print", driver::ControlText(print));
  EXPECT_TRUE(IsWindowEnabled(print));
  DeleteFileA(out);
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kPrint, BN_CLICKED), reinterpret_cast<LPARAM>(print));
  EXPECT_GT(driver::WaitForPrint(out), 0) << "nothing was printed";
  HWND close = GetDlgItem(dialog, IDCANCEL);
  for (int i = 0; i < 300 && !IsWindowEnabled(close); ++i) Sleep(100);
  EXPECT_TRUE(IsWindowEnabled(close)) << "Close stayed disabled after the print";
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_EQ(2, VisiblePage(dialog));
  EXPECT_EQ(dialog, driver::FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up:"
                                                                     << driver::TopWindows(pi_.dwProcessId);
  CopyFileA(out, (std::string(TD_DRIVER_OUT) + "\\explain_print.ps").c_str(), FALSE);
}

// Held for the camera (framework/tests/screenshot.sh): the element list over
// the sample's form view.
class Screenshot : public ExplainDriverTest {};

TEST_F(Screenshot, TheElementList) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  HWND frame = Open("EXPLAINSHOT.DAT");
  ASSERT_NE(nullptr, frame);
  HWND dialog = OpenList(frame);
  ASSERT_NE(nullptr, dialog);
  // TD_EXPLAIN_SHOT=notes: Help > Notes for This Line on the open list.
  const char* shot = getenv("TD_EXPLAIN_SHOT");
  if (shot != nullptr && std::string(shot) == "notes") {
    PostMessageA(frame, WM_COMMAND, kLineNotes, 0);
    ASSERT_EQ(3, WaitForPage(dialog, 3));
  }
  Sleep(800);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
