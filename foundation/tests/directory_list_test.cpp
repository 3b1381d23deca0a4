/*
 * Checks folder listings against a scratch folder with known files and subfolders. A list gets its
 * path on construction or through its setters, and holds entries only after a successful scan;
 * changing the path or failing a scan drops them. The tests cover patterns, order, entry details,
 * path resolution and the statuses for missing folders and lack of memory. Several also check that
 * the TryStack is back at depth 0 afterwards.
 */
#include "foundation/DirectoryList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/FileSystem.h"
#include "foundation/Memory.h"
#include "foundation/SystemError.h"
#include "foundation/TryStack.h"
#include "file_test_util.h"

namespace {

using filetest::Text;
using filetest::WriteBytes;

// Joins the names with blanks in list order and marks folders with a slash, so one string
// comparison checks content, order and kind together.
std::string Listing(const DirectoryList& list) {
  std::string out;
  for (uint16_t i = 0; i < list.EntryCount(); ++i) {
    char name[300];
    const DirectoryEntry* entry = list.EntryAt(i);
    if (!out.empty()) out += ' ';
    out += entry->FileName(name, sizeof name);
    if (entry->IsFolder()) out += '/';
  }
  return out;
}

std::string CurrentFolder() {
  char cwd[512];
  EXPECT_TRUE(FsCurrentFolder(cwd, sizeof cwd));
  return cwd;
}

// Sets up four files and two folders whose names mix upper and lower case, so that a listing shows
// whether case affects order and matching.
class DirectoryListTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = filetest::ScratchFolder("listing");
    WriteBytes(folder_ + "\\B.TXT", "bbbb");
    WriteBytes(folder_ + "\\a.txt", "a");
    WriteBytes(folder_ + "\\c.dat", "");
    WriteBytes(folder_ + "\\noext", "nn");
    // MakeFolder refuses a folder that exists, so ScratchFolder has to deliver the shared name
    // "listing" emptied for each test.
    ASSERT_EQ(MakeFolder((folder_ + "\\Z").c_str()), kStatusOk);
    ASSERT_EQ(MakeFolder((folder_ + "\\y.dir").c_str()), kStatusOk);
  }

  std::string folder_;
};

