// The real taxdesk.exe transferring the sample 1120 to the service stand-in
// beside it (Service > Transfer Return): both passes' request files and the
// packed return reach the service, an answer with status records shows its
// lines, and no temporary file is left behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/CompressedFile.h"
#include "service/ServiceIds.h"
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

const char kFrameClass[] = "TaxdeskFrame";

std::string ProgramText(UINT id) { return driver::ProgramString(TD_PROGRAM_EXE, id); }

// Passed to EnumChildWindows with a std::string behind lParam. Returning TRUE keeps the
// enumeration going, so the texts of several static controls are joined in enumeration order with
// nothing between them. The class name is compared without regard to case.
BOOL CALLBACK CollectStatic(HWND w, LPARAM lParam) {
  if (lstrcmpiA(driver::ClassOf(w).c_str(), "Static") == 0) {
    const std::string text = driver::ControlText(w);
    if (!text.empty()) *reinterpret_cast<std::string*>(lParam) += text;
  }
  return TRUE;
}

// A message box's text: its static controls' texts.
std::string BoxText(HWND box) {
  std::string text;
  EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&text));
  return text;
}

// The transfer's temporary files left in the temporary folder.
std::vector<std::string> TransferFilesLeft() {
  char temp[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, temp);
  std::vector<std::string> found;
  // Matching goes by name alone, so a file that an earlier run or another process left in the same
  // folder counts too and would fail the callers that expect an empty list.
  for (const char* pattern : {"TRA*.tmp", "TRB*.tmp", "TRP*.tmp", "XFER*.TXT"}) {
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((std::string(temp) + pattern).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) continue;
    // FindFirstFileA has already filled data with the first match, so the name is stored before
    // FindNextFileA is asked for another.
    do found.push_back(data.cFileName); while (FindNextFileA(h, &data));
    FindClose(h);
  }
  return found;
}

// Builds an answer entry for library F1120. Its first and second texts keep their defaults; a test
// that needs them sets them afterwards.
transfer::AnswerEntry Entry(const char* name, uint16_t kind, std::vector<transfer::StatusRecord> statuses) {
  transfer::AnswerEntry e;
  e.library = "F1120";
  e.name = name;
  e.kind = kind;
  e.statuses = std::move(statuses);
  return e;
}

