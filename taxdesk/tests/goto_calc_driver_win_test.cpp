// Starts the real taxdesk.exe on a copy of the sample 1120 and works, from
// outside, the go-to list of the library's named lines, Show Forms opening
// two forms at once, and the review panel.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/ShellIds.h"
#include "commands/FormCommandIds.h"
#include "framework/ResourceIds.h"
#include "taxdesk/tests/DriverFixture.h"
#include "taxdesk/tests/DriverWindows.h"

namespace {

const char kGoToTitle[] = "Go to Line";
enum : UINT { kZoomKey = 12420, kFitKey = 12421 };  // the zoom values' keys in the program's section
enum : UINT { kPanelList = 11308, kPanelCaption = 11313, kLineList = 1004, kChooseForm = 24131, kChooserList = 24004, kChooserClose = 24009 };


int RowContaining(HWND list, const std::string& part) {
  const std::vector<std::string> rows = driver::ListRows(list);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].find(part) != std::string::npos) return static_cast<int>(i);
  return -1;
}

struct PanelSearch {
  DWORD pid;
  HWND found;
};

// A shown top-level window of the process holding the list panel's list.
BOOL CALLBACK FindListPanel(HWND w, LPARAM lParam) {
  auto* s = reinterpret_cast<PanelSearch*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == s->pid && IsWindowVisible(w) && driver::FindControl(w, kPanelList) != nullptr) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

// The frame's MDI children.
int ChildCount(HWND frame) {
  int n = 0;
  HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
  for (HWND c = client ? GetWindow(client, GW_CHILD) : nullptr; c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) ++n;
  return n;
}

class GoToCalcDriverTest : public driver::ProgramTest {
 protected:
  // Posts the command; the dialog of the title once its list (if any) is filled.
  HWND OpenDialog(HWND frame, UINT command, const char* title, int list) {
    PostMessageA(frame, WM_COMMAND, command, 0);
    HWND dialog = driver::WaitForWindow(pi_, "#32770", title);
    if (dialog == nullptr || list == 0) return dialog;
    for (int i = 0; i < 100 && SendMessageA(GetDlgItem(dialog, list), LB_GETCOUNT, 0, 0) <= 0; ++i) Sleep(100);
    return dialog;
  }
  bool WaitGone(HWND w) {
    for (int i = 0; i < 200 && IsWindow(w) && IsWindowVisible(w); ++i) Sleep(100);
    return !IsWindow(w) || !IsWindowVisible(w);
  }
  // Selects the row holding the text and presses OK.
  void PickRow(HWND dialog, int list, const std::string& part) {
    const int row = RowContaining(GetDlgItem(dialog, list), part);
    std::string all;
    for (const std::string& r : driver::ListRows(GetDlgItem(dialog, list))) all += r + "|";
    ASSERT_GE(row, 0) << part << " in " << all;
    SendMessageA(GetDlgItem(dialog, list), LB_SETCURSEL, row, 0);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    ASSERT_TRUE(WaitGone(dialog)) << "the dialog stayed open";
  }
  // Show Forms with Schedule L and Form 4562 selected.
  // `opened`: how many of the two have no window yet.
  void ShowTwoForms(HWND frame, int opened) {
    const int before = ChildCount(frame);
    HWND dialog = OpenDialog(frame, ID_CMD_SHOW_FORMS, "Show Forms", kLineList);
    ASSERT_NE(nullptr, dialog) << "no form list";
    HWND list = GetDlgItem(dialog, kLineList);
    for (const char* form : {"Schedule L", "Form 4562"}) {
      const int row = RowContaining(list, form);
      ASSERT_GE(row, 0) << form;
      SendMessageA(list, LB_SETSEL, TRUE, row);
    }
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    ASSERT_TRUE(WaitGone(dialog));
    for (int i = 0; i < 100 && ChildCount(frame) < before + opened; ++i) Sleep(100);
  }
  // Tools > Review List; the panel's frame.
  HWND OpenReviewPanel(HWND frame) {
    PostMessageA(frame, WM_COMMAND, ID_CMD_REVIEW_LIST, 0);
    PanelSearch search = {pi_.dwProcessId, nullptr};
    for (int i = 0; i < 200 && search.found == nullptr; ++i) {
      EnumWindows(FindListPanel, reinterpret_cast<LPARAM>(&search));
      if (search.found == nullptr) Sleep(100);
    }
    return search.found;
  }
  // The active form window's form: the form chooser's current row.
  std::string ActiveForm(HWND frame) {
    HWND chooser = OpenDialog(frame, kChooseForm, "Choose a Form", kChooserList);
    if (chooser == nullptr) return "no chooser";
    HWND list = GetDlgItem(chooser, kChooserList);
    const LRESULT row = SendMessageA(list, LB_GETCURSEL, 0, 0);
    const std::vector<std::string> rows = driver::ListRows(list);
    PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(kChooserClose, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(chooser, kChooserClose)));
    WaitGone(chooser);
    return row >= 0 && static_cast<size_t>(row) < rows.size() ? rows[row] : std::string("no row");
  }
};

