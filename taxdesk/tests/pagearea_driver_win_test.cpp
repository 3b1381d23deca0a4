// The real taxdesk.exe on a copy of the sample 1120: the interview's page
// in the workspace starts below the band and the family strip, and no
// button of the workspace lies over its entries.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "taxdesk/tests/DriverFixture.h"

namespace {

using namespace driver;

enum : int {
  kItemPanel = 21064,
  kMonitorPanel = 21065,
  kInterviewFamily = 21032,
  kFirstEntry = 5001,
  kLastEntry = 5999,
  kMsgGoToScreen = 4024,
  kFramedPrint = 9901,
  kFramedNext = 9902,
};

struct Found {
  std::vector<HWND> entries, buttons;
};

// The visible entries of the page (ids from 5001) and the workspace's own
// buttons (its strip, Continue, Back, Form view: ids 21000-21099; the framed
// pane's Print and Next).
BOOL CALLBACK Collect(HWND w, LPARAM lParam) {
  auto* found = reinterpret_cast<Found*>(lParam);
  if (!IsWindowVisible(w)) return TRUE;
  const int id = GetDlgCtrlID(w);
  if (id >= kFirstEntry && id <= kLastEntry) found->entries.push_back(w);
  else if (((id >= 21000 && id < 21100) || id == kFramedPrint || id == kFramedNext) &&
           lstrcmpiA(ClassOf(w).c_str(), "Button") == 0)
    found->buttons.push_back(w);
  return TRUE;
}

class PageAreaDriver : public ProgramTest {
 protected:
  void Open(const char* name) {
    frame_ = StartOnCopy(name);
    ASSERT_NE(nullptr, frame_);
    ASSERT_EQ("The return at a glance", WaitForScreen(frame_, "The return at a glance"));
  }
  // The interview's first page, from the strip; its first entry, or null
  // after twenty seconds.
  HWND OpenInterview() {
    HWND strip = FindControl(frame_, kItemPanel);
    if (strip == nullptr) return nullptr;
    PostMessageA(GetDlgItem(strip, kInterviewFamily), BM_CLICK, 0, 0);
    HWND entry = nullptr;
    for (int i = 0; i < 200 && (entry = FindControl(frame_, kFirstEntry)) == nullptr; ++i) Sleep(100);
    Sleep(300);
    return entry;
  }
  // No visible button of the workspace (its strip, Continue, Back, the
  // framed pane's Print and Next) lies over a visible entry of the page.
  void ExpectNoButtonOverAnEntry(HWND workspace) {
    Found found;
    EnumChildWindows(workspace, Collect, reinterpret_cast<LPARAM>(&found));
    ASSERT_FALSE(found.entries.empty());
    ASSERT_FALSE(found.buttons.empty());
    for (HWND entry : found.entries) {
      RECT e;
      GetWindowRect(entry, &e);
      for (HWND button : found.buttons) {
        RECT b, both;
        GetWindowRect(button, &b);
        EXPECT_FALSE(IntersectRect(&both, &b, &e))
            << "button " << GetDlgCtrlID(button) << " \"" << WindowText(button) << "\" lies over entry "
            << GetDlgCtrlID(entry) << " \"" << WindowText(entry) << "\"";
      }
    }
  }
  HWND frame_ = nullptr;
};

TEST_F(PageAreaDriver, TheInterviewPageLiesBelowTheStripAndNoWorkspaceButtonCoversItsEntries) {
  ASSERT_NO_FATAL_FAILURE(Open("PageArea.DAT"));
  HWND first = OpenInterview();
  ASSERT_NE(nullptr, first) << "the interview showed no entry";
  HWND strip = FindControl(frame_, kItemPanel);
  ASSERT_NE(nullptr, strip);
  HWND workspace = GetParent(strip);
  Found found;
  EnumChildWindows(workspace, Collect, reinterpret_cast<LPARAM>(&found));
  ASSERT_FALSE(found.entries.empty());
  ASSERT_FALSE(found.buttons.empty());
  RECT s;
  GetWindowRect(strip, &s);
  // Nothing of the page (its text, reference card, entries, tabs) lies over
  // the band or the strip: only the strip and the value panel are up there.
  for (HWND w = GetWindow(workspace, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == strip || !IsWindowVisible(w) || GetDlgCtrlID(w) == kMonitorPanel) continue;
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_GE(r.top, s.bottom) << "child " << GetDlgCtrlID(w) << " " << ClassOf(w) << " \"" << WindowText(w)
                               << "\" lies over the workspace's header";
  }
  for (HWND entry : found.entries) {
    RECT e;
    GetWindowRect(entry, &e);
    EXPECT_GE(e.top, s.bottom) << "entry " << GetDlgCtrlID(entry) << " lies under the family strip";
  }
  ExpectNoButtonOverAnEntry(workspace);
}

// In a short window the page gives up height: its entries still keep clear
// of Continue, Back and the framed pane's buttons, on the interview's pages
// and on the framed ones.
TEST_F(PageAreaDriver, InAShortWindowNoWorkspaceButtonCoversAnEntry) {
  ASSERT_NO_FATAL_FAILURE(Open("PageAreaShort.DAT"));
  ShowWindow(frame_, SW_RESTORE);
  SetWindowPos(frame_, nullptr, 0, 0, 600, 450, SWP_NOZORDER | SWP_NOACTIVATE);
  WaitForInputIdle(pi_.hProcess, 10000);
  HWND strip = FindControl(frame_, kItemPanel);
  ASSERT_NE(nullptr, strip);
  HWND workspace = GetParent(strip);
  {
    SCOPED_TRACE("the interview's first page");
    ASSERT_NE(nullptr, OpenInterview()) << "the interview showed no entry";
    ExpectNoButtonOverAnEntry(workspace);
  }
  {
    SCOPED_TRACE("the framed pages' first topic");
    HWND before = FindControl(frame_, kFirstEntry);
    PostMessageA(workspace, kMsgGoToScreen, 99, LPARAM(0xFFFF0000));
    HWND next = nullptr;
    for (int i = 0; i < 200 && (next = FindControl(frame_, kFramedNext)) == nullptr; ++i) Sleep(100);
    ASSERT_NE(nullptr, next) << "the framed pages did not open";
    HWND entry = nullptr;
    for (int i = 0; i < 200; ++i) {
      entry = FindControl(frame_, kFirstEntry);
      if (entry != nullptr && entry != before && IsWindowVisible(entry)) break;
      Sleep(100);
    }
    Sleep(300);
    ExpectNoButtonOverAnEntry(workspace);
  }
}

// Held for the camera: the interview's first page.
class Screenshot : public PageAreaDriver {};

TEST_F(Screenshot, TheInterviewsFirstPage) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  ASSERT_NO_FATAL_FAILURE(Open("PageAreaShot.DAT"));
  // TD_PAGEAREA_SHOT=short: in a 600 x 450 window; =framed: the framed
  // pages' first topic there.
  const char* shot = getenv("TD_PAGEAREA_SHOT");
  const std::string kind = shot != nullptr ? shot : "";
  if (kind == "short" || kind == "framed") {
    ShowWindow(frame_, SW_RESTORE);
    SetWindowPos(frame_, nullptr, 0, 0, 600, 450, SWP_NOZORDER | SWP_NOACTIVATE);
    WaitForInputIdle(pi_.hProcess, 10000);
  }
  ASSERT_NE(nullptr, OpenInterview());
  if (kind == "framed") {
    PostMessageA(GetParent(FindControl(frame_, kItemPanel)), kMsgGoToScreen, 99, LPARAM(0xFFFF0000));
    for (int i = 0; i < 200 && FindControl(frame_, kFramedNext) == nullptr; ++i) Sleep(100);
    Sleep(1500);
  }
  Sleep(500);
  camera.Shoot();
}

}  // namespace