// Each test works on files beside the program (settings, log, received requests, answers) and on
// one copy of the sample, so two of these tests must not run at the same time. A transferring test
// calls Service before Start, so that settings and answers are in place when the program runs.
class TransferDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both skips leave SetUp before folder_ is set. TearDown still runs after a skip and takes an
    // empty folder_ as the sign that there is nothing to restore.
    if (std::string(TD_PROGRAM_EXE).empty()) GTEST_SKIP() << "taxdesk.exe is not built";
    if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
    folder_ = TD_PROGRAM_EXE;
    // Keeps the trailing backslash, so file names are appended directly: C:\out\taxdesk.exe gives
    // C:\out\.
    folder_ = folder_.substr(0, folder_.rfind('\\') + 1);
    ini_ = driver::ProgramIniPath(TD_PROGRAM_EXE);
    driver::WriteFileText(ini_, "");
    // Read before Service overwrites the file; TearDown writes this text back.
    savedSettings_ = driver::ReadFileText(folder_ + "SERVICE.INI");
    DeleteFileA((folder_ + "SERVICE.LOG").c_str());
    // Requests left by an earlier run would otherwise satisfy the checks even if this run sent
    // nothing. The log is deleted for the same reason.
    for (const char* n : {"1.req", "2.req", "2.pck"}) DeleteFileA((folder_ + "RECEIVED\\" + n).c_str());
    sample_ = std::string(TD_DRIVER_OUT) + "\\TRANSFER1120.DAT";
    ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, sample_.c_str(), FALSE));
    CreateDirectoryA((folder_ + "SERVICEDATA").c_str(), nullptr);
  }
  void TearDown() override {
    // The program is ended first, so that it no longer uses the files that are restored and
    // deleted below.
    driver::EndProgram(pi_);
    if (!folder_.empty()) {
      driver::WriteFileText(folder_ + "SERVICE.INI", savedSettings_);
      DeleteFileA((folder_ + "SERVICEDATA\\XFER1.TXT").c_str());
      DeleteFileA((folder_ + "SERVICEDATA\\XFER2.TXT").c_str());
      // All-null arguments make Windows flush its cached copy of the ini file, which could
      // otherwise be written back after the delete.
      WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str());
      DeleteFileA(ini_.c_str());
    }
  }
  // The stand-in's settings and the two answers it sends back.
  void Service(const std::vector<transfer::AnswerEntry>& first, const std::vector<transfer::AnswerEntry>& second) {
    driver::WriteFileText(folder_ + "SERVICEDATA\\XFER1.TXT", transfer::AnswerFileText(first));
    driver::WriteFileText(folder_ + "SERVICEDATA\\XFER2.TXT", transfer::AnswerFileText(second));
    // The number ending each Request section is the pass: pass 1 is answered from XFER1.TXT, pass
    // 2 from XFER2.TXT.
    driver::WriteFileText(folder_ + "SERVICE.INI",
             "[Connection]\r\nConnected=1\r\nConnected1=1\r\nShow=0\r\n[Files]\r\nKeepRequests=1\r\nKept=0\r\n"
             "[Request:Transfer:F1120:1]\r\nAnswer=XFER1.TXT\r\nDelay=50\r\n"
             "[Request:Transfer:F1120:2]\r\nAnswer=XFER2.TXT\r\nDelay=50\r\n");
  }
  HWND Start() {
    if (!driver::StartProgram(TD_PROGRAM_EXE, sample_, pi_)) return nullptr;
    HWND frame = driver::WaitForWindow(pi_, kFrameClass);
    if (frame != nullptr) WaitForInputIdle(pi_.hProcess, 60000);
    return frame;
  }
  // The first message box whose text holds the text, or null after a minute.
  HWND WaitForBox(const std::string& text) {
    for (int i = 0; i < 600; ++i) {
      HWND box = driver::FindWindowOf(pi_.dwProcessId, "#32770");
      if (box != nullptr && BoxText(box).find(text) != std::string::npos) return box;
      // This wait is also the pause between polls: 600 rounds of 100 ms make the minute, and a
      // program that exits ends the search at once.
      if (WaitForSingleObject(pi_.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }
  // Answers the box first and gives it up to 5 s (50 times 100 ms) to go before the frame is asked
  // to close. The process handles stay open for TearDown.
  void Close(HWND frame, HWND box) {
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    for (int i = 0; i < 50 && IsWindow(box); ++i) Sleep(100);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi_.hProcess, 60000));
  }

  // Transfers an answer with status records; its message is held until the
  // camera is done when hold is set.
  void AnswerLines(bool hold);

  std::string folder_, ini_, savedSettings_, sample_;
  // Zeroed because TearDown hands it to EndProgram even when a test never started the program.
  PROCESS_INFORMATION pi_ = {};
};

TEST_F(TransferDriverTest, TheCommandIsOnTheServiceMenuOfAnOpenReturn) {
  // Mapped as data only: the menu is read from the resources and no program code runs.
  HMODULE program = LoadLibraryExA(TD_PROGRAM_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, program);
  HMENU menu = LoadMenuA(program, MAKEINTRESOURCEA(IDR_DOCUMENT_MENU));
  ASSERT_NE(nullptr, menu);
  EXPECT_EQ("&Service", driver::PopupHolding(menu, ID_SERVICE_TRANSFER));
  DestroyMenu(menu);
  FreeLibrary(program);
}

