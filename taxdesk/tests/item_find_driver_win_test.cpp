// Starts the real taxdesk.exe on a copy of the sample 1120 in its workspace
// and finds the workspace's own rows with the find panel: a query lists the
// item list's rows that match beside the library's phrases, and going to a
// row shows its screen in the workspace.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "taxdesk/tests/DriverFixture.h"
#include "taxdesk/tests/DriverWindows.h"

namespace {

using driver::FindControl;
using driver::WaitForScreen;
using driver::WindowText;

const char kFindTitle[] = "Find";
const char kHome[] = "The return at a glance";
enum : UINT {
  kFind = 24132,
  kQuery = 25402,
  kFindButton = 25403,
  kResults = 25405,
  kGoToButton = 25407,
};

struct TitleSearch {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK FindPanelFrame(HWND w, LPARAM lParam) {
  auto* s = reinterpret_cast<TitleSearch*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == s->pid && IsWindowVisible(w) && WindowText(w) == kFindTitle &&
      FindWindowExA(w, nullptr, nullptr, nullptr) != nullptr) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

class ItemFindDriverTest : public driver::ProgramTest {
 protected:
  // The program on a copy of the sample, its workspace on the home screen.
  HWND OpenWorkspace(const char* name) {
    HWND frame = StartOnCopy(name);
    return frame != nullptr && WaitForScreen(frame, kHome) == kHome ? frame : nullptr;
  }
  // Sends the find command; the panel's frame once it shows.
  HWND OpenFind(HWND frame) {
    PostMessageA(frame, WM_COMMAND, kFind, 0);
    for (int i = 0; i < 200; ++i) {
      TitleSearch s = {pi_.dwProcessId, nullptr};
      EnumWindows(FindPanelFrame, reinterpret_cast<LPARAM>(&s));
      if (s.found != nullptr) return s.found;
      Sleep(100);
    }
    return nullptr;
  }
  // Types the query and presses Find; the rows the results list then holds.
  std::vector<std::string> Search(HWND findFrame, const char* query) {
    std::vector<std::string> rows;
    HWND edit = FindControl(findFrame, kQuery);
    if (edit == nullptr) return rows;
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(query));
    HWND panel = GetParent(edit);
    SendMessageA(panel, WM_COMMAND, MAKEWPARAM(kFindButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(panel, kFindButton)));
    HWND list = GetDlgItem(panel, kResults);
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < count; ++row) {
      // Another process's list text is read wide.
      wchar_t wide[512] = L"";
      if (SendMessageW(list, LB_GETTEXTLEN, row, 0) < 511)
        SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(wide));
      char text[1024] = "";
      WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
      rows.push_back(text);
    }
    return rows;
  }
  // Selects the row and presses Go to (posted: the panel hides first).
  static void GoTo(HWND findFrame, int row) {
    HWND list = FindControl(findFrame, kResults);
    SendMessageA(list, LB_SETCURSEL, row, 0);
    HWND panel = GetParent(list);
    PostMessageA(panel, WM_COMMAND, MAKEWPARAM(kGoToButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(panel, kGoToButton)));
  }
  static int IndexOf(const std::vector<std::string>& rows, const std::string& text) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == text) return int(i);
    return -1;
  }
};

TEST_F(ItemFindDriverTest, AnItemRowFoundShowsItsScreenInTheWorkspace) {
  HWND frame = OpenWorkspace("ITEMFIND.DAT");
  ASSERT_NE(nullptr, frame) << "no workspace";
  HWND findFrame = OpenFind(frame);
  ASSERT_NE(nullptr, findFrame) << "no find panel";

  // Rows of the navigation list, with the phrases where they match too.
  struct Case {
    const char* query;
    const char* row;   // a row the results hold
    bool phrases;      // the library's phrases match as well
  };
  const Case cases[] = {
      {"deductions", "Deductions", false},
      {"\"tax and\"", "Tax and payments", false},
      {"income", "Income", true},
      {"topic", "Review topic by topic", false},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> rows = Search(findFrame, c.query);
    EXPECT_NE(-1, IndexOf(rows, c.row)) << c.query;
    EXPECT_EQ(c.phrases, IndexOf(rows, "Interest income") != -1 || IndexOf(rows, "Rental income") != -1) << c.query;
  }
  EXPECT_TRUE(Search(findFrame, "zzyzx").empty());

  const std::vector<std::string> rows = Search(findFrame, "deductions");
  const int row = IndexOf(rows, "Deductions");
  ASSERT_NE(-1, row);
  GoTo(findFrame, row);
  EXPECT_EQ("Deductions", WaitForScreen(frame, "Deductions")) << "the workspace shows the row's screen";
  for (int i = 0; i < 100 && IsWindowVisible(findFrame); ++i) Sleep(100);
  EXPECT_FALSE(IsWindowVisible(findFrame)) << "an undocked panel hides before going";

  // From another screen a second row goes there too.
  findFrame = OpenFind(frame);
  ASSERT_NE(nullptr, findFrame);
  const std::vector<std::string> again = Search(findFrame, "\"tax and\"");
  const int tax = IndexOf(again, "Tax and payments");
  ASSERT_NE(-1, tax);
  GoTo(findFrame, tax);
  EXPECT_EQ("Tax and payments", WaitForScreen(frame, "Tax and payments"));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(pi_.hProcess, 0)) << "the program runs on";
}

// Held for the camera (framework/tests/screenshot.sh): the find panel over
// the workspace with the rows and phrases a query found.
class Screenshot : public ItemFindDriverTest {};

TEST_F(Screenshot, ItemRowsFoundOverTheWorkspace) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  HWND frame = OpenWorkspace("ITEMFINDSHOT.DAT");
  ASSERT_NE(nullptr, frame);
  HWND findFrame = OpenFind(frame);
  ASSERT_NE(nullptr, findFrame);
  Search(findFrame, "tax");
  Sleep(500);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
