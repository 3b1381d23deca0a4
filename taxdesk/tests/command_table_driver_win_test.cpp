// The program's command table on a copy of the sample 1120: each command of
// the File, Workspace, Form and Tools menus (and the notes command of Help)
// with its enabled state, check mark and text, read from the running
// program's menu bar after the update handlers ran. The states: the
// workspace shown, the form view with the main form, with two form windows,
// with none, the workspace opened again and left again. The sample's
// library answers page by page (flag 1), so in the workspace the guarded
// form commands are disabled; leaving it brings them back.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>

#include "app/ShellIds.h"
#include "commands/FormCommandIds.h"
#include "commands/LibrarySwitchModule.h"
#include "taxdesk/tests/DriverFixture.h"
#include "taxdesk/tests/DriverMenus.h"
#include "taxdesk/tests/DriverWindows.h"

#ifndef TD_MENU_READER
#define TD_MENU_READER ""
#endif

namespace {

enum : UINT {
  kFormView = 21001,
  kOpenWorkspace = 21003,
  kLastScreen = 21004,
  kBack = 21006,
  kFamilyFirst = 21030,
  kCalculator = 0x5401,
  kReferenceWindow = 25818,
  kFind = 24132,
  kChooseForm = 24131,
  kNamedEntries = 24130,
  kImport = 24201,
  kRemoveLink = 24202,
  kFileSave = 0xE103,
  kPickList = 1000,
};

// The states, in the order the test reaches them.
enum State { kWorkspace, kMainForm, kTwoForms, kNoForm, kWorkspaceAgain, kLeft, kStates };
const char* const kStateNames[kStates] = {"the workspace", "the main form", "two form windows", "no form window",
                                          "the workspace again", "the workspace left"};

struct Row {
  UINT id;
  const char* popup;
  const char* text;  // "" where it follows the active window (checked apart)
  // Per state, in State's order: 0 disabled, 1 enabled, 2 enabled and
  // checked, 3 disabled with the check the last form window left.
  const char* states;
};

// The guarded form commands (delete, highlight, the review list, the check
// review and its reports, the notes) read 0 in both workspace columns.
const Row kRows[] = {
    {ID_CMD_FILE_NEW, "&File", "&New Return...\tCtrl+N", "111111"},
    {ID_FILE_OPEN, "&File", "&Open...\tCtrl+O", "111111"},
    {ID_FILE_CLOSE, "&File", "&Close", "111111"},
    {ID_FILE_SAVE, "&File", "&Save\tCtrl+S", "111111"},
    {ID_FILE_SAVE_AS, "&File", "Save &As...", "111111"},
    {ID_CMD_SWITCH_LIBRARY, "&File", "S&witch to a Linked Return...", "000000"},
    {ID_CMD_DELETE_RETURN, "&File", "&Delete a Linked Return...", "000000"},
    {ID_CMD_LIBRARY_DIALOG, "&File", "Add a Linked &Return...", "000000"},
    {ID_FILE_PRINT, "&File", "&Print...\tCtrl+P", "111111"},
    {ID_CMD_PRINT_ALIGNMENT, "&File", "Print A&lignment Page", "111111"},
    {ID_APP_EXIT, "&File", "E&xit", "111111"},
    {kOpenWorkspace, "W&orkspace", "&Open Workspace", "011101"},
    {kFamilyFirst, "W&orkspace", "&Corporation Information", "111111"},
    {kFamilyFirst + 1, "W&orkspace", "&Income", "111111"},
    {kFamilyFirst + 2, "W&orkspace", "&Interview", "111111"},
    {kFamilyFirst + 3, "W&orkspace", "&Deductions", "111111"},
    {kFamilyFirst + 4, "W&orkspace", "&Tax and Payments", "111111"},
    {kFamilyFirst + 5, "W&orkspace", "&Schedules", "111111"},
    {kFamilyFirst + 6, "W&orkspace", "&Review and Finish", "111111"},
    {kBack, "W&orkspace", "&Back", "000000"},
    {kLastScreen, "W&orkspace", "&Last Screen", "100010"},
    {kFormView, "W&orkspace", "&Form View", "100010"},
    {ID_CMD_ADD_FORM, "For&m", "&Add Form...", "111111"},
    {kChooseForm, "For&m", "C&hoose Form...", "111111"},
    {kNamedEntries, "For&m", "Named &Entries...", "111111"},
    {ID_CMD_SHOW_FORMS, "For&m", "Sho&w Forms...", "111111"},
    {ID_CMD_DELETE_FORM, "For&m", "", "011001"},
    {ID_CMD_REPLACE_FORM, "For&m", "Replace with &Variant...", "000000"},
    {ID_CMD_NEXT_COPY, "For&m", "&Next Copy", "000000"},
    {ID_CMD_PREVIOUS_COPY, "For&m", "&Previous Copy", "000000"},
    {ID_CMD_NEW_COPY, "For&m", "New &Copy", "001000"},
    {ID_CMD_GO_TO_FIELD, "For&m", "Go to F&ield...", "011001"},
    {ID_CMD_GO_TO_LINE, "For&m", "Go to &Line...", "111111"},
    {ID_CMD_GO_TO_LINKED, "For&m", "&Go to", "000000"},
    {ID_CMD_RESTORE_LINKED, "For&m", "&Restore Calculated Value", "000000"},
    {ID_CMD_LINKED_FORM, "For&m", "&Filed Form...", "000000"},
    {ID_CMD_FIND_NEXT_MARKED, "For&m", "Next &Marked Field", "011001"},
    {ID_CMD_RECALC_RETURN, "Calc&ulation", "&Recalculate Return", "111111"},
    {ID_CMD_RECALC_FORM, "Calc&ulation", "Recalculate This &Form", "011001"},
    {ID_CMD_RESTORE_CALC, "Calc&ulation", "Restore &Calculated Value", "000000"},
    {ID_CMD_SHOW_CALC, "Calc&ulation", "&Show Calculation...", "000000"},
    {ID_CMD_HIGHLIGHT, "For&m", "&Highlight Entry Fields", "011101"},
    {ID_CMD_ZOOM_FIRST, "&Zoom", "&60%", "011001"},
    {ID_CMD_ZOOM_FIRST + 2, "&Zoom", "&100%", "022332"},
    {ID_CMD_ZOOM_LAST, "&Zoom", "&200%", "011001"},
    {ID_CMD_ZOOM_FIT, "&Zoom", "Whole &Page", "011001"},
    {ID_CMD_ZOOM_ALL_FIRST, "Zoom &All Forms", "&60%", "011111"},
    {ID_CMD_ZOOM_ALL_FIRST + 2, "Zoom &All Forms", "&100%", "022222"},
    {ID_CMD_ZOOM_ALL_FIT, "Zoom &All Forms", "Whole &Page", "011111"},
    {kCalculator, "&Tools", "&Calculator\tF9", "111111"},
    {kReferenceWindow, "&Tools", "&Reference Window", "111111"},
    {kFind, "&Tools", "&Find...\tCtrl+F", "111111"},
    {ID_CMD_REVIEW_LIST, "&Tools", "Re&view List", "011101"},
    {ID_CMD_CHECK_REVIEW, "&Tools", "Chec&k Review", "011101"},
    {ID_CMD_CHECK_REPORT, "&Tools", "&Print Check Reports...", "011101"},
    {kImport, "&Tools", "&Import Bookkeeping Data...", "000000"},
    {kRemoveLink, "&Tools", "Remove Bookkeeping &Link...", "000000"},
    {ID_CMD_SHOW_NOTES, "&Help", "Release &Notes", "011101"},
};

// The delete command's text follows the active window's form.
const char* const kDeleteTexts[kStates] = {"&Delete Form", "&Delete Form 1120, page 1",
                                           "&Delete Form 4562, Depreciation and Amortization", "&Delete ",
                                           "&Delete ", "&Delete Form 1120, page 1"};

class CommandTableTest : public driver::ProgramTest {
 protected:
  // Compares the menu bar with the state's column of the table.
  void Check(HWND frame, State state) {
    SCOPED_TRACE(kStateNames[state]);
    const std::map<UINT, driver::MenuCommand> table = reader_.Read(pi_, frame);
    ASSERT_FALSE(table.empty()) << "the menu reader did not run";
    for (const Row& row : kRows) {
      const auto found = table.find(row.id);
      if (found == table.end()) {
        ADD_FAILURE() << row.id << " \"" << row.text << "\" is not in the menu";
        continue;
      }
      const driver::MenuCommand& c = found->second;
      const char want = row.states[state];
      EXPECT_EQ(row.popup, c.popup) << row.id << " " << row.text;
      EXPECT_EQ(row.text[0] != 0 ? row.text : kDeleteTexts[state], c.text) << row.id;
      const bool enabled = want == '1' || want == '2', checked = want == '2' || want == '3';
      EXPECT_EQ(enabled, c.enabled) << row.id << " " << c.text << (enabled ? " disabled" : " enabled");
      EXPECT_EQ(checked, c.checked) << row.id << " " << c.text << (checked ? " not checked" : " checked");
    }
  }
  // Waits until the frame holds `n` form windows; false after twenty seconds.
  static bool WaitForChildren(HWND frame, int n) {
    for (int i = 0; i < 200; ++i) {
      if (driver::FormWindowCount(frame) == n) return true;
      Sleep(100);
    }
    return false;
  }
  // Adds a copy of Form 4562 through its pick list; false when it did not open.
  bool AddForm4562(HWND frame) {
    PostMessageA(frame, WM_COMMAND, ID_CMD_ADD_FORM, 0);
    HWND dialog = driver::WaitForWindow(pi_, "#32770", "Add Form");
    if (dialog == nullptr) return false;
    HWND list = GetDlgItem(dialog, kPickList);
    for (int i = 0; i < 100 && SendMessageA(list, LB_GETCOUNT, 0, 0) <= 0; ++i) Sleep(100);
    const std::vector<std::string> rows = driver::ListRows(list);
    int row = -1;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == "Form 4562, Depreciation and Amortization") row = int(i);
    if (row < 0) return false;
    SendMessageA(list, LB_SETCURSEL, row, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kPickList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    PostMessageA(dialog, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    for (int i = 0; i < 200 && IsWindow(dialog); ++i) Sleep(100);
    return !IsWindow(dialog);
  }
  driver::MenuReader reader_{TD_MENU_READER, std::string(TD_DRIVER_OUT) + "\\MENUTABLE.TXT"};
};

TEST_F(CommandTableTest, TheMenuCommandsInTheWorkspaceAndTheFormView) {
  HWND frame = StartOnCopy("CMDTABLE.DAT");
  ASSERT_NE(nullptr, frame);
  ASSERT_EQ("The return at a glance", driver::WaitForScreen(frame, "The return at a glance"));
  ASSERT_NO_FATAL_FAILURE(Check(frame, kWorkspace));

  ASSERT_NE(nullptr, driver::ShowFormView(frame));
  ASSERT_TRUE(WaitForChildren(frame, 1));
  ASSERT_NO_FATAL_FAILURE(Check(frame, kMainForm));

  HWND main = driver::ActiveChild(frame);
  ASSERT_TRUE(AddForm4562(frame));
  ASSERT_NE(nullptr, driver::NewEditor(frame, main)) << "no window for the new form";
  ASSERT_TRUE(WaitForChildren(frame, 2));
  ASSERT_NO_FATAL_FAILURE(Check(frame, kTwoForms));

  // Both windows closed, the document stays open.
  for (int n = 1; n >= 0; --n) {
    PostMessageA(driver::ActiveChild(frame), WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitForChildren(frame, n)) << "a form window stayed";
  }
  ASSERT_NO_FATAL_FAILURE(Check(frame, kNoForm));

  PostMessageA(frame, WM_COMMAND, kOpenWorkspace, 0);
  for (int i = 0; i < 200 && driver::FindControl(frame, 21120) == nullptr; ++i) Sleep(100);
  ASSERT_NE(nullptr, driver::FindControl(frame, 21120)) << "the workspace did not open";
  ASSERT_NO_FATAL_FAILURE(Check(frame, kWorkspaceAgain));

  PostMessageA(frame, WM_COMMAND, kFormView, 0);
  ASSERT_TRUE(driver::WaitForFormView(frame));
  ASSERT_NE(nullptr, driver::VisibleEditor(driver::ActiveChild(frame)));
  ASSERT_NO_FATAL_FAILURE(Check(frame, kLeft));
  EXPECT_EQ(nullptr, driver::FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
}

// Held for the camera (framework/tests/screenshot.sh): the Form menu dropped
// over two form windows, the new Form 4562 active.
class Screenshot : public CommandTableTest {};

TEST_F(Screenshot, TheFormMenuOverTwoFormWindows) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  HWND frame = OpenInFormView("CMDTABLESHOT.DAT");
  ASSERT_NE(nullptr, frame);
  HWND main = driver::ActiveChild(frame);
  ASSERT_TRUE(AddForm4562(frame));
  ASSERT_NE(nullptr, driver::NewEditor(frame, main));
  ASSERT_NE(nullptr, OpenMenu(frame, 'm')) << "the Form menu did not drop";
  Sleep(800);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
