// The smaller print dialog: the first choice on entry, the radios switch the
// choice, the printer line from the pair's DEVNAMES, and the set-up dialog's
// handles taken back only when it ends with OK.
#include "ui/PrintChoiceDialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/Afx.h"
#include "framework/PrintDialog.h"
#include "ui/tests/UiTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

// A DEVNAMES block naming a device and a port.
HGLOBAL MakeDevNames(const char* device, const char* port) {
  const size_t d = std::strlen(device) + 1, p = std::strlen(port) + 1;
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVNAMES) + 1 + d + p);
  auto* names = static_cast<DEVNAMES*>(::GlobalLock(h));
  char* base = reinterpret_cast<char*>(names);
  names->wDriverOffset = sizeof(DEVNAMES);  // an empty driver name
  names->wDeviceOffset = WORD(sizeof(DEVNAMES) + 1);
  names->wOutputOffset = WORD(sizeof(DEVNAMES) + 1 + d);
  std::memcpy(base + names->wDeviceOffset, device, d);
  std::memcpy(base + names->wOutputOffset, port, p);
  ::GlobalUnlock(h);
  return h;
}

std::string Text(CWnd* d, int id) {
  char text[300] = "";
  ::GetDlgItemTextA(d->m_hWnd, id, text, sizeof text);
  return text;
}
bool Checked(CWnd* d, int id) { return ::IsDlgButtonChecked(d->m_hWnd, id) == BST_CHECKED; }
void Click(CWnd* d, int id) { ::SendMessageA(::GetDlgItem(d->m_hWnd, id), BM_CLICK, 0, 0); }

TEST(PrintChoiceDialog, StartsOnTheFirstChoiceAndShowsThePrinter) {
  RecordingHost shell;
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  HGLOBAL setup[2] = {nullptr, MakeDevNames("Office Laser", "LPT1:")};
  PrintChoiceDialog dialog(PrintChoiceDialog::kTemplate, setup);
  AfxTestHook::QueueDialog(PrintChoiceDialog::kTemplate, IDOK, [&](CWnd* d) {
    EXPECT_TRUE(Checked(d, 1011));
    EXPECT_FALSE(Checked(d, 1012));
    EXPECT_EQ(0, dialog.GetChoice());
    EXPECT_EQ("Printer: Office Laser on LPT1:", Text(d, 1014));
    Click(d, 1012);
    EXPECT_EQ(1, dialog.GetChoice());
    EXPECT_FALSE(Checked(d, 1011));
    Click(d, 1011);
    EXPECT_EQ(0, dialog.GetChoice());
    Click(d, 1012);
  });
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ(1, dialog.GetChoice());
  ::GlobalFree(setup[1]);

  // Without DEVNAMES the line is empty; a long name is cut at the line's bound.
  HGLOBAL none[2] = {nullptr, nullptr};
  PrintChoiceDialog bare(PrintChoiceDialog::kTemplate, none);
  AfxTestHook::QueueDialog(PrintChoiceDialog::kTemplate, IDCANCEL, [&](CWnd* d) { EXPECT_EQ("", Text(d, 1014)); });
  EXPECT_EQ(IDCANCEL, bare.DoModal());
  HGLOBAL longName[2] = {nullptr, MakeDevNames(std::string(400, 'x').c_str(), "FILE:")};
  PrintChoiceDialog cut(PrintChoiceDialog::kTemplate, longName);
  AfxTestHook::QueueDialog(PrintChoiceDialog::kTemplate, IDCANCEL,
                           [&](CWnd* d) { EXPECT_EQ(255u, Text(d, 1014).size()); });
  EXPECT_EQ(IDCANCEL, cut.DoModal());
  ::GlobalFree(longName[1]);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST(PrintChoiceDialog, CancelledSetupKeepsThePair) {
  RecordingHost shell;
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  HGLOBAL names = MakeDevNames("Office Laser", "LPT1:");
  HGLOBAL setup[2] = {nullptr, names};
  PrintChoiceDialog dialog(PrintChoiceDialog::kTemplate, setup);
  AfxTestHook::QueueDialog(PrintChoiceDialog::kTemplate, IDCANCEL, [&](CWnd* d) {
    AfxTestHook::QueueCommonDialog(IDCANCEL);
    Click(d, PrintChoiceDialog::kSetupButton);
    EXPECT_EQ("Printer: Office Laser on LPT1:", Text(d, 1014));
  });
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_EQ(nullptr, setup[0]);
  EXPECT_EQ(names, setup[1]);
  ::GlobalFree(names);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST(PrintChoiceDialog, SetupEndedWithOkGivesTheChosenPrinter) {
  CPrintDialog defaults(TRUE);
  const bool found = defaults.GetDefaults() && std::string(defaults.GetDeviceName()) == "taxdesk Test PS";
  defaults.ReleaseSetup();
  if (!found) {
    if (std::getenv("CI") != nullptr) FAIL() << "the test printer is not installed";
    std::fprintf(stderr, "*** SKIPPED: the test printer is not installed\n");
    GTEST_SKIP();
  }
  RecordingHost shell;
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  HGLOBAL setup[2] = {nullptr, nullptr};
  PrintChoiceDialog dialog(PrintChoiceDialog::kTemplate, setup);
  AfxTestHook::QueueDialog(PrintChoiceDialog::kTemplate, IDOK, [&](CWnd* d) {
    AfxTestHook::QueueCommonDialog(IDOK);
    Click(d, PrintChoiceDialog::kSetupButton);
    EXPECT_EQ(0u, Text(d, 1014).find("Printer: taxdesk Test PS on ")) << Text(d, 1014);
  });
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_NE(nullptr, setup[0]);
  EXPECT_NE(nullptr, setup[1]);
  for (HGLOBAL h : setup)
    if (h != nullptr) ::GlobalFree(h);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

}  // namespace
