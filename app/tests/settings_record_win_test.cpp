// The settings section of the program's INI file: reading keys of any case
// with blanks and numbered folders, rewriting only the section, the
// missing, read-only and malformed files, and the key matching rule.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/SessionEnvironment.h"
#include "app/SettingsRecord.h"
#include "foundation/FilePath.h"

#ifndef TD_MESSAGE_MODULE
#define TD_MESSAGE_MODULE ""
#endif

namespace {

std::string WindowsFile(const char* name) {
  char folder[MAX_PATH];
  GetWindowsDirectoryA(folder, sizeof folder);
  return std::string(folder) + "\\" + name;
}

std::string ProgramFile(const char* name) {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string s(path);
  return s.substr(0, s.rfind('\\') + 1) + name;
}

void WriteText(const std::string& path, const std::string& text) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string PathText(const FilePath& path) {
  char text[FilePath::kTextRoom + 1];
  return path.ToBuffer(text, sizeof text);
}

class SettingsRecordTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string moduleText(TD_MESSAGE_MODULE);
    FilePath module(&status_, moduleText.substr(0, moduleText.rfind('\\') + 1).c_str());
    ASSERT_EQ(0, status_);
    ASSERT_EQ(0, env_.OpenResourceModule(&module)) << TD_MESSAGE_MODULE;
    name_ = std::string("TDS") + std::to_string(GetCurrentProcessId() % 100000) + ".INI";
    path_ = WindowsFile(name_.c_str());
  }
  void TearDown() override {
    SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::remove(path_.c_str());
  }

  SessionEnvironment env_;
  StatusCode status_ = 0;
  std::string name_, path_;
};

const char kSample[] =
    "; the program's settings\r\n"
    "[Other]\r\n"
    "Option1=77\r\n"
    "\r\n"
    "[Session]\r\n"
    "  formfolder = C:\\TAX\\FORMS\r\n"
    "Folder1=C:\\ONE\r\n"
    "FOLDER2 =C:\\TWO\r\n"
    "Option1=5\r\n"
    "Count1=65535\r\n"
    "Option10=23100\r\n"
    "NoSuchKey=4\r\n"
    "\r\n"
    "[Last]\r\n"
    "A=1\r\n";

TEST_F(SettingsRecordTest, ReadsItsSectionOnly) {
  WriteText(path_, kSample);
  SettingsRecord record(&status_, name_.c_str());
  ASSERT_EQ(0, status_);
  ASSERT_EQ(0, record.Read());
  FilePath folder;
  EXPECT_EQ(1u, record.GetFormFolder(folder));
  EXPECT_EQ("C:\\TAX\\FORMS", PathText(folder));
  ASSERT_EQ(2, record.folderList.Count());
  EXPECT_EQ("C:\\ONE", PathText(*static_cast<FilePath*>(record.folderList.At(0))));
  EXPECT_EQ("C:\\TWO", PathText(*static_cast<FilePath*>(record.folderList.At(1))));
  EXPECT_EQ(5, record.value1213);  // [Other]'s Option1 is not ours
  EXPECT_EQ(65535u, record.value1215);
  EXPECT_EQ(23100 ^ SettingsRecord::kScramble, record.value1227);
  EXPECT_EQ(1, record.writeBack);  // reset value kept
  // Reading again empties the folder list first.
  ASSERT_EQ(0, record.Read());
  EXPECT_EQ(2, record.folderList.Count());
}