TEST_F(GoToCalcDriverTest, ANamedLineOpensItsFormSelectedFormsShowAndTheReviewPanelOpens) {
  HWND frame = OpenInFormView("GOTO.DAT");
  ASSERT_NE(nullptr, frame) << "no form window";

  // The library's named lines, indented by level; one of a form the sample holds.
  HWND dialog = OpenDialog(frame, ID_CMD_GO_TO_LINE, kGoToTitle, kLineList);
  ASSERT_NE(nullptr, dialog) << "no go-to list";
  const std::vector<std::string> rows = driver::ListRows(GetDlgItem(dialog, kLineList));
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ("    Income/Gross receipts or sales", rows[0]);
  EXPECT_EQ("        Income/Other income", rows[2]);
  ASSERT_NO_FATAL_FAILURE(PickRow(dialog, kLineList, "Depreciation and amortization"));
  EXPECT_NE(std::string::npos, ActiveForm(frame).find("Form 4562")) << ActiveForm(frame);

  // Cancel changes nothing; a line of the main form opens it.
  dialog = OpenDialog(frame, ID_CMD_GO_TO_LINE, kGoToTitle, kLineList);
  ASSERT_NE(nullptr, dialog);
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitGone(dialog));
  EXPECT_NE(std::string::npos, ActiveForm(frame).find("Form 4562"));
  dialog = OpenDialog(frame, ID_CMD_GO_TO_LINE, kGoToTitle, kLineList);
  ASSERT_NE(nullptr, dialog);
  ASSERT_NO_FATAL_FAILURE(PickRow(dialog, kLineList, "Gross receipts or sales"));
  EXPECT_EQ(0u, ActiveForm(frame).find("Form 1120, page 1"));

  // Show Forms: two forms selected are shown, the last in list order active.
  ASSERT_NO_FATAL_FAILURE(ShowTwoForms(frame, 1));
  const std::string last = ActiveForm(frame);
  EXPECT_TRUE(last.find("Schedule L") != std::string::npos || last.find("Form 4562") != std::string::npos) << last;

  // The review panel floats in its own frame with the review's list.
  HWND panel = OpenReviewPanel(frame);
  ASSERT_NE(nullptr, panel) << "no review panel";
  EXPECT_NE(std::string::npos, driver::ControlText(driver::FindControl(panel, kPanelCaption)).find("The review lists no error."))
      << "the sample's review lists no error";
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(pi_.hProcess, 0)) << "the program runs on";
}

// Zoom All at 120% over the form windows Show Forms opened: the zoom and the fit flag are
// kept in the program's INI file at once, and stay after the return is
// saved and the program closed (the ctest step after this one reads the
// file with configparser).
TEST_F(GoToCalcDriverTest, ZoomAllIsKeptInTheProgramsIniFile) {
  HWND frame = OpenInFormView("ZOOM.DAT");
  ASSERT_NE(nullptr, frame) << "no form window";
  ASSERT_NO_FATAL_FAILURE(ShowTwoForms(frame, 2));
  const int windows = ChildCount(frame);
  EXPECT_GE(windows, 2);
  const std::string section = driver::ProgramString(TD_PROGRAM_EXE, IDS_SECTION_PROGRAM);
  const std::string zoomKey = driver::ProgramString(TD_PROGRAM_EXE, kZoomKey);
  const std::string fitKey = driver::ProgramString(TD_PROGRAM_EXE, kFitKey);
  ASSERT_FALSE(section.empty() || zoomKey.empty() || fitKey.empty());
  auto read = [&](const std::string& key) {
    char value[32] = "";
    GetPrivateProfileStringA(section.c_str(), key.c_str(), "(none)", value, sizeof value, ini_.c_str());
    return std::string(value);
  };
  EXPECT_EQ("(none)", read(zoomKey));
  SendMessageA(frame, WM_COMMAND, ID_CMD_ZOOM_ALL_FIRST + 3, 0);  // 120%
  EXPECT_EQ("120", read(zoomKey));
  EXPECT_EQ("0", read(fitKey));
  EXPECT_EQ(windows, ChildCount(frame)) << "every window stays";

  EXPECT_TRUE(SaveAndEnd(frame)) << "the program did not end after saving";
  const std::string out = TD_DRIVER_OUT;
  EXPECT_TRUE(CopyFileA(ini_.c_str(), (out + "\\zoom.ini").c_str(), FALSE));
  std::ofstream(out + "\\zoom.expect", std::ios::binary | std::ios::trunc)
      << section << "\n" << zoomKey << "=120\n" << fitKey << "=0\n";
}

// Held for the camera (framework/tests/screenshot.sh): two forms opened
// through Show Forms, zoomed to 120% and tiled, and the review panel.
class Screenshot : public GoToCalcDriverTest {};

TEST_F(Screenshot, TwoZoomedFormsAndTheReviewPanel) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  HWND frame = OpenInFormView("REVIEWSHOT.DAT");
  ASSERT_NE(nullptr, frame);
  ASSERT_NO_FATAL_FAILURE(ShowTwoForms(frame, 2));
  SendMessageA(frame, WM_COMMAND, ID_CMD_ZOOM_ALL_FIRST + 3, 0);  // 120%
  SendMessageA(frame, WM_COMMAND, ID_WINDOW_TILE_VERT, 0);
  ASSERT_NE(nullptr, OpenReviewPanel(frame));
  Sleep(800);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
