// The start-up sequence over a scripted start-up step: the version check,
// the outcome recorded in the INI file after every step, the failure box,
// the set-up run and the commands posted once the program runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/MainApp.h"
#include "app/ShellIds.h"
#include "framework/Frame.h"
#include "framework/TestHook.h"

namespace {

const std::string kIni = std::string(TD_TEST_OUT) + "\\startup.ini";

std::string Text(UINT id) {
  char text[512] = "";
  LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text);
  return text;
}

std::string Ini(UINT section, UINT key) {
  char value[512] = "";
  GetPrivateProfileStringA(Text(section).c_str(), Text(key).c_str(), "(missing)", value, sizeof value,
                           kIni.c_str());
  return value;
}

// Destroying a main window posts WM_QUIT: it must not end a later loop.
void CloseMainWindow(CWinApp& app) {
  if (app.m_pMainWnd != nullptr) app.m_pMainWnd->DestroyWindow();
  app.m_pMainWnd = nullptr;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

void WriteIni(const std::string& text) {
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, kIni.c_str());
  std::ofstream(kIni, std::ios::binary | std::ios::trunc) << text;
}

class HolderOnly : public WorkspaceFactoryBase {
 public:
  ResourceHolder* CreateResourceHolder() override { return new ResourceHolder; }
};

class TestApp : public MainApp {
 public:
  CWnd* CreateMainWindow() override {
    auto* frame = new CFrameWnd;
    if (!frame->Create(nullptr, "startup test", WS_OVERLAPPEDWINDOW)) return nullptr;
    return frame;
  }
  void ShowMainWindow() override {}
  StatusCode CreateWorkspaceFactory() override {
    SetWorkspaceFactory(new HolderOnly);
    return 0;
  }
  StatusCode RunStartupStep(int firstRun) override {
    steps.push_back(firstRun);
    return stepStatus;
  }
  StatusCode OpenDocumentAt(const char* path) override {
    opened.push_back(path);
    return 9028;
  }
  // The WM_COMMAND ids waiting for the main window.
  std::vector<UINT> PostedCommands() {
    std::vector<UINT> ids;
    MSG msg;
    while (m_pMainWnd != nullptr && PeekMessageA(&msg, m_pMainWnd->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE))
      ids.push_back(LOWORD(msg.wParam));
    return ids;
  }

  StatusCode stepStatus = 0;
  bool control = false;
  std::vector<int> steps;
  std::vector<std::string> opened;

 protected:
  CString MakeProfilePath() override { return CString(kIni.c_str()); }
  bool IsControlDown() const override { return control; }
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteFileA(kIni.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, kIni.c_str());
  }
  void TearDown() override {
    CloseMainWindow(app_);
    app_.ExitInstance();
  }
  BOOL Start(const char* line) {
    app_.m_lpCmdLine = const_cast<char*>(line);
    if (!app_.InitApplication()) return FALSE;
    return app_.InitInstance();
  }
  std::string Current() const { return "[" + Text(IDS_SECTION_STARTUP) + "]\r\n" + Text(IDS_KEY_VERSION) + "=" +
                                       Text(IDS_VERSION) + "\r\n"; }

  std::string problem_;
  AfxTestHookScope hook_{[this](const char* p) { problem_ += p; }};
  TestApp app_;
};

TEST_F(StartupTest, WithoutTheIniFileShowsTheDefaultTextAndWritesNothing) {
  AfxTestHook::QueueMessageBox(IDOK);
  EXPECT_FALSE(Start(""));
  EXPECT_TRUE(app_.steps.empty());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(kIni.c_str()));
  ASSERT_EQ(1u, AfxTestHook::Transcript().size());
  EXPECT_EQ(Text(IDS_OUTCOME_DEFAULT), std::string(AfxTestHook::Transcript()[0].text));
  EXPECT_EQ("", problem_);
}

