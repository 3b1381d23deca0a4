// Temporary files of a safe save: named for their process, removed when a
// process that no longer runs left them, and a replace that keeps the
// replaced file's permissions.
#include <gtest/gtest.h>

#include <string>

#include "foundation/FileSystem.h"
#include "foundation/StdioFile.h"
#include "file_test_util.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using filetest::ReadBytes;
using filetest::WriteBytes;

std::string Leaf(const std::string& path) {
  size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// A process that has ended (and been waited for), and one kept running
// until the test ends.
class Processes {
public:
  Processes() {
#ifdef _WIN32
    dead_ = Start(false);
    running_ = Start(true);
#else
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    dead_ = static_cast<uint32_t>(child);
    runner_ = fork();
    if (runner_ == 0) {
      pause();
      _exit(0);
    }
    running_ = static_cast<uint32_t>(runner_);
#endif
  }
  ~Processes() {
#ifdef _WIN32
    if (handle_) {
      TerminateProcess(handle_, 0);
      WaitForSingleObject(handle_, INFINITE);
      CloseHandle(handle_);
    }
#else
    if (runner_ > 0) {
      kill(runner_, SIGKILL);
      waitpid(runner_, nullptr, 0);
    }
#endif
  }
  uint32_t dead_ = 0;
  uint32_t running_ = 0;

private:
#ifdef _WIN32
  // cmd.exe, left suspended while it should run.
  uint32_t Start(bool keep) {
    char command[] = "cmd.exe /c exit 0";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, keep ? CREATE_SUSPENDED : 0, nullptr,
                        nullptr, &si, &pi))
      return 0;
    CloseHandle(pi.hThread);
    if (keep) {
      handle_ = pi.hProcess;
    } else {
      WaitForSingleObject(pi.hProcess, INFINITE);
      CloseHandle(pi.hProcess);
    }
    return pi.dwProcessId;
  }
  HANDLE handle_ = nullptr;
#else
  pid_t runner_ = -1;
#endif
};

class TempFiles : public ::testing::Test {
protected:
  void SetUp() override { folder_ = filetest::ScratchFolder("temp_files"); }
  std::string In(const std::string& name) const { return folder_ + "\\" + name; }
  std::string folder_;
};

TEST_F(TempFiles, NamesCarryTheProcessId) {
  const std::string target = In("DOC.DAT");
  TextString temp;
  ASSERT_EQ(CreateTempFileBeside(target.c_str(), temp), kStatusOk);
  uint32_t pid = 0;
  ASSERT_TRUE(FsParseTempName(Leaf(temp.Text()).c_str(), &pid)) << temp.Text();
  EXPECT_EQ(pid, FsProcessId());
  EXPECT_EQ(temp.Text(), In(Leaf(temp.Text()))) << "beside the target";
  DeleteNamedFile(temp.Text());

  struct Case {
    const char* name;
    bool parsed;
    uint32_t pid;
  };
  const Case cases[] = {
      {"~td123-1.tmp", true, 123},      {"~TD4294967295-77.TMP", true, 4294967295u},
      {"~td4294967296-1.tmp", false, 0}, {"~td-1.tmp", false, 0},
      {"~td12-.tmp", false, 0},          {"~td12.tmp", false, 0},
      {"~tdA1B2.tmp", false, 0},         {"~td12-1.tmp.bak", false, 0},
      {"x~td12-1.tmp", false, 0},        {"~td12-1.txt", false, 0},
  };
  for (const Case& c : cases) {
    uint32_t got = 0;
    EXPECT_EQ(FsParseTempName(c.name, &got), c.parsed) << c.name;
    if (c.parsed) {
      EXPECT_EQ(got, c.pid) << c.name;
    }
  }
}

