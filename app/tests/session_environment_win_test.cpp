// The session's start-up over the program's message texts and the compiled
// form libraries: the order of its steps, the folders it falls back to, the
// statuses that end it and what a failing start leaves behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/SessionEnvironment.h"
#include "app/SettingsRecord.h"
#include "document/DocumentSet.h"
#include "engine/document/EngineFieldRefQueue.h"
#include "foundation/FilePath.h"
#include "foundation/ItemArray.h"
#include "resources/ResourceRoot.h"

#ifndef TD_MESSAGE_MODULE
#define TD_MESSAGE_MODULE ""
#define TD_FORMS_DIR ""
#define TD_MAIN_FILE ""
#endif

namespace {

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('\\') + 1); }

std::string ProgramFile(const char* name) {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof path);
  return FolderOf(path) + name;
}

// A folder of the test's own with the message module and the engine's main file.
std::string ProgramFolderCopy(const std::string& name) {
  const std::string folder = std::string(TD_TEST_OUT) + "\\" + name + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  EXPECT_TRUE(CopyFileA(TD_MESSAGE_MODULE, (folder + "TAXMSG.DLL").c_str(), FALSE)) << GetLastError();
  EXPECT_TRUE(CopyFileA(TD_MAIN_FILE, (folder + "TAXDESK.PRF").c_str(), FALSE)) << GetLastError();
  return folder;
}

class SessionEnvironmentTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (std::string(TD_MESSAGE_MODULE).empty()) GTEST_SKIP() << "the form libraries are not built";
    forms_ = new FilePath(&status_, (std::string(TD_FORMS_DIR) + "\\").c_str());
    ASSERT_EQ(0, status_);
    ASSERT_EQ(0, folders_.Append(forms_));
  }
  void TearDown() override {
    folders_.RemoveAll();
    delete forms_;
  }

  StatusCode status_ = 0;
  FilePath* forms_ = nullptr;
  ItemArray folders_;
};

TEST_F(SessionEnvironmentTest, StartsOverTheLibrariesAndStopsClean) {
  const std::string folder = ProgramFolderCopy("start");
  FilePath override(&status_, folder.c_str());
  SessionEnvironment env;
  EXPECT_EQ(&env, SessionEnvironment::Instance());
  ASSERT_EQ(0, env.Start(&folders_, 0, &override));
  ASSERT_NE(nullptr, env.GetResourceRoot());
  EXPECT_NE(nullptr, env.GetResourceRoot()->FindLibrary("F1120"));
  EXPECT_NE(nullptr, env.GetResourceRoot()->FindLibrary("F1120S"));
  EXPECT_NE(nullptr, env.GetResourceRoot()->FindLibrary("F1065"));
  EXPECT_NE(nullptr, env.GetResourceRoot()->FindLibrary("F1040C"));
  ASSERT_NE(nullptr, env.GetDocumentSet());
  EXPECT_NE(nullptr, env.GetEngine());
  EXPECT_NE(nullptr, env.GetWorkQueue());
  EXPECT_EQ(env.GetFieldRefQueue(), env.GetDocumentSet()->GetAppHook());
  FilePath resolved;
  ASSERT_EQ(0, env.ResolvePath(resolved));
  char text[FilePath::kTextRoom + 1];
  EXPECT_EQ(folder.substr(0, folder.size() - 1), resolved.ToBuffer(text, sizeof text));
  env.Stop();
  EXPECT_EQ(nullptr, env.GetDocumentSet());
  EXPECT_EQ(nullptr, env.GetResourceRoot());
}

TEST_F(SessionEnvironmentTest, MissingMessageModuleIsReported) {
  const std::string empty = std::string(TD_TEST_OUT) + "\\nomodule\\";
  CreateDirectoryA(empty.c_str(), nullptr);
  FilePath override(&status_, empty.c_str());
  SessionEnvironment env;
  // Neither the given folder nor the program's own holds one.
  EXPECT_EQ(kStatusNoMessageModule, env.Start(&folders_, 0, &override));
  EXPECT_EQ(nullptr, env.GetDocumentSet());
}

