// The print dialog's block, the default printer's set-up, the test hook's
// answers for the dialog and the printer-properties call, on the prefix's
// test printer.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <string>

#include "framework/Afx.h"
#include "framework/PrintDialog.h"

namespace {

// Checks CPrintDialog and AfxPrinterProperties, partly against the machine's default printer and
// partly through answers queued in a test hook. AfxWinInit runs once before the first test. Tests
// that need the real printer ask HaveTestPrinter first and return early without it. The hook tests
// open an AfxTestHookScope, queue an answer before the call that uses it, and compare the result;
// whatever the scope reports is gathered in a string that must stay empty.
class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

const char kTestPrinter[] = "taxdesk Test PS";

// True when the prefix's default printer is the test printer. Without it a
// test is skipped loudly, except in CI, where it fails.
bool HaveTestPrinter() {
  // A name that does not fit in the buffer makes GetDefaultPrinterA fail, which counts as the
  // printer being absent.
  char name[256] = {};
  DWORD size = sizeof name;
  if (::GetDefaultPrinterA(name, &size) && std::string(name) == kTestPrinter) return true;
  if (std::getenv("CI") != nullptr) {
    ADD_FAILURE() << "the test printer \"" << kTestPrinter << "\" is not installed";
  } else {
    std::fprintf(stderr, "*** SKIPPED: the test printer \"%s\" is not installed\n", kTestPrinter);
  }
  return false;
}

// A DEVNAMES block naming a printer that does not exist.
HGLOBAL MakeDevNames(const char* device) {
  const std::string driver = "none.drv", port = "NUL:";
  const size_t header = sizeof(DEVNAMES);
  // Each string needs its own terminator. For "Old Printer" that is 8 + 9 + 12 + 5 = 34 bytes,
  // with the strings starting at offsets 8, 17 and 29.
  const size_t size = header + driver.size() + 1 + strlen(device) + 1 + port.size() + 1;
  // Zeroing leaves wDefault at 0, so the block does not claim to name the default printer.
  HGLOBAL handle = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* names = static_cast<DEVNAMES*>(::GlobalLock(handle));
  char* base = reinterpret_cast<char*>(names);
  names->wDriverOffset = WORD(header);
  strcpy(base + names->wDriverOffset, driver.c_str());
  names->wDeviceOffset = WORD(names->wDriverOffset + driver.size() + 1);
  strcpy(base + names->wDeviceOffset, device);
  names->wOutputOffset = WORD(names->wDeviceOffset + strlen(device) + 1);
  strcpy(base + names->wOutputOffset, port.c_str());
  ::GlobalUnlock(handle);
  return handle;
}

TEST(PrintDialog, TheBlockCarriesThePrintFlagsAndSetUpOnlyAddsPrintSetup) {
  CPrintDialog print(FALSE);
  EXPECT_EQ(sizeof(PRINTDLGA), print.m_pd.lStructSize);
  // The whole flag word is compared, so a flag added to or dropped from the constructor shows up
  // here.
  EXPECT_EQ(0x14000Cu, print.m_pd.Flags);
  CPrintDialog setup(TRUE);
  EXPECT_EQ(0x14000Cu | PD_PRINTSETUP, setup.m_pd.Flags);
  EXPECT_EQ(nullptr, setup.m_pd.hDevMode);
  EXPECT_EQ(nullptr, setup.m_pd.hDevNames);
  // With both handles null the getters must still answer: an empty name, one copy and no DC.
  EXPECT_EQ("", std::string(setup.GetDeviceName()));
  EXPECT_EQ(1, setup.GetCopies());
  EXPECT_EQ(nullptr, setup.CreatePrinterDC());
}

TEST(PrintDialog, DefaultsNameTheTestPrinterAndMakeItsDc) {
  if (!HaveTestPrinter()) return;
  CPrintDialog dialog(TRUE);
  ASSERT_TRUE(dialog.GetDefaults()) << dialog.GetCommonDialogError();
  EXPECT_EQ(kTestPrinter, std::string(dialog.GetDeviceName()));
  EXPECT_EQ("wineps.drv", std::string(dialog.GetDriverName()));
  // The folder in front of the file name depends on the prefix, so only the last six characters
  // are compared.
  const std::string port = static_cast<LPCSTR>(dialog.GetPortName());
  EXPECT_EQ("out.ps", port.substr(port.size() - 6)) << port;
  EXPECT_EQ(1, dialog.GetCopies());
  HDC dc = dialog.CreatePrinterDC();
  ASSERT_NE(nullptr, dc);
  EXPECT_EQ(300, ::GetDeviceCaps(dc, LOGPIXELSY));
  // A screen DC would report DT_RASDISPLAY, so this shows that the DC really belongs to the
  // printer.
  EXPECT_EQ(DT_RASPRINTER, ::GetDeviceCaps(dc, TECHNOLOGY));
  ::DeleteDC(dc);
  // Taken again over a held pair (the system refuses defaults into held handles).
  ASSERT_TRUE(dialog.GetDefaults()) << dialog.GetCommonDialogError();
  EXPECT_NE(nullptr, dialog.m_pd.hDevNames);
  dialog.ReleaseSetup();
  EXPECT_EQ(nullptr, dialog.m_pd.hDevMode);
  EXPECT_EQ(nullptr, dialog.m_pd.hDevNames);
}

// One queued answer and its outcome. The text steers the answer: IDOK with no text takes the
// default printer, while IDOK with "no printer" must end as IDCANCEL with an error.
struct HookCase {
  const char* name;
  int result;
  const char* text;
  INT_PTR expected;
  bool keepsOwnHandles;  // the caller's pair is still there afterwards
  DWORD error;
};

class PrintDialogHook : public ::testing::TestWithParam<HookCase> {};

TEST_P(PrintDialogHook, AnswersStandInForTheUser) {
  const HookCase& c = GetParam();
  // Only a plain OK reads the real default printer; the other two cases run on any machine.
  if (c.result == IDOK && c.text == nullptr && !HaveTestPrinter()) return;
  // Declared before the scope, so the string outlives the callback that writes to it.
  std::string problems;
  AfxTestHookScope hook([&](const char* p) { problems += p; });
  CPrintDialog dialog(TRUE);
  dialog.m_pd.hDevNames = MakeDevNames("Old Printer");
  // Comparing this handle afterwards shows whether the pair itself was kept, not merely an equal
  // name.
  HGLOBAL own = dialog.m_pd.hDevNames;
  AfxTestHook::QueueCommonDialog(c.result, c.text);
  EXPECT_EQ(c.expected, dialog.DoModal());
  EXPECT_EQ(c.error, dialog.GetCommonDialogError());
  if (c.keepsOwnHandles) {
    EXPECT_EQ(own, dialog.m_pd.hDevNames);
    EXPECT_EQ("Old Printer", std::string(dialog.GetDeviceName()));
  } else {
    // The old name must give way to the default printer, and hDevMode, null until now, must be
    // filled.
    EXPECT_EQ(kTestPrinter, std::string(dialog.GetDeviceName()));
    EXPECT_NE(nullptr, dialog.m_pd.hDevMode);
  }
  ASSERT_EQ(1u, AfxTestHook::Transcript().size());
  const AfxTestHook::Shown& shown = AfxTestHook::Transcript().front();
  EXPECT_EQ(AfxTestHook::kCommonDialog, shown.kind);
  EXPECT_EQ("print setup", std::string(shown.text));
  // The transcript holds the final result, not the queued one: "no printer" queues IDOK but
  // records IDCANCEL.
  EXPECT_EQ(int(c.expected), shown.result);
  dialog.ReleaseSetup();
  EXPECT_EQ("", problems);
}

// The last argument names each case after its row, so the names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, PrintDialogHook,
    ::testing::Values(HookCase{"OkTakesTheDefaultPrinter", IDOK, nullptr, IDOK, false, 0},
                      HookCase{"CancelKeepsTheCallersPair", IDCANCEL, nullptr, IDCANCEL, true, 0},
                      HookCase{"NoPrinterEndsCancelled", IDOK, "no printer", IDCANCEL, true, PDERR_NODEFAULTPRN}),
    [](const ::testing::TestParamInfo<HookCase>& info) { return std::string(info.param.name); });

