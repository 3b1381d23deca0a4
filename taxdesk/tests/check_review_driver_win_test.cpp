// Starts the real taxdesk.exe on a copy of the sample 1120 and works, from
// outside, the check review: Tools > Check Review floats the panel in its
// own frame over the form view. On a return whose checks find two errors
// and a warning the walk steps through them, Go to field opens the form at
// an item's field, and Tools > Print Check Reports... prints the ticked
// reports (the ctest steps after it read the printer's output back).
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/FormCommandIds.h"
#include "taxdesk/tests/DriverFixture.h"
#include "taxdesk/tests/DriverPrint.h"
#include "taxdesk/tests/DriverWindows.h"

#ifndef TD_CHECKS_RETURN
#define TD_CHECKS_RETURN ""
#endif

namespace {

enum : UINT {
  kCaption = 11107,
  kNext = 11110,
  kPrevious = 11111,
  kRestart = 11112,
  kGoToField = 11113,
  kClose = 11116,
  kFirstReport = 1000,  // the report choice's first tick box
};
const char kChoiceTitle[] = "Choose Reports";
// The report choice's rows on the checks return: Errors, Warnings,
// Overridden amounts, Missing information, Return summary.
enum : int { kErrors = 0, kOverridden = 2, kReports = 5 };

struct PanelSearch {
  DWORD pid;
  HWND found;
};

// A descendant with the control id, shown or not.
HWND FindAny(HWND under, int id) {
  driver::ControlSearch search = {id, nullptr};
  EnumChildWindows(under, driver::FindAnyControl, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A shown top-level window of the process holding the review panel's
// caption (hidden while the panel floats).
BOOL CALLBACK FindReviewFrame(HWND w, LPARAM lParam) {
  auto* s = reinterpret_cast<PanelSearch*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == s->pid && IsWindowVisible(w) && FindAny(w, kCaption) != nullptr) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

class CheckReviewDriverTest : public driver::ProgramTest {
 protected:
  HWND OpenReview(HWND frame) {
    PostMessageA(frame, WM_COMMAND, ID_CMD_CHECK_REVIEW, 0);
    PanelSearch search = {pi_.dwProcessId, nullptr};
    for (int i = 0; i < 200 && search.found == nullptr; ++i) {
      EnumWindows(FindReviewFrame, reinterpret_cast<LPARAM>(&search));
      if (search.found == nullptr) Sleep(100);
    }
    return search.found;
  }
  static HWND PanelOf(HWND reviewFrame) {
    HWND caption = FindAny(reviewFrame, kCaption);
    return caption != nullptr ? GetParent(caption) : nullptr;
  }
  // Posts the command to the panel and waits for the frame's title to differ
  // from `before` (or a moment when it stays).
  static std::string Step(HWND reviewFrame, UINT command, const std::string& before) {
    PostMessageA(PanelOf(reviewFrame), WM_COMMAND, command, 0);
    std::string now = before;
    for (int i = 0; i < 30 && now == before; ++i) {
      Sleep(100);
      now = driver::WindowText(reviewFrame);
    }
    return now;
  }
  // Tools > Print Check Reports... with the one report ticked; the printer's
  // output, copied to `name` in the output folder once it is written.
  void PrintReport(HWND frame, int report, const char* out, const char* name) {
    DeleteFileA(out);
    PostMessageA(frame, WM_COMMAND, ID_CMD_CHECK_REPORT, 0);
    HWND dialog = driver::WaitForWindow(pi_, "#32770", kChoiceTitle);
    ASSERT_NE(nullptr, dialog) << "no report choice";
    for (int n = 0; n < kReports; ++n) {
      HWND box = GetDlgItem(dialog, kFirstReport + n);
      ASSERT_NE(nullptr, box) << n;
      EXPECT_TRUE(IsWindowVisible(box)) << "report " << n << " " << driver::WindowText(box);
      SendMessageA(box, BM_SETCHECK, n == report ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    EXPECT_EQ("Errors", driver::WindowText(GetDlgItem(dialog, kFirstReport + kErrors)));
    EXPECT_EQ("Overridden amounts", driver::WindowText(GetDlgItem(dialog, kFirstReport + kOverridden)));
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    EXPECT_GT(driver::WaitForPrint(out, 300), 0) << "nothing was printed";
    for (int i = 0; i < 300 && !IsWindowEnabled(frame); ++i) Sleep(100);
    EXPECT_EQ(nullptr, driver::FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
    CopyFileA(out, (std::string(TD_DRIVER_OUT) + "\\" + name).c_str(), FALSE);
  }
};

// The sample's checks find nothing: the walk is at its end at once, and
// Next, Previous and Go to Field are disabled; Start again keeps it so,
// and Tools > Check Review again brings the same frame to the front.
TEST_F(CheckReviewDriverTest, TheReviewOpensFromItsMenuAtTheEndOfAnEmptyWalk) {
  HWND frame = OpenInFormView("CHECKREVIEW.DAT");
  ASSERT_NE(nullptr, frame) << "no form window";
  HWND review = OpenReview(frame);
  ASSERT_NE(nullptr, review) << "no check review";
  EXPECT_NE(frame, review) << "the review floats in its own frame";
  HWND panel = PanelOf(review);
  ASSERT_NE(nullptr, panel);
  // The title names the report the walk ended in: the last ticked one.
  EXPECT_EQ("Review: Return summary", driver::WindowText(review));
  for (int pass = 0; pass < 2; ++pass) {
    for (const UINT id : {kNext, kPrevious, kGoToField})
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, id))) << id << " pass " << pass;
    for (const UINT id : {kRestart, kClose}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(panel, id))) << id;
    PostMessageA(panel, WM_COMMAND, kRestart, 0);
    Sleep(500);
  }
  EXPECT_EQ(review, OpenReview(frame)) << "a second command made another review";
  PostMessageA(panel, WM_COMMAND, kClose, 0);
  for (int i = 0; i < 50 && IsWindow(review); ++i) Sleep(100);
  EXPECT_FALSE(IsWindow(review)) << "Close left the frame";
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(pi_.hProcess, 0)) << "the program runs on";
}

// The checks return: the walk meets the two errors and the warning, then
// the return summary's items, and ends, the frame's title naming each
// item's report; Go to field opens Form 1120 at each item's line, and the
// errors' report and the empty report of overridden amounts print.
TEST_F(CheckReviewDriverTest, TheWalkReachesTheChecksItemsAndGoesToTheirFields) {
  if (GetFileAttributesA(TD_CHECKS_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the checks return is not built";
  HWND frame = OpenInFormView("CHECKITEMS.DAT", TD_CHECKS_RETURN);
  ASSERT_NE(nullptr, frame) << "no form window";
  HWND form = driver::ActiveChild(frame);
  HWND review = OpenReview(frame);
  ASSERT_NE(nullptr, review) << "no check review";
  HWND panel = PanelOf(review);
  ASSERT_NE(nullptr, panel);

  // The first item shows at once; each item has a field to go to and the
  // frame's title names its report. The walk goes through the ticked
  // reports in turn (the two errors, the warning, then the return summary,
  // which lists all three again; the overridden amounts and the missing
  // information are empty) and ends after the last one's last item, where
  // Next and Go to Field turn off and the title stays.
  const std::vector<std::string> want = {"Review: Errors",         "Review: Errors",         "Review: Warnings",
                                         "Review: Return summary", "Review: Return summary", "Review: Return summary"};
  std::vector<std::string> titles;
  for (size_t step = 0; step < want.size() + 3; ++step) {
    if (step > 0) PostMessageA(panel, WM_COMMAND, kNext, 0);
    Sleep(500);
    if (!IsWindowEnabled(GetDlgItem(panel, kGoToField))) break;
    titles.push_back(driver::WindowText(review));
  }
  EXPECT_EQ(want, titles);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, kNext))) << "the walk did not end";
  EXPECT_EQ("Review: Return summary", driver::WindowText(review));
  PostMessageA(panel, WM_COMMAND, kNext, 0);
  Sleep(500);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, kGoToField))) << "a step after the end shows no item";

  // Each item's field: line 1a, line 1b, line 29a.
  PostMessageA(panel, WM_COMMAND, kRestart, 0);
  for (const char* value : {"1200", "500", "3000"}) {
    Sleep(500);
    PostMessageA(panel, WM_COMMAND, kGoToField, 0);
    std::string at;
    for (int i = 0; i < 50; ++i) {
      HWND child = driver::ActiveChild(frame);
      HWND now = child != nullptr ? driver::VisibleEditor(child) : nullptr;
      at = now != nullptr ? driver::ControlText(now) : std::string();
      if (driver::Digits(at) == value) break;
      Sleep(100);
    }
    EXPECT_EQ(value, driver::Digits(at)) << "the form is not at the item's line: " << at;
    EXPECT_EQ(form, driver::ActiveChild(frame)) << "Form 1120's own window";
    PostMessageA(panel, WM_COMMAND, kNext, 0);
  }

  const char* out = std::getenv("TD_PRINTER_OUT");
  if (out == nullptr || !driver::HaveTestPrinter()) {
    if (std::getenv("CI") != nullptr) FAIL() << "the test printer is not installed";
    GTEST_SKIP() << "the test printer is not installed";
  }
  ASSERT_NO_FATAL_FAILURE(PrintReport(frame, kErrors, out, "print_check_errors.ps"));
  ASSERT_NO_FATAL_FAILURE(PrintReport(frame, kOverridden, out, "print_check_empty.ps"));
}

// Held for the camera (framework/tests/screenshot.sh): the check review
// floating over the form view after a step; with TD_CHECK_SHOT=items on
// the checks return, at its first item.
class Screenshot : public CheckReviewDriverTest {};

TEST_F(Screenshot, TheCheckReviewOverTheFormView) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  const char* shot = getenv("TD_CHECK_SHOT");
  const bool items = shot != nullptr && std::string(shot) == "items";
  HWND frame = items ? OpenInFormView("CHECKSHOT.DAT", TD_CHECKS_RETURN) : OpenInFormView("CHECKSHOT.DAT");
  ASSERT_NE(nullptr, frame);
  HWND review = OpenReview(frame);
  ASSERT_NE(nullptr, review);
  Step(review, kNext, driver::WindowText(review));
  Sleep(800);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
