// What a safe save leaves beside the document: no temporary file of a save
// that was killed once the next save succeeds, and the file's permissions.
#include <gtest/gtest.h>

#include <string>

#include "document/tests/DocumentFixture.h"
#include "foundation/FileSystem.h"
#include "foundation/StdioFile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// The id of a process that has ended.
uint32_t EndedProcess() {
#ifdef _WIN32
  char command[] = "cmd.exe /c exit 0";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0;
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return pi.dwProcessId;
#else
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return static_cast<uint32_t>(child);
#endif
}

std::string Beside(const std::string& path, const std::string& leaf) {
  return path.substr(0, path.find_last_of('\\') + 1) + leaf;
}

std::string TempName(uint32_t pid, uint32_t n) {
  char leaf[40];
  FsFormatTempName(leaf, sizeof leaf, pid, n);
  return leaf;
}

bool Exists(const std::string& path) {
  FsStat st;
  return FsStatPath(path.c_str(), &st);
}

void Plant(const std::string& path) {
  StatusCode st = kStatusOk;
  StdioFile f(&st, path.c_str());
  ASSERT_EQ(f.Open(StdioFile::kOpenWrite, true), kStatusOk) << path;
  ASSERT_EQ(f.Write("partial", 7), kStatusOk);
  ASSERT_EQ(f.Close(), kStatusOk);
}

TEST(SafeSaveLeftovers, NextSaveRemovesTheTemporaryFilesOfKilledSaves) {
  // 241 temporary files accumulated over 1000 killed saves.
  const std::string path = TestPath("leftovers.doc");
  RemoveHostFile(path);
  const uint32_t ended = EndedProcess();
  ASSERT_NE(ended, 0u);
  ASSERT_FALSE(FsProcessRuns(ended));
  const std::string stale[] = {Beside(path, TempName(ended, 1)), Beside(path, TempName(ended, 2))};
  const std::string kept[] = {Beside(path, TempName(FsProcessId(), 7)), Beside(path, "~tdA1B2.tmp"),
                              Beside(path, "leftovers.bak")};
  for (const std::string& f : stale) Plant(f);
  for (const std::string& f : kept) Plant(f);
  {
    DocFixture fx(path);
    StatusCode st = kStatusOk;
    FormDocument* d = fx.NewReturn();
    ASSERT_NE(Make(d, "MAIN", 0, &st), nullptr);
    ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
  }
  for (const std::string& f : stale) EXPECT_FALSE(Exists(f)) << f;
  for (const std::string& f : kept) {
    EXPECT_TRUE(Exists(f)) << f;
    DeleteNamedFile(f.c_str());
  }
  DocFixture check(path);
  EXPECT_EQ(check.file->LoadAll(), kStatusOk);
  EXPECT_EQ(check.file->GetReturnCount(), 1);
}

#ifndef _WIN32
TEST(SafeSaveLeftovers, SaveKeepsTheDocumentsMode) {
  // Every save turned the document's mode 0644 into 0600.
  const std::string path = TestPath("mode.doc");
  RemoveHostFile(path);
  std::string host = path;
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  if (host.size() > 2 && host[1] == ':') host = host.substr(2);
  for (mode_t mode : {0644, 0640, 0660}) {
    SCOPED_TRACE(mode);
    {
      DocFixture fx(path);
      StatusCode st = kStatusOk;
      ASSERT_NE(Make(fx.NewReturn(), "MAIN", 0, &st), nullptr);
      ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
    }
    ASSERT_EQ(chmod(host.c_str(), mode), 0);
    {
      DocFixture fx(path);
      StatusCode st = kStatusOk;
      ASSERT_NE(Make(fx.NewReturn(), "MAIN", 0, &st), nullptr);
      ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
    }
    struct stat after;
    ASSERT_EQ(stat(host.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, mode);
  }
}
#endif

}  // namespace