TEST(PrintDialog, WithoutAPrinterDefaultsFailAndOkFindsNone) {
  std::string problems;
  AfxTestHookScope hook([&](const char* p) { problems += p; });
  // This switch outlives the dialog. The checks before the reset are EXPECTs, which do not leave
  // the test early, so the reset is reached even when one fails.
  AfxSetNoPrinterForTest(TRUE);
  CPrintDialog dialog(TRUE);
  EXPECT_FALSE(dialog.GetDefaults());
  EXPECT_EQ(DWORD(PDERR_NODEFAULTPRN), dialog.GetCommonDialogError());
  EXPECT_EQ(nullptr, dialog.m_pd.hDevNames);
  AfxTestHook::QueueCommonDialog(IDOK);
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_EQ(nullptr, dialog.m_pd.hDevNames);
  AfxSetNoPrinterForTest(FALSE);
  EXPECT_EQ("", problems);
}

TEST(PrintDialog, PrinterPropertiesGoThroughTheHookWithTheDeviceName) {
  std::string problems;
  AfxTestHookScope hook([&](const char* p) { problems += p; });
  // No answer is queued for the empty name, and the count of two entries below shows that this
  // call leaves none in the transcript.
  EXPECT_FALSE(AfxPrinterProperties(nullptr, ""));
  AfxTestHook::QueueCommonDialog(IDOK);
  EXPECT_TRUE(AfxPrinterProperties(nullptr, kTestPrinter));
  AfxTestHook::QueueCommonDialog(IDCANCEL);
  EXPECT_FALSE(AfxPrinterProperties(nullptr, kTestPrinter));
  ASSERT_EQ(2u, AfxTestHook::Transcript().size());
  EXPECT_EQ("printer properties", std::string(AfxTestHook::Transcript()[0].text));
  EXPECT_EQ(kTestPrinter, std::string(AfxTestHook::Transcript()[0].caption));
  EXPECT_EQ(IDOK, AfxTestHook::Transcript()[0].result);
  EXPECT_EQ(IDCANCEL, AfxTestHook::Transcript()[1].result);
  EXPECT_EQ("", problems);
}

}  // namespace
