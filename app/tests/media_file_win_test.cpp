// A file on removable media: found at once, missing without asking, on a
// fixed disk, and the disk prompt answered by the user, by the program's
// registered message and by switching away.
#include "app/MediaFile.h"
#include "app/tests/DocumentTest.h"

namespace {

DocumentTestApp gApp;
::testing::Environment* const gEnv = ::testing::AddGlobalTestEnvironment(new DocumentTestEnvironment);

UINT gDriveType = DRIVE_REMOVABLE;
std::vector<std::string> gRootsAsked;
UINT FakeDriveType(const char* root) {
  gRootsAsked.push_back(root);
  return gDriveType;
}

class MediaFileTest : public DocumentTestBase {
 protected:
  void SetUp() override {
    DocumentTestBase::SetUp();
    MediaFileLocator::SetDriveTypeQuery(&FakeDriveType);
    gRootsAsked.clear();
    gDriveType = DRIVE_REMOVABLE;
    folder_ = FreshFolder("media");
    path_ = folder_ + "\\REFS.DAT";
  }
  void TearDown() override {
    MediaFileLocator::SetDriveTypeQuery(nullptr);
    DocumentTestBase::TearDown();
  }
  // Without a main window the prompt stays when another program takes the
  // activation (the tests run beside others).
  StatusCode LocateStaying(char* drive) {
    AfxGetApp()->m_pMainWnd = nullptr;
    const StatusCode status = Locate(1, drive);
    AfxGetApp()->m_pMainWnd = frame_;
    return status;
  }
  StatusCode Locate(int mayAsk, char* drive) {
    StatusCode status = 0;
    MediaFileLocator locator(drive, &status, path_.c_str(), kDiskPromptTemplate, frame_, mayAsk);
    return status;
  }
  std::string folder_, path_;
};

TEST_F(MediaFileTest, AFileThatIsThereNeedsNoQuestion) {
  WriteFileBytes(path_, "x");
  char drive[4] = {};
  EXPECT_EQ(0, Locate(1, drive));
  EXPECT_EQ(std::string(1, char(toupper(path_[0]))) + ":\\", drive);
  EXPECT_TRUE(AfxTestHook::Transcript().empty());
}

TEST_F(MediaFileTest, NothingHappensWithAStatusSetOrNoPath) {
  char drive[4] = "--";
  StatusCode status = 5;
  MediaFileLocator set(drive, &status, path_.c_str(), kDiskPromptTemplate, frame_, 1);
  EXPECT_EQ(5, status);
  status = 0;
  MediaFileLocator none(drive, &status, nullptr, kDiskPromptTemplate, frame_, 1);
  EXPECT_EQ(0, status);
  EXPECT_STREQ("--", drive);
}

TEST_F(MediaFileTest, MissingWithoutAskingIs25700) {
  char drive[4] = {};
  EXPECT_EQ(kStatusMediaFileMissing, Locate(0, drive));
  EXPECT_TRUE(AfxTestHook::Transcript().empty());
}

TEST_F(MediaFileTest, OnAFixedDiskTheUserIsToldAndNotAsked) {
  gDriveType = DRIVE_FIXED;
  AfxTestHook::QueueMessageBox(IDOK);
  char drive[4] = {};
  EXPECT_EQ(kStatusMediaFileMissing, Locate(1, drive));
  ASSERT_EQ(1u, Boxes().size());
  EXPECT_EQ(LoadText(kIdsFileNotOnFixedDisk), std::string(Boxes()[0].text));
  EXPECT_EQ(std::vector<std::string>{drive}, gRootsAsked);
}

TEST_F(MediaFileTest, ThePromptNamesTheDriveAndCancelGivesUp) {
  std::string shown;
  AfxTestHook::QueueDialog(kDiskPromptTemplate, IDCANCEL, [&](CWnd* dialog) {
    char text[16] = "";
    ::GetDlgItemTextA(dialog->GetSafeHwnd(), kDiskPromptTextId, text, sizeof text);
    shown = text;
  });
  char drive[4] = {};
  EXPECT_EQ(kStatusMediaFileMissing, Locate(1, drive));
  EXPECT_EQ(std::string(drive), shown);
}

TEST_F(MediaFileTest, OkRetriesUntilTheFileIsThere) {
  AfxTestHook::QueueDialog(kDiskPromptTemplate, IDOK);  // still missing: asked again
  AfxTestHook::QueueDialog(kDiskPromptTemplate, IDOK, [&](CWnd*) { WriteFileBytes(path_, "inserted"); });
  char drive[4] = {};
  EXPECT_EQ(0, LocateStaying(drive));
  EXPECT_EQ(0, AfxTestHook::PendingAnswers());
}

TEST_F(MediaFileTest, TheRegisteredMessageRetriesAtOnce) {
  int answer = 0;
  AfxTestHook::QueueDialog(kDiskPromptTemplate, IDCANCEL, [&](CWnd* dialog) {
    WriteFileBytes(path_, "inserted");
    answer = int(dialog->SendMessage(DiskPromptMessage, 0, 0));
  });
  char drive[4] = {};
  EXPECT_EQ(0, LocateStaying(drive));  // the posted retry ended it with OK before the queued Cancel
  EXPECT_EQ(1, answer);
}

TEST_F(MediaFileTest, SwitchingAwayCancelsThePrompt) {
  for (UINT message : {UINT(WM_ACTIVATE), UINT(WM_ACTIVATEAPP)}) {
    AfxTestHook::QueueDialog(kDiskPromptTemplate, IDOK, [&](CWnd* dialog) { dialog->SendMessage(message, 0, 0); });
    char drive[4] = {};
    EXPECT_EQ(kStatusMediaFileMissing, Locate(1, drive)) << message;
  }
}

TEST_F(MediaFileTest, TheDialogKeepsTheDriveText) {
  DiskPromptDialog dialog(kDiskPromptTemplate, "E:\\", frame_);
  EXPECT_STREQ("E:\\", dialog.DriveText());
  EXPECT_EQ(0, dialog.Answered());
}

}  // namespace