TEST_F(StartupTest, ACurrentVersionStartsWithoutFirstRunAndRecordsSuccess) {
  WriteIni("[Other]\r\nkey=kept\r\n" + Current());
  ASSERT_TRUE(Start(""));
  EXPECT_EQ(std::vector<int>{0}, app_.steps);
  EXPECT_EQ(Text(IDS_VERSION), Ini(IDS_SECTION_STARTUP, IDS_KEY_VERSION));
  EXPECT_EQ(Text(IDS_OUTCOME_OK), Ini(IDS_SECTION_STARTUP, IDS_KEY_OUTCOME));
  char kept[32];
  GetPrivateProfileStringA("Other", "key", "", kept, sizeof kept, kIni.c_str());
  EXPECT_STREQ("kept", kept);
  EXPECT_EQ(1, app_.IsIdleWorkAllowed());
  // No document opened: command 10000 was sent; 10027 is waiting.
  EXPECT_EQ(std::vector<UINT>{ID_CMD_STARTUP_DONE}, app_.PostedCommands());
  EXPECT_TRUE(AfxTestHook::Transcript().empty());
}

TEST_F(StartupTest, AnotherVersionOrCtrlMakesAFirstRun) {
  WriteIni("[" + Text(IDS_SECTION_STARTUP) + "]\r\n" + Text(IDS_KEY_VERSION) + "=0.1\r\n");
  ASSERT_TRUE(Start(""));
  EXPECT_EQ(std::vector<int>{1}, app_.steps);
  EXPECT_EQ(Text(IDS_VERSION), Ini(IDS_SECTION_STARTUP, IDS_KEY_VERSION));

  StatusCode status = 0;
  EXPECT_EQ(0, app_.CheckVersion(&status));
  app_.control = true;
  EXPECT_EQ(1, app_.CheckVersion(&status));
  EXPECT_EQ(Text(IDS_FIRST_RUN), Ini(IDS_SECTION_STARTUP, IDS_KEY_VERSION));
  EXPECT_EQ(Text(IDS_FIRST_RUN), Ini(IDS_SECTION_STARTUP, IDS_KEY_OUTCOME));
  EXPECT_EQ(0, status);
}

TEST_F(StartupTest, AFailedStepRecordsItsTextAndMakesTheNextStartAFirstRun) {
  struct Case {
    StatusCode status;
    std::string outcome;
  };
  char number[64];
  std::vector<Case> cases;
  cases.push_back({1001, Text(IDS_OUTCOME_NO_MESSAGES)});
  for (StatusCode s : {1002, 1010, 1008}) {
    std::string text = Text(IDS_OUTCOME_STARTUP);
    snprintf(number, sizeof number, "%u", s);
    text.replace(text.find("%1"), 2, number);
    cases.push_back({s, text});
  }
  for (const Case& c : cases) {
    WriteIni(Current());
    TestApp app;
    app.stepStatus = c.status;
    app.m_lpCmdLine = const_cast<char*>("");
    AfxTestHook::QueueMessageBox(IDOK);
    ASSERT_TRUE(app.InitApplication());
    EXPECT_FALSE(app.InitInstance()) << c.status;
    EXPECT_EQ(c.outcome, Ini(IDS_SECTION_STARTUP, IDS_KEY_OUTCOME)) << c.status;
    EXPECT_EQ(Text(IDS_NO_VERSION), Ini(IDS_SECTION_STARTUP, IDS_KEY_VERSION)) << c.status;
    ASSERT_FALSE(AfxTestHook::Transcript().empty());
    EXPECT_EQ(c.outcome, std::string(AfxTestHook::Transcript().back().text)) << c.status;
    CloseMainWindow(app);
    app.ExitInstance();
  }
}

TEST_F(StartupTest, A1004FromTheStepRecordsNothing) {
  WriteIni(Current() + Text(IDS_KEY_OUTCOME) + "=before\r\n");
  app_.stepStatus = 1004;
  AfxTestHook::QueueMessageBox(IDOK);
  EXPECT_FALSE(Start(""));
  EXPECT_EQ(Text(IDS_VERSION), Ini(IDS_SECTION_STARTUP, IDS_KEY_VERSION));
  EXPECT_EQ("before", Ini(IDS_SECTION_STARTUP, IDS_KEY_OUTCOME));
}

