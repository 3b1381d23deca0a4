// Starts the real taxdesk.exe on a copy of the sample 1120 and works its
// form chooser from outside: the named entries indented by level, an entry
// and a form row each opening their form (the current row of the next
// opening), and the delete button's question.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/ShellIds.h"
#include "framework/ResourceIds.h"
#include "taxdesk/tests/DriverFixture.h"
#include "taxdesk/tests/DriverWindows.h"

namespace {

using driver::FindControl;
using driver::WindowText;

const char kChooserTitle[] = "Choose a Form";
enum : UINT {
  kFormView = 21001,
  kChooseEntry = 24130,
  kChooseForm = 24131,
  kAccept = 24000,
  kDeleteForm = 24001,
  kFormsView = 24002,
  kEntriesView = 24003,
  kList = 24004,
  kClose = 24009,
};
const char kDepreciation[] = "    Deductions/Depreciation and amortization";
const char kForm4562[] = "Form 4562";
const char kScheduleL[] = "Schedule L";



int RowStarting(HWND list, const std::string& start) {
  const std::vector<std::string> rows = driver::ListRows(list);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].compare(0, start.size(), start) == 0) return static_cast<int>(i);
  return -1;
}

int RowContaining(HWND list, const std::string& part) {
  const std::vector<std::string> rows = driver::ListRows(list);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].find(part) != std::string::npos) return static_cast<int>(i);
  return -1;
}

void Click(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class ChooserDriverTest : public driver::ProgramTest {
 protected:
  // Starts the program on a copy of the sample; its frame once a form window is up.
  HWND Open(const char* name) { return OpenInFormView(name); }

  // Opens the chooser with the command; the dialog once its list is filled.
  HWND OpenChooser(HWND frame, UINT command) {
    PostMessageA(frame, WM_COMMAND, command, 0);
    HWND dialog = driver::WaitForWindow(pi_, "#32770", kChooserTitle);
    if (dialog == nullptr) return nullptr;
    for (int i = 0; i < 100 && SendMessageA(GetDlgItem(dialog, kList), LB_GETCOUNT, 0, 0) <= 0; ++i) Sleep(100);
    return dialog;
  }
  bool WaitGone(HWND w) {
    for (int i = 0; i < 200 && IsWindow(w) && IsWindowVisible(w); ++i) Sleep(100);
    return !IsWindow(w) || !IsWindowVisible(w);
  }
  // Picks the row in the open chooser and accepts it.
  void AcceptRow(HWND dialog, int row) {
    ASSERT_GE(row, 0);
    SendMessageA(GetDlgItem(dialog, kList), LB_SETCURSEL, row, 0);
    Click(dialog, kAccept);
    ASSERT_TRUE(WaitGone(dialog)) << "the chooser stayed open";
  }

};

TEST_F(ChooserDriverTest, ANamedEntryOrAFormRowOpensItsFormAndDeleteAsksFirst) {
  HWND frame = Open("CHOOSER.DAT");
  ASSERT_NE(nullptr, frame) << "no form window";

  // The named entries, indented by their level.
  HWND dialog = OpenChooser(frame, kChooseEntry);
  ASSERT_NE(nullptr, dialog) << "no chooser";
  EXPECT_EQ(BST_CHECKED, SendMessageA(GetDlgItem(dialog, kEntriesView), BM_GETCHECK, 0, 0));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kDeleteForm)));
  HWND list = GetDlgItem(dialog, kList);
  const std::vector<std::string> rows = driver::ListRows(list);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ("    Income/Gross receipts or sales", rows[0]);
  EXPECT_EQ("        Income/Other income", rows[2]) << "level 2: eight blanks";
  ASSERT_NO_FATAL_FAILURE(AcceptRow(dialog, RowStarting(list, kDepreciation)));

  // The forms view: the entry's form is the active window's, the current row.
  dialog = OpenChooser(frame, kChooseForm);
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(BST_CHECKED, SendMessageA(GetDlgItem(dialog, kFormsView), BM_GETCHECK, 0, 0));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kDeleteForm)));
  list = GetDlgItem(dialog, kList);
  const int depreciation = RowContaining(list, kForm4562);
  ASSERT_GE(depreciation, 0) << "the sample's Form 4562 is listed";
  EXPECT_EQ(depreciation, SendMessageA(list, LB_GETCURSEL, 0, 0)) << "the entry opened its form";
  EXPECT_EQ("Form 1120, page 1", driver::ListRows(list)[0]);
  EXPECT_EQ(0u, driver::ListRows(list)[depreciation].find("    Form 1120, page 1 - ")) << "a child of the main form";
  // A form row accepted opens that form.
  ASSERT_NO_FATAL_FAILURE(AcceptRow(dialog, RowContaining(list, kScheduleL)));
  dialog = OpenChooser(frame, kChooseForm);
  ASSERT_NE(nullptr, dialog);
  list = GetDlgItem(dialog, kList);
  EXPECT_EQ(RowContaining(list, kScheduleL), SendMessageA(list, LB_GETCURSEL, 0, 0));

  // Delete asks first; answered No, the form stays and the chooser stays open.
  SendMessageA(list, LB_SETCURSEL, depreciation, 0);
  const LRESULT before = SendMessageA(list, LB_GETCOUNT, 0, 0);
  Click(dialog, kDeleteForm);
  HWND question = nullptr;
  for (int i = 0; i < 100 && question == nullptr; ++i) {
    HWND found = driver::FindWindowOf(pi_.dwProcessId, "#32770", "Delete Form");
    if (found != nullptr && GetDlgItem(found, IDNO) != nullptr) question = found;
    else Sleep(100);
  }
  ASSERT_NE(nullptr, question) << "the delete question";
  EXPECT_NE(std::string::npos, driver::ControlText(GetDlgItem(question, 1002)).find(kForm4562));
  Sleep(300);
  PostMessageA(GetDlgItem(question, IDNO), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitGone(question));
  EXPECT_TRUE(IsWindowVisible(dialog)) << "the chooser stays open";
  EXPECT_EQ(before, SendMessageA(list, LB_GETCOUNT, 0, 0));
  EXPECT_EQ(depreciation, RowContaining(list, kForm4562));
  Click(dialog, kClose);
  ASSERT_TRUE(WaitGone(dialog));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(pi_.hProcess, 0)) << "the program runs on";
}

// Held for the camera (framework/tests/screenshot.sh): the chooser's forms
// view over the sample.
class Screenshot : public ChooserDriverTest {};

TEST_F(Screenshot, TheFormChooser) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  HWND frame = Open("CHOOSERSHOT.DAT");
  ASSERT_NE(nullptr, frame);
  HWND dialog = OpenChooser(frame, kChooseForm);
  ASSERT_NE(nullptr, dialog);
  Sleep(500);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
