// The real taxdesk.exe handing the sample 1120 on from the workspace: the
// send screen asks, sends the return to the service stand-in in its two
// passes, writes the export file in the program's EXPORT folder and fetches
// the service's lists, which the answers screen then shows. The Screenshot
// test holds the answers screen for the camera.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "service/TransferState.h"
#include "service/core/TransferFiles.h"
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

using namespace driver;

const char kFrameClass[] = "TaxdeskFrame";
enum : UINT { kMsgGoToScreen = 4024, kSend = 21416, kLines = 21384 };

transfer::AnswerEntry Entry(const char* name, uint16_t kind) {
  transfer::AnswerEntry e;
  e.library = "F1120";
  e.name = name;
  e.kind = kind;
  return e;
}

BOOL CALLBACK CollectStatic(HWND w, LPARAM lParam) {
  if (lstrcmpiA(ClassOf(w).c_str(), "Static") == 0) *reinterpret_cast<std::string*>(lParam) += ControlText(w);
  return TRUE;
}

class HandOffDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(TD_PROGRAM_EXE).empty()) GTEST_SKIP() << "taxdesk.exe is not built";
    if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
    folder_ = TD_PROGRAM_EXE;
    folder_ = folder_.substr(0, folder_.rfind('\\') + 1);
    ini_ = ProgramIniPath(TD_PROGRAM_EXE);
    WriteFileText(ini_, "");
    saved_ = ReadFileText(folder_ + "SERVICE.INI");
    sample_ = std::string(TD_DRIVER_OUT) + "\\HANDON1120.DAT";
    ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, sample_.c_str(), FALSE));
    export_ = folder_ + "EXPORT\\HANDON1120.TXT";
    DeleteFileA(export_.c_str());
    CreateDirectoryA((folder_ + "SERVICEDATA").c_str(), nullptr);
    WriteFileText(folder_ + "SERVICEDATA\\HAND1.TXT", transfer::AnswerFileText({Entry("Received", 1)}));
    WriteFileText(folder_ + "SERVICEDATA\\HAND2.TXT", transfer::AnswerFileText({Entry("Accepted", 1)}));
    transfer::AnswerEntry gathered = Entry("Federal return", 0);
    gathered.value = "SVC-2027-0042";
    gathered.statuses.push_back({55, "Accepted by the filing service"});
    transfer::AnswerEntry pair = Entry("Acknowledgement", 1);
    pair.remark = "Received on March 2";
    transfer::AnswerEntry list = Entry("Due dates", 2);
    list.fields.push_back({{"Form 1120", "April 15", "", ""}});
    WriteFileText(folder_ + "SERVICEDATA\\HANDLIST.TXT", transfer::AnswerFileText({gathered, pair, list}));
    // The list request's name: the command, then the key (the sample's EIN)
    // and the library.
    const std::string listName = std::string("TRANSFER:LIST") + "LIST KEY=91-4837265;NAME=F1120;";
    WriteFileText(folder_ + "SERVICE.INI",
                  "[Connection]\r\nConnected=1\r\nConnected1=1\r\nShow=0\r\n"
                  "[Request:Transfer:F1120:1]\r\nAnswer=HAND1.TXT\r\nDelay=50\r\n"
                  "[Request:Transfer:F1120:2]\r\nAnswer=HAND2.TXT\r\nDelay=50\r\n"
                  "[Request:" + listName + "]\r\nAnswer=HANDLIST.TXT\r\nDelay=50\r\n");
  }
  void TearDown() override {
    EndProgram(pi_);
    if (folder_.empty()) return;
    WriteFileText(folder_ + "SERVICE.INI", saved_);
    for (const char* n : {"HAND1.TXT", "HAND2.TXT", "HANDLIST.TXT"}) DeleteFileA((folder_ + "SERVICEDATA\\" + n).c_str());
    DeleteFileA(export_.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str());
    DeleteFileA(ini_.c_str());
  }
  void GoTo(uint16_t code) {
    HWND title = FindControl(frame_, 21120);
    ASSERT_NE(nullptr, title);
    PostMessageA(GetParent(title), kMsgGoToScreen, code, LPARAM(0xFFFF0000));
  }
  void Click(UINT id) {
    HWND button = FindControl(frame_, int(id));
    ASSERT_NE(nullptr, button) << id;
    PostMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button));
  }
  // A message box holding the text, or null after a minute.
  HWND WaitForBox(const std::string& text) {
    for (int i = 0; i < 600; ++i) {
      HWND box = FindWindowOf(pi_.dwProcessId, "#32770");
      std::string shown;
      if (box != nullptr) EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&shown));
      if (box != nullptr && shown.find(text) != std::string::npos) return box;
      if (WaitForSingleObject(pi_.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }
  std::vector<std::string> Lines() {
    HWND list = FindControl(frame_, kLines);
    std::vector<std::string> lines;
    if (list == nullptr) return lines;
    const int n = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      // Another process's list answers in wide characters.
      wchar_t wide[512] = L"";
      SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(wide));
      char text[512] = "";
      WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
      lines.push_back(text);
    }
    return lines;
  }
  // Sends the return from the send screen and opens the answers screen.
  void HandOn() {
    ASSERT_TRUE(StartProgram(TD_PROGRAM_EXE, sample_, pi_));
    frame_ = WaitForWindow(pi_, kFrameClass);
    ASSERT_NE(nullptr, frame_);
    ASSERT_EQ("The return at a glance", WaitForScreen(frame_, "The return at a glance"));
    // Sent now, alone (mode 1).
    GoTo(10518);
    ASSERT_EQ("How to hand on the return", WaitForScreen(frame_, "How to hand on the return"));
    Click(21366);
    ASSERT_EQ("Send the return", WaitForScreen(frame_, "Send the return"));
    Click(kSend);
    HWND ask = WaitForBox("Send it now?");
    ASSERT_NE(nullptr, ask) << "no question before sending";
    PostMessageA(ask, WM_COMMAND, IDOK, 0);
    // Sent, saved, exported and the lists fetched: the screen is left.
    const std::string shown = WaitForScreen(frame_, "The return at a glance");
    std::string message;
    if (HWND box = FindWindowOf(pi_.dwProcessId, "#32770"))
      EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&message));
    ASSERT_EQ("The return at a glance", shown) << message;
    EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
    GoTo(10525);
    ASSERT_EQ("What the filing service answered", WaitForScreen(frame_, "What the filing service answered"));
  }

  std::string folder_, ini_, saved_, sample_, export_;
  PROCESS_INFORMATION pi_ = {};
  HWND frame_ = nullptr;
};