TEST_F(SessionEnvironmentTest, FolderListNamingAMissingFolderEndsTheStart) {
  const std::string folder = ProgramFolderCopy("folderlist");
  const std::string list = ProgramFile(SessionEnvironment::kFolderListFile);
  std::ofstream(list) << TD_FORMS_DIR << "\n" << "C:\\no\\such\\folder\n";
  FilePath override(&status_, folder.c_str());
  SessionEnvironment env;
  const StatusCode status = env.Start(&folders_, 0, &override);
  std::remove(list.c_str());
  EXPECT_EQ(kStatusNoFormFolder, status);
  EXPECT_EQ(nullptr, env.GetResourceRoot());
}

TEST_F(SessionEnvironmentTest, FolderListFileIsReadWhenPresent) {
  const std::string list = ProgramFile(SessionEnvironment::kFolderListFile);
  std::ofstream(list) << TD_FORMS_DIR << "\n";
  SessionEnvironment env;
  bool madeHere = false;
  const ItemArray* folders = nullptr;
  const StatusCode status = env.ReadFolderList(&madeHere, &folders, &folders_);
  std::remove(list.c_str());
  ASSERT_EQ(0, status);
  ASSERT_TRUE(madeHere);
  ASSERT_EQ(1, folders->Count());
  EXPECT_NE(forms_, folders->At(0));
  delete static_cast<FilePath*>(folders->At(0));
  delete folders;
}

TEST_F(SessionEnvironmentTest, WithoutAnyListTheProgramFolderIsTheFormFolder) {
  SessionEnvironment env;
  bool madeHere = false;
  const ItemArray* folders = nullptr;
  ASSERT_EQ(0, env.ReadFolderList(&madeHere, &folders, nullptr));
  ASSERT_TRUE(madeHere);
  ASSERT_EQ(1, folders->Count());
  char text[FilePath::kTextRoom + 1];
  const std::string program = ProgramFile("");
  EXPECT_EQ(program.substr(0, program.size() - 1),
            static_cast<FilePath*>(folders->At(0))->ToBuffer(text, sizeof text));
  delete static_cast<FilePath*>(folders->At(0));
  delete folders;
}

TEST_F(SessionEnvironmentTest, MessagesWithoutACallBackAnswerTheDefault) {
  SessionEnvironment env;
  StatusCode status = 0;
  EXPECT_EQ(7, env.ShowMessage(&status, 2160, "X", 2163, 0, 7));
  EXPECT_EQ(0, status);
}

int gShown = 0;
std::string gText, gCaption;
uint16_t Recorder(StatusCode*, const char* text, const char* caption, uint16_t, uint16_t) {
  ++gShown;
  gText = text;
  gCaption = caption;
  return 6;
}

TEST_F(SessionEnvironmentTest, MessagesGoToTheCallBackWithTheirTexts) {
  const std::string moduleText(TD_MESSAGE_MODULE);
  FilePath module(&status_, moduleText.substr(0, moduleText.rfind('\\') + 1).c_str());
  SessionEnvironment env;
  ASSERT_EQ(0, env.OpenResourceModule(&module));
  env.SetCallbacks(Recorder, nullptr, nullptr);
  StatusCode status = 0;
  EXPECT_EQ(6, env.ShowMessage(&status, 2160, "F1120", 2163, 0, 1));
  EXPECT_EQ(1, gShown);
  EXPECT_EQ(0u, gText.find("The calculations of the F1120 forms")) << gText;
  EXPECT_EQ("Form calculations", gCaption);
  // A missing caption text is reported and the default answered.
  EXPECT_EQ(1, env.ShowMessage(&status, 2160, "F1120", 9999, 0, 1));
  EXPECT_EQ(kStatusMissingText, status);
  EXPECT_EQ(1, gShown);
}

TEST_F(SessionEnvironmentTest, ReadOnlySettingsStillStartAndAreReported) {
  const std::string folder = ProgramFolderCopy("readonly");
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  const std::string ini = std::string(windows) + "\\TDSESS.INI";
  SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::ofstream(ini) << "[Session]\nOption1=3\n";
  SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_READONLY);
  FilePath override(&status_, folder.c_str());
  SessionEnvironment env;
  StatusCode status = 0;
  env.SetSettingsRecord(new SettingsRecord(&status, "TDSESS.INI"));
  EXPECT_EQ(kStatusSettingsReadOnly, env.Start(&folders_, 0, &override));
  EXPECT_NE(nullptr, env.GetEngine());
  EXPECT_EQ(3, env.GetSettingsRecord()->value1213);
  env.Stop();
  SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::remove(ini.c_str());
}

}  // namespace
