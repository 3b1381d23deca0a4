// Starts the real taxdesk.exe on a copy of the sample 1120 and works, from
// outside, the check review: Tools > Check Review floats the panel in its
// own frame titled by the current report, Next walks the items, Go to Field
// opens the item's form; Tools > Print Check Reports prints the ticked
// report on the test printer (the ctest step after this one reads the file
// with Ghostscript).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "commands/FormCommandIds.h"
#include "framework/PrintDialog.h"
#include "taxdesk/tests/DriverFixture.h"
#include "taxdesk/tests/DriverWindows.h"

namespace {

enum : UINT {
  kCaption = 11107,
  kNext = 11110,
  kGoToField = 11113,
  kFirstBox = 1000,
  kLastBox = 1009,
};

struct PanelSearch {
  DWORD pid;
  HWND found;
};

// A shown top-level window of the process holding the review panel's caption.
BOOL CALLBACK FindReviewFrame(HWND w, LPARAM lParam) {
  auto* s = reinterpret_cast<PanelSearch*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == s->pid && IsWindowVisible(w) && GetDlgItem(w, kCaption) == nullptr) {
    // The caption is a child of the panel, the panel a child of the frame.
    for (HWND c = GetWindow(w, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
      if (GetDlgItem(c, kCaption) != nullptr) {
        s->found = w;
        return FALSE;
      }
  }
  return TRUE;
}

int ChildCount(HWND frame) {
  int n = 0;
  HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
  for (HWND c = client ? GetWindow(client, GW_CHILD) : nullptr; c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) ++n;
  return n;
}

long WaitForPrint(const std::string& path) {
  long last = -1;
  int steady = 0;
  for (int i = 0; i < 300 && steady < 10; ++i) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    const long size = GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ? long(data.nFileSizeLow) : -1;
    steady = size > 0 && size == last ? steady + 1 : 0;
    last = size;
    Sleep(100);
  }
  return steady >= 10 ? last : -1;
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
    for (HWND c = GetWindow(reviewFrame, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
      if (GetDlgItem(c, kCaption) != nullptr) return c;
    return nullptr;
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
};

TEST_F(CheckReviewDriverTest, TheReviewWalksItsItemsAndGoesToAField) {
  HWND frame = OpenInFormView("CHECKREVIEW.DAT");
  ASSERT_NE(nullptr, frame) << "no form window";
  HWND review = OpenReview(frame);
  ASSERT_NE(nullptr, review) << "no check review";
  for (int i = 0; i < 50 && driver::WindowText(review).rfind("Review: ", 0) != 0; ++i) Sleep(100);
  const std::string first = driver::WindowText(review);
  EXPECT_EQ(0u, first.rfind("Review: ", 0)) << first;
  EXPECT_GT(first.size(), std::string("Review: ").size()) << "the first item names its report";
  std::fprintf(stderr, "first report: %s\n", first.c_str());

  // Next walks on; the walk reaches the other reports' items.
  std::string title = first;
  for (int i = 0; i < 6; ++i) title = Step(review, kNext, title);
  EXPECT_EQ(0u, title.rfind("Review: ", 0)) << title;
  std::fprintf(stderr, "after six steps: %s\n", title.c_str());

  // Go to Field opens the item's form in a form window.
  const int before = ChildCount(frame);
  HWND active = driver::ActiveChild(frame);
  const std::string activeTitle = active != nullptr ? driver::WindowText(active) : "";
  PostMessageA(PanelOf(review), WM_COMMAND, kGoToField, 0);
  std::string now = activeTitle;
  for (int i = 0; i < 50 && now == activeTitle && ChildCount(frame) == before; ++i) {
    Sleep(100);
    HWND a = driver::ActiveChild(frame);
    now = a != nullptr ? driver::WindowText(a) : "";
  }
  std::fprintf(stderr, "form before: %s, after: %s\n", activeTitle.c_str(), now.c_str());
  EXPECT_FALSE(now.empty()) << "no form window after Go to Field";
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(pi_.hProcess, 0)) << "the program runs on";
}

TEST_F(CheckReviewDriverTest, TheTickedReportPrints) {
  const char* out = std::getenv("TD_PRINTER_OUT");
  CPrintDialog defaults(TRUE);
  const bool printer = defaults.GetDefaults() && std::string(defaults.GetDeviceName()) == "taxdesk Test PS";
  defaults.ReleaseSetup();
  if (out == nullptr || !printer) {
    if (std::getenv("CI") != nullptr) FAIL() << "the test printer is not installed";
    GTEST_SKIP() << "the test printer is not installed";
  }
  HWND frame = OpenInFormView("CHECKPRINT.DAT");
  ASSERT_NE(nullptr, frame) << "no form window";
  DeleteFileA(out);
  PostMessageA(frame, WM_COMMAND, ID_CMD_CHECK_REPORT, 0);
  HWND dialog = driver::WaitForWindow(pi_, "#32770", "Choose Reports");
  ASSERT_NE(nullptr, dialog) << "no report choice";
  // Only the return summary stays ticked.
  for (UINT id = kFirstBox; id <= kLastBox; ++id) {
    HWND box = GetDlgItem(dialog, id);
    if (box == nullptr || !IsWindowVisible(box)) continue;
    const bool summary = driver::WindowText(box) == "Return summary";
    const bool ticked = SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (summary != ticked) SendMessageA(box, BM_CLICK, 0, 0);
  }
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  EXPECT_GT(WaitForPrint(out), 0) << "nothing was printed";
  for (int i = 0; i < 300 && !IsWindowEnabled(frame); ++i) Sleep(100);
  CopyFileA(out, (std::string(TD_DRIVER_OUT) + "\\print_check_report.ps").c_str(), FALSE);
}

// Held for the camera (framework/tests/screenshot.sh): the check review
// floating over the form view after a step.
class Screenshot : public CheckReviewDriverTest {};

TEST_F(Screenshot, TheCheckReviewOverTheFormView) {
  const char* ready = getenv("TD_SCREENSHOT_READY");
  const char* done = getenv("TD_SCREENSHOT_DONE");
  if (ready == nullptr || done == nullptr) GTEST_SKIP() << "only for tools: framework/tests/screenshot.sh";
  HWND frame = OpenInFormView("CHECKSHOT.DAT");
  ASSERT_NE(nullptr, frame);
  HWND review = OpenReview(frame);
  ASSERT_NE(nullptr, review);
  Step(review, kNext, driver::WindowText(review));
  Sleep(800);
  std::ofstream(ready) << "ready";
  for (int i = 0; i < 600 && GetFileAttributesA(done) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