TEST_F(TransferDriverTest, TheReturnGoesToTheServiceInTwoPasses) {
  transfer::AnswerEntry texts = Entry("Return", 0, {{1, "received"}});
  texts.first = "K-1120";
  texts.second = "RECEIVED";
  Service({texts}, {Entry("Accepted", 1, {{202, "accepted"}})});
  HWND frame = Start();
  ASSERT_NE(nullptr, frame);
  // Posted, not sent: the command ends in a message box, and a sent message could block the test
  // until somebody closed it.
  PostMessageA(frame, WM_COMMAND, ID_SERVICE_TRANSFER, 0);
  HWND done = WaitForBox(ProgramText(kIdsTransferDone));
  ASSERT_NE(nullptr, done) << "no message that the return was transferred";

  std::vector<std::string> first, second;
  std::string pack1, pack2;
  ASSERT_EQ(transfer::kOk, transfer::ReadRequestFile(folder_ + "RECEIVED\\1.req", first, pack1));
  ASSERT_EQ(transfer::kOk, transfer::ReadRequestFile(folder_ + "RECEIVED\\2.req", second, pack2));
  EXPECT_EQ(first[0], TransferState::kProgramText);
  EXPECT_EQ(first[2], "F1120");
  EXPECT_EQ(first[3], "1120");
  // Slot 4 is "0" here because no answer has come yet; in the second request the same slot holds
  // the first answer's K-1120.
  EXPECT_EQ(first[4], "0");
  EXPECT_EQ(second[4], "K-1120") << "the first answer's texts go with the second request";
  EXPECT_EQ(second[5], "RECEIVED");
  EXPECT_TRUE(pack1.empty());
  EXPECT_FALSE(pack2.empty());
  // The service got the return's saved file, packed.
  const std::string unpacked = std::string(TD_DRIVER_OUT) + "\\TRANSFER_UNPACKED.DAT";
  ASSERT_EQ(kStatusOk, UnpackFile((folder_ + "RECEIVED\\2.pck").c_str(), unpacked.c_str()));
  EXPECT_EQ(driver::ReadFileText(sample_), driver::ReadFileText(unpacked));
  // Checked while the success message is still up, so the temporary files must be gone before the
  // user answers it.
  EXPECT_EQ(TransferFilesLeft(), std::vector<std::string>{});
  Close(frame, done);
}

TEST_F(TransferDriverTest, AnAnswersStatusRecordsShowTheirLines) { AnswerLines(false); }

// Held for the camera: the answer's message over the program.
class Screenshot : public TransferDriverTest {};

TEST_F(Screenshot, TheAnswersMessage) {
  if (!driver::Camera().Present()) GTEST_SKIP() << driver::Camera::kSkip;
  AnswerLines(true);
}

// The ASSERTs return from this helper only, so each caller has it as its last statement.
void TransferDriverTest::AnswerLines(bool hold) {
  // Of the three records, the message must show the line of 300 with the program's suffix and must
  // leave out "fine", the text of 50.
  Service({Entry("Return", 1, {{210, "notice"}, {300, "Line 1a does not match Form 1125-A"}, {50, "fine"}})},
          {Entry("Accepted", 1, {})});
  HWND frame = Start();
  ASSERT_NE(nullptr, frame);
  PostMessageA(frame, WM_COMMAND, ID_SERVICE_TRANSFER, 0);
  HWND box = WaitForBox("Line 1a does not match Form 1125-A");
  ASSERT_NE(nullptr, box) << "no answer message";
  const std::string text = BoxText(box);
  EXPECT_NE(text.find(ProgramText(kIdsTransferNotice)), std::string::npos) << text;
  EXPECT_NE(text.find("Line 1a does not match Form 1125-A" + ProgramText(kIdsTransferStatusSuffix)),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("fine"), std::string::npos) << text;
  if (hold) {
    Sleep(500);
    driver::Camera().Shoot();
  }
  // Close is not used here, because the checks below need the box gone while the program still
  // runs.
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 50 && IsWindow(box); ++i) Sleep(100);
  // The answer's message ends the transfer: the second pass never ran, and
  // no message of success follows.
  Sleep(500);
  // SetUp deleted the log, so an entry for pass 2 could only come from this run.
  EXPECT_EQ(driver::ReadFileText(folder_ + "SERVICE.LOG").find("Transfer:F1120:2"), std::string::npos);
  EXPECT_EQ(nullptr, driver::FindWindowOf(pi_.dwProcessId, "#32770"));
  EXPECT_EQ(TransferFilesLeft(), std::vector<std::string>{});
  PostMessageA(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi_.hProcess, 60000));
}

}  // namespace