TEST_F(DirectoryListTest, ScanFilesOrFolders) {
  StatusCode status = kStatusOk;
  DirectoryList list(&status, folder_.c_str());
  ASSERT_EQ(status, kStatusOk);
  EXPECT_EQ(list.EntryCount(), 0);
  struct Case { const char* pattern; bool foldersOnly; const char* listing; };
  // A null or empty pattern matches everything, and "*.*" also matches a name without an
  // extension. Case is ignored in matching and sorting, so a.txt comes before B.TXT. Files and
  // folders are not mixed in one scan.
  const Case cases[] = {
      {nullptr, false, "a.txt B.TXT c.dat noext"},
      {"", false, "a.txt B.TXT c.dat noext"},
      {nullptr, true, "y.dir/ Z/"},
      {"*.TXT", false, "a.txt B.TXT"},
      {"*.txt", false, "a.txt B.TXT"},
      {"?.dat", false, "c.dat"},
      {"*.*", false, "a.txt B.TXT c.dat noext"},
      {"*.DOC", false, ""},
      {"Z", true, "Z/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern ? c.pattern : "(none)") + (c.foldersOnly ? " folders" : " files"));
    // The same list is scanned again for each case, so entries left from the scan before would
    // show up in the listing.
    EXPECT_EQ(list.Scan(c.pattern, c.foldersOnly), kStatusOk);
    EXPECT_EQ(Listing(list), c.listing);
    EXPECT_EQ(TryStack::Depth(), 0);
  }
}

TEST_F(DirectoryListTest, EntriesCarrySizeTimeAndParts) {
  StatusCode status = kStatusOk;
  DirectoryList list(&status, folder_.c_str());
  ASSERT_EQ(list.Scan("*.TXT", false), kStatusOk);
  ItemArrayIterator iterator(nullptr);
  ASSERT_EQ(list.AttachIterator(iterator), kStatusOk);
  std::vector<std::string> seen;
  // First has to be called before Next; a null item marks the end.
  for (void* item = iterator.First(); item; item = iterator.Next()) {
    const DirectoryEntry* entry = static_cast<const DirectoryEntry*>(item);
    seen.push_back(Text(entry->NameText()) + "|" + Text(entry->ExtensionText()) + "|" +
                   std::to_string(entry->Size()));
    EXPECT_GT(entry->ModifiedTime(), 0);
    EXPECT_GE(entry->Modified().Year(), 1970);
  }
  // The extension keeps its dot, and the sizes are those of the contents written in SetUp.
  EXPECT_EQ(seen, (std::vector<std::string>{"a|.txt|1", "B|.TXT|4"}));
}

TEST_F(DirectoryListTest, SortOrder) {
  DirectoryEntry folder;
  folder.SetFolder(true);
  // The name would sort last, so only the folder rule can put it first.
  ASSERT_EQ(folder.SetFileName("zz"), kStatusOk);
  DirectoryEntry lower;
  ASSERT_EQ(lower.SetFileName("a.TXT"), kStatusOk);
  DirectoryEntry upper;
  ASSERT_EQ(upper.SetFileName("A.doc"), kStatusOk);
  EXPECT_LT(CompareDirectoryEntries(&folder, &lower, 0), 0) << "folders first";
  EXPECT_GT(CompareDirectoryEntries(&lower, &folder, 0), 0);
  // The names a and A count as equal, so .TXT against .doc decides.
  EXPECT_GT(CompareDirectoryEntries(&lower, &upper, 0), 0) << "equal names: by extension";
  EXPECT_EQ(CompareDirectoryEntries(&lower, &lower, 0), 0);
}

TEST_F(DirectoryListTest, MissingFolder) {
  StatusCode status = kStatusOk;
  DirectoryList list(&status, (folder_ + "\\NONE").c_str());
  // A path to a missing folder is no error in the constructor; it shows up in Exists and Scan.
  ASSERT_EQ(status, kStatusOk);
  EXPECT_FALSE(list.Exists());
  ItemArrayIterator iterator(nullptr);
  EXPECT_EQ(list.AttachIterator(iterator), kStatusFileNotFound) << "before a scan";
  EXPECT_EQ(list.Scan(nullptr, false), kStatusPathNotFound);
  EXPECT_EQ(list.Entries(), nullptr) << "a failed scan keeps no entries";
  TimeStamp time(5);
  EXPECT_EQ(list.ModificationTime(&time), kStatusFileNotFound);
  // A failed call leaves the caller's time as it was.
  EXPECT_EQ(time.Seconds(), 5);
  EXPECT_EQ(TryStack::Depth(), 0);
}

TEST_F(DirectoryListTest, OutOfMemoryKeepsNoEntries) {
  StatusCode status = kStatusOk;
  DirectoryList list(&status, folder_.c_str());
  // Scanning the four files takes more than three allocations, so each of these limits hits a
  // different step of the scan.
  for (long allowed = 0; allowed < 4; ++allowed) {
    SCOPED_TRACE(allowed);
    {
      AllocFailScope fail(allowed);
      EXPECT_EQ(list.Scan(nullptr, false), kStatusNoMemory);
    }
    EXPECT_EQ(list.Entries(), nullptr);
    EXPECT_EQ(TryStack::Depth(), 0);
  }
  // The same list must work again once memory is available, with nothing left over from the failed
  // scans.
  EXPECT_EQ(list.Scan(nullptr, false), kStatusOk);
  EXPECT_EQ(list.EntryCount(), 4);
}

TEST_F(DirectoryListTest, PathsFromTexts) {
  std::string cwd = CurrentFolder();
  struct Case { std::string text; std::string path; };
  // Relative texts are added to the current folder. A leading backslash keeps only the drive, the
  // first two characters of cwd. A \.. removes the level before it, so Z\..\y.dir becomes y.dir.
  const Case cases[] = {
      {folder_, folder_},
      {folder_ + "\\Z\\..\\y.dir", folder_ + "\\y.dir"},
      {"SUB", cwd + "\\SUB"},
      {"SUB\\DEEPER", cwd + "\\SUB\\DEEPER"},
      {"\\SUB", cwd.substr(0, 2) + "\\SUB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StatusCode status = kStatusOk;
    DirectoryList list(&status, c.text.c_str());
    ASSERT_EQ(status, kStatusOk);
    TextString text;
    ASSERT_EQ(list.PathText(text), kStatusOk);
    EXPECT_EQ(Text(text), c.path);
    EXPECT_EQ(Text(list.PathOf().Name()), "") << "the whole folder is in the folder part";
  }

  StatusCode status = kStatusOk;
  // Without a path the list stands for the current folder.
  DirectoryList here(&status);
  TextString text;
  ASSERT_EQ(here.PathText(text), kStatusOk);
  EXPECT_EQ(Text(text), cwd);
  EXPECT_TRUE(here.Exists());
}

TEST_F(DirectoryListTest, FromAPathAndMoving) {
  StatusCode status = kStatusOk;
  // Unlike a text given to the list, a FilePath splits its last level, so y.dir becomes the name y
  // and an extension.
  FilePath path(&status, (folder_ + "\\y.dir").c_str());
  DirectoryList list(&status, path);
  ASSERT_EQ(status, kStatusOk);
  EXPECT_EQ(Text(list.PathOf().Name()), "y") << "the name part stays";
  WriteBytes(folder_ + "\\y.dir\\in.txt", "x");
  ASSERT_EQ(list.Scan(nullptr, false), kStatusOk);
  EXPECT_EQ(Listing(list), "in.txt") << "the name counts as the last folder level";

  DirectoryList copy(list);
  EXPECT_EQ(copy.Entries(), nullptr) << "a copy has the path only";
  EXPECT_TRUE(copy.PathOf().Equals(list.PathOf()));

  // Setting the path drops the entries, even though it is the same path as before.
  ASSERT_EQ(list.SetPath(path), kStatusOk);
  EXPECT_EQ(list.Entries(), nullptr);
  TextString text;
  ASSERT_EQ(list.PathText(text), kStatusOk);
  EXPECT_EQ(Text(text), folder_ + "\\y.dir");
  // Removes the last level although it is held as a name and extension and not in the folder part.
  ASSERT_EQ(list.GoUp(), kStatusOk);
  ASSERT_EQ(list.PathText(text), kStatusOk);
  EXPECT_EQ(Text(text), folder_);
  // A relative text is resolved against the list's own path, not the current folder, so the GoUp
  // before it decides the result.
  ASSERT_EQ(list.SetPathText("Z"), kStatusOk);
  ASSERT_EQ(list.PathText(text), kStatusOk);
  EXPECT_EQ(Text(text), folder_ + "\\Z");
  EXPECT_EQ(Text(list.DriveOf()), "Z:");
  EXPECT_TRUE(list.Exists());
  TimeStamp time;
  EXPECT_EQ(list.ModificationTime(&time), kStatusOk);
  EXPECT_GT(time.Seconds(), 0);
}

TEST_F(DirectoryListTest, MakeAndRemoveFolders) {
  std::string made = folder_ + "\\NEW";
  struct Case { const char* what; StatusCode status; StatusCode expected; };
  // The calls run while the table is built, from top to bottom as the language guarantees for
  // braced lists. The order matters: the second MakeFolder needs the first, and the last
  // RemoveFolder needs the one before it. The loop below only compares the stored statuses.
  const Case cases[] = {
      {"make", MakeFolder(made.c_str()), kStatusOk},
      {"make again", MakeFolder(made.c_str()), kStatusBadMode},
      {"make below a missing folder", MakeFolder((folder_ + "\\NONE\\X").c_str()), kStatusPathNotFound},
      {"remove a folder with files", RemoveFolder(folder_.c_str()), kStatusBadMode},
      {"remove", RemoveFolder(made.c_str()), kStatusOk},
      {"remove a missing folder", RemoveFolder(made.c_str()), kStatusFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.status, c.expected);
  }
  StatusCode status = kStatusOk;
  DirectoryList list(&status, made.c_str());
  EXPECT_FALSE(list.Exists());
}

}  // namespace
