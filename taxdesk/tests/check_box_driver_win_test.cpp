// Starts the real taxdesk.exe (the build that also reads the check-box test
// library) on a copy of that library's sample: its worksheet's boxes 2 and 3
// are ticked by their rules once the return is open. A key on a calculated
// box changes nothing and shows a tip; with box 2's override on, Space
// unticks it; the preparer's box 4 ticks. Saved (CHECKS1.DAT), then box 2's
// override turned off: the box clears and the calculation ticks it again
// (saved as CHECKBOX.DAT). check_boxes.py reads both files.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "taxdesk/tests/DriverFixture.h"

#ifndef TD_BOXES_PROGRAM
#define TD_BOXES_PROGRAM ""
#endif
#ifndef TD_BOXES_RETURN
#define TD_BOXES_RETURN ""
#endif

namespace {

using driver::ActiveChild;
using driver::ControlText;
using driver::VisibleEditor;

enum : UINT { kGoTo = 3031, kToggleSwitch = 10013, kFileSave = 0xE103, kCheckCell = 0x7F03 };
const char kTipClass[] = "TdTipWindow";
// The worksheet's fields in the order of its form source.
constexpr WPARAM kFieldAmount = 2, kFieldBigAmount = 3, kFieldAnyAmount = 4, kFieldTicked = 5;

class CheckBoxDriverTest : public driver::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped()) return;
    if (GetFileAttributesA(TD_BOXES_PROGRAM) == INVALID_FILE_ATTRIBUTES ||
        GetFileAttributesA(TD_BOXES_RETURN) == INVALID_FILE_ATTRIBUTES)
      GTEST_SKIP() << "the program with the check-box test library is not built";
  }
  HWND Open(const char* name) {
    WritePrivateProfileStringA("Field Entry", "SideButtons", "1", ini_.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str());
    HWND frame = OpenInFormView(name, TD_BOXES_RETURN, TD_BOXES_PROGRAM);
    if (frame == nullptr) return nullptr;
    HWND child = ActiveChild(frame);
    HWND editor = child != nullptr ? VisibleEditor(child) : nullptr;
    view_ = editor != nullptr ? GetParent(editor) : nullptr;
    return view_ != nullptr ? frame : nullptr;
  }
  // The box's cell once the view stands on it.
  HWND Box(WPARAM field) {
    SendMessageA(view_, kGoTo, field, 0);
    WaitForInputIdle(pi_.hProcess, 5000);
    return driver::FindControl(view_, kCheckCell);
  }
  // The box's shown state ("X" ticked), polled while idle work runs.
  std::string WaitForBox(WPARAM field, const std::string& want) {
    std::string seen;
    for (int i = 0; i < 100; ++i) {
      WaitForInputIdle(pi_.hProcess, 1000);
      HWND box = Box(field);
      seen = box != nullptr ? ControlText(box) : "(no box)";
      if (seen == want) break;
      Sleep(100);
    }
    return seen;
  }
  void Press(HWND box, char key) {
    SendMessageA(box, WM_CHAR, static_cast<unsigned char>(key), 1);
    WaitForInputIdle(pi_.hProcess, 5000);
  }
  bool TipShown() { return driver::FindWindowOf(pi_.dwProcessId, kTipClass) != nullptr; }
  void Save(HWND frame) {
    PostMessageA(frame, WM_COMMAND, kFileSave, 0);
    WaitForInputIdle(pi_.hProcess, 60000);
    Sleep(500);
  }

  HWND view_ = nullptr;
};

TEST_F(CheckBoxDriverTest, ACalculatedBoxChangesOnlyWithItsOverrideAndClearsWhenItGoesOff) {
  HWND frame = Open("CHECKBOX.DAT");
  ASSERT_NE(nullptr, frame) << "no form view";
  EXPECT_EQ("X", WaitForBox(kFieldBigAmount, "X")) << "an amount over 1,000 ticks box 2";
  EXPECT_EQ("X", WaitForBox(kFieldAnyAmount, "X"));

  // Box 3 has no override: Space and X change nothing.
  HWND box = Box(kFieldAnyAmount);
  ASSERT_NE(nullptr, box);
  Press(box, ' ');
  Press(box, 'X');
  EXPECT_EQ("X", ControlText(box));
  // Box 2 refuses too, saying why, until its override is on.
  box = Box(kFieldBigAmount);
  ASSERT_NE(nullptr, box);
  Press(box, ' ');
  EXPECT_EQ("X", ControlText(box));
  EXPECT_TRUE(TipShown()) << "the calculated box says how to change it";
  SendMessageA(view_, WM_COMMAND, kToggleSwitch, 0);
  box = Box(kFieldBigAmount);
  ASSERT_NE(nullptr, box);
  Press(box, ' ');
  EXPECT_EQ("", ControlText(box)) << "unticked under the override";
  box = Box(kFieldTicked);
  ASSERT_NE(nullptr, box);
  Press(box, ' ');
  EXPECT_EQ("X", ControlText(box)) << "the preparer's box";
  // Another amount: the calculation keeps the overridden box as it is.
  SendMessageA(view_, kGoTo, kFieldAmount, 0);
  HWND editor = VisibleEditor(view_);
  ASSERT_NE(nullptr, editor);
  SendMessageA(editor, EM_SETSEL, 0, -1);
  for (char c : std::string("3000")) SendMessageA(editor, WM_CHAR, static_cast<unsigned char>(c), 1);
  SendMessageA(editor, WM_KEYDOWN, VK_TAB, 1);
  WaitForInputIdle(pi_.hProcess, 5000);
  EXPECT_EQ("", WaitForBox(kFieldBigAmount, ""));
  Save(frame);
  const std::string saved = std::string(TD_DRIVER_OUT) + "\\CHECKBOX.DAT";
  const std::string first = std::string(TD_DRIVER_OUT) + "\\CHECKS1.DAT";
  ASSERT_TRUE(CopyFileA(saved.c_str(), first.c_str(), FALSE));

  // The override off: cleared, then ticked again by the calculation.
  Box(kFieldBigAmount);
  SendMessageA(view_, WM_COMMAND, kToggleSwitch, 0);
  EXPECT_EQ("X", WaitForBox(kFieldBigAmount, "X")) << "calculated again";
  Save(frame);
}

// Held for the camera (framework/tests/screenshot.sh): box 2 open with its
// override on and unticked.
class Screenshot : public CheckBoxDriverTest {};

TEST_F(Screenshot, AnOverriddenBox) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  HWND frame = Open("BOXSHOT.DAT");
  ASSERT_NE(nullptr, frame) << "no form view";
  SendMessageA(frame, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  SetForegroundWindow(frame);
  WaitForBox(kFieldBigAmount, "X");
  SendMessageA(view_, WM_COMMAND, kToggleSwitch, 0);
  if (HWND box = Box(kFieldBigAmount)) Press(box, ' ');
  Sleep(800);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
