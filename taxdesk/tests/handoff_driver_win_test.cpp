// The real taxdesk.exe handing the sample 1120 on from the workspace: the
// send screen asks, sends the return to the service stand-in in its two
// passes, writes the export file in the program's EXPORT folder and fetches
// the service's lists, which the answers screen then shows. The Screenshot
// test holds the answers screen for the camera.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "service/TransferState.h"
#include "taxdesk/tests/HandOn.h"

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
enum : UINT { kLines = 21384 };

class HandOffDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(TD_PROGRAM_EXE).empty()) GTEST_SKIP() << "taxdesk.exe is not built";
    if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
    folder_ = TD_PROGRAM_EXE;
    folder_ = folder_.substr(0, folder_.rfind('\\') + 1);
    ini_ = ProgramIniPath(TD_PROGRAM_EXE);
    WriteFileText(ini_, "");
    sample_ = std::string(TD_DRIVER_OUT) + "\\HANDON1120.DAT";
    ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, sample_.c_str(), FALSE));
    export_ = folder_ + "EXPORT\\HANDON1120.TXT";
    DeleteFileA(export_.c_str());
    service_.reset(new HandOnService(folder_));
  }
  void TearDown() override {
    EndProgram(pi_);
    if (folder_.empty()) return;
    service_.reset();
    DeleteFileA(export_.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str());
    DeleteFileA(ini_.c_str());
  }
  std::vector<std::string> Lines() {
    HWND list = FindControl(frame_, kLines);
    return list != nullptr ? ListRows(list) : std::vector<std::string>();
  }
  // Sends the return from the send screen and opens the answers screen.
  void HandOn() {
    ASSERT_TRUE(StartProgram(TD_PROGRAM_EXE, sample_, pi_));
    frame_ = WaitForWindow(pi_, kFrameClass);
    ASSERT_NE(nullptr, frame_);
    ASSERT_NO_FATAL_FAILURE(HandOnFromOverview(pi_, frame_));
    ASSERT_NO_FATAL_FAILURE(GoToScreen(frame_, 10525));
    ASSERT_EQ("What the filing service answered", WaitForScreen(frame_, "What the filing service answered"));
  }

  std::string folder_, ini_, sample_, export_;
  std::unique_ptr<HandOnService> service_;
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
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  ASSERT_NO_FATAL_FAILURE(HandOn());
  Sleep(500);
  camera.Shoot();
}

}  // namespace
