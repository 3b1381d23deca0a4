#include "foundation/FilePath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/FileSystem.h"
#include "foundation/SystemError.h"
#include "foundation/TryStack.h"
#include "file_test_util.h"

namespace {

using filetest::Text;

std::string Parts(const FilePath& p) {
  return "[" + Text(p.Drive()) + "|" + Text(p.Folder()) + "|" + Text(p.Name()) + "|" +
         Text(p.Extension()) + "]";
}

std::string Full(const FilePath& p) {
  TextString s;
  EXPECT_EQ(p.ToString(s), kStatusOk);
  return Text(s);
}

std::string CurrentFolder() {
  char cwd[512];
  EXPECT_TRUE(FsCurrentFolder(cwd, sizeof cwd));
  return cwd;
}

TEST(FilePath, ParseAndBuild) {
  struct Case { const char* text; const char* parts; const char* full; };
  const Case cases[] = {
      {"C:\\", "[C:|\\||]", "C:\\"},
      {"A.B.C", "[||A.B|.C]", "A.B.C"},
      {"C:\\X\\.\\Y.TXT", "[C:|\\X|Y|.TXT]", "C:\\X\\Y.TXT"},
      {"C:\\\\X\\\\Y", "[C:|\\X|Y|]", "C:\\X\\Y"},
      {"C:\\A\\B\\..", "[C:|\\A||]", "C:\\A"},
      {"C:\\TAX\\FORMS\\F1120.DAT", "[C:|\\TAX\\FORMS|F1120|.DAT]", "C:\\TAX\\FORMS\\F1120.DAT"},
      {"C:X", "[C:||X|]", "C:X"},
      {"X\\Y\\Z.D", "[|X\\Y|Z|.D]", "X\\Y\\Z.D"},
      {"\\A\\B", "[|\\A|B|]", "\\A\\B"},
      {"C:\\A\\", "[C:|\\|A|]", "C:\\A"},
      {"", "[|||]", ""},
      // A component of only an extension is a folder level like any other.
      {"C:\\A\\.cfg\\B", "[C:|\\A\\.cfg|B|]", "C:\\A\\.cfg\\B"},
      {"C:\\A\\.cfg", "[C:|\\A||.cfg]", "C:\\A\\.cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StatusCode status = kStatusOk;
    FilePath path(&status, c.text);
    EXPECT_EQ(status, kStatusOk);
    EXPECT_EQ(Parts(path), c.parts);
    EXPECT_EQ(Full(path), c.full);
    EXPECT_EQ(TryStack::Depth(), 0);
  }
}

TEST(FilePath, ParseOnTopKeepsDriveAndFolder) {
  StatusCode status = kStatusOk;
  FilePath path(&status, "C:\\TAX\\OLD.DAT");
  ASSERT_EQ(path.DescendIntoName(), kStatusOk);
  EXPECT_EQ(path.Parse("SUB\\NEW.DAT"), kStatusOk);
  EXPECT_EQ(Full(path), "C:\\TAX\\OLD.DAT\\SUB\\NEW.DAT");
  EXPECT_EQ(path.Parse("\\ROOT.DAT"), kStatusOk);
  EXPECT_EQ(Parts(path), "[C:|\\|ROOT|.DAT]");
  EXPECT_EQ(path.Parse("D:X"), kStatusOk);
  EXPECT_EQ(Parts(path), "[D:||X|]");
}

TEST(FilePath, GoUp) {
  struct Case { const char* text; int times; StatusCode status; const char* parts; };
  const Case cases[] = {
      {"C:\\A\\B", 1, kStatusOk, "[C:|\\A||]"},
      {"C:\\A\\B", 2, kStatusOk, "[C:|\\||]"},
      {"C:\\A\\B", 3, kStatusPathAtRoot, "[C:|\\||]"},
      {"C:\\", 1, kStatusPathAtRoot, "[C:|\\||]"},
      {"X", 1, kStatusOk, "[|||]"},
      {"A\\B", 2, kStatusOk, "[|||]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + std::string(" x") + std::to_string(c.times));
    StatusCode status = kStatusOk;
    FilePath path(&status, c.text);
    for (int i = 0; i < c.times; ++i) status = path.GoUp();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(Parts(path), c.parts);
  }
}

TEST(FilePath, HostPathsLookLikeWindowsPaths) {
  std::string cwd = CurrentFolder();
  ASSERT_GE(cwd.size(), 3u);
  EXPECT_EQ(cwd.substr(0, 3), "Z:\\") << cwd;
  EXPECT_EQ(cwd.find('/'), std::string::npos) << cwd;
}

TEST(FilePath, MakeAbsoluteUsesTheCurrentFolder) {
  std::string cwd = CurrentFolder();
  StatusCode status = kStatusOk;
  FilePath path(&status, "X.TXT");
  ASSERT_EQ(path.MakeAbsolute(), kStatusOk);
  EXPECT_TRUE(path.IsAbsolute(true));
  EXPECT_EQ(Full(path), cwd + "\\X.TXT");

  FilePath already(&status, "Q:\\A\\B");
  ASSERT_EQ(already.MakeAbsolute(), kStatusOk);
  EXPECT_EQ(Full(already), "Q:\\A\\B") << "an absolute path is left alone";
}

TEST(FilePath, DotDotOnAnEmptyPathStartsAboveTheCurrentFolder) {
  std::string cwd = CurrentFolder();
  std::string parent = cwd.substr(0, cwd.rfind('\\'));
  if (parent.size() == 2) parent += "\\";
  FilePath path;
  ASSERT_EQ(path.Parse("..\\X"), kStatusOk);
  EXPECT_EQ(Text(path.Drive()), "Z:");
  EXPECT_EQ(Text(path.Drive()) + Text(path.Folder()), parent);
  EXPECT_EQ(Text(path.Name()), "X");
  EXPECT_EQ(TryStack::Depth(), 0);
}

TEST(FilePath, FailedParseKeepsWhatEarlierStepsChanged) {
  FilePath path;
  EXPECT_EQ(path.Parse("C:\\..\\X"), kStatusPathAtRoot);
  EXPECT_EQ(Text(path.Drive()), "C:");
  EXPECT_EQ(Text(path.Name()), "") << "later components are not taken";
  EXPECT_EQ(TryStack::Depth(), 0);
}

TEST(FilePath, IsAbsolute) {
  struct Case { const char* text; bool plain; bool withName; };
  const Case cases[] = {
      {"C:\\A\\B", true, true}, {"C:\\", true, false}, {"\\A", false, false},
      {"C:A", false, false},    {"A\\B", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StatusCode status = kStatusOk;
    FilePath path(&status, c.text);
    EXPECT_EQ(path.IsAbsolute(false), c.plain);
    EXPECT_EQ(path.IsAbsolute(true), c.withName);
  }
}

TEST(FilePath, CompareAndEquals) {
  StatusCode status = kStatusOk;
  FilePath upper(&status, "C:\\A");
  FilePath lower(&status, "c:\\a");
  FilePath other(&status, "C:\\B");
  EXPECT_EQ(upper.Compare(&lower), 0);
  EXPECT_FALSE(upper.Equals(lower));
  EXPECT_TRUE(upper.Equals(FilePath(upper)));
  EXPECT_LT(upper.Compare(&other), 0);
  EXPECT_GT(other.Compare(&upper), 0);
  EXPECT_EQ(upper.Compare(nullptr), 1);
  EXPECT_EQ(FilePath::ComparePaths(nullptr, &upper, 0), -1);
  EXPECT_EQ(FilePath::ComparePaths(nullptr, nullptr, 0), 0);
  EXPECT_EQ(FilePath::ComparePaths(&upper, nullptr, 0), 1);
  EXPECT_EQ(FilePath::ComparePaths(&upper, &lower, 0), 0);
}

TEST(FilePath, ToBufferCutsAndTerminates) {
  StatusCode status = kStatusOk;
  FilePath path(&status, "C:\\TAX\\FORMS\\F1120.DAT");
  struct Case { size_t size; const char* text; };
  const Case cases[] = {{1, ""}, {5, "C:\\T"}, {13, "C:\\TAX\\FORMS"}, {100, "C:\\TAX\\FORMS\\F1120.DAT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    char buffer[100];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_STREQ(path.ToBuffer(buffer, c.size), c.text);
  }
}

TEST(FilePath, SetPartsAndNameSplit) {
  StatusCode status = kStatusOk;
  FilePath path(&status, "C:", "\\TAX", "F1120", ".DAT");
  ASSERT_EQ(status, kStatusOk);
  EXPECT_EQ(Full(path), "C:\\TAX\\F1120.DAT");
  ASSERT_EQ(path.SetParts(nullptr, "\\X", nullptr, nullptr), kStatusOk);
  EXPECT_EQ(Parts(path), "[|\\X||]");
  ASSERT_EQ(path.SetNameAndExtension("ARCHIVE.2.DAT"), kStatusOk);
  EXPECT_EQ(Parts(path), "[|\\X|ARCHIVE.2|.DAT]");
  ASSERT_EQ(path.AppendNameToFolder(false), kStatusOk);
  EXPECT_EQ(Parts(path), "[|\\X\\ARCHIVE.2.DAT|ARCHIVE.2|.DAT]");

  StatusCode failed = kStatusTextCut;
  FilePath untouched(&failed, "C:\\A");
  EXPECT_EQ(failed, kStatusTextCut);
  EXPECT_EQ(Parts(untouched), "[|||]");
}

TEST(FilePath, Exists) {
  std::string folder = filetest::ScratchFolder("path_exists");
  filetest::WriteBytes(folder + "\\F.DAT", "abc");
  struct Case { std::string text; StatusCode status; bool exists; bool isFolder; };
  const Case cases[] = {
      {folder, kStatusOk, true, true},
      {folder + "\\F.DAT", kStatusOk, true, false},
      {folder + "\\MISSING.DAT", kStatusOk, false, false},
      {"", kStatusEmptyPath, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StatusCode status = kStatusOk;
    FilePath path(&status, c.text.c_str());
    bool exists = true;
    bool isFolder = true;
    EXPECT_EQ(path.Exists(&exists, &isFolder), c.status);
    EXPECT_EQ(exists, c.exists);
    EXPECT_EQ(isFolder, c.isFolder);
  }
}

TEST(FilePath, LongTextIsCut) {
  std::string text = "C:\\" + std::string(600, 'A');
  StatusCode status = kStatusOk;
  FilePath path(&status, text.c_str());
  EXPECT_EQ(status, kStatusOk);
  EXPECT_EQ(path.Name().Length(), 512);
}

}  // namespace