TEST_F(TempFiles, OnlyFilesOfProcessesThatEndedAreRemoved) {
  // A killed save's temporary file stayed for ever (241 of them after 1000 kills).
  Processes processes;
  ASSERT_NE(processes.dead_, 0u);
  ASSERT_NE(processes.running_, 0u);
  ASSERT_FALSE(FsProcessRuns(processes.dead_));
  ASSERT_TRUE(FsProcessRuns(processes.running_));
  ASSERT_TRUE(FsProcessRuns(FsProcessId()));

  auto name = [](uint32_t pid, uint32_t n) {
    char leaf[40];
    FsFormatTempName(leaf, sizeof leaf, pid, n);
    return std::string(leaf);
  };
  const std::string target = In("DOC.DAT");
  WriteBytes(target, "document");
  const std::string stale[] = {name(processes.dead_, 1), name(processes.dead_, 2)};
  const std::string kept[] = {
      name(processes.running_, 1), name(FsProcessId(), 9), "~tdA1B2.tmp", "~td5-1.tmp.bak",
      "notes~td5-1.tmp",           "~td5-1.txt",           "OTHER.DAT",
  };
  for (const std::string& f : stale) WriteBytes(In(f), "stale");
  for (const std::string& f : kept) WriteBytes(In(f), "kept");
  ASSERT_EQ(MakeFolder(In(name(processes.dead_, 3)).c_str()), kStatusOk);

  EXPECT_EQ(RemoveStaleTempFilesBeside(target.c_str()), 2u);
  for (const std::string& f : stale) EXPECT_EQ(ReadBytes(In(f)), "<missing>") << f;
  for (const std::string& f : kept) EXPECT_EQ(ReadBytes(In(f)), "kept") << f;
  EXPECT_EQ(ReadBytes(target), "document");
  FsStat st;
  EXPECT_TRUE(FsStatPath(In(name(processes.dead_, 3)).c_str(), &st)) << "a folder is never removed";
  EXPECT_EQ(RemoveStaleTempFilesBeside(target.c_str()), 0u);
}

#ifndef _WIN32
std::string Host(const std::string& path) {
  std::string host = path.substr(2);
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  return host;
}

mode_t ModeOf(const std::string& path) {
  const std::string host = Host(path);
  struct stat st;
  return stat(host.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(TempFiles, ReplaceKeepsTheReplacedFilesMode) {
  // Every save turned the document's mode 0644 into 0600.
  const std::string target = In("DOC.DAT");
  mode_t mask = umask(022);
  umask(mask);
  for (mode_t mode : {0644, 0640, 0600, 0664, 0444}) {
    SCOPED_TRACE(mode);
    DeleteNamedFile(target.c_str());
    WriteBytes(target, "old");
    ASSERT_EQ(chmod(Host(target).c_str(), mode), 0);
    ASSERT_EQ(ModeOf(target), mode);
    TextString temp;
    ASSERT_EQ(CreateTempFileBeside(target.c_str(), temp), kStatusOk);
    WriteBytes(temp.Text(), "new");
    ASSERT_EQ(ReplaceWithFile(temp.Text(), target.c_str()), kStatusOk);
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(ModeOf(target), mode);
  }
  // Without a file yet the new one has the mode of any new file.
  DeleteNamedFile(target.c_str());
  TextString temp;
  ASSERT_EQ(CreateTempFileBeside(target.c_str(), temp), kStatusOk);
  EXPECT_EQ(ModeOf(temp.Text()), 0666 & ~mask);
  ASSERT_EQ(ReplaceWithFile(temp.Text(), target.c_str()), kStatusOk);
  EXPECT_EQ(ModeOf(target), 0666 & ~mask);
}
#else
TEST_F(TempFiles, ReplaceKeepsTheReplacedFilesAttributes) {
  const std::string target = In("DOC.DAT");
  WriteBytes(target, "old");
  ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  TextString temp;
  ASSERT_EQ(CreateTempFileBeside(target.c_str(), temp), kStatusOk);
  EXPECT_EQ(GetFileAttributesA(temp.Text()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  WriteBytes(temp.Text(), "new");
  ASSERT_EQ(ReplaceWithFile(temp.Text(), target.c_str()), kStatusOk);
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_NE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u) << "the old file's attributes are kept";
  EXPECT_EQ(ReadBytes(temp.Text()), "<missing>");
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);

  // No file yet: moved into place.
  DeleteNamedFile(target.c_str());
  ASSERT_EQ(CreateTempFileBeside(target.c_str(), temp), kStatusOk);
  WriteBytes(temp.Text(), "first");
  ASSERT_EQ(ReplaceWithFile(temp.Text(), target.c_str()), kStatusOk);
  EXPECT_EQ(ReadBytes(target), "first");
}
#endif

}  // namespace
