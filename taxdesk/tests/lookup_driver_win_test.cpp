// Starts the real taxdesk.exe on a copy of the sample 1120 and works its
// find panel from outside: the Tools command opens it in a tool frame, a
// query lists the 1120 library's matching phrases, Go to hides the panel
// and moves the form view to the phrase's line, and the command again
// shows the same panel instead of making another.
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

using driver::ActiveChild;
using driver::VisibleEditor;
using driver::WindowText;

const char kFindTitle[] = "Find";
enum : UINT {
  kFind = 24132,
  kGoTo = 3031,  // the form view's move to (field, sub-position)
  kQuery = 25402,
  kFindButton = 25403,
  kResults = 25405,
  kCount = 25406,
  kGoToButton = 25407,
};
// Form 1120's line 12 by its order in the form sources.
constexpr WPARAM kFieldL12 = 23;


struct TitleSearch {
  DWORD pid;
  const char* title;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTitled(HWND w, LPARAM lParam) {
  auto* s = reinterpret_cast<TitleSearch*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == s->pid && WindowText(w) == s->title) s->found.push_back(w);
  return TRUE;
}

// The process's top-level windows with the caption, shown or hidden.
std::vector<HWND> TopLevelTitled(DWORD pid, const char* title) {
  TitleSearch s = {pid, title, {}};
  EnumWindows(CollectTitled, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

RECT RectOf(HWND w) {
  RECT r = {};
  if (w != nullptr) GetWindowRect(w, &r);
  return r;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class LookupDriverTest : public driver::ProgramTest {
 protected:
  // Starts the program on a copy of the sample; its frame once a form window is up.
  HWND Open(const char* name) { return OpenInFormView(name); }

  // The form view of the frame's active window.
  HWND ActiveView(HWND frame) {
    HWND child = ActiveChild(frame);
    HWND editor = child != nullptr ? VisibleEditor(child) : nullptr;
    return editor != nullptr ? GetParent(editor) : nullptr;
  }
  // Sends the find command; the panel's frame once it shows.
  HWND OpenFind(HWND frame) {
    PostMessageA(frame, WM_COMMAND, kFind, 0);
    for (int i = 0; i < 200; ++i) {
      for (HWND w : TopLevelTitled(pi_.dwProcessId, kFindTitle))
        if (IsWindowVisible(w) && FindWindowExA(w, nullptr, nullptr, nullptr) != nullptr) return w;
      Sleep(100);
    }
    return nullptr;
  }
  // The panel's control (the panel is the frame's one child).
  static HWND Control(HWND findFrame, int id) { return driver::FindControl(findFrame, id); }
  // Types the query and presses Find (sent: the search has run when it
  // returns); the results' row count.
  LRESULT Search(HWND findFrame, const char* query) {
    HWND edit = Control(findFrame, kQuery);
    if (edit == nullptr) return -1;
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(query));
    HWND panel = GetParent(edit);
    SendMessageA(panel, WM_COMMAND, MAKEWPARAM(kFindButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(panel, kFindButton)));
    return SendMessageA(GetDlgItem(panel, kResults), LB_GETCOUNT, 0, 0);
  }
  static std::string Row(HWND list, int row) {
    // Another process's list text is read wide.
    wchar_t wide[512] = L"";
    if (SendMessageW(list, LB_GETTEXTLEN, row, 0) < 511) SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(wide));
    char text[1024] = "";
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
  }

};

TEST_F(LookupDriverTest, APhraseFoundGoesToItsLineAndTheCommandShowsThePanelAgain) {
  HWND frame = Open("LOOKUP.DAT");
  ASSERT_NE(nullptr, frame) << "no form window";
  HWND view = ActiveView(frame);
  ASSERT_NE(nullptr, view);
  const RECT before = RectOf(VisibleEditor(view));

  HWND findFrame = OpenFind(frame);
  ASSERT_NE(nullptr, findFrame) << "no find panel";
  RECT shown = RectOf(findFrame), main = RectOf(frame), common = {};
  EXPECT_TRUE(IntersectRect(&common, &shown, &main) && SameRect(common, shown))
      << "the panel stands inside the main window: " << shown.left << "," << shown.top << " " << shown.right << ","
      << shown.bottom;
  ASSERT_EQ(1, Search(findFrame, "officer")) << "one phrase of the 1120 library";
  HWND list = Control(findFrame, kResults);
  ASSERT_NE(nullptr, list);
  EXPECT_EQ("Officer salaries", Row(list, 0));
  EXPECT_EQ("Places found: 1", WindowText(Control(findFrame, kCount)));
  // A quoted phrase is one term.
  EXPECT_EQ(1, Search(findFrame, "\"cost of sales\""));
  EXPECT_EQ("Cost of sales", Row(list, 0));

  // Go to: the panel goes, the form view stands on line 12.
  ASSERT_EQ(1, Search(findFrame, "officer"));
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  HWND panel = GetParent(list);
  PostMessageA(panel, WM_COMMAND, MAKEWPARAM(kGoToButton, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(panel, kGoToButton)));
  for (int i = 0; i < 100 && IsWindowVisible(findFrame); ++i) Sleep(100);
  EXPECT_FALSE(IsWindowVisible(findFrame)) << "an undocked panel hides before going";
  RECT went = {};
  for (int i = 0; i < 100; ++i) {
    went = RectOf(VisibleEditor(ActiveView(frame)));
    if (!SameRect(went, before)) break;
    Sleep(100);
  }
  EXPECT_FALSE(SameRect(went, before)) << "the form view moved";
  view = ActiveView(frame);
  ASSERT_NE(nullptr, view);
  SendMessageA(view, kGoTo, kFieldL12, 0);
  EXPECT_TRUE(SameRect(went, RectOf(VisibleEditor(view)))) << "it stands on line 12";

  // The command again shows the same panel.
  HWND again = OpenFind(frame);
  EXPECT_EQ(findFrame, again);
  int frames = 0;
  for (HWND w : TopLevelTitled(pi_.dwProcessId, kFindTitle))
    if (FindWindowExA(w, nullptr, nullptr, nullptr) != nullptr) ++frames;
  EXPECT_EQ(1, frames) << "no second panel";
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(pi_.hProcess, 0)) << "the program runs on";
}

// Held for the camera (framework/tests/screenshot.sh): the find panel with
// its hits over the sample's form view.
class Screenshot : public LookupDriverTest {};

TEST_F(Screenshot, TheFindPanel) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  HWND frame = Open("LOOKUPSHOT.DAT");
  ASSERT_NE(nullptr, frame);
  HWND findFrame = OpenFind(frame);
  ASSERT_NE(nullptr, findFrame);
  Search(findFrame, "income");
  Sleep(500);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
