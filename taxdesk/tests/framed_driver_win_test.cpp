// The real taxdesk.exe on a copy of the sample 1120: "Review topic by topic"
// (code 99) shows the interview topic by topic under its frame; Next topic
// walks forward, Back returns through the topics visited and then leaves the
// pages, and Print this page prints the page shown on the test printer (the
// ctest step after this one reads it with Ghostscript). The report pages
// (code 94) walk the chosen reports of a return whose checks find
// something, and both hand back to the deductions' follower when reached
// from the deductions.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/ShellIds.h"
#include "taxdesk/tests/DriverFixture.h"
#include "taxdesk/tests/DriverPrint.h"

#ifndef TD_CHECKS_RETURN
#define TD_CHECKS_RETURN ""
#endif

namespace {

using namespace driver;

enum : int {
  kMsgGoToScreen = 4024,
  kItemPanel = 21064,
  kMonitorPanel = 21065,
  kContinue = 21050,
  kBack = 21051,
  kPrint = 9901,
  kNext = 9902,
  kFrame = 9900,
};

// What the page shows: the texts of its visible windows in order, without
// the workspace's panels and buttons.
void CollectPage(HWND parent, std::string* out) {
  for (HWND w = GetWindow(parent, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(w);
    if (!IsWindowVisible(w) || id == kItemPanel || id == kMonitorPanel || (id >= 21000 && id < 21100) ||
        id == kPrint || id == kNext)
      continue;
    const std::string text = WindowText(w);
    if (!text.empty()) *out += text + "|";
    CollectPage(w, out);
  }
}

// The frame above the page.
BOOL CALLBACK FindFrame(HWND w, LPARAM lParam) {
  if (IsWindowVisible(w) && GetDlgCtrlID(w) == kFrame) *reinterpret_cast<int*>(lParam) += 1;
  return TRUE;
}

class FramedDriver : public ProgramTest {
 protected:
  void Open(const char* name, const char* source = TD_SAMPLE_RETURN) {
    frame_ = StartOnCopy(name, source);
    ASSERT_NE(nullptr, frame_);
    ASSERT_EQ("The return at a glance", WaitForScreen(frame_, "The return at a glance"));
    HWND strip = FindControl(frame_, kItemPanel);
    ASSERT_NE(nullptr, strip);
    workspace_ = GetParent(strip);
  }
  std::string Page() {
    std::string texts;
    CollectPage(workspace_, &texts);
    return texts;
  }
  // The page shown once it differs from before (empty after twenty seconds).
  std::string WaitForPageOtherThan(const std::string& before) {
    for (int i = 0; i < 200; ++i) {
      std::string now = Page();
      if (!now.empty() && now != before) {
        Sleep(300);
        return Page();
      }
      Sleep(100);
    }
    return std::string();
  }
  void Click(int id) {
    HWND button = GetDlgItem(workspace_, id);
    ASSERT_NE(nullptr, button) << "no control " << id;
    PostMessageA(workspace_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button));
  }
  void GoTo(int code) { PostMessageA(workspace_, kMsgGoToScreen, WPARAM(code), LPARAM(0xFFFF0000)); }
  // Opens the framed pages of the code; the first entry's page.
  std::string OpenFramed(int code = 99) {
    GoTo(code);
    for (int i = 0; i < 200 && FindControl(frame_, kNext) == nullptr; ++i) Sleep(100);
    return WaitForPageOtherThan(std::string());
  }
  // The workspace's children, for a failure's message.
  std::string Children() {
    std::string out;
    for (HWND w = GetWindow(workspace_, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
      out += std::to_string(GetDlgCtrlID(w)) + " " + ClassOf(w) + (IsWindowVisible(w) ? " " : " hidden ") + "\"" +
             WindowText(w) + "\"\n";
    }
    return out;
  }
  int Frames() {
    int n = 0;
    EnumChildWindows(workspace_, FindFrame, LPARAM(&n));
    return n;
  }
  HWND frame_ = nullptr, workspace_ = nullptr;
};

TEST_F(FramedDriver, NextWalksTheTopicsAndBackReturnsThroughThoseVisited) {
  ASSERT_NO_FATAL_FAILURE(Open("Framed.DAT"));
  const std::string first = OpenFramed();
  ASSERT_FALSE(first.empty()) << "the framed pages showed no entry:\n" << Children();
  EXPECT_EQ(1, Frames()) << "the page is not framed";
  EXPECT_NE(nullptr, FindControl(frame_, kPrint));

  ASSERT_NO_FATAL_FAILURE(Click(kNext));
  const std::string second = WaitForPageOtherThan(first);
  ASSERT_FALSE(second.empty()) << "Next topic showed nothing new";
  ASSERT_NO_FATAL_FAILURE(Click(kNext));
  const std::string third = WaitForPageOtherThan(second);
  ASSERT_FALSE(third.empty()) << "the second Next topic showed nothing new after " << second << "\n" << Children();
  EXPECT_NE(first, third);

  // Back: the topics visited, newest first.
  ASSERT_NO_FATAL_FAILURE(Click(kBack));
  EXPECT_EQ(second, WaitForPageOtherThan(third));
  ASSERT_NO_FATAL_FAILURE(Click(kBack));
  EXPECT_EQ(first, WaitForPageOtherThan(second));
  EXPECT_EQ(1, Frames());

  // Then the screen before the pages.
  ASSERT_NO_FATAL_FAILURE(Click(kBack));
  EXPECT_EQ("The return at a glance", WaitForScreen(frame_, "The return at a glance"));
  for (int i = 0; i < 50 && FindControl(frame_, kNext) != nullptr; ++i) Sleep(100);
  EXPECT_EQ(nullptr, FindControl(frame_, kNext)) << "the pane's buttons stayed";
  EXPECT_EQ(0, Frames()) << "the frame stayed";
}

// The checks sample: gross receipts below zero and returns above them (two
// errors, asked on the income page), a loss deduction without taxable
// income (a warning on a line no page asks: its form's first page).
TEST_F(FramedDriver, TheReportPagesWalkTheChosenReportsAndHandBackAfterTheDeductions) {
  if (GetFileAttributesA(TD_CHECKS_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the checks sample is not built";
  ASSERT_NO_FATAL_FAILURE(Open("Reports.DAT", TD_CHECKS_RETURN));
  GoTo(10401);
  const std::string deductions = WaitForScreen(frame_, "Deductions");
  ASSERT_TRUE(deductions == "Deductions" || deductions == "What to review") << deductions;
  const std::string errors = OpenFramed(94);
  ASSERT_NE(std::string::npos, errors.find("Gross receipts")) << "the errors' page:\n" << errors << "\n" << Children();
  EXPECT_EQ(1, Frames()) << "the page is not framed";

  ASSERT_NO_FATAL_FAILURE(Click(kNext));
  const std::string warnings = WaitForPageOtherThan(errors);
  DWORD code = 0;
  ASSERT_FALSE(warnings.empty()) << "Next showed nothing new; the program "
                                 << (GetExitCodeProcess(pi_.hProcess, &code) && code == STILL_ACTIVE ? "runs" : "ended")
                                 << "\n" << Children();
  EXPECT_EQ(std::string::npos, warnings.find("Gross receipts")) << warnings;
  EXPECT_NE(std::string::npos, warnings.find("Employer identification number")) << "the form's first page:\n" << warnings;

  // Back: the errors' page again (the form's page tab, shown by the other
  // page, stays).
  ASSERT_NO_FATAL_FAILURE(Click(kBack));
  const std::string back = WaitForPageOtherThan(warnings);
  EXPECT_NE(std::string::npos, back.find("Gross receipts")) << back;
  EXPECT_EQ(std::string::npos, back.find("Employer identification number")) << back;

  // Done with the reports: on to the screen after the deductions.
  GoTo(10100);
  EXPECT_EQ("Deductions worksheet", WaitForScreen(frame_, "Deductions worksheet"));
  for (int i = 0; i < 50 && FindControl(frame_, kNext) != nullptr; ++i) Sleep(100);
  EXPECT_EQ(nullptr, FindControl(frame_, kNext)) << "the pane's buttons stayed";
}

// The plain sample's checks find nothing: the report pages have nothing to
// show and the workspace goes on to the deductions' follower.
TEST_F(FramedDriver, ReportPagesWithNothingToReviewGoOnToTheNextScreen) {
  ASSERT_NO_FATAL_FAILURE(Open("NoReports.DAT"));
  GoTo(10401);
  const std::string deductions = WaitForScreen(frame_, "Deductions");
  ASSERT_TRUE(deductions == "Deductions" || deductions == "What to review") << deductions;
  GoTo(94);
  EXPECT_EQ("Deductions worksheet", WaitForScreen(frame_, "Deductions worksheet")) << Children();
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
}

TEST_F(FramedDriver, PrintThisPagePrintsThePageShown) {
  const char* out = std::getenv("TD_PRINTER_OUT");
  if (out == nullptr || !HaveTestPrinter()) {
    if (std::getenv("CI") != nullptr) FAIL() << "the test printer is not installed";
    GTEST_SKIP() << "the test printer is not installed";
  }
  ASSERT_NO_FATAL_FAILURE(Open("FramedPrint.DAT"));
  ASSERT_FALSE(OpenFramed().empty());
  DeleteFileA(out);
  ASSERT_NO_FATAL_FAILURE(Click(kPrint));
  EXPECT_GT(WaitForPrint(out, 200), 0) << "nothing was printed";
  for (int i = 0; i < 300 && !IsWindowEnabled(frame_); ++i) Sleep(100);
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
  CopyFileA(out, (std::string(TD_DRIVER_OUT) + "\\print_framed.ps").c_str(), FALSE);
}

// Held for the camera: the framed pages' first topic, or with
// TD_FRAMED_SHOT=reports the report pages' first report.
class Screenshot : public FramedDriver {
 protected:
  static bool Wants(const char* shot) {
    const char* chosen = getenv("TD_FRAMED_SHOT");
    return std::string(chosen != nullptr ? chosen : "") == shot;
  }
};

TEST_F(Screenshot, TheReportPagesFirstReport) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  if (!Wants("reports")) GTEST_SKIP() << "another picture";
  ASSERT_NO_FATAL_FAILURE(Open("ReportsShot.DAT", TD_CHECKS_RETURN));
  ASSERT_FALSE(OpenFramed(94).empty());
  Sleep(500);
  camera.Shoot();
}

TEST_F(Screenshot, TheFramedPagesFirstTopic) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  if (!Wants("")) GTEST_SKIP() << "another picture";
  ASSERT_NO_FATAL_FAILURE(Open("FramedShot.DAT"));
  ASSERT_FALSE(OpenFramed().empty());
  Sleep(500);
  camera.Shoot();
}

}  // namespace
