#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/tests/DocumentFixture.h"

#ifndef _WIN32
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

std::string HostOf(const std::string& path) {
  std::string host = path;
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  return host;
}

std::vector<uint8_t> Bytes(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A return of five schedules with 40 amounts each and `children` child forms.
void FillReturn(FormDocument* d, int children, int64_t seed) {
  StatusCode st = kStatusOk;
  FormInstance* main = Make(d, "MAIN", 0, &st);
  main->StoreValue(kL1A, 0, seed, false, StoreOrigin::User);
  for (int k = 0; k < 5; ++k) {
    FormInstance* s = Make(d, "SCHED", 0, &st);
    for (uint16_t r = 1; r <= 40; ++r) {
      s->StoreValue(kSchedAmount, r, seed * 1000 + k * 50 + r, false, StoreOrigin::User);
    }
  }
  for (int k = 0; k < children; ++k) {
    FormInstance* c = Make(d, "CHILD", k < 5 ? 0 : static_cast<uint16_t>(k + 1), &st, main);
    if (c) c->StoreValue(1, 0, seed + k, false, StoreOrigin::User);
  }
}

// Saves the document holding the value seed and answers the file's bytes.
std::vector<uint8_t> SaveVersion(const std::string& path, int64_t seed) {
  DocFixture fx(path);
  FillReturn(fx.NewReturn(), 5, seed);
  EXPECT_EQ(fx.file->SaveAll(), kStatusOk);
  return Bytes(HostOf(path));
}

void RemoveTemps(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    if (std::strncmp(e->d_name, "~td", 3) == 0) std::remove((folder + "/" + e->d_name).c_str());
  }
  closedir(dir);
}

TEST(SafeSaveKill, FileIsAlwaysOldOrNewAndLoads) {
  const std::string folder = HostOf(std::string(TD_TEST_OUT) + "\\killsave");
  mkdir(folder.c_str(), 0755);
  RemoveTemps(folder);
  const std::string path = std::string(TD_TEST_OUT) + "\\killsave\\shared.doc";
  std::remove(HostOf(path).c_str());
  const std::vector<uint8_t> newer = SaveVersion(path, 2);
  const std::vector<uint8_t> older = SaveVersion(path, 1);
  ASSERT_NE(older, newer);
  const int runs = 240;
  int sawOld = 0, sawNew = 0;
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE(run);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves the two versions in turn until killed.
      for (int64_t k = 0;; ++k) {
        DocFixture fx(path);
        FillReturn(fx.NewReturn(), 5, (k & 1) ? 1 : 2);
        if (fx.file->SaveAll() != kStatusOk) _exit(3);
      }
    }
    usleep(static_cast<useconds_t>(200 + (run * 397) % 9000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;
    std::vector<uint8_t> now = Bytes(HostOf(path));
    bool isOld = now == older, isNew = now == newer;
    ASSERT_TRUE(isOld || isNew) << "the file is neither version (" << now.size() << " bytes)";
    sawOld += isOld;
    sawNew += isNew;
    DocFixture check(path);
    ASSERT_EQ(check.file->LoadAll(), kStatusOk);
    ASSERT_EQ(check.file->GetReturnCount(), 1);
    RemoveTemps(folder);
  }
  std::printf("kill runs: %d, old %d, new %d\n", runs, sawOld, sawNew);
}

}  // namespace

#else

TEST(SafeSaveKill, FileIsAlwaysOldOrNewAndLoads) {
  GTEST_SKIP() << "the kill test forks; it runs in the native build";
}

#endif
