// The real taxdesk.exe on a copy of the sample 1120, driven from outside
// through the workspace's families: each family command shows its screen,
// the entry choice is reached by its code, and no message comes up. The
// Screenshot test holds one screen for the camera.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/ShellIds.h"
#include "taxdesk/tests/DriverFixture.h"

namespace {

using namespace driver;

const char kFrameClass[] = "TaxdeskFrame";
enum : UINT { kFamilyFirst = 21030, kFormView = 21001, kMsgGoToScreen = 4024, kItemList = 21045 };

class ScreensDriver : public ProgramTest {
 protected:
  // The program on a fresh copy of the sample, on its overview.
  void Open(const char* name) {
    frame_ = StartOnCopy(name);
    ASSERT_NE(nullptr, frame_);
    ASSERT_EQ("The return at a glance", WaitForScreen(frame_, "The return at a glance"));
  }
  // Asks the workspace for a screen by its code.
  void GoTo(uint16_t code) {
    HWND title = FindControl(frame_, 21120);
    ASSERT_NE(nullptr, title);
    PostMessageA(GetParent(title), kMsgGoToScreen, code, LPARAM(0xFFFF0000));
  }
  // The workspace's item list, waited for; null after ten seconds.
  HWND WaitForItemList() {
    ControlSearch search = {kItemList, nullptr};
    for (int i = 0; i < 100 && search.found == nullptr; ++i) {
      EnumChildWindows(frame_, FindAnyControl, reinterpret_cast<LPARAM>(&search));
      if (search.found == nullptr) Sleep(100);
    }
    return search.found;
  }
  HWND frame_ = nullptr;
};

TEST_F(ScreensDriver, TheFamiliesShowTheirScreens) {
  ASSERT_NO_FATAL_FAILURE(Open("Screens.DAT"));
  struct Step {
    UINT command;
    const char* title;
    bool formView;  // Form view shown on this screen
  } steps[] = {
      {kFamilyFirst, "Corporation information", false},
      {kFamilyFirst + 1, "Income", true},
      {kFamilyFirst + 3, "Deductions", true},
      {kFamilyFirst + 4, "Tax and payments", true},
      {kFamilyFirst + 5, "Schedules", true},
  };
  for (const Step& s : steps) {
    PostMessageA(frame_, WM_COMMAND, s.command, 0);
    EXPECT_EQ(s.title, WaitForScreen(frame_, s.title)) << s.command;
    Sleep(200);
    EXPECT_EQ(s.formView, FindControl(frame_, kFormView) != nullptr) << s.title;
  }
  // The bookkeeping import offers both programs on the sample (both links
  // allowed); the entry choice and the list print screens come by code.
  PostMessageA(frame_, WM_COMMAND, kFamilyFirst + 1, 0);
  ASSERT_EQ("Income", WaitForScreen(frame_, "Income"));
  EXPECT_NE(nullptr, FindControl(frame_, 21404));
  EXPECT_NE(nullptr, FindControl(frame_, 21405));
  struct Code {
    uint16_t code;
    const char* title;
  } codes[] = {{10402, "What to review"},
               {10704, "Print the return's lists"},
               {10112, "Open last year's return"},
               {10116, "Reference lists"}};
  for (const Code& c : codes) {
    GoTo(c.code);
    EXPECT_EQ(c.title, WaitForScreen(frame_, c.title)) << c.code;
  }
  // The reference item types' buttons, with their bitmap faces' size.
  HWND type = FindControl(frame_, 25750);
  ASSERT_NE(nullptr, type);
  RECT r;
  GetWindowRect(type, &r);
  EXPECT_EQ(180, r.right - r.left);
  EXPECT_EQ(32, r.bottom - r.top);
  EXPECT_NE(nullptr, FindControl(frame_, 25757));
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
}

// The workspace's first tab lists the navigation rows and the return's
// forms under them, with the overview shown; the program asks nothing when
// it closes (the list alone leaves nothing to save).
TEST_F(ScreensDriver, TheItemListShowsTheNavigationRowsAndTheForms) {
  ASSERT_NO_FATAL_FAILURE(Open("Items.DAT"));
  HWND list = WaitForItemList();
  ASSERT_NE(nullptr, list) << "the item list is made";
  // Eight navigation rows (the hand-on row kept: the 1120 library has flag
  // 2) and at least the return's main form.
  const LRESULT rows = SendMessageA(list, LB_GETCOUNT, 0, 0);
  EXPECT_GT(rows, 8) << rows;
  PostMessageA(frame_, WM_CLOSE, 0, 0);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi_.hProcess, 20000)) << "the program closed without a question";
}

