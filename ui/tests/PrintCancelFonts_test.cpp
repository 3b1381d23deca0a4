// The print cancel dialog (template 10005) as the print guard's cancel window,
// and the required-font check at start-up.
#include <gtest/gtest.h>

#include "framework/TestHook.h"
#include "render/PageRenderer.h"
#include "ui/FontCheck.h"
#include "ui/PrintCancelDialog.h"
#include "ui/tests/FormWindowTest.h"

CWinApp theApp("taxdesk");

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new formtest::FormEnvironment);

// The main window: records WM_CLOSE instead of closing.
class MainWindow : public CWnd {
 public:
  int closes = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE) {
      ++closes;
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(main_.CreateEx(0, nullptr, "taxdesk", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300),
                               nullptr, 0));
    AfxGetApp()->m_pMainWnd = &main_;
  }
  void TearDown() override {
    AfxGetApp()->m_pMainWnd = nullptr;
    main_.DestroyWindow();
    SetProgramFontCodes(&formtest::SourceCodes());
  }
  void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  MainWindow main_;
};

TEST_F(MainWindowTest, CancelStopsThePrintAndTheGuardRestoresTheMainWindow) {
  DialogPrintTargetFactory factory;
  StatusCode st = 0;
  PrintAbortGuard* guard = factory.MakeGuard(&st);
  ASSERT_NE(guard, nullptr);
  ASSERT_EQ(guard->Begin(nullptr), 0);
  EXPECT_FALSE(main_.IsWindowEnabled()) << "the main window waits while it prints";
  PrintCancelWindow* window = PrintAbortGuard::OpenCancelWindow();
  ASSERT_NE(window, nullptr);
  HWND dialog = window->Handle();
  ASSERT_TRUE(::IsWindow(dialog));
  EXPECT_TRUE(::IsWindowVisible(dialog));
  EXPECT_EQ(::GetWindow(dialog, GW_OWNER), main_.m_hWnd);

  window->ShowDocument("Northwind Trading Corporation");
  window->ShowPage(3);
  char text[128];
  ::GetDlgItemTextA(dialog, kIdcPrintTitle, text, sizeof text);
  EXPECT_STREQ(text, "Northwind Trading Corporation");
  ::GetDlgItemTextA(dialog, kIdcPrintPage, text, sizeof text);
  EXPECT_STREQ(text, "Page 3");
  ::GetDlgItemTextA(dialog, kIdcStatusText, text, sizeof text);
  EXPECT_GT(std::strlen(text), 0u) << "the template's text";
  EXPECT_NE(::SendDlgItemMessageA(dialog, kIdcPrintIcon, STM_GETICON, 0, 0), 0) << "icon 8000";
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog, IDCANCEL)));

  EXPECT_EQ(PrintAbortGuard::IsStopRequested(), 0);
  // The click arrives while the abort procedure pumps the queue.
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(::GetDlgItem(dialog, IDCANCEL)));
  EXPECT_FALSE(PrintAbortGuard::AbortProc(nullptr, 0)) << "the abort procedure answers stop";
  EXPECT_EQ(PrintAbortGuard::IsStopRequested(), 1);
  EXPECT_FALSE(::IsWindow(dialog)) << "Cancel closes the dialog";
  EXPECT_EQ(window->Handle(), nullptr);
  delete guard;
  EXPECT_EQ(PrintAbortGuard::OpenCancelWindow(), nullptr);
  EXPECT_TRUE(main_.IsWindowEnabled());
  EXPECT_EQ(StatusDialog::LiveCount(), 0) << "no dialog object is left";

  // A second run starts with the flag cleared; its guard closes the dialog.
  guard = factory.MakeGuard(&st);
  ASSERT_EQ(guard->Begin(nullptr), 0);
  EXPECT_EQ(PrintAbortGuard::IsStopRequested(), 0);
  dialog = PrintAbortGuard::OpenCancelWindow()->Handle();
  delete guard;
  EXPECT_FALSE(::IsWindow(dialog));
  EXPECT_EQ(StatusDialog::LiveCount(), 0);
}

// Codes over the shipped faces, and one over a face no machine has.
const char kMissingCodes[] =
    "family 0 \"Liberation Sans\" \"Liberation Sans\" \"Liberation Sans Bold\" \"Liberation Sans Italic\" "
    "\"Liberation Sans Bold Italic\"\n"
    "family 1 \"Taxdesk Missing Sans\" \"Taxdesk Missing Sans\" \"Taxdesk Missing Sans Bold\" "
    "\"Taxdesk Missing Sans Italic\" \"Taxdesk Missing Sans Bold Italic\"\n"
    "code 2 family 0 size 8\ncode 3 family 0 size 8 bold\ncode 8 family 1 size 7\ncode 9 family 1 size 8\n";

TEST_F(MainWindowTest, FontCheckIsQuietWhenEveryFontIsThere) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  EXPECT_TRUE(FontCheckHandler::FindMissingFonts().empty());
  EXPECT_EQ(FontCheckHandler::CheckFonts(), 0);
  EXPECT_TRUE(AfxTestHook::Transcript().empty()) << "no question";
  EXPECT_EQ(failures.Text(), "");
}

TEST_F(MainWindowTest, FontCheckAsksOnceAndYesClosesTheProgram) {
  std::unique_ptr<FontCodeList> codes = formtest::CompileCodes(kMissingCodes);
  ASSERT_NE(codes, nullptr);
  SetProgramFontCodes(codes.get());
  int present = 0;
  EXPECT_EQ(FontCheckHandler::FindMissingFonts(&present), std::vector<std::string>{"Taxdesk Missing Sans"});
  EXPECT_EQ(present, 2);

  struct Case {
    int answer;
    int closes;
  } cases[] = {{IDNO, 0}, {IDYES, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    main_.closes = 0;
    HookFailures failures;
    {
      AfxTestHookScope hook(failures.Sink());
      AfxTestHook::QueueMessageBox(c.answer);
      EXPECT_EQ(FontCheckHandler::CheckFonts(), c.closes);
      ASSERT_EQ(AfxTestHook::Transcript().size(), 1u) << "asked once";
      const AfxTestHook::Shown& shown = AfxTestHook::Transcript()[0];
      EXPECT_NE(std::string(shown.text).find("Taxdesk Missing Sans"), std::string::npos) << shown.text;
      EXPECT_NE(std::string(shown.text).find("Yes closes"), std::string::npos) << "10590 follows 10589";
      EXPECT_EQ(shown.type & 0xFFFF, 0x2014u);
    }
    EXPECT_EQ(failures.Text(), "");
    Pump();
    EXPECT_EQ(main_.closes, c.closes);
  }
}

TEST_F(MainWindowTest, TheCheckRunsOnceWhenTheFrameHasShown) {
  std::unique_ptr<FontCodeList> codes = formtest::CompileCodes(kMissingCodes);
  SetProgramFontCodes(codes.get());
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  AfxTestHook::QueueMessageBox(IDNO);
  FontCheckHandler::Install();
  FontCheckHandler::Install();
  RunFrameShownHooks();
  RunFrameShownHooks();
  EXPECT_EQ(AfxTestHook::Transcript().size(), 1u);
  EXPECT_EQ(failures.Text(), "");
}

}  // namespace
