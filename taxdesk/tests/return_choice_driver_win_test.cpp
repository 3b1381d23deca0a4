// The real taxdesk.exe on a copy of the sample file of three returns (1120,
// 1120-S and 1065): the hand-off's return choice offers the two returns
// whose libraries may be handed on, the 1065 left out; the 1120-S picked,
// the program goes on to the 1120-S's way of handing on, and the saved file
// keeps the choice (check_return_choice.py reads it). The Screenshot test
// holds the choice dialog for the camera.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "framework/ResourceIds.h"
#include "taxdesk/tests/DriverFixture.h"
#include "taxdesk/tests/DriverWindows.h"

#ifndef TD_SEVERAL_RETURNS
#define TD_SEVERAL_RETURNS ""
#endif

namespace {

using namespace driver;

enum : UINT { kMsgGoToScreen = 4024, kTitle = 21120, kText = 21121, kContinue = 21050, kList = 1000 };

// The resource library's texts 432-434: the choice's title, prompt and
// Cancel button.
const char kChoiceTitle[] = "Hand on a return";
const char kChoicePrompt[] = "Which return of this file goes on to the filing service?";
const char kChoiceCancel[] = "Not now";
const char kCorporation[] = "U.S. Corporation Income Tax Return";
const char kSCorporation[] = "U.S. Income Tax Return for an S Corporation";

class ReturnChoiceDriver : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped()) return;
    if (GetFileAttributesA(TD_SEVERAL_RETURNS) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the file is not built";
  }
  void GoTo(HWND frame, uint16_t code) {
    HWND title = FindControl(frame, kTitle);
    ASSERT_NE(nullptr, title);
    PostMessageA(GetParent(title), kMsgGoToScreen, code, LPARAM(0xFFFF0000));
  }
  // Opens the copy, goes to the return choice and presses Continue; the
  // choice dialog (null when none came up).
  HWND OpenChoice(const char* name, HWND* frameOut) {
    HWND frame = StartOnCopy(name, TD_SEVERAL_RETURNS);
    *frameOut = frame;
    if (frame == nullptr) return nullptr;
    // A file of returns of the active return's library and of others starts
    // on 10540.
    EXPECT_EQ("The return was sent", WaitForScreen(frame, "The return was sent"));
    GoTo(frame, 10538);
    EXPECT_EQ("Which return to hand on", WaitForScreen(frame, "Which return to hand on"));
    HWND next = FindControl(frame, kContinue);
    EXPECT_NE(nullptr, next) << "no Continue";
    if (next == nullptr) return nullptr;
    EXPECT_TRUE(IsWindowEnabled(next)) << "Continue disabled";
    PostMessageA(GetParent(next), WM_COMMAND, MAKEWPARAM(kContinue, BN_CLICKED), LPARAM(next));
    HWND dialog = nullptr;
    for (int i = 0; i < 200 && dialog == nullptr; ++i) {
      dialog = FindWindowOf(pi_.dwProcessId, "#32770");
      if (dialog == nullptr) Sleep(100);
    }
    EXPECT_NE(nullptr, dialog) << "screen " << ControlText(FindControl(frame, kTitle));
    if (dialog == nullptr) return nullptr;
    EXPECT_EQ(kChoiceTitle, WindowText(dialog));
    // The list is filled once the dialog has set itself up.
    for (int i = 0; dialog != nullptr && i < 100 && ListRows(GetDlgItem(dialog, kList)).empty(); ++i) Sleep(100);
    return dialog;
  }
};

TEST_F(ReturnChoiceDriver, OffersTheQualifyingReturnsAndGoesOnByTheChosenOne) {
  HWND frame = nullptr;
  HWND dialog = OpenChoice("CHOICE3.DAT", &frame);
  ASSERT_NE(nullptr, frame);
  ASSERT_NE(nullptr, dialog) << "no return choice";
  HWND list = GetDlgItem(dialog, kList);
  ASSERT_NE(nullptr, list);
  // The 1065's library has no hand-off: only the two corporations' returns.
  EXPECT_EQ((std::vector<std::string>{kCorporation, kSCorporation}), ListRows(list));
  EXPECT_EQ(0, SendMessageA(list, LB_GETCURSEL, 0, 0)) << "the active return first";
  EXPECT_EQ(kChoicePrompt, ControlText(GetDlgItem(dialog, 1002)));
  EXPECT_EQ(kChoiceCancel, ControlText(GetDlgItem(dialog, IDCANCEL)));

  // The 1120-S picked: its library hands returns on one at a time (10519,
  // where the 1120's own goes to the choice of how, 10518).
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_EQ("How to hand on the return", WaitForScreen(frame, "How to hand on the return"));
  EXPECT_EQ("This return type is handed on one return at a time.", ControlText(FindControl(frame, kText)));
  EXPECT_EQ(nullptr, FindControl(frame, 21368)) << "no sending with the others";

  DWORD_PTR answer = 0;
  EXPECT_NE(0, SendMessageTimeoutA(frame, WM_COMMAND, ID_FILE_SAVE, 0, SMTO_NORMAL, 60000, &answer)) << "no save";
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
}

// Cancel keeps no choice: the program goes on to print before handing on.
TEST_F(ReturnChoiceDriver, CancelGoesOnToPrintingAlone) {
  HWND frame = nullptr;
  HWND dialog = OpenChoice("CHOICECANCEL.DAT", &frame);
  ASSERT_NE(nullptr, frame);
  ASSERT_NE(nullptr, dialog) << "no return choice";
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ("Print before handing on", WaitForScreen(frame, "Print before handing on"));
}

// Held for the camera (framework/tests/screenshot.sh): the choice dialog
// over the return choice screen.
class Screenshot : public ReturnChoiceDriver {};

TEST_F(Screenshot, TheReturnChoice) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  HWND frame = nullptr;
  HWND dialog = OpenChoice("CHOICESHOT.DAT", &frame);
  ASSERT_NE(nullptr, dialog);
  SendMessageA(GetDlgItem(dialog, kList), LB_SETCURSEL, 1, 0);
  Sleep(800);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
