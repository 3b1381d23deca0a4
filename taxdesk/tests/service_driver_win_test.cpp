// The real taxdesk.exe with the service stand-ins beside it, driven from
// outside: the service commands run only while the service file is
// installed, and the update dialog checks, offers the update and, after OK,
// starts the installer with the quoted paths and lets the program end.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "service/ServiceIds.h"
#include "foundation/Sha256.h"
#include "taxdesk/tests/DriverWindows.h"

#ifndef TD_PROGRAM_EXE
#define TD_PROGRAM_EXE ""
#endif
#ifndef TD_SAMPLE_RETURN
#define TD_SAMPLE_RETURN ""
#endif
#ifndef TD_DRIVER_OUT
#define TD_DRIVER_OUT ""
#endif

namespace {

const char kFrameClass[] = "TaxdeskFrame";

std::string ProgramText(UINT id) { return driver::ProgramString(TD_PROGRAM_EXE, id); }

struct Search {
  DWORD pid;
  const char* className;
  const char* title;
  HWND found;
};

BOOL CALLBACK FindOfProcess(HWND w, LPARAM lParam) {
  auto* s = reinterpret_cast<Search*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char name[64] = "", title[256] = "";
  GetClassNameA(w, name, sizeof name);
  GetWindowTextA(w, title, sizeof title);
  if (pid == s->pid && lstrcmpiA(name, s->className) == 0 && IsWindowVisible(w) &&
      (s->title == nullptr || lstrcmpA(title, s->title) == 0)) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

class ServiceDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(TD_PROGRAM_EXE).empty()) GTEST_SKIP() << "taxdesk.exe is not built";
    if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
    folder_ = TD_PROGRAM_EXE;
    folder_ = folder_.substr(0, folder_.rfind('\\') + 1);
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, MAX_PATH);
    ini_ = std::string(windows) + "\\" + ProgramText(9042);
    savedSettings_ = driver::ReadFileText(folder_ + "SERVICE.INI");
    serviceFile_ = folder_ + ProgramText(kIdsServiceFile);
    driver::WriteFileText(folder_ + "SERVICE.INI", "[Connection]\r\nConnected=1\r\nShow=0\r\n"
                                      "[Request:UPDATEINFO]\r\nAnswer=UPDATE.INI\r\nDelay=20\r\n");
    DeleteFileA((folder_ + "SERVICE.LOG").c_str());
    DeleteFileA((folder_ + "INSTALLER.LOG").c_str());
    sample_ = std::string(TD_DRIVER_OUT) + "\\SERVICE1120.DAT";
    ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, sample_.c_str(), FALSE));
  }
  void TearDown() override {
    if (pi_.hProcess != nullptr) {
      if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 99);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
    if (!folder_.empty()) {
      driver::WriteFileText(folder_ + "SERVICE.INI", savedSettings_);
      driver::WriteFileText(serviceFile_, "");
      WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str());
      DeleteFileA(ini_.c_str());
    }
  }
  // Starts on the sample return (no question at the start) and waits for the frame.
  HWND Start(const std::string& ini) {
    driver::WriteFileText(ini_, ini);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str());
    std::string line = "\"" + std::string(TD_PROGRAM_EXE) + "\" \"" + sample_ + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (!CreateProcessA(TD_PROGRAM_EXE, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(), &si, &pi_))
      return nullptr;
    HWND frame = WaitFor(kFrameClass, nullptr);
    if (frame != nullptr) WaitForInputIdle(pi_.hProcess, 60000);
    return frame;
  }
  HWND WaitFor(const char* className, const char* title) {
    for (int i = 0; i < 600; ++i) {
      Search s = {pi_.dwProcessId, className, title, nullptr};
      EnumWindows(FindOfProcess, reinterpret_cast<LPARAM>(&s));
      if (s.found != nullptr) return s.found;
      if (WaitForSingleObject(pi_.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }
  std::string ServiceLog() { return driver::ReadFileText(folder_ + "SERVICE.LOG"); }
  // The log once it holds the text, or as it is after ten seconds.
  std::string WaitForLog(const std::string& text) {
    for (int i = 0; i < 100 && ServiceLog().find(text) == std::string::npos; ++i) Sleep(100);
    return ServiceLog();
  }
  void Close(HWND frame) {
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi_.hProcess, 60000));
  }

  std::string folder_, ini_, savedSettings_, serviceFile_, sample_;
  PROCESS_INFORMATION pi_ = {};
};

TEST_F(ServiceDriverTest, ServiceCommandsRunOnlyWithTheServiceFile) {
  DeleteFileA(serviceFile_.c_str());
  HWND frame = Start("");
  ASSERT_NE(nullptr, frame);
  PostMessageA(frame, WM_COMMAND, ID_SERVICE_TEXT, 0);
  PostMessageA(frame, WM_COMMAND, ID_SERVICE_PAGE, 0);
  Sleep(1500);
  EXPECT_EQ(ServiceLog().find("ShowText"), std::string::npos) << ServiceLog();
  Close(frame);
  CloseHandle(pi_.hProcess);
  CloseHandle(pi_.hThread);
  pi_ = {};

  driver::WriteFileText(serviceFile_, "");
  frame = Start("");
  ASSERT_NE(nullptr, frame);
  PostMessageA(frame, WM_COMMAND, ID_SERVICE_TEXT, 0);
  const std::string log = WaitForLog("ShowText");
  EXPECT_NE(log.find("ShowText " + ProgramText(kIdsServiceText)), std::string::npos) << log;
  Close(frame);
}

TEST_F(ServiceDriverTest, TheUpdateDialogOffersTheUpdateAndOkStartsTheInstaller) {
  const std::string updates = std::string(TD_DRIVER_OUT) + "\\updates";
  CreateDirectoryA(updates.c_str(), nullptr);
  const std::string body = "TAXDESK-UPDATE 1\r\nentry\ttaxdesk:4\ttaxdesk.exe\tprogram\r\n";
  const std::string package = updates + "\\" + ProgramText(kIdsUpdatePackage);
  driver::WriteFileText(package, body + "sha256\t" + Sha256Hex(body.data(), body.size()) + "\r\n");
  HWND frame = Start("[" + ProgramText(kIdsUpdateSection) + "]\r\n" + ProgramText(kIdsUpdateFolderKey) + "=" +
                     updates + "\r\n");
  ASSERT_NE(nullptr, frame);
  PostMessageA(frame, WM_COMMAND, ID_SERVICE_UPDATE, 0);
  HWND dialog = WaitFor("#32770", "Check for Updates");
  ASSERT_NE(nullptr, dialog) << "no update dialog";
  char text[512] = "";
  const std::string offered = ProgramText(kIdsUpdateAvailable);
  for (int i = 0; i < 100; ++i) {
    GetDlgItemTextA(dialog, kIdcUpdateStatus, text, sizeof text);
    if (offered == text) break;
    Sleep(100);
  }
  EXPECT_EQ(offered, text);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kIdcUpdateInstall)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kIdcUpdateDetails)));
  // Left open for a screenshot when asked.
  if (const char* hold = getenv("TD_HOLD_UPDATE_DIALOG")) Sleep(DWORD(atoi(hold)));

  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi_.hProcess, 60000)) << "the program did not end";
  const std::string log = folder_ + "INSTALLER.LOG";
  for (int i = 0; i < 100 && GetFileAttributesA(log.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
  Sleep(200);
  EXPECT_EQ(driver::ReadFileText(log), "\"" + folder_ + ProgramText(kIdsInstaller) + "\" \"" + package + "\"\n");
}

}  // namespace
