// Starts the real taxdesk.exe on a copy of the sample 1120 and works, from
// outside, the check review: Tools > Check Review floats the panel in its
// own frame over the form view.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "commands/FormCommandIds.h"
#include "taxdesk/tests/DriverFixture.h"
#include "taxdesk/tests/DriverWindows.h"

namespace {

enum : UINT {
  kCaption = 11107,
  kNext = 11110,
  kPrevious = 11111,
  kRestart = 11112,
  kGoToField = 11113,
  kClose = 11116,
};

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
  EXPECT_EQ("Review: ", driver::WindowText(review));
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
