// Starts the real taxdesk.exe on a copy of the sample 1120 and opens Help >
// Topics: the catalog's topics in a floating panel, typing the beginning of
// a name selecting the topic (from the selected line on, from the top once
// the text got shorter), Open with Keep open ticked leaving the panel up
// beside the element list, a cancelled variant choice opening nothing, and a
// chosen variant opening and closing the panel; Print of a topic (the ctest
// step after this one reads the test printer's file with Ghostscript).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/ShellIds.h"
#include "taxdesk/tests/DriverFixture.h"
#include "taxdesk/tests/DriverPrint.h"
#include "taxdesk/tests/DriverWindows.h"
#include "taxdesk/tests/WindowReport.h"

namespace {

enum : UINT {
  kOpenTopics = 11212,
  kEdit = 11221,
  kList = 11222,
  kOpen = 11223,
  kPrint = 11224,
  kKeepOpen = 11226,
  kVariantList = 11222,
  kGoToField = 3031,
};
constexpr WPARAM kFieldL1A = 10;
const char kListTitle[] = "Explanations";
const char kVariantTitle[] = "Choose a Variant of Depreciation methods";

struct PrefixSearch {
  DWORD pid;
  const char* prefix;
  HWND found;
};
BOOL CALLBACK FindByPrefix(HWND w, LPARAM l) {
  auto* s = reinterpret_cast<PrefixSearch*>(l);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != s->pid || !IsWindowVisible(w) || driver::WindowText(w).rfind(s->prefix, 0) != 0) return TRUE;
  s->found = w;
  return FALSE;
}
// A visible top-level window of the process whose caption starts with the
// prefix; null when none comes within 30 s.
HWND WaitForPrefix(const PROCESS_INFORMATION& pi, const char* prefix) {
  for (int i = 0; i < 300; ++i) {
    PrefixSearch s = {pi.dwProcessId, prefix, nullptr};
    EnumWindows(FindByPrefix, reinterpret_cast<LPARAM>(&s));
    if (s.found != nullptr) return s.found;
    if (WaitForSingleObject(pi.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

bool WaitGone(HWND w) {
  for (int i = 0; i < 100 && IsWindow(w); ++i) Sleep(100);
  return !IsWindow(w);
}

// The selected line of another process's list box ("" without one).
std::string SelectedRow(HWND list) {
  const LRESULT line = SendMessageA(list, LB_GETCURSEL, 0, 0);
  const std::vector<std::string> rows = driver::ListRows(list);
  return line >= 0 && size_t(line) < rows.size() ? rows[size_t(line)] : "";
}

// The item's text of a command in the program's document menu, read from
// its resources (another process's menu cannot be read under Wine); "" when
// the menu has no such command.
std::string MenuText(UINT id) {
  char text[128] = "";
  HMODULE program = LoadLibraryExA(TD_PROGRAM_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  HMENU menu = program != nullptr ? LoadMenuA(program, MAKEINTRESOURCEA(IDR_DOCUMENT_MENU)) : nullptr;
  if (menu != nullptr) {
    GetMenuStringA(menu, id, text, sizeof text, MF_BYCOMMAND);
    DestroyMenu(menu);
  }
  if (program != nullptr) FreeLibrary(program);
  return text;
}

void Click(HWND button) {
  PostMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

class TopicsDriverTest : public driver::ProgramTest {
 protected:
  // The form view at line 1a, then Help > Topics; the panel's frame.
  HWND OpenTopics(const char* name) {
    frame_ = OpenInFormView(name);
    if (frame_ == nullptr) return nullptr;
    HWND child = driver::ActiveChild(frame_);
    HWND editor = child != nullptr ? driver::VisibleEditor(child) : nullptr;
    if (editor == nullptr) return nullptr;
    SendMessageA(GetParent(editor), kGoToField, kFieldL1A, 0);
    PostMessageA(frame_, WM_COMMAND, kOpenTopics, 0);
    HWND topics = WaitForPrefix(pi_, "Topics - ");
    if (topics == nullptr) return nullptr;
    edit_ = driver::FindControl(topics, kEdit);
    list_ = driver::FindControl(topics, kList);
    return edit_ != nullptr && list_ != nullptr ? topics : nullptr;
  }
  // Types the keys into the panel's field, one at a time as a preparer does.
  void Type(const char* keys) {
    for (const char* k = keys; *k != '\0'; ++k) {
      SendMessageA(edit_, WM_CHAR, WPARAM(static_cast<unsigned char>(*k)), 1);
    }
  }
  void ClearField() {
    SendMessageA(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  }

  HWND frame_ = nullptr;
  HWND edit_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(TopicsDriverTest, TypeAheadKeepOpenAndTheVariantChoice) {
  HWND topics = OpenTopics("TOPICS.DAT");
  ASSERT_NE(nullptr, topics) << "no topic panel:" << driver::TopWindows(pi_.dwProcessId);
  EXPECT_EQ("&Topics...", MenuText(kOpenTopics));
  EXPECT_EQ((std::vector<std::string>{"Calculations", "Capital gains and losses", "Carryovers",
                                      "Charitable contributions", "Depreciation methods"}),
            driver::ListRows(list_));
  EXPECT_EQ("Calculations", SelectedRow(list_));

  // Type-ahead: from the selected line on; a shorter text from the top.
  struct {
    const char* keys;
    const char* selected;
  } steps[] = {{"Car", "Carryovers"},
               {"\b\b", "Calculations"},  // "C": shorter, so from the top
               {"h", "Charitable contributions"},
               {"\b\bDe", "Depreciation methods"}};
  for (const auto& step : steps) {
    Type(step.keys);
    EXPECT_EQ(step.selected, SelectedRow(list_)) << "after " << step.keys << ": " << driver::ControlText(edit_);
  }

  // Keep open: Carryovers opens in the element list; the panel stays.
  HWND keep = driver::FindControl(topics, kKeepOpen);
  ASSERT_NE(nullptr, keep) << "the keep-open box shows while the panel floats";
  SendMessageA(keep, BM_SETCHECK, BST_CHECKED, 0);
  ClearField();
  Type("Carr");
  ASSERT_EQ("Carryovers", SelectedRow(list_));
  HWND open = driver::FindControl(topics, kOpen);
  ASSERT_NE(nullptr, open);
  Click(open);
  HWND elementList = driver::WaitForWindow(pi_, "#32770", kListTitle);
  ASSERT_NE(nullptr, elementList) << "no element list:" << driver::TopWindows(pi_.dwProcessId);
  Sleep(500);
  EXPECT_TRUE(IsWindow(topics)) << "kept open";

  // A cancelled variant choice opens nothing and leaves the panel open,
  // even with Keep open cleared.
  SendMessageA(keep, BM_SETCHECK, BST_UNCHECKED, 0);
  ClearField();
  Type("Dep");
  ASSERT_EQ("Depreciation methods", SelectedRow(list_));
  Click(open);
  HWND variants = driver::WaitForWindow(pi_, "#32770", kVariantTitle);
  ASSERT_NE(nullptr, variants) << "no variant choice:" << driver::TopWindows(pi_.dwProcessId);
  EXPECT_EQ((std::vector<std::string>{"Straight line", "Declining balance"}),
            driver::ListRows(GetDlgItem(variants, kVariantList)));
  Click(GetDlgItem(variants, IDCANCEL));
  ASSERT_TRUE(WaitGone(variants));
  Sleep(500);
  EXPECT_TRUE(IsWindow(topics)) << "a cancelled choice leaves the panel";
  EXPECT_EQ("Depreciation methods", SelectedRow(list_));

  // A chosen variant opens and, Keep open cleared, the panel closes.
  Click(open);
  variants = driver::WaitForWindow(pi_, "#32770", kVariantTitle);
  ASSERT_NE(nullptr, variants);
  SendMessageA(GetDlgItem(variants, kVariantList), LB_SETCURSEL, 1, 0);
  Click(GetDlgItem(variants, IDOK));
  EXPECT_TRUE(WaitGone(variants));
  EXPECT_TRUE(WaitGone(topics)) << "the panel closes after the topic opened";
  EXPECT_TRUE(IsWindow(elementList));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(pi_.hProcess, 0)) << "the program runs on";
}

// Print prints the selected topic's text under its name; Keep open cleared,
// the panel closes after it.
TEST_F(TopicsDriverTest, PrintPrintsTheSelectedTopic) {
  const char* out = std::getenv("TD_PRINTER_OUT");
  if (out == nullptr || !driver::HaveTestPrinter()) {
    if (std::getenv("CI") != nullptr) FAIL() << "the test printer is not installed";
    GTEST_SKIP() << "the test printer is not installed";
  }
  HWND topics = OpenTopics("TOPICSPRINT.DAT");
  ASSERT_NE(nullptr, topics) << "no topic panel:" << driver::TopWindows(pi_.dwProcessId);
  Type("Carr");
  ASSERT_EQ("Carryovers", SelectedRow(list_));
  DeleteFileA(out);
  Click(driver::FindControl(topics, kPrint));
  EXPECT_GT(driver::WaitForPrint(out), 0) << "nothing was printed";
  EXPECT_TRUE(WaitGone(topics)) << "the panel closes after the print";
  EXPECT_EQ(nullptr, driver::FindWindowOf(pi_.dwProcessId, "#32770", kListTitle)) << "printing opens no list";
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(pi_.hProcess, 0)) << "the program runs on";
  CopyFileA(out, (std::string(TD_DRIVER_OUT) + "\\topics_print.ps").c_str(), FALSE);
}

// Held for the camera (framework/tests/screenshot.sh): the topic panel with
// a typed beginning; TD_TOPICS_SHOT=variant: the variant choice over it.
class Screenshot : public TopicsDriverTest {};

TEST_F(Screenshot, TheTopicPanel) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  HWND topics = OpenTopics("TOPICSSHOT.DAT");
  ASSERT_NE(nullptr, topics);
  const char* shot = getenv("TD_TOPICS_SHOT");
  if (shot != nullptr && std::string(shot) == "variant") {
    Type("Dep");
    Click(driver::FindControl(topics, kOpen));
    ASSERT_NE(nullptr, driver::WaitForWindow(pi_, "#32770", kVariantTitle));
  } else {
    Type("Cap");
  }
  Sleep(800);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
