// The program launch question: continue posts its command, a started
// program ends the dialog, one that does not start is named and the dialog
// stays; the program is started by its quoted full path.
#include "ui/ProgramLaunchDialog.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "framework/Afx.h"
#include "render/DisplayMetrics.h"
#include "ui/tests/UiTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

// Records the command numbers without passing them on, so no command runs and the test can count
// exactly what was posted.
class CommandHost : public RecordingHost {
 public:
  std::vector<UINT> posted;
  void PostCommand(UINT id, LPARAM, UINT) override { posted.push_back(id); }
};

// The answer is queued under a template number, so this choice by platform has to match the one
// the dialog makes for itself.
UINT Template() { return GetPlatformKind() == 3 ? kTemplateLaunch95 : kTemplateLaunch; }

// Picks the program starts out of the hook's transcript, in order; message boxes and other entries
// are left out.
std::vector<std::string> Starts() {
  std::vector<std::string> starts;
  for (const AfxTestHook::Shown& s : AfxTestHook::Transcript()) {
    if (s.kind == AfxTestHook::kProgramStart) starts.push_back(static_cast<LPCSTR>(s.text));
  }
  return starts;
}

// The queued result is IDCANCEL, so kLaunchContinued can come only from the handler of the
// continue button.
TEST(ProgramLaunchDialog, ContinuePostsItsCommandAndDoesNotExit) {
  CommandHost host;
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  ProgramLaunchDialog dialog;
  AfxTestHook::QueueDialog(Template(), IDCANCEL, [](CWnd* dlg) {
    EXPECT_NE(::SendDlgItemMessageA(dlg->m_hWnd, kLaunchIcon, STM_GETICON, 0, 0), 0);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(kLaunchContinue, BN_CLICKED), 0);
  });
  EXPECT_EQ(dialog.DoModal(), int(kLaunchContinued));
  EXPECT_EQ(host.posted, std::vector<UINT>{kCmdLaunchContinue});
  EXPECT_TRUE(Starts().empty());
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

// Runs a failed start and then a successful one under a single hook. The transcript therefore
// holds both starts, while the host holds one posted command, from the continue button that closed
// the first dialog.
TEST(ProgramLaunchDialog, AStartedProgramEndsItAndAFailedOneIsNamed) {
  CommandHost host;
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  char folder[256];
  ::GetWindowsDirectoryA(folder, sizeof folder);
  const std::string expected = std::string("\"") + folder + "\\control.exe\"";

  ProgramLaunchDialog failing;
  AfxTestHook::QueueDialog(Template(), IDCANCEL, [&](CWnd* dlg) {
    // Both answers are queued before the button is sent, because the start and the message box
    // that follows its failure happen inside that SendMessage.
    AfxTestHook::QueueProgramStart(FALSE);
    AfxTestHook::QueueMessageBox(IDOK);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(kLaunchStart, BN_CLICKED), 0);
    EXPECT_TRUE(::IsWindowVisible(dlg->m_hWnd));  // it stays
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(kLaunchContinue, BN_CLICKED), 0);
  });
  EXPECT_EQ(failing.DoModal(), int(kLaunchContinued));
  bool named = false;
  for (const AfxTestHook::Shown& s : AfxTestHook::Transcript()) {
    if (s.kind == AfxTestHook::kMessageBox) named = std::string(s.text) == expected + " could not be started. taxdesk stays open.";
  }
  EXPECT_TRUE(named);

  ProgramLaunchDialog started;
  AfxTestHook::QueueDialog(Template(), IDCANCEL, [&](CWnd* dlg) {
    AfxTestHook::QueueProgramStart(TRUE);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(kLaunchStart, BN_CLICKED), 0);
  });
  EXPECT_EQ(started.DoModal(), int(kLaunchStarted));
  EXPECT_EQ(Starts(), (std::vector<std::string>{expected, expected}));
  EXPECT_EQ(host.posted, std::vector<UINT>{kCmdLaunchContinue});
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

// A trailing backslash on the folder is not doubled: "C:\WINDOWS" and "C:\WINDOWS\" give the same
// line. The quotes keep a folder with a space, such as "D:\My Windows", together as one program
// name.
TEST(ProgramLaunchDialog, TheCommandLineIsTheQuotedFullPath) {
  struct Case {
    const char* folder;
    const char* line;
  };
  const Case cases[] = {
      {"C:\\WINDOWS", "\"C:\\WINDOWS\\control.exe\""},
      {"C:\\WINDOWS\\", "\"C:\\WINDOWS\\control.exe\""},
      {"D:\\My Windows", "\"D:\\My Windows\\control.exe\""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(ProgramLaunchDialog::ProgramCommandLine(c.folder, "control.exe"), c.line);
  }
}

}  // namespace
