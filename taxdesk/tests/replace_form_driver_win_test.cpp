// Starts the real taxdesk.exe on a copy of the sample 990 and replaces
// Schedule A's Part II by its variant, Part III, through Form > Replace with
// Variant...: a value typed into Part II's first line is the first line of
// Part III, which opens at that field, and the saved file holds Part III in
// place of Part II (the ctest step after this one reads it with the file
// reader). Each form's window is captioned with the form's name.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "commands/FormCommandIds.h"
#include "framework/ResourceIds.h"
#include "taxdesk/tests/DriverFixture.h"
#include "taxdesk/tests/DriverWindows.h"

#ifndef TD_SAMPLE_990
#define TD_SAMPLE_990 ""
#endif

namespace {

enum : UINT { kFileSave = 0xE103, kPickList = 1000, kFormList = 1004 };
const char kPickTitle[] = "Replace with Variant";
const char kPartII[] = "Schedule A (Form 990), Part II:";
const char kPartIICaption[] = "Schedule A (Form 990), Part II";
const char kPartIIICaption[] = "Schedule A (Form 990), Part III";

bool Holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
const char kTyped[] = "612500";

int RowContaining(HWND list, const std::string& part) {
  const std::vector<std::string> rows = driver::ListRows(list);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].find(part) != std::string::npos) return static_cast<int>(i);
  return -1;
}

std::string Joined(HWND list) {
  std::string all;
  for (const std::string& r : driver::ListRows(list)) all += r + " | ";
  return all;
}

class ReplaceFormDriverTest : public driver::ProgramTest {
 protected:
  void SetUp() override {
    driver::ProgramTest::SetUp();
    if (!IsSkipped() && GetFileAttributesA(TD_SAMPLE_990) == INVALID_FILE_ATTRIBUTES)
      GTEST_SKIP() << "the 990 sample is not built";
  }
  // Posts the command; the dialog of the title once its list is filled.
  HWND OpenDialog(HWND frame, UINT command, const char* title, int list) {
    PostMessageA(frame, WM_COMMAND, command, 0);
    HWND dialog = driver::WaitForWindow(pi_, "#32770", title);
    if (dialog == nullptr) return nullptr;
    for (int i = 0; i < 100 && SendMessageA(GetDlgItem(dialog, list), LB_GETCOUNT, 0, 0) <= 0; ++i) Sleep(100);
    return dialog;
  }
  bool WaitGone(HWND w) {
    for (int i = 0; i < 200 && IsWindow(w) && IsWindowVisible(w); ++i) Sleep(100);
    return !IsWindow(w) || !IsWindowVisible(w);
  }
  void PressOk(HWND dialog) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  }
  // Show Forms with Part II selected; Part II's window, its first line typed.
  HWND OpenPartIIAndType(HWND frame) {
    HWND before = driver::ActiveChild(frame);
    HWND dialog = OpenDialog(frame, ID_CMD_SHOW_FORMS, "Show Forms", kFormList);
    if (dialog == nullptr) return nullptr;
    HWND list = GetDlgItem(dialog, kFormList);
    const int row = RowContaining(list, kPartII);
    EXPECT_GE(row, 0) << Joined(list);
    if (row < 0) return nullptr;
    SendMessageA(list, LB_SETSEL, TRUE, row);
    PressOk(dialog);
    if (!WaitGone(dialog)) return nullptr;
    HWND editor = driver::NewEditor(frame, before);
    if (editor == nullptr) return nullptr;
    SendMessageA(editor, EM_SETSEL, 0, -1);
    for (const char* c = kTyped; *c != 0; ++c) SendMessageA(editor, WM_CHAR, static_cast<unsigned char>(*c), 1);
    SendMessageA(editor, WM_KEYDOWN, VK_TAB, 1);
    WaitForInputIdle(pi_.hProcess, 10000);
    return driver::ActiveChild(frame);
  }
  // Form > Replace with Variant...: the pick list once its list is filled.
  HWND OpenVariants(HWND frame) { return OpenDialog(frame, ID_CMD_REPLACE_FORM, kPickTitle, kPickList); }
};

