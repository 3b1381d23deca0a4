// The application object: message loop and idle processing, wait cursor,
// private profile, recent-file list and help calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "framework/tests/TestResources.h"

namespace {

const UINT kPing = WM_APP + 7;
const UINT kTaken = WM_APP + 8;
const UINT kPassed = WM_APP + 9;

class LoopApp : public CWinApp {
 public:
  LoopApp() : CWinApp("LoopApp") {}
  std::vector<std::string> m_events;
  LONG m_maxIdle = 0;
  BOOL OnIdle(LONG lCount) override {
    m_events.push_back("idle " + std::to_string(lCount));
    // The second idle call of each idle time posts a message, until two were handled.
    if (lCount == 1 && std::count(m_events.begin(), m_events.end(), "ping") < 2) {
      ::PostThreadMessageA(::GetCurrentThreadId(), kPing, 0, 0);
    }
    if (lCount > m_maxIdle) m_maxIdle = lCount;
    return CWinApp::OnIdle(lCount);
  }
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == kPing) {
      m_events.push_back("ping");
      if (std::count(m_events.begin(), m_events.end(), "ping") == 2) ::PostQuitMessage(5);
      return TRUE;
    }
    return CWinApp::PreTranslateMessage(pMsg);
  }
  int ExitInstance() override {
    m_events.push_back("exit");
    return CWinApp::ExitInstance();
  }
  // Messages seen by the filter: (code, message); kTaken is swallowed.
  std::vector<std::pair<int, UINT>> m_filtered;
  BOOL ProcessMessageFilter(int code, LPMSG lpMsg) override {
    if (lpMsg->message >= WM_APP) m_filtered.push_back({code, lpMsg->message});
    return lpMsg->message == kTaken;
  }
  CObject* OpenDocumentFile(LPCSTR path) override {
    m_events.push_back(std::string("open ") + path);
    return std::string(path).find("GONE") == std::string::npos ? this : nullptr;
  }
};

LoopApp theApp;

class AppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW);
  }
};

TEST_F(AppTest, StartUpFillsTheApplicationsMembers) {
  EXPECT_EQ(AfxGetApp(), &theApp);
  EXPECT_STREQ(theApp.m_pszAppName, "LoopApp");
  EXPECT_STREQ(AfxGetAppName(), "LoopApp");
  EXPECT_STREQ(theApp.m_pszExeName, "framework_app_test");
  EXPECT_EQ(theApp.m_hInstance, ::GetModuleHandleA(nullptr));
  EXPECT_EQ(theApp.m_nCmdShow, SW_SHOW);
}

TEST_F(AppTest, RunIdlesWhileTheQueueIsEmptyAndEndsOnQuit) {
  theApp.m_events.clear();
  EXPECT_EQ(theApp.Run(), 5);
  // Idle 0 and 1 before the first message; a message starts idling from 0 again.
  std::vector<std::string> expected = {"idle 0", "idle 1", "ping", "idle 0", "idle 1", "ping", "exit"};
  EXPECT_EQ(theApp.m_events, expected);
  EXPECT_EQ(theApp.m_maxIdle, 1);
}

TEST_F(AppTest, WaitCursorCountsNestedCalls) {
  HCURSOR arrow = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
  HCURSOR wait = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514));
  ::SetCursor(arrow);
  CCmdTarget target;
  target.BeginWaitCursor();
  EXPECT_EQ(::GetCursor(), wait);
  theApp.DoWaitCursor(1);
  EXPECT_EQ(theApp.m_nWaitCursorCount, 2);
  theApp.DoWaitCursor(-1);
  EXPECT_EQ(::GetCursor(), wait);  // still one waiting
  ::SetCursor(arrow);
  target.RestoreWaitCursor();
  EXPECT_EQ(::GetCursor(), wait);
  target.EndWaitCursor();
  EXPECT_EQ(theApp.m_nWaitCursorCount, 0);
  EXPECT_EQ(::GetCursor(), arrow);
  theApp.DoWaitCursor(-1);  // an extra end does not go below zero
  EXPECT_EQ(theApp.m_nWaitCursorCount, 0);
}