TEST_F(HandOffDriver, TheSentReturnIsExportedAndItsListsAreShown) {
  ASSERT_NO_FATAL_FAILURE(HandOn());
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], ProgramString(TD_PROGRAM_EXE, kIdsTransferGatheredHead));
  EXPECT_EQ(lines[1], "Federal return: F1120");
  EXPECT_EQ(lines[2], "Accepted by the filing service");
  EXPECT_EQ(lines[6], "Acknowledgement");
  EXPECT_EQ(lines[7], "Received on March 2");
  EXPECT_EQ(lines[10], "Due dates");
  EXPECT_EQ(lines[11], "Form 1120");
  EXPECT_EQ(lines[12], "April 15");
  // The export file holds the return as text: its library, then its values.
  const std::string text = ReadFileText(export_);
  EXPECT_EQ(text.compare(0, 5, "F1120"), 0) << text.substr(0, 40);
  EXPECT_NE(text.find("914837265"), std::string::npos) << "the sample's EIN";
}

class Screenshot : public HandOffDriver {};

TEST_F(Screenshot, TheAnswersScreen) {
  const char* ready = getenv("TD_SCREENSHOT_READY");
  const char* done = getenv("TD_SCREENSHOT_DONE");
  if (ready == nullptr || done == nullptr) GTEST_SKIP() << "only for tools: framework/tests/screenshot.sh";
  ASSERT_NO_FATAL_FAILURE(HandOn());
  Sleep(500);
  std::ofstream(ready) << "ready";
  for (int i = 0; i < 600 && GetFileAttributesA(done) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
}

}  // namespace
