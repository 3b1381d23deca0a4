// The saved library links rebuilt for fixture libraries (M links to A and
// B, A to C, C back to A), read back, kept when current, and refused when
// the file cannot be written. The written file is left in the test folder
// for the read-back by Python's INI reader (saved_links_readback.py).
#include "ui/SavedListFile.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/FilePath.h"
#include "framework/Afx.h"
#include "ui/tests/SavedListFixture.h"
#include "ui/tests/UiTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

class FixtureSource : public FolderSavedListSource {
 public:
  explicit FixtureSource(std::string folder) : FolderSavedListSource(std::move(folder)) {}
  uint32_t stamp = 4711;
  int tablesMade = 0;
  std::map<std::string, std::vector<LibraryLink>> links = {
      {"M", {{"A", "Move to library A"}, {"B", "Move to library B"}}},
      {"A", {{"C", "Move to library C"}}},
      {"B", {}},
      {"C", {{"A", "Back to library A"}}},
  };
  // Stands for each library in the collected arrays.
  std::map<std::string, int> objects = {{"M", 0}, {"A", 0}, {"B", 0}, {"C", 0}};

  uint32_t GetStamp() override { return stamp; }
  std::vector<std::string> GetLibraryNames() override { return {"M", "A", "B", "C"}; }
  LibraryLinkTable* MakeLinkTable(StatusCode*, const char* library) override {
    ++tablesMade;
    return new FixtureLinkTable(links[library]);
  }
  void* FindLibrary(const char* name) override {
    auto it = objects.find(name);
    return it != objects.end() ? &it->second : nullptr;
  }
};

std::string FileText(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class SavedListFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SavedListFile::Reset();
    SavedListFile::SetSource(&source_);
  }
  void TearDown() override {
    SavedListFile::SetSource(nullptr);
    SavedListFile::Reset();
  }
  std::vector<void*> Collect(const char* library, uint16_t recurse) {
    StatusCode st = 0;
    SavedListFile file(&st);
    ItemArray out;
    file.CollectLinks(&st, library, out, recurse);
    EXPECT_EQ(st, 0);
    std::vector<void*> items;
    for (uint16_t i = 0; i < out.Count(); ++i) items.push_back(out.At(i));
    return items;
  }
  void* Lib(const char* name) { return source_.FindLibrary(name); }
  FixtureSource source_{TD_TEST_OUT};
};

TEST_F(SavedListFileTest, RebuildsAStaleFileAndReadsItBack) {
  const std::string path = std::string(TD_TEST_OUT) + "\\TDLINKS.INI";
  ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileA(path.c_str());
  StatusCode st = 0;
  SavedListFile file(&st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(SavedListFile::IsValid(), 1);
  EXPECT_STREQ(SavedListFile::GetPath().Text(), path.c_str());
  EXPECT_EQ(file.GetLinkCount(&st, "M"), 2);
  EXPECT_EQ(file.GetLinkCount(&st, "B"), 0);
  EXPECT_EQ(file.GetLinkCount(&st, "NONE"), 0);
  TextString text;
  file.GetLinkText(&st, "C", text);
  EXPECT_STREQ(text.Text(), "Move to library C");
  file.GetLinkText(&st, "A", text);  // the last link written to A leaves its text
  EXPECT_STREQ(text.Text(), "Back to library A");

  EXPECT_EQ(Collect("M", 0), (std::vector<void*>{Lib("A"), Lib("B")}));
  // Depth first, each library once though C links back to A.
  EXPECT_EQ(Collect("M", 1), (std::vector<void*>{Lib("A"), Lib("C"), Lib("B")}));
  EXPECT_EQ(Collect("C", 1), (std::vector<void*>{Lib("A")}));

  // A linked name that names no library: a null entry, not followed.
  ::WritePrivateProfileStringA("B", "Count", "1", path.c_str());
  ::WritePrivateProfileStringA("B", "Link0", "GONE", path.c_str());
  EXPECT_EQ(Collect("B", 1), (std::vector<void*>{nullptr}));
  ::WritePrivateProfileStringA("B", "Count", "0", path.c_str());
  ::WritePrivateProfileStringA("B", "Link0", nullptr, path.c_str());
}

TEST_F(SavedListFileTest, ACurrentFileIsNotWrittenAgain) {
  StatusCode st = 0;
  { SavedListFile first(&st); }
  ASSERT_EQ(st, 0);
  const std::string before = FileText(SavedListFile::GetPath().Text());
  const int made = source_.tablesMade;
  // A second process: the path and the validity are found anew.
  SavedListFile::Reset();
  SavedListFile second(&st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(SavedListFile::IsValid(), 1);
  EXPECT_EQ(source_.tablesMade, made);
  EXPECT_EQ(FileText(SavedListFile::GetPath().Text()), before);
}

// The tests run as root, which writes even a read-only file: a folder in
// the file's place is what cannot be written here.
TEST_F(SavedListFileTest, AFileThatCannotBeWrittenFailsTheCheck) {
  const std::string folder = std::string(TD_TEST_OUT) + "\\blocked";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  ::CreateDirectoryA((folder + "\\TDLINKS.INI").c_str(), nullptr);
  FixtureSource blocked(folder);
  SavedListFile::SetSource(&blocked);
  StatusCode st = 0;
  SavedListFile stale(&st);
  EXPECT_EQ(st, kStatusLinkFileWrite);
  EXPECT_EQ(SavedListFile::IsValid(), 0);
  StatusCode query = 0;
  EXPECT_EQ(stale.GetLinkCount(&query, "M"), 0);  // not valid in this process
  // A later check in the same process tries again (and fails again).
  st = 0;
  SavedListFile again(&st);
  EXPECT_EQ(st, kStatusLinkFileWrite);
}

}  // namespace