// The workspace's faces come from the resource library: Continue, Back and
// Form view are as large as their push face, the tab strip as tall as its
// tab face, the item list's rows as tall as its marks need.
TEST_F(ScreensDriver, TheWorkspacesButtonsAndTabsTakeTheirFacesSizes) {
  ASSERT_NO_FATAL_FAILURE(Open("Faces.DAT"));
  ASSERT_NE(nullptr, WaitForItemList());
  const struct {
    UINT id;
    int width, height;
  } controls[] = {{21050, 96, 24}, {21051, 96, 24}, {3001, -1, 22}};
  for (const auto& c : controls) {
    ControlSearch search = {int(c.id), nullptr};  // the strip also while hidden
    EnumChildWindows(frame_, FindAnyControl, reinterpret_cast<LPARAM>(&search));
    HWND control = search.found;
    ASSERT_NE(nullptr, control) << c.id;
    RECT r;
    GetWindowRect(control, &r);
    if (c.width >= 0) {
      EXPECT_EQ(c.width, r.right - r.left) << c.id;
    }
    EXPECT_EQ(c.height, r.bottom - r.top) << c.id;
  }
  PostMessageA(frame_, WM_COMMAND, kFamilyFirst + 1, 0);
  ASSERT_EQ("Income", WaitForScreen(frame_, "Income"));
  Sleep(200);
  HWND formView = FindControl(frame_, kFormView);
  ASSERT_NE(nullptr, formView);
  RECT r;
  GetWindowRect(formView, &r);
  EXPECT_EQ(96, r.right - r.left);
  EXPECT_EQ(24, r.bottom - r.top);
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
}

// A form row of the workspace's item list (the return's forms follow its
// first four navigation rows) opens its form: the workspace leaves and the
// form view comes, with no message.
TEST_F(ScreensDriver, AFormRowOfTheItemListLeavesTheWorkspaceForItsForm) {
  ASSERT_NO_FATAL_FAILURE(Open("FormRow.DAT"));
  HWND list = WaitForItemList();
  ASSERT_NE(nullptr, list);
  const int firstForm = 4;
  ASSERT_GT(SendMessageA(list, LB_GETCOUNT, 0, 0), firstForm);
  SendMessageA(list, LB_SETCURSEL, firstForm, 0);
  PostMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(kItemList, LBN_DBLCLK), LPARAM(list));
  EXPECT_TRUE(WaitForFormView(frame_)) << "the form row left the workspace for no form";
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
}

// Leaving a screen of a family chosen by its command marks the row the
// family stands under in the navigation list, also where that row is a
// group row: "Return information" marks "Corporation information", "Add a
// return" marks "Schedules and other returns", each without its group's own
// screen being left. The saved files are read by check_item_marks.py.
TEST_F(ScreensDriver, LeavingAFamilysScreenMarksItsGroupRow) {
  enum : UINT { kFileSave = 0xE103 };
  const struct {
    const char* file;
    uint16_t code;  // a screen of the family other than its group's
    const char* title;
    UINT command;  // the family's command, which leaves it
    const char* group;
  } cases[] = {
      {"Marks1.DAT", 10117, "Return information", kFamilyFirst, "Corporation information"},
      {"Marks5.DAT", 10605, "Add a return", kFamilyFirst + 5, "Schedules"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_NO_FATAL_FAILURE(Open(c.file));
    GoTo(c.code);
    ASSERT_EQ(c.title, WaitForScreen(frame_, c.title));
    PostMessageA(frame_, WM_COMMAND, c.command, 0);
    ASSERT_EQ(c.group, WaitForScreen(frame_, c.group));
    const std::string path = std::string(TD_DRIVER_OUT) + "\\" + c.file;
    WIN32_FILE_ATTRIBUTE_DATA before = {};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &before);
    PostMessageA(frame_, WM_COMMAND, kFileSave, 0);
    bool saved = false;
    for (int i = 0; i < 100 && !saved; ++i) {
      WIN32_FILE_ATTRIBUTE_DATA now = {};
      saved = GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &now) &&
              CompareFileTime(&now.ftLastWriteTime, &before.ftLastWriteTime) != 0;
      if (!saved) Sleep(100);
    }
    EXPECT_TRUE(saved) << "the return was not saved";
    Sleep(500);
    EndProgram(pi_);
  }
}