TEST_F(AppTest, ProfileAndRecentFilesLiveInThePrivateIni) {
  std::string ini = std::string(TD_TEST_OUT) + "\\app_test.ini";
  ::DeleteFileA(ini.c_str());
  free(const_cast<char*>(theApp.m_pszProfileName));
  theApp.m_pszProfileName = _strdup(ini.c_str());
  EXPECT_TRUE(theApp.WriteProfileString("Settings", "Folder", "C:\\RETURNS"));
  EXPECT_TRUE(theApp.WriteProfileInt("Settings", "Count", -12));
  EXPECT_EQ(theApp.GetProfileString("Settings", "Folder"), "C:\\RETURNS");
  EXPECT_EQ(theApp.GetProfileString("Settings", "Missing", "fallback"), "fallback");
  EXPECT_EQ(int(theApp.GetProfileInt("Settings", "Count", 0)), -12);
  std::string longValue(1000, 'v');
  theApp.WriteProfileString("Settings", "Long", longValue.c_str());
  EXPECT_EQ(theApp.GetProfileString("Settings", "Long").GetLength(), 1000);

  theApp.LoadStdProfileSettings(2);
  theApp.AddToRecentFileList("C:\\A.TDX");
  theApp.AddToRecentFileList("C:\\B.TDX");
  theApp.AddToRecentFileList("C:\\C.TDX");  // two kept
  theApp.SaveStdProfileSettings();
  EXPECT_EQ(theApp.GetProfileString("Recent File List", "File1"), "C:\\C.TDX");
  EXPECT_EQ(theApp.GetProfileString("Recent File List", "File2"), "C:\\B.TDX");
  theApp.LoadStdProfileSettings(4);
  EXPECT_EQ((*theApp.m_pRecentFileList)[1], "C:\\B.TDX");
  EXPECT_EQ((*theApp.m_pRecentFileList)[2], "");

  // Opening an entry that no longer opens drops it from the list.
  theApp.AddToRecentFileList("C:\\GONE.TDX");
  theApp.m_events.clear();
  EXPECT_TRUE(theApp.OnCmdMsg(ID_FILE_MRU_FILE1, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(theApp.m_events, (std::vector<std::string>{"open C:\\GONE.TDX"}));
  EXPECT_EQ((*theApp.m_pRecentFileList)[0], "C:\\C.TDX");
  EXPECT_FALSE(theApp.OnCmdMsg(ID_FILE_MRU_FILE1 + 3, CN_COMMAND, nullptr, nullptr));  // empty slot
  theApp.LoadStdProfileSettings(0);
}

TEST_F(AppTest, HelpCallsAreRecordedUnderTheTestHook) {
  std::vector<std::string> problems;
  AfxTestHookScope hook([&](const char* p) { problems.push_back(p); });
  CWnd wnd;
  wnd.WinHelp(8670);
  ASSERT_EQ(AfxTestHook::Transcript().size(), 1u);
  EXPECT_EQ(AfxTestHook::Transcript()[0].kind, AfxTestHook::kHelp);
  EXPECT_EQ(AfxTestHook::Transcript()[0].id, 8670u);
  EXPECT_EQ(AfxTestHook::Transcript()[0].type, UINT(HELP_CONTEXT));
  EXPECT_TRUE(problems.empty());
}

}  // namespace

namespace {

// Counts the test messages that reach it.
class CountingDialog : public CDialog {
 public:
  CountingDialog() : CDialog(IDD_SIMPLE) {}
  int m_reached = 0;
  BOOL OnInitDialog() override {
    if (m_bModalEnd) {
      PostMessage(kTaken);
      PostMessage(kPassed);
      PostMessage(WM_COMMAND, IDCANCEL);
    }
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kTaken || message == kPassed) ++m_reached;
    return CDialog::WindowProc(message, wParam, lParam);
  }
  bool m_bModalEnd = false;
};

// A modeless dialog's messages, and every message of a modal dialog's loop,
// pass the message filter with MSGF_DIALOGBOX; a message it takes is not
// dispatched. Other windows' messages in the application's loop do not.
TEST_F(AppTest, DialogMessagesPassTheMessageFilter) {
  CountingDialog modeless;
  ASSERT_TRUE(modeless.Create(IDD_SIMPLE));
  CWnd plain;
  ASSERT_TRUE(plain.CreateEx(0, nullptr, "plain", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  theApp.m_filtered.clear();
  modeless.PostMessage(kTaken);
  modeless.PostMessage(kPassed);
  plain.PostMessage(kPassed);
  AfxPumpWaitingMessages();
  std::vector<std::pair<int, UINT>> want = {{MSGF_DIALOGBOX, kTaken}, {MSGF_DIALOGBOX, kPassed}};
  EXPECT_EQ(theApp.m_filtered, want);
  EXPECT_EQ(modeless.m_reached, 1);
  modeless.DestroyWindow();
  plain.DestroyWindow();

  CountingDialog modal;
  modal.m_bModalEnd = true;
  theApp.m_filtered.clear();
  EXPECT_EQ(modal.DoModal(), IDCANCEL);
  EXPECT_EQ(theApp.m_filtered, want);
  EXPECT_EQ(modal.m_reached, 1);
}

}  // namespace
