// Starts the real taxdesk.exe on a copy of the sample 1120 and adds a form
// through Form > Add Form...: the pick list offers Form 4562 (the sample
// already holds one copy), the chosen form opens in a window of its own,
// a value typed there is the new copy's, and the saved file holds both
// copies (the ctest step after this one reads it with the file reader).
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "taxdesk/tests/DriverFixture.h"
#include "taxdesk/tests/DriverWindows.h"

namespace {

enum : UINT { kAddForm = 24108, kFileSave = 0xE103, kPickList = 1000, kPickDescription = 1002 };
const char kPickTitle[] = "Add Form";
const char kForm4562[] = "Form 4562, Depreciation and Amortization";
const char kActivity[] = "Equipment leasing";

std::string RowText(HWND list, LRESULT i) {
  // Another process's list text is read wide: Wine answers the narrow
  // request across processes with its first character only.
  wchar_t wide[512] = L"";
  if (SendMessageW(list, LB_GETTEXTLEN, i, 0) < 511) SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(wide));
  char text[1024] = "";
  WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
  return text;
}

int RowOf(HWND list, const std::string& text) {
  const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if (RowText(list, i) == text) return static_cast<int>(i);
  return -1;
}

class AddFormDriverTest : public driver::ProgramTest {
 protected:
  // Opens the pick list; the dialog once its list is filled.
  HWND OpenPick(HWND frame) {
    PostMessageA(frame, WM_COMMAND, kAddForm, 0);
    HWND dialog = driver::WaitForWindow(pi_, "#32770", kPickTitle);
    if (dialog == nullptr) return nullptr;
    for (int i = 0; i < 100 && SendMessageA(GetDlgItem(dialog, kPickList), LB_GETCOUNT, 0, 0) <= 0; ++i) Sleep(100);
    return dialog;
  }
  // Selects the row as a click does: the selection, then its notice.
  void Select(HWND dialog, int row) {
    HWND list = GetDlgItem(dialog, kPickList);
    SendMessageA(list, LB_SETCURSEL, row, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kPickList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  }
  void SaveAndClose(HWND frame) {
    EXPECT_TRUE(SaveAndEnd(frame)) << "the program did not end after saving";
  }
};

TEST_F(AddFormDriverTest, AFormPickedOpensItsNewCopyWhichIsSaved) {
  HWND frame = OpenInFormView("ADDFORM.DAT");
  ASSERT_NE(nullptr, frame) << "no form window";
  HWND before = driver::ActiveChild(frame);
  const int windows = driver::FormWindowCount(frame);

  HWND dialog = OpenPick(frame);
  ASSERT_NE(nullptr, dialog) << "no pick list";
  HWND list = GetDlgItem(dialog, kPickList);
  const int row = RowOf(list, kForm4562);
  ASSERT_GE(row, 0) << "Form 4562 takes another copy";
  EXPECT_LT(RowOf(list, "Form 1120"), 0) << "one copy of the main form only";
  Select(dialog, row);
  EXPECT_EQ("F4562", driver::ControlText(GetDlgItem(dialog, kPickDescription)));
  PostMessageA(dialog, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  for (int i = 0; i < 200 && IsWindow(dialog); ++i) Sleep(100);
  ASSERT_FALSE(IsWindow(dialog)) << "the pick list stayed open";

  // The new copy's window is the active one, on its first field, empty.
  HWND editor = driver::NewEditor(frame, before);
  ASSERT_NE(nullptr, editor) << "no window for the new form";
  EXPECT_EQ(windows + 1, driver::FormWindowCount(frame));
  EXPECT_EQ("", driver::ControlText(editor)) << "the new copy starts blank";
  SendMessageA(editor, EM_SETSEL, 0, -1);
  for (const char* c = kActivity; *c != 0; ++c) SendMessageA(editor, WM_CHAR, static_cast<unsigned char>(*c), 1);
  SendMessageA(editor, WM_KEYDOWN, VK_TAB, 1);
  WaitForInputIdle(pi_.hProcess, 10000);
  SaveAndClose(frame);
}

// Held for the camera (framework/tests/screenshot.sh): the new Form 4562's
// window after the pick.
class Screenshot : public AddFormDriverTest {};

TEST_F(Screenshot, TheAddedForm) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  HWND frame = OpenInFormView("ADDFORMSHOT.DAT");
  ASSERT_NE(nullptr, frame);
  HWND before = driver::ActiveChild(frame);
  HWND dialog = OpenPick(frame);
  ASSERT_NE(nullptr, dialog);
  const int row = RowOf(GetDlgItem(dialog, kPickList), kForm4562);
  ASSERT_GE(row, 0);
  Select(dialog, row);
  PostMessageA(dialog, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  HWND editor = driver::NewEditor(frame, before);
  ASSERT_NE(nullptr, editor);
  // Typed at once: the window's activation, arriving while the keys come,
  // keeps what was typed.
  for (const char* c = kActivity; *c != 0; ++c) SendMessageA(editor, WM_CHAR, static_cast<unsigned char>(*c), 1);
  EXPECT_EQ(kActivity, driver::ControlText(editor));
  Sleep(800);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