struct TopSearch {
  DWORD pid;
  HWND found;
};
// A visible top-level window of the process with a title, other than the
// frame and a message.
BOOL CALLBACK FindTool(HWND w, LPARAM lParam) {
  auto* s = reinterpret_cast<TopSearch*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != s->pid || !IsWindowVisible(w) || WindowText(w).empty()) return TRUE;
  const std::string cls = ClassOf(w);
  if (cls == kFrameClass || cls == "#32770") return TRUE;
  s->found = w;
  return FALSE;
}
// Whether the process shows a message, after its short-lived busy panels
// ("Opening the library...") have had a few seconds to go.
bool MessageStays(DWORD pid) {
  for (int i = 0; i < 50; ++i) {
    if (FindWindowOf(pid, "#32770") == nullptr) return false;
    Sleep(100);
  }
  return true;
}

// The reference window, waited for.
HWND WaitForTool(DWORD pid) {
  TopSearch s = {pid, nullptr};
  for (int i = 0; i < 200 && s.found == nullptr; ++i) {
    EnumWindows(FindTool, reinterpret_cast<LPARAM>(&s));
    if (s.found == nullptr) Sleep(100);
  }
  return s.found;
}

// A reference item type's button opens the reference window on its items.
TEST_F(ScreensDriver, AReferenceTypesButtonOpensTheReferenceWindow) {
  ASSERT_NO_FATAL_FAILURE(Open("Types.DAT"));
  GoTo(10116);
  ASSERT_EQ("Reference lists", WaitForScreen(frame_, "Reference lists"));
  HWND button = FindControl(frame_, 25750);
  ASSERT_NE(nullptr, button);
  PostMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(25750, BN_CLICKED), LPARAM(button));
  HWND tool = WaitForTool(pi_.dwProcessId);
  ASSERT_NE(nullptr, tool) << "the reference window did not open";
  // The form instructions, the first type, open at their first page (the
  // window is titled "Reference" until the type is shown).
  std::string title;
  for (int i = 0; i < 100 && title.rfind("Instructions for Form 1120", 0) != 0; ++i) {
    title = WindowText(tool);
    if (title.rfind("Instructions for Form 1120", 0) != 0) Sleep(100);
  }
  EXPECT_EQ(title.rfind("Instructions for Form 1120", 0), 0u) << title;
  EXPECT_FALSE(MessageStays(pi_.dwProcessId)) << "a message came up";
}

// The hand-off's review screen chooses the review's error entries and goes
// on to their pages.
TEST_F(ScreensDriver, TheHandOffReviewGoesOnToTheChosenEntries) {
  ASSERT_NO_FATAL_FAILURE(Open("Review.DAT"));
  GoTo(10520);
  ASSERT_EQ("Review the return before it goes", WaitForScreen(frame_, "Review the return before it goes"));
  HWND button = FindControl(frame_, 21414);
  ASSERT_NE(nullptr, button);
  PostMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(21414, BN_CLICKED), LPARAM(button));
  bool left = false;
  for (int i = 0; i < 100 && !left; ++i) {
    left = FindControl(frame_, 21414) == nullptr;
    if (!left) Sleep(100);
  }
  EXPECT_TRUE(left) << "the review screen stayed";
  EXPECT_FALSE(MessageStays(pi_.dwProcessId)) << "a message came up";
}