TEST_F(StartupTest, TheSetupRunMakesNoWindowAndRecordsTheStep) {
  WriteIni(Current());
  EXPECT_FALSE(Start(Text(IDS_SETUP_COMMAND).c_str()));
  EXPECT_EQ(nullptr, app_.m_pMainWnd);
  EXPECT_EQ(std::vector<int>{1}, app_.steps);
  EXPECT_EQ(Text(IDS_OUTCOME_OK), Ini(IDS_SECTION_STARTUP, IDS_KEY_OUTCOME));
  EXPECT_TRUE(AfxTestHook::Transcript().empty());
}

TEST_F(StartupTest, CommandLinePrefixesPostTheirCommandAfterTheStart) {
  WriteIni(Current());
  ASSERT_TRUE(Start("/print:C:\\Returns\\Acme.rtn"));
  EXPECT_EQ((std::vector<std::string>{"C:\\Returns\\Acme.rtn"}), app_.opened);
  EXPECT_EQ((std::vector<UINT>{ID_CMD_STARTUP_DONE, ID_CMD_STARTUP_PRINT}), app_.PostedCommands());
}

TEST_F(StartupTest, MoreThanOneFileAsksAndOnlyTheFirstOpens) {
  WriteIni(Current() + "[" + Text(IDS_SECTION_DOCUMENTS) + "]\r\n" + Text(IDS_KEY_LAST_DOCUMENT) + "=last.rtn\r\n");
  AfxTestHook::QueueMessageBox(IDOK);
  ASSERT_TRUE(Start("\"C:\\My Returns\\a.rtn\" b.rtn"));
  // The first path, then the INI's last document when that open failed.
  EXPECT_EQ((std::vector<std::string>{"C:\\My Returns\\a.rtn", "last.rtn"}), app_.opened);
  ASSERT_EQ(1u, AfxTestHook::Transcript().size());
  EXPECT_NE(std::string::npos, std::string(AfxTestHook::Transcript()[0].text).find("C:\\My Returns\\a.rtn"));
}

TEST_F(StartupTest, TheMarkerFileIsTouchedOnlyAfterThePreviousRelease) {
  const std::string folder = std::string(TD_TEST_OUT);
  const std::string marker = folder + "\\" + Text(IDS_MARKER_FILE);
  std::ofstream(marker, std::ios::binary | std::ios::trunc) << "0123456789abcdefgh";
  HANDLE h = CreateFileA(marker.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME old = {0x10000000, 0x01C00000};
  SetFileTime(h, nullptr, nullptr, &old);
  CloseHandle(h);
  auto written = [&] {
    WIN32_FILE_ATTRIBUTE_DATA data;
    GetFileAttributesExA(marker.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime.dwHighDateTime;
  };
  const std::string markerSection = "[" + Text(IDS_SECTION_MARKER) + "]\r\n" + Text(IDS_KEY_MARKER_FOLDER) + "=" +
                                    folder + "\r\n";
  WriteIni(markerSection + "[" + Text(IDS_SECTION_STARTUP) + "]\r\n" + Text(IDS_KEY_VERSION) + "=0.1\r\n");
  ASSERT_TRUE(app_.InitApplication());
  StatusCode status = 0;
  EXPECT_EQ(1, app_.CheckVersion(&status));
  EXPECT_EQ(old.dwHighDateTime, written());
  WriteIni(markerSection + "[" + Text(IDS_SECTION_STARTUP) + "]\r\n" + Text(IDS_KEY_VERSION) + "=" +
           Text(IDS_PREVIOUS_VERSION) + "\r\n");
  EXPECT_EQ(1, app_.CheckVersion(&status));
  EXPECT_NE(old.dwHighDateTime, written());
  std::ifstream in(marker, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ("0123456789abcdefgh", content.str());
}

}  // namespace