TEST_F(SettingsRecordTest, WriteReplacesTheSectionAndKeepsTheRest) {
  WriteText(path_, kSample);
  SettingsRecord record(&status_, name_.c_str());
  ASSERT_EQ(0, record.Read());
  record.value1214 = 9;
  record.value1227 = 1234;
  ASSERT_EQ(0, record.Write());
  const std::string text = ReadText(path_);
  EXPECT_EQ(0u, text.find("; the program's settings\r\n[Other]\r\nOption1=77\r\n\r\n[Session]\r\n")) << text;
  EXPECT_NE(std::string::npos, text.find("\r\n[Last]\r\nA=1\r\n")) << text;
  EXPECT_EQ(std::string::npos, text.find("NoSuchKey")) << text;
  EXPECT_NE(std::string::npos, text.find("Folder2=C:\\TWO\r\n")) << text;
  EXPECT_NE(std::string::npos, text.find(std::string("Option10=") + std::to_string(1234 ^ SettingsRecord::kScramble)))
      << text;

  SettingsRecord again(&status_, name_.c_str());
  ASSERT_EQ(0, again.Read());
  EXPECT_EQ(9, again.value1214);
  EXPECT_EQ(1234, again.value1227);
  EXPECT_EQ(2, again.folderList.Count());
  // A second write gives the same file.
  ASSERT_EQ(0, again.Write());
  EXPECT_EQ(text, ReadText(path_));
}

TEST_F(SettingsRecordTest, MissingFileReadsAsNoneAndIsWritten) {
  SettingsRecord record(&status_, name_.c_str());
  EXPECT_EQ(kStatusNoSettingsFile, record.Read());
  record.value1222 = 3;
  // A write that made the file answers success.
  EXPECT_EQ(0, record.Write());
  SettingsRecord again(&status_, name_.c_str());
  ASSERT_EQ(0, again.Read());
  EXPECT_EQ(3, again.value1222);
}

TEST_F(SettingsRecordTest, ReadOnlyFileIsReadButNeverWritten) {
  WriteText(path_, kSample);
  SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_READONLY);
  SettingsRecord record(&status_, name_.c_str());
  EXPECT_EQ(kStatusSettingsReadOnly, record.Read());
  EXPECT_EQ(5, record.value1213);
  record.value1213 = 6;
  EXPECT_EQ(kStatusSettingsReadOnly, record.Write());
  EXPECT_EQ(kSample, ReadText(path_));
}

TEST_F(SettingsRecordTest, LineWithoutValueFailsTheRead) {
  WriteText(path_, "[Session]\r\nOption1=2\r\nbroken line\r\n");
  SettingsRecord record(&status_, name_.c_str());
  EXPECT_EQ(kStatusLineWithoutValue, record.Read());
}

TEST_F(SettingsRecordTest, FileBesideTheProgramIsUsedWhenTheWindowsFolderHasNone) {
  const std::string beside = ProgramFile(name_.c_str());
  WriteText(beside, "[Session]\r\nOption2=41\r\n");
  SettingsRecord record(&status_, name_.c_str());
  EXPECT_EQ(0, record.Read());
  EXPECT_EQ(41, record.value1214);
  EXPECT_EQ(beside, PathText(record.GetFilePath()));
  std::remove(beside.c_str());
}

TEST_F(SettingsRecordTest, CopyTakesEveryValueAndFolder) {
  WriteText(path_, kSample);
  SettingsRecord record(&status_, name_.c_str());
  ASSERT_EQ(0, record.Read());
  SettingsRecord copy(&status_, record);
  ASSERT_EQ(0, status_);
  EXPECT_EQ(record.value1227, copy.value1227);
  ASSERT_EQ(2, copy.folderList.Count());
  EXPECT_NE(record.folderList.At(0), copy.folderList.At(0));
  EXPECT_EQ(PathText(record.GetFilePath()), PathText(copy.GetFilePath()));
}

TEST(SettingsKeys, CompareKeys) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"Folder#", "folder12", true},  {"Folder#", "FOLDER", true},   {"folder3", "Folder#", true},
      {"Folder#", "Folder1x", false}, {"Option1", "option1", true},  {"Option1", "Option10", false},
      {"DataFolder", "Data", false},  {"", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(c.equal, SettingsRecord::CompareKeys(c.a, c.b) == 0);
  }
}

}  // namespace