// The screens that lead to another return of the file reach the command
// modules by name: on the sample, whose library has no saved targets and
// answers page by page (flag 1), "Other returns" finds no saved return in
// the library switch module's saved lists and goes on to adding one; both
// return-type screens go on to the library's pages (its first entry).
TEST_F(ScreensDriver, TheLibraryChangeScreensReachTheirModules) {
  const struct {
    uint16_t code;
    const char* title;
    UINT command;
    int control;       // what then shows: the screen title or a page's entry
    const char* text;
  } cases[] = {
      {10601, "Schedules", 21340, 21120, "Add a return"},
      {10625, "Change the return type", 21401, 5001, "Name"},
      {10626, "The other return type", 21401, 5001, "Name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_NO_FATAL_FAILURE(Open("Change.DAT"));
    GoTo(c.code);
    ASSERT_EQ(c.title, WaitForScreen(frame_, c.title));
    HWND title = FindControl(frame_, 21120);
    ASSERT_NE(nullptr, title);
    PostMessageA(GetParent(title), WM_COMMAND, c.command, 0);
    std::string shown;
    for (int i = 0; i < 200 && shown != c.text; ++i) {
      HWND w = FindControl(frame_, c.control);
      shown = w ? WindowText(w) : "";
      if (shown != c.text) Sleep(100);
    }
    EXPECT_EQ(c.text, shown);
    EXPECT_FALSE(MessageStays(pi_.dwProcessId)) << "a message came up";
    EndProgram(pi_);
  }
}

// Held for the camera: the screen of TD_SCREENSHOT_SCREEN (home by default).
class Screenshot : public ScreensDriver {};

TEST_F(Screenshot, TheFamilyScreen) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << "only for tools: taxdesk/tests/screens_screenshot.sh";
  const char* screen = getenv("TD_SCREENSHOT_SCREEN");
  ASSERT_NO_FATAL_FAILURE(Open("ScreensShot.DAT"));
  if (screen && atoi(screen) == 10539) {
    // The overview in the whole screen, the item list below it.
    ShowWindow(frame_, SW_MAXIMIZE);
  } else if (screen && atoi(screen) == 10116) {
    GoTo(10116);
    ASSERT_EQ("Reference lists", WaitForScreen(frame_, "Reference lists"));
  } else if (screen && atoi(screen) == 25750) {
    // The reference window a type's button opened, over the types.
    GoTo(10116);
    ASSERT_EQ("Reference lists", WaitForScreen(frame_, "Reference lists"));
    HWND button = FindControl(frame_, 25750);
    ASSERT_NE(nullptr, button);
    PostMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(25750, BN_CLICKED), LPARAM(button));
    ASSERT_NE(nullptr, WaitForTool(pi_.dwProcessId));
  } else if (screen && atoi(screen) >= 10520 && atoi(screen) <= 10542) {
    GoTo(uint16_t(atoi(screen)));
    Sleep(1500);
  } else if (screen && atoi(screen) == 10201) {
    // Income after the first family: the row of the screen left is marked.
    PostMessageA(frame_, WM_COMMAND, kFamilyFirst, 0);
    ASSERT_EQ("Corporation information", WaitForScreen(frame_, "Corporation information"));
    PostMessageA(frame_, WM_COMMAND, kFamilyFirst + 1, 0);
    ASSERT_EQ("Income", WaitForScreen(frame_, "Income"));
  } else if (screen && atoi(screen) == 10402) {
    GoTo(10402);
    ASSERT_EQ("What to review", WaitForScreen(frame_, "What to review"));
  } else {
    PostMessageA(frame_, WM_COMMAND, kFamilyFirst, 0);
    ASSERT_EQ("Corporation information", WaitForScreen(frame_, "Corporation information"));
  }
  Sleep(500);
  camera.Shoot();
}

}  // namespace
