// The linked returns on the real taxdesk.exe, in a program folder that holds
// the attached fixture libraries (LINKA below a 1120 return, LINKB below
// LINKA; the 1120's saved link names LINKB): on a copy of the fixture file
// of a 1120 return and a LINKA return, File > Switch to a Linked Return...
// reaches B without a question, B's form shows the gross receipts carried
// down from the 1120 through A, the return to the main return comes back to
// the 1120, and the file is saved (the ctest step after this one reads it
// with the file reader).
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "commands/LibrarySwitchModule.h"
#include "taxdesk/tests/DriverFixture.h"
#include "taxdesk/tests/DriverWindows.h"
#include "taxdesk/tests/WindowReport.h"

#ifndef TD_LINKED_PROGRAM
#define TD_LINKED_PROGRAM ""
#define TD_LINKED_RETURN ""
#endif

namespace {

enum : UINT { kFileSave = 0xE103 };
const char kCarried[] = "734250";  // the 1120's line 1a, B's first line

class LinkedReturnsDriverTest : public driver::ProgramTest {
 protected:
  void SetUp() override {
    driver::ProgramTest::SetUp();
    if (IsSkipped()) return;
    if (GetFileAttributesA(TD_LINKED_PROGRAM) == INVALID_FILE_ATTRIBUTES ||
        GetFileAttributesA(TD_LINKED_RETURN) == INVALID_FILE_ATTRIBUTES)
      GTEST_SKIP() << "the program with the linked fixture libraries is not built";
  }
  HWND Open(const char* name) { return OpenInFormView(name, TD_LINKED_RETURN, TD_LINKED_PROGRAM); }
  // Switch to a Linked Return...: the editor of the form window of the
  // return it reaches.
  HWND SwitchToB(HWND frame) {
    HWND before = driver::ActiveChild(frame);
    PostMessageA(frame, WM_COMMAND, ID_CMD_SWITCH_LIBRARY, 0);
    return driver::NewEditor(frame, before);
  }
  // The shown top-level dialogs of the program (a question or a choice).
  HWND Dialog() { return driver::FindWindowOf(pi_.dwProcessId, "#32770"); }
};

TEST_F(LinkedReturnsDriverTest, TheSwitchReachesBWithTheCarriedValueAndTheFileIsSaved) {
  HWND frame = Open("LINKED.DAT");
  ASSERT_NE(nullptr, frame) << "no form window";
  HWND main = driver::ActiveChild(frame);
  // A posted command runs only when its update handler enables it.
  HWND editor = SwitchToB(frame);
  ASSERT_NE(nullptr, editor) << "the switch opened no form window; " << driver::Describe(Dialog());
  EXPECT_EQ(nullptr, Dialog()) << "one saved target is switched to without a choice: " << driver::Describe(Dialog());
  EXPECT_EQ(kCarried, driver::Digits(driver::ControlText(editor))) << driver::ControlText(editor);

  // Back to the main return: the 1120's window is active again.
  HWND b = driver::ActiveChild(frame);
  PostMessageA(frame, WM_COMMAND, ID_CMD_RETURN_TO_MAIN, 0);
  WaitForInputIdle(pi_.hProcess, 60000);
  for (int i = 0; i < 100 && driver::ActiveChild(frame) == b; ++i) Sleep(100);
  EXPECT_NE(b, driver::ActiveChild(frame)) << "still on B";
  EXPECT_TRUE(IsWindow(main));
  EXPECT_EQ(nullptr, Dialog()) << driver::Describe(Dialog());

  EXPECT_TRUE(SaveAndEnd(frame)) << "the program did not end after saving";
}

// Held for the camera (framework/tests/screenshot.sh): B's form window after
// the switch, over the 1120's; with TD_LINKED_SHOT=menu the 1120's File menu
// dropped before it, the switch offered; with TD_LINKED_SHOT=back the frame
// after the return to the main return.
class Screenshot : public LinkedReturnsDriverTest {};

TEST_F(Screenshot, TheAttachedReturnBAfterTheSwitch) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  const char* shot = getenv("TD_LINKED_SHOT");
  HWND frame = Open("LINKEDSHOT.DAT");
  ASSERT_NE(nullptr, frame);
  if (shot != nullptr && std::string(shot) == "menu") {
    ASSERT_NE(nullptr, OpenMenu(frame, 'f')) << "the File menu did not drop";
  } else {
    ASSERT_NE(nullptr, SwitchToB(frame));
    if (shot != nullptr && std::string(shot) == "back") {
      PostMessageA(frame, WM_COMMAND, ID_CMD_RETURN_TO_MAIN, 0);
      WaitForInputIdle(pi_.hProcess, 60000);
    }
  }
  Sleep(800);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