TEST_F(ReplaceFormDriverTest, PartIIReplacedByPartIIIKeepsTheTypedYearsAndIsSaved) {
  HWND frame = OpenInFormView("REPLACED.DAT", TD_SAMPLE_990);
  ASSERT_NE(nullptr, frame) << "no form window";
  HWND first = driver::ActiveChild(frame);
  HWND partII = OpenPartIIAndType(frame);
  ASSERT_NE(nullptr, partII) << "Part II did not open";
  // Each form window is captioned with its form's name.
  const std::string firstCaption = driver::WindowText(first);
  EXPECT_FALSE(firstCaption.empty()) << "the first form's window has no caption";
  EXPECT_FALSE(Holds(firstCaption, kPartIICaption)) << firstCaption;
  EXPECT_TRUE(Holds(driver::WindowText(partII), kPartIICaption)) << driver::WindowText(partII);
  EXPECT_FALSE(Holds(driver::WindowText(partII), kPartIIICaption)) << driver::WindowText(partII);

  // A cancelled pick leaves Part II where it was.
  HWND dialog = OpenVariants(frame);
  ASSERT_NE(nullptr, dialog) << "no pick list of variants";
  EXPECT_EQ(1u, driver::ListRows(GetDlgItem(dialog, kPickList)).size()) << Joined(GetDlgItem(dialog, kPickList));
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitGone(dialog));
  EXPECT_TRUE(IsWindow(partII));
  EXPECT_EQ(partII, driver::ActiveChild(frame));

  dialog = OpenVariants(frame);
  ASSERT_NE(nullptr, dialog);
  HWND list = GetDlgItem(dialog, kPickList);
  const int row = RowContaining(list, "Part III");
  ASSERT_GE(row, 0) << Joined(list);
  EXPECT_EQ(1u, driver::ListRows(list).size()) << "the form itself is no variant of itself: " << Joined(list);
  // Part III's name is longer than the list is wide: the list scrolls to its end.
  RECT client = {};
  GetClientRect(list, &client);
  EXPECT_GT(SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0), client.right) << driver::ListRows(list)[0];
  SendMessageA(list, LB_SETCURSEL, row, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kPickList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  PressOk(dialog);
  ASSERT_TRUE(WaitGone(dialog)) << "the pick list stayed open";

  // Part III is the active window, on its first line, which holds the
  // value typed into Part II's; Part II's window is gone.
  HWND editor = driver::NewEditor(frame, partII);
  ASSERT_NE(nullptr, editor) << "no window for Part III";
  EXPECT_NE(partII, driver::ActiveChild(frame));
  EXPECT_FALSE(IsWindow(partII)) << "Part II's window stayed";
  EXPECT_EQ(kTyped, driver::Digits(driver::ControlText(editor))) << driver::ControlText(editor);
  EXPECT_TRUE(Holds(driver::WindowText(driver::ActiveChild(frame)), kPartIIICaption))
      << driver::WindowText(driver::ActiveChild(frame));
  EXPECT_EQ(firstCaption, driver::WindowText(first)) << "the other form's caption changed";

  // Replace with Variant is there for Part III too (back to Part II).
  dialog = OpenVariants(frame);
  ASSERT_NE(nullptr, dialog);
  const std::vector<std::string> back = driver::ListRows(GetDlgItem(dialog, kPickList));
  ASSERT_EQ(1u, back.size()) << Joined(GetDlgItem(dialog, kPickList));
  EXPECT_NE(std::string::npos, back[0].find("Part II")) << back[0];
  EXPECT_EQ(std::string::npos, back[0].find("Part III")) << back[0];
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitGone(dialog));

  EXPECT_TRUE(SaveAndEnd(frame)) << "the program did not end after saving";
}

// Held for the camera (framework/tests/screenshot.sh): the pick list of
// Part II's variants over Part II's window, with TD_REPLACE_SHOT=replaced
// Part III's window after the pick, or with TD_REPLACE_SHOT=windows the
// Window menu dropped over the two forms' windows.
class Screenshot : public ReplaceFormDriverTest {};

TEST_F(Screenshot, TheVariantPick) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  const char* shot = getenv("TD_REPLACE_SHOT");
  const bool replaced = shot != nullptr && std::string(shot) == "replaced";
  const bool windows = shot != nullptr && std::string(shot) == "windows";
  HWND frame = OpenInFormView("REPLACEDSHOT.DAT", TD_SAMPLE_990);
  ASSERT_NE(nullptr, frame);
  HWND partII = OpenPartIIAndType(frame);
  ASSERT_NE(nullptr, partII);
  if (windows) {
    ASSERT_NE(nullptr, OpenMenu(frame, 'w')) << "the Window menu did not drop";
    Sleep(800);
    camera.Shoot();
    TerminateProcess(pi_.hProcess, 0);
    return;
  }
  HWND dialog = OpenVariants(frame);
  ASSERT_NE(nullptr, dialog);
  HWND list = GetDlgItem(dialog, kPickList);
  const int row = RowContaining(list, "Part III");
  ASSERT_GE(row, 0);
  SendMessageA(list, LB_SETCURSEL, row, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kPickList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  if (replaced) {
    PressOk(dialog);
    ASSERT_NE(nullptr, driver::NewEditor(frame, partII));
  }
  Sleep(800);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
