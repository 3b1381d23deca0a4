// Starts the real taxdesk.exe on a copy of the sample 1120, goes to the
// interview and clicks the first page's reference card: the element list
// opens on the field the card's item names (its form and field titles on
// the first page), no reference window comes up, a second click fronts
// the same list, and Close ends it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "taxdesk/tests/DriverWindows.h"
#include "taxdesk/tests/WindowReport.h"

#ifndef TD_PROGRAM_EXE
#define TD_PROGRAM_EXE ""
#endif

namespace {

using namespace driver;

const char kFrameClass[] = "TaxdeskFrame";
const char kListTitle[] = "Explanations";
enum : UINT { kFamilyInterview = 21032 };
enum : int {
  kReferenceCard = 0xFFFF,
  kFirstPage = 1005,  // a page's window is 1004 + its number
  kFormTitle = 1011,
  kFieldTitle = 1012,
};

int VisiblePage(HWND dialog) {
  for (int page = 1; page <= 4; ++page) {
    HWND w = GetDlgItem(dialog, kFirstPage + page - 1);
    if (w != nullptr && IsWindowVisible(w)) return page;
  }
  return 0;
}

// A page's reference card: a visible child with the card's id and a title.
BOOL CALLBACK FindCard(HWND w, LPARAM l) {
  if (GetDlgCtrlID(w) != kReferenceCard || !IsWindowVisible(w) || ControlText(w).empty()) return TRUE;
  *reinterpret_cast<HWND*>(l) = w;
  return FALSE;
}

// A visible top-level window of the process titled "Reference", any class.
struct TitledSearch {
  DWORD pid;
  HWND found;
};
BOOL CALLBACK FindReferenceWindow(HWND w, LPARAM l) {
  auto* s = reinterpret_cast<TitledSearch*>(l);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == s->pid && IsWindowVisible(w) && WindowText(w) == "Reference") {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

class CardDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(TD_PROGRAM_EXE).empty()) GTEST_SKIP() << "taxdesk.exe is not built";
    if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
    ini_ = ProgramIniPath(TD_PROGRAM_EXE);
    std::ofstream(ini_, std::ios::binary | std::ios::trunc) << "";
  }
  void TearDown() override {
    EndProgram(pi_);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str());
    DeleteFileA(ini_.c_str());
  }
  bool Alive() { return WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }
  std::string WaitForEntry(int id, const std::string& text) {
    std::string seen;
    for (int i = 0; i < 300 && Alive(); ++i) {
      HWND w = FindControl(frame_, id);
      seen = w != nullptr ? ControlText(w) : "";
      if (seen == text) break;
      Sleep(100);
    }
    return seen;
  }
  // Opens a copy of the sample at its interview's first page; its card.
  HWND OpenCard(const char* name) {
    const std::string path = std::string(TD_DRIVER_OUT) + "\\" + name;
    if (!CopyFileA(TD_SAMPLE_RETURN, path.c_str(), FALSE)) return nullptr;
    if (!StartProgram(TD_PROGRAM_EXE, path, pi_)) return nullptr;
    frame_ = WaitForWindow(pi_, kFrameClass);
    if (frame_ == nullptr) return nullptr;
    if (WaitForEntry(21120, "The return at a glance") != "The return at a glance") return nullptr;
    PostMessageA(frame_, WM_COMMAND, kFamilyInterview, 0);
    if (WaitForEntry(5001, "Name") != "Name") return nullptr;
    HWND card = nullptr;
    for (int i = 0; i < 100 && card == nullptr && Alive(); ++i) {
      EnumChildWindows(frame_, FindCard, LPARAM(&card));
      if (card == nullptr) Sleep(100);
    }
    return card;
  }
  void Click(HWND card) {
    PostMessageA(card, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
    PostMessageA(card, WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
  }
  HWND WaitForList() {
    HWND dialog = WaitForWindow(pi_, "#32770", kListTitle);
    for (int i = 0; dialog != nullptr && i < 100 && VisiblePage(dialog) != 1; ++i) Sleep(100);
    return dialog;
  }

  std::string ini_;
  PROCESS_INFORMATION pi_ = {};
  HWND frame_ = nullptr;
};

TEST_F(CardDriverTest, ClickingTheCardOpensTheElementListOnItsField) {
  HWND card = OpenCard("CARD.DAT");
  ASSERT_NE(nullptr, card) << "no reference card on the first page";
  ASSERT_EQ("Name, EIN and date incorporated", ControlText(card));
  Click(card);
  HWND dialog = WaitForList();
  ASSERT_NE(nullptr, dialog) << "no element list after a click at (20, 10) on " << Describe(card)
                             << "\nthe program's windows:" << TopWindows(pi_.dwProcessId);
  EXPECT_EQ(1, VisiblePage(dialog));
  HWND first = GetDlgItem(dialog, kFirstPage);
  EXPECT_EQ("Form 1120, page 1", ControlText(GetDlgItem(first, kFormTitle)));
  EXPECT_EQ("Name", ControlText(GetDlgItem(first, kFieldTitle))) << "the field the card's item names";
  TitledSearch reference = {pi_.dwProcessId, nullptr};
  EnumWindows(FindReferenceWindow, LPARAM(&reference));
  EXPECT_EQ(nullptr, reference.found) << "the card opens the element list, not the reference window";

  // A second click fronts the same list.
  Click(card);
  Sleep(800);
  EXPECT_EQ(dialog, FindWindowOf(pi_.dwProcessId, "#32770", kListTitle));

  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
  for (int i = 0; i < 100 && IsWindow(dialog); ++i) Sleep(100);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_TRUE(Alive()) << "the program runs on";
  EXPECT_EQ("Name", WaitForEntry(5001, "Name")) << "the page stays";
}

// Held for the camera (framework/tests/screenshot.sh): the element list a
// card's click opens over the interview page.
class Screenshot : public CardDriverTest {};

TEST_F(Screenshot, TheCardsElementList) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  HWND card = OpenCard("CARDSHOT.DAT");
  ASSERT_NE(nullptr, card) << "no reference card on the first page";
  Click(card);
  ASSERT_NE(nullptr, WaitForList()) << "no element list after a click at (20, 10) on " << Describe(card)
                                    << "\nthe program's windows:" << TopWindows(pi_.dwProcessId);
  Sleep(800);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
