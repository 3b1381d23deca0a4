/*
 * Tests a file class built on C stdio, together with the free functions that rename, delete and
 * replace files by name. Tests that touch the disk work in a scratch folder obtained in SetUp,
 * while those that only take names apart or compare them need none. They pin which open types
 * create, empty or keep a file, how the position moves through reads, writes and seeks, and which
 * status each failure gives. The later tests cover file information, replacing a document through
 * a temporary file, and names found without regard to case.
 */
#include "foundation/StdioFile.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/DirectoryList.h"
#include "foundation/FilePath.h"
#include "foundation/SystemError.h"
#include "file_test_util.h"

namespace {

using filetest::ReadBytes;
using filetest::Text;
using filetest::WriteBytes;

class StdioFileTest : public ::testing::Test {
protected:
  void SetUp() override { folder_ = filetest::ScratchFolder("stdio_file"); }
  std::string In(const char* name) const { return folder_ + "\\" + name; }

  std::string folder_;
};

TEST_F(StdioFileTest, OpenTypesAndExistence) {
  // The last field is what Exists must say at the end of the round, whether the file was there
  // before or the open created it.
  struct Case { int32_t type; bool fileThere; StatusCode status; bool createdOrKept; };
  const Case cases[] = {
      {StdioFile::kOpenReadWrite, false, kStatusOk, true},
      {StdioFile::kOpenRead, false, kStatusFileNotFound, false},
      {StdioFile::kOpenUpdate, false, kStatusFileNotFound, false},
      {StdioFile::kOpenWrite, false, kStatusOk, true},
      {StdioFile::kOpenUpdateAppend, false, kStatusFileNotFound, false},
      {StdioFile::kOpenRead, true, kStatusOk, true},
      {StdioFile::kOpenUpdate, true, kStatusOk, true},
      {StdioFile::kOpenUpdateAppend, true, kStatusOk, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + (c.fileThere ? " existing" : " missing"));
    std::string path = In("OPEN.DAT");
    // Clears what the round before left behind. The result is ignored because there may be nothing
    // to delete.
    DeleteNamedFile(path.c_str());
    if (c.fileThere) WriteBytes(path, "abc");
    StatusCode status = kStatusOk;
    StdioFile file(&status, path.c_str());
    EXPECT_EQ(file.Open(c.type, true), c.status);
    EXPECT_EQ(file.IsOpen(), c.status == kStatusOk);
    if (file.IsOpen()) {
      bool open = false;
      int32_t type = -1;
      file.OpenState(&open, &type);
      EXPECT_TRUE(open);
      EXPECT_EQ(type, c.type);
      // A second open is refused but does not disturb the first, so the Close after it still
      // succeeds.
      EXPECT_EQ(file.Open(c.type, true), kStatusAlreadyOpen);
      EXPECT_EQ(file.Close(), kStatusOk);
    }
    EXPECT_EQ(file.Exists(), c.createdOrKept);
  }
}

TEST_F(StdioFileTest, WriteOnlyEmptiesAndReadWriteKeeps) {
  std::string path = In("KEEP.DAT");
  WriteBytes(path, "abcdef");
  StatusCode status = kStatusOk;
  StdioFile file(&status, path.c_str());
  // This type keeps existing contents, and the table above shows that it also creates a missing
  // file. kOpenWrite further down empties the file on opening.
  ASSERT_EQ(file.Open(StdioFile::kOpenReadWrite, true), kStatusOk);
  EXPECT_EQ(file.Size(), 6u);
  ASSERT_EQ(file.Close(), kStatusOk);
  ASSERT_EQ(file.Open(StdioFile::kOpenWrite, true), kStatusOk);
  EXPECT_EQ(file.Size(), 0u);
  ASSERT_EQ(file.Close(), kStatusOk);
}

TEST_F(StdioFileTest, ReadPastTheEnd) {
  std::string path = In("SIXTY.DAT");
  WriteBytes(path, std::string(60, 'x'));
  StatusCode status = kStatusOk;
  StdioFile file(&status, path.c_str());
  ASSERT_EQ(file.Open(StdioFile::kOpenRead, true), kStatusOk);
  char buffer[100];
  uint32_t got = 0;
  // A short read gives the end-of-file status and still delivers the 60 bytes there were, so a
  // caller has to look at the count as well as the status.
  EXPECT_EQ(file.Read(buffer, 100, &got), kStatusEndOfFile);
  EXPECT_EQ(got, 60u);
  EXPECT_EQ(file.Read(buffer, 1, &got), kStatusEndOfFile);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(file.Seek(58, 0), kStatusOk);
  // ReadOnce returns the count directly: from 58 in a file of 60 bytes, 2 are left.
  EXPECT_EQ(file.ReadOnce(buffer, 10), 2);
  EXPECT_EQ(file.Close(), kStatusOk);
}

TEST_F(StdioFileTest, UpdateModeSwitchesBetweenWriteAndRead) {
  std::string path = In("SWITCH.DAT");
  WriteBytes(path, "ABCDEFGH");
  StatusCode status = kStatusOk;
  StdioFile file(&status, path.c_str());
  ASSERT_EQ(file.Open(StdioFile::kOpenUpdate, true), kStatusOk);
  ASSERT_EQ(file.Write("xy", 2), kStatusOk);
  char buffer[3] = {};
  uint32_t got = 0;
  // C stdio allows no read straight after a write on the same stream without a flush or a seek
  // between them, nor a write after a read short of the end. The class has to step in at both
  // switches.
  ASSERT_EQ(file.Read(buffer, 2, &got), kStatusOk);
  EXPECT_EQ(std::string(buffer, got), "CD") << "the implicit seek keeps the position";
  ASSERT_EQ(file.Write("z", 1), kStatusOk);
  // Two bytes written, two read and one written make 5.
  EXPECT_EQ(file.Tell(), 5);
  ASSERT_EQ(file.Close(), kStatusOk);
  EXPECT_EQ(ReadBytes(path), "xyCDzFGH");
}

TEST_F(StdioFileTest, SeekTellSizeAndTruncate) {
  std::string path = In("SIZE.DAT");
  WriteBytes(path, "0123456789");
  StatusCode status = kStatusOk;
  StdioFile file(&status, path.c_str());
  EXPECT_EQ(file.Size(), 10u) << "a closed file's size comes from its information";
  EXPECT_EQ(file.Tell(), 0);
  ASSERT_EQ(file.Open(StdioFile::kOpenUpdate, true), kStatusOk);
  struct Case { int32_t offset; int origin; int32_t at; };
  // The rows depend on each other: the second moves 2 on from the 3 reached by the first. Origin 2
  // counts from the end, 10 - 1 = 9, and the unknown origin 7 is treated as the start.
  const Case cases[] = {{3, 0, 3}, {2, 1, 5}, {-1, 2, 9}, {4, 7, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " from " + std::to_string(c.origin));
    ASSERT_EQ(file.Seek(c.offset, c.origin), kStatusOk);
    EXPECT_EQ(file.Tell(), c.at);
    EXPECT_EQ(file.Size(), 10u);
    EXPECT_EQ(file.Tell(), c.at) << "Size keeps the position";
  }
  EXPECT_EQ(file.Seek(-20, 0), kStatusSeekFailed);
  ASSERT_EQ(file.Seek(4, 0), kStatusOk);
  ASSERT_EQ(file.Write("ab", 2), kStatusOk);
  // Cuts at the current position, 4 + 2 = 6, and drops the old bytes from there on.
  ASSERT_EQ(file.Truncate(), kStatusOk);
  EXPECT_EQ(file.Size(), 6u);
  ASSERT_EQ(file.Close(), kStatusOk);
  EXPECT_EQ(ReadBytes(path), "0123ab");
}

TEST_F(StdioFileTest, PrintfAndFlush) {
  std::string path = In("PRINT.TXT");
  StatusCode status = kStatusOk;
  StdioFile file(&status, path.c_str());
  ASSERT_EQ(file.Open(StdioFile::kOpenWrite, true), kStatusOk);
  EXPECT_EQ(file.Printf("%s=%d;", "n", 42), kStatusOk);
  // Until the flush the text may sit in the stream's buffer, where a separate read of the file
  // would not see it.
  EXPECT_EQ(file.Flush(), kStatusOk);
  EXPECT_EQ(ReadBytes(path), "n=42;") << "flushed bytes are in the file";
  EXPECT_EQ(file.Close(), kStatusOk);
}

TEST_F(StdioFileTest, TransfersOnAClosedFileFail) {
  StdioFile file;
  char buffer[4];
  // Starts at 7 so that the 0 checked below proves that a failed read sets the count too.
  uint32_t got = 7;
  EXPECT_EQ(file.Read(buffer, 4, &got), kStatusBadMode);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(file.Write(buffer, 4), kStatusBadMode);
  EXPECT_EQ(file.Flush(), kStatusBadMode);
  EXPECT_EQ(file.Seek(0, 0), kStatusBadMode);
}

TEST_F(StdioFileTest, OpeningWhereNoFileCanBeFails) {
  struct Case { std::string path; int32_t type; StatusCode status; };
  // The folder in the path is missing in the first case, and in the second the path is itself a
  // folder. Both give the general open failure, not the file-not-found status that reading a
  // missing file gives.
  const Case cases[] = {
      {In("NOFOLDER\\X.DAT"), StdioFile::kOpenWrite, kStatusOpenFailed},
      {folder_, StdioFile::kOpenWrite, kStatusOpenFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    StatusCode status = kStatusOk;
    StdioFile file(&status, c.path.c_str());
    EXPECT_EQ(file.Open(c.type, true), c.status);
    EXPECT_FALSE(file.IsOpen());
  }
}

TEST(StdioFile, FullNameAndParts) {
  struct Case { const char* path; const char* full; const char* drive; const char* folder; };
  // "C:X.DAT" has a drive but no folder. A folder part comes without its closing backslash, except
  // for the root, which is just the backslash.
  const Case cases[] = {
      {"C:X.DAT", "C:X.DAT", "C:", ""},
      {"C:\\TAX\\X.DAT", "C:\\TAX\\X.DAT", "C:", "\\TAX"},
      {"X.DAT", "X.DAT", "", ""},
      {"C:\\X.DAT", "C:\\X.DAT", "C:", "\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    StatusCode status = kStatusOk;
    StdioFile file(&status, c.path);
    ASSERT_EQ(status, kStatusOk);
    // One string serves all the getters, since each replaces its contents.
    TextString s;
    EXPECT_EQ(file.FullName(s), kStatusOk);
    EXPECT_EQ(Text(s), c.full);
    EXPECT_EQ(file.GetDrive(s), kStatusOk);
    EXPECT_EQ(Text(s), c.drive);
    EXPECT_EQ(file.GetFolderPart(s), kStatusOk);
    EXPECT_EQ(Text(s), c.folder);
    EXPECT_EQ(file.GetBaseName(s), kStatusOk);
    EXPECT_EQ(Text(s), "X");
    EXPECT_EQ(file.GetExtension(s), kStatusOk);
    EXPECT_EQ(Text(s), ".DAT");
  }
}

TEST(StdioFile, CompareAndEquals) {
  StatusCode status = kStatusOk;
  StdioFile a(&status, "C:\\TAX\\A.DAT");
  StdioFile lower(&status, "c:\\tax\\a.dat");
  StdioFile b(&status, "C:\\TAX\\B.DAT");
  EXPECT_EQ(a.Compare(&lower), 0);
  // Compare ignores case and Equals does not, so a Compare result of 0 does not mean that the two
  // are equal.
  EXPECT_FALSE(a.Equals(lower));
  StdioFile copy;
  ASSERT_EQ(copy.CopyNames(a), kStatusOk);
  EXPECT_TRUE(copy.Equals(a));
  EXPECT_LT(a.Compare(&b), 0);
  EXPECT_EQ(a.Compare(nullptr), 1);
  // A null file sorts before a real one, and two nulls are equal.
  EXPECT_EQ(StdioFile::CompareFiles(nullptr, &a, 0), -1);
  EXPECT_EQ(StdioFile::CompareFiles(nullptr, nullptr, 0), 0);
  EXPECT_GT(StdioFile::CompareFiles(&b, &a, 0), 0);
}

TEST_F(StdioFileTest, InformationOfAFile) {
  std::string path = In("ARCHIVE.2.DAT");
  WriteBytes(path, "12345");
  StatusCode status = kStatusOk;
  StdioFile file(&status, path.c_str());
  DirectoryEntry entry;
  ASSERT_EQ(file.GetInfo(&entry), kStatusOk);
  // The name is split at its last dot, so the earlier one stays in the base name.
  EXPECT_EQ(Text(entry.NameText()), "ARCHIVE.2");
  EXPECT_EQ(Text(entry.ExtensionText()), ".DAT");
  EXPECT_EQ(entry.Size(), 5u);
  EXPECT_FALSE(entry.IsFolder());
  int32_t time = 0;
  ASSERT_EQ(file.ModificationTime(&time), kStatusOk);
  EXPECT_EQ(entry.ModifiedTime(), time);
  EXPECT_GT(time, 0);

  StdioFile missing(&status, In("NONE.DAT").c_str());
  EXPECT_EQ(missing.GetInfo(&entry), kStatusFileNotFound);
  EXPECT_EQ(missing.ModificationTime(&time), kStatusFileNotFound);
  // A missing file has size 0, just as an empty one does; GetInfo tells them apart.
  EXPECT_EQ(missing.Size(), 0u);
}

TEST_F(StdioFileTest, NamesInAFolderOrTheCurrentFolder) {
  StatusCode status = kStatusOk;
  DirectoryList list(&status, folder_.c_str());
  ASSERT_EQ(status, kStatusOk);
  // The file takes its folder from the list and its name from the last argument, which FullName
  // joins with a backslash.
  StdioFile file(&status, list, "IN.DAT");
  ASSERT_EQ(status, kStatusOk);
  TextString s;
  ASSERT_EQ(file.FullName(s), kStatusOk);
  EXPECT_EQ(Text(s), folder_ + "\\IN.DAT");

  StdioFile here;
  ASSERT_EQ(here.SetNameInCurrentFolder("HERE.DAT"), kStatusOk);
  ASSERT_EQ(here.GetFolder(s), kStatusOk);
  // Holds only where the current folder lies on drive Z:.
  EXPECT_EQ(Text(s).substr(0, 3), "Z:\\");
  ASSERT_EQ(here.GetName(s), kStatusOk);
  EXPECT_EQ(Text(s), "HERE.DAT");
}

TEST_F(StdioFileTest, RenameAndDelete) {
  std::string a = In("A.DAT");
  std::string b = In("B.DAT");
  WriteBytes(a, "first");
  EXPECT_EQ(RenameNamedFile(a.c_str(), b.c_str()), kStatusOk);
  EXPECT_EQ(ReadBytes(b), "first");
  EXPECT_EQ(ReadBytes(a), "<missing>");

  WriteBytes(a, "second");
  struct Case { const char* what; StatusCode status; StatusCode expected; };
  // The calls run while the table is built, from top to bottom, and the loop merely compares the
  // results. The order matters: the renames need A.DAT, which the last row deletes.
  const Case cases[] = {
      {"rename onto an existing file", RenameNamedFile(a.c_str(), b.c_str()), kStatusRenameFailed},
      {"rename a missing file", RenameNamedFile(In("NONE.DAT").c_str(), In("C.DAT").c_str()),
       kStatusFileNotFound},
      {"rename into a missing folder", RenameNamedFile(a.c_str(), In("NOFOLDER\\C.DAT").c_str()),
       kStatusPathNotFound},
      {"delete a missing file", DeleteNamedFile(In("NONE.DAT").c_str()), kStatusFileNotFound},
      {"delete in a missing folder", DeleteNamedFile(In("NOFOLDER\\X.DAT").c_str()),
       kStatusPathNotFound},
      {"delete a folder", DeleteNamedFile(folder_.c_str()), kStatusAccessDenied},
      {"delete a file", DeleteNamedFile(a.c_str()), kStatusOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.status, c.expected);
  }
  EXPECT_EQ(ReadBytes(b), "first") << "a refused rename leaves the target alone";
  EXPECT_EQ(ReadBytes(a), "<missing>");
}

TEST_F(StdioFileTest, ReadOnlyTest) {
  std::string path = In("RW.DAT");
  WriteBytes(path, "x");
  EXPECT_FALSE(IsFileReadOnly(path.c_str()));
  // A file that does not exist counts as read-only, so true is no proof that it is there.
  EXPECT_TRUE(IsFileReadOnly(In("NONE.DAT").c_str()));
}

TEST_F(StdioFileTest, ReplaceAtomically) {
  std::string target = In("DOC.DAT");
  WriteBytes(target, "old contents");
  TextString temp;
  // The call creates a real, empty file and returns its path; the checks below confirm that it
  // lies in the target's folder.
  ASSERT_EQ(CreateTempFileBeside(target.c_str(), temp), kStatusOk);
  StatusCode status = kStatusOk;
  FilePath tempPath(&status, temp.Text());
  FilePath targetPath(&status, target.c_str());
  EXPECT_EQ(Text(tempPath.Folder()), Text(targetPath.Folder())) << Text(temp);
  EXPECT_EQ(ReadBytes(temp.Text()), "") << "created empty";
  TextString second;
  ASSERT_EQ(CreateTempFileBeside(target.c_str(), second), kStatusOk);
  EXPECT_FALSE(second.EqualsObject(temp)) << "each name is new";
  // The second temporary file has no further use and is not removed by itself.
  DeleteNamedFile(second.Text());

  WriteBytes(temp.Text(), "new contents");
  EXPECT_EQ(ReadBytes(target), "old contents") << "the old file stays whole until the replace";
  ASSERT_EQ(ReplaceWithFile(temp.Text(), target.c_str()), kStatusOk);
  EXPECT_EQ(ReadBytes(target), "new contents");
  EXPECT_EQ(ReadBytes(temp.Text()), "<missing>");
  // The first replace used up the temporary file, so a repeat finds no source. It must fail
  // without harming the target.
  EXPECT_EQ(ReplaceWithFile(temp.Text(), target.c_str()), kStatusFileNotFound);
  EXPECT_EQ(ReadBytes(target), "new contents");
}

TEST_F(StdioFileTest, NamesAreFoundWithoutRegardToCase) {
  ASSERT_EQ(MakeFolder(In("MixedFolder").c_str()), kStatusOk);
  WriteBytes(In("MixedFolder\\Data.Dat"), "found");
  EXPECT_EQ(ReadBytes(In("MIXEDFOLDER\\DATA.DAT")), "found");
  EXPECT_EQ(ReadBytes(In("mixedfolder\\data.dat")), "found");
  // The folder is spelled in another case here, and the new file must land in the existing folder.
  // The count of 2 below confirms it.
  WriteBytes(In("mixedFOLDER\\New.Dat"), "new");
  StatusCode status = kStatusOk;
  DirectoryList list(&status, In("MixedFolder").c_str());
  ASSERT_EQ(list.Scan(nullptr, false), kStatusOk);
  ASSERT_EQ(list.EntryCount(), 2);
  char name[64];
  EXPECT_STREQ(list.EntryAt(0)->FileName(name, sizeof name), "Data.Dat");
  EXPECT_STREQ(list.EntryAt(1)->FileName(name, sizeof name), "New.Dat") << "a new name keeps its case";
}

}  // namespace
