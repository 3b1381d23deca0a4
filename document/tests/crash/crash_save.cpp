// Crash consistency of the safe save.
//
//   crash_save kills N      a child saves a return of a few thousand values in
//                           a loop while this process kills it N times at
//                           random moments; after each kill the document loads
//                           and equals one complete save, at most the killed
//                           save's temporary file lies beside it, and the next
//                           save removes it. The kill times come from a seed,
//                           printed first (CRASHTEST_SEED repeats a run).
//   crash_save return-kills N
//                           the same for a return file, a client's own file
//                           holding every instance, saved whole: after each
//                           kill it opens as one complete save.
//   crash_save full-disk    the disk fills during a save: the save fails with
//                           its status and the old file stays byte for byte.
//                           On a small file system made for the test (a tmpfs,
//                           mounted as root or in a user namespace of its own),
//                           else under RLIMIT_FSIZE; skipped (exit 77) with a
//                           message only when neither can be had. Under Wine
//                           the caller sets RLIMIT_FSIZE and names it in
//                           CRASHTEST_FSIZE_LIMIT.
//   crash_save child PATH V READY [return]
//                           (internal) saves versions V, V+1, ... until killed.
//
// Exit status 0 when every check held, 1 otherwise.
#include <chrono>
#include <cstdarg>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/SampleForms.h"
#include "foundation/DirectoryList.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/StdioFile.h"
#include "foundation/StreamBase.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

constexpr int kVersions = 3;
constexpr int kSchedules = 5;  // the most the sample library allows
constexpr int kRows = 200;     // two amounts a row: 2,000 values and one more
constexpr int kKilledExit = 9;    // the exit code TerminateProcess gives
constexpr int kSkippedExit = 77;  // ctest: skipped

int g_failures = 0;
// The document saved is a return file (every instance, no shared file).
bool g_returnFile = false;

void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::printf("FAILED: ");
  std::vprintf(format, args);
  std::printf("\n");
  std::fflush(stdout);
  va_end(args);
  ++g_failures;
}

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// One session over the document path: the sample library, a set and a
// handle. For a return file the set has no shared file and the forms are
// kept outside one.
struct Session {
  explicit Session(const std::string& path) {
    catalog = MakeSampleCatalog(g_returnFile ? 0u : uint32_t(kFormInDocumentFile));
    StatusCode st = kStatusOk;
    FilePath* p = g_returnFile ? nullptr : new FilePath(&st, path.c_str());
    set = new DocumentSet(&st, catalog, p);
    file = new DocumentFile(&st, set);
    status = st;
  }
  ~Session() {
    delete set;
    delete catalog;
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  MemoryCatalog* catalog;
  DocumentSet* set;
  DocumentFile* file;
  StatusCode status;
};

int64_t Amount(int version, int schedule, int row, int column) {
  return version * 1000003LL + schedule * 4001 + row * 2 + column;
}

// The return of a version: its number on the main form, and every amount of
// its schedules derived from it. `schedules` of them (fewer for a small one).
StatusCode FillReturn(FormDocument* d, int version, int schedules) {
  StatusCode st = kStatusOk;
  FormInstance* main = d->CreateInstance(&st, NameKey("MAIN"), 0, nullptr);
  if (st || !main) return st ? st : 1;
  st = main->StoreValue(kL1A, 0, version, false, StoreOrigin::User);
  for (int k = 0; !st && k < schedules; ++k) {
    FormInstance* s = d->CreateInstance(&st, NameKey("SCHED"), 0, nullptr);
    if (st || !s) return st ? st : 1;
    for (uint16_t r = 1; !st && r <= kRows; ++r) {
      st = s->StoreValue(kSchedAmount, r, Amount(version, k, r, 0), false, StoreOrigin::User);
      if (!st) st = s->StoreValue(kSchedNote, r, Amount(version, k, r, 1), false, StoreOrigin::User);
    }
  }
  return st;
}

StatusCode SaveVersion(const std::string& path, int version, int schedules = kSchedules) {
  Session s(path);
  if (s.status) return s.status;
  StatusCode st = kStatusOk;
  FormDocument* d = new FormDocument(&st, s.file, "F1120");
  if (!st) st = FillReturn(d, version, schedules);
  if (!st) st = g_returnFile ? s.file->SaveFileImageAs(path.c_str()) : s.file->SaveAll();
  return st;
}

// Opens a return file on its stream and reads every return it lists.
StatusCode OpenReturnFile(Session& s, const std::string& path) {
  StatusCode st = kStatusOk;
  FileInputStream input(&st, path.c_str(), StreamBase::kBinary | StreamBase::kReadable);
  if (!st) st = s.file->OpenInput(input);
  ReturnIndex index;
  if (!st) st = s.file->OpenFile(index);
  for (size_t k = 0; !st && k < index.size(); ++k) {
    NameKey name;
    s.file->CreateReturnBy(&st, &index[k], &name, 0, 1);
  }
  if (!st) st = s.file->ReleaseInput();
  return st;
}

bool ReadAll(const std::string& path, std::vector<uint8_t>* out) {
  out->clear();
  StatusCode st = kStatusOk;
  StdioFile f(&st, path.c_str());
  if (st || f.Open(StdioFile::kOpenRead, true)) return false;
  out->resize(f.Size());
  uint32_t got = 0;
  st = out->empty() ? StatusCode{kStatusOk} : f.Read(out->data(), static_cast<uint32_t>(out->size()), &got);
  f.Close();
  return !st && got == out->size();
}

// Loads the document: the version it holds with every amount of its
// `schedules` schedules as saved, or -1 (and why).
int LoadedVersion(const std::string& path, std::string* why, int schedules = kSchedules) {
  Session s(path);
  StatusCode st = s.status ? s.status : g_returnFile ? OpenReturnFile(s, path) : s.file->LoadAll();
  if (st) {
    *why = "the document does not load (status " + std::to_string(st) + ")";
    return -1;
  }
  if (s.file->GetReturnCount() != 1) {
    *why = "the document holds " + std::to_string(s.file->GetReturnCount()) + " returns";
    return -1;
  }
  FormDocument* d = s.file->GetReturnAt(0);
  FormInstance* main = d->FindFirstOfForm(NameKey("MAIN"));
  EngineValue v;
  if (!main || main->ReadValue(kL1A, 0, v) || v.blank) {
    *why = "the main form or its version is missing";
    return -1;
  }
  const int version = static_cast<int>(v.units);
  int k = 0;
  for (FormInstance* i : d->GetInstanceList()) {
    if (i == main) continue;
    for (uint16_t r = 1; r <= kRows * 2; ++r) {
      EngineValue a;
      const uint16_t field = r % 2 ? kSchedAmount : kSchedNote, row = static_cast<uint16_t>((r + 1) / 2);
      if (i->ReadValue(field, row, a) || a.blank || a.units != Amount(version, k, row, r % 2 ? 0 : 1)) {
        *why = "schedule " + std::to_string(k) + " row " + std::to_string(r) + " differs from version " +
               std::to_string(version);
        return -1;
      }
    }
    ++k;
  }
  if (k != schedules) {
    *why = std::to_string(k) + " schedules instead of " + std::to_string(schedules);
    return -1;
  }
  return version;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of("\\/") + 1); }

// The temporary files of saves beside the document (of any naming).
std::vector<std::string> TempFiles(const std::string& path) {
  std::vector<std::string> names;
  FsFindData found;
  FsFindHandle h = FsFindFirst((FolderOf(path) + "~td*").c_str(), &found);
  for (bool more = h != kFsNoFind; more; more = FsFindNext(h, &found)) names.push_back(found.name);
  FsFindClose(h);
  return names;
}

void RemoveTempFiles(const std::string& path) {
  for (const std::string& n : TempFiles(path)) DeleteNamedFile((FolderOf(path) + n).c_str());
}

// ------------------------------------------------------------ the child

int RunChild(const std::string& path, int first, const char* ready) {
#ifdef _WIN32
  if (HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, ready)) {
    SetEvent(event);
    CloseHandle(event);
  }
#else
  const int fd = std::atoi(ready);
  const char byte = 1;
  if (write(fd, &byte, 1) != 1) return 2;
  close(fd);
#endif
  for (int v = first;; v = (v + 1) % kVersions) {
    StatusCode st = SaveVersion(path, v);
    if (st) {
      std::printf("child: save of version %d failed with status %d\n", v, static_cast<int>(st));
      return 3;
    }
  }
}

// ------------------------------------------------------------ killing it

// A child process saving in a loop, started and ready to be killed.
class Child {
public:
  Child(const char* self, const std::string& path, int first) {
#ifdef _WIN32
    char name[64];
    std::snprintf(name, sizeof name, "crash_save_ready_%lu", static_cast<unsigned long>(GetCurrentProcessId()));
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, name);
    std::string command = "\"" + std::string(self) + "\" child \"" + path + "\" " + std::to_string(first) + " " + name +
                          (g_returnFile ? " return" : "");
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    if (ready && CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      CloseHandle(pi.hThread);
      process_ = pi.hProcess;
      HANDLE both[2] = {ready, process_};
      started_ = WaitForMultipleObjects(2, both, FALSE, 60000) == WAIT_OBJECT_0;
    }
    if (ready) CloseHandle(ready);
#else
    (void)self;
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      _exit(RunChild(path, first, std::to_string(fds[1]).c_str()));
    }
    close(fds[1]);
    char byte = 0;
    started_ = pid_ > 0 && read(fds[0], &byte, 1) == 1;
    close(fds[0]);
#endif
  }
  ~Child() {
#ifdef _WIN32
    if (process_) CloseHandle(process_);
#endif
  }
  bool Started() const { return started_; }

  // Kills it after `micros` and waits for it: true when it was killed (it
  // did not stop by itself first).
  bool KillAfter(uint32_t micros) {
#ifdef _WIN32
    if (micros >= 1000) Sleep(micros / 1000);
    DWORD code = 0;
    bool running = GetExitCodeProcess(process_, &code) && code == STILL_ACTIVE;
    if (running) TerminateProcess(process_, kKilledExit);
    WaitForSingleObject(process_, INFINITE);
    GetExitCodeProcess(process_, &code);
    return running && code == kKilledExit;
#else
    struct timespec t = {static_cast<time_t>(micros / 1000000), static_cast<long>(micros % 1000000) * 1000};
    nanosleep(&t, nullptr);
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
#endif
  }

private:
  bool started_ = false;
#ifdef _WIN32
  HANDLE process_ = nullptr;
#else
  pid_t pid_ = -1;
#endif
};

std::string TestFolder() {
  char cwd[1024];
  if (!FsCurrentFolder(cwd, sizeof cwd)) return ".";
  return cwd;
}

int RunKills(const char* self, int kills) {
  uint32_t seed = 0;
  if (const char* given = std::getenv("CRASHTEST_SEED")) {
    seed = static_cast<uint32_t>(std::strtoul(given, nullptr, 10));
  } else {
    seed = static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count() ^ (FsProcessId() << 16));
  }
  std::printf("crash test seed: %" PRIu32 " (CRASHTEST_SEED=%" PRIu32 " repeats these kill times)\n", seed, seed);
  std::fflush(stdout);
  const double started = Now();
  const std::string folder = TestFolder() + (g_returnFile ? "\\crash_return_kills" : "\\crash_kills");
  MakeFolder(folder.c_str());
  const std::string path = folder + (g_returnFile ? "\\client.tdr" : "\\shared.doc");
  DeleteNamedFile(path.c_str());
  RemoveTempFiles(path);

  // The bytes of each version's complete save, saved over another version as
  // the child saves them; and how long a save takes.
  std::vector<std::vector<uint8_t>> saved(kVersions);
  double saveTime = 0;
  for (int round = 0; round < 2; ++round) {
    for (int v = 0; v < kVersions; ++v) {
      const double t = Now();
      if (SaveVersion(path, v)) {
        Fail("a save of version %d failed", v);
        return 1;
      }
      saveTime = Now() - t;
      std::vector<uint8_t> bytes;
      ReadAll(path, &bytes);
      if (round == 1 && bytes != saved[v]) Fail("two saves of version %d differ", v);
      saved[v] = bytes;
    }
  }
  if (g_failures) return 1;
  // Each complete save loads as the version it is (a document equal to one
  // byte for byte loads as it does).
  for (int v = 0; v < kVersions; ++v) {
    SaveVersion(path, v);
    std::string why;
    if (LoadedVersion(path, &why) != v) Fail("the save of version %d does not load: %s", v, why.c_str());
  }
  if (g_failures) return 1;
  std::printf("a save of %d values takes %.1f ms; %d kills\n", kSchedules * kRows * 2 + 1, saveTime * 1000, kills);

  // Kill times: from the child's start to two saves later.
  std::mt19937 random(seed);
  std::uniform_int_distribution<uint32_t> delay(0, static_cast<uint32_t>(saveTime * 2e6) + 1000);
  int seen[kVersions] = {};
  int leftovers = 0;
  for (int k = 0; k < kills && !g_failures; ++k) {
    const uint32_t micros = delay(random);
    const int first = static_cast<int>(random() % kVersions);
    Child child(self, path, first);
    if (!child.Started()) {
      Fail("kill %d: the child did not start", k);
      break;
    }
    if (!child.KillAfter(micros)) {
      Fail("kill %d: the child stopped by itself", k);
      break;
    }
    std::vector<uint8_t> bytes;
    if (!ReadAll(path, &bytes)) {
      Fail("kill %d after %" PRIu32 " us: the document cannot be read", k, micros);
      break;
    }
    int match = -1;
    for (int v = 0; v < kVersions; ++v)
      if (bytes == saved[v]) match = v;
    if (match < 0) {
      std::string why;
      const int loaded = LoadedVersion(path, &why);
      Fail("kill %d after %" PRIu32 " us: the document (%lu bytes) is no complete save: %s", k, micros, static_cast<unsigned long>(bytes.size()),
           loaded < 0 ? why.c_str() : "it loads, but its bytes differ from every save");
      break;
    }
    ++seen[match];
    const std::vector<std::string> temps = TempFiles(path);
    if (temps.size() > 1) Fail("kill %d: %lu temporary files beside the document", k, static_cast<unsigned long>(temps.size()));
    if (temps.empty()) continue;
    // The next save removes what the killed one left.
    ++leftovers;
    const int next = (match + 1) % kVersions;
    if (SaveVersion(path, next)) {
      Fail("kill %d: the save after it failed", k);
      break;
    }
    if (!TempFiles(path).empty()) Fail("kill %d: the next save left %s beside the document", k, TempFiles(path)[0].c_str());
    if (!ReadAll(path, &bytes) || bytes != saved[next]) Fail("kill %d: the next save is not version %d", k, next);
  }
  std::printf("kills: %d; found version 0: %d, 1: %d, 2: %d; temporary files left by a kill and removed by the next save: %d; %.1f s\n",
              kills, seen[0], seen[1], seen[2], leftovers, Now() - started);
  if (g_failures) std::printf("seed of the failing run: %" PRIu32 "\n", seed);
  return g_failures ? 1 : 0;
}

// ------------------------------------------------------------ a disk that fills

// The disk fills where files are limited to `limit` bytes (RLIMIT_FSIZE,
// set by the caller: under Wine the test's wrapper sets it for the process).
int LimitedScenario(unsigned long limit) {
  const std::string folder = TestFolder() + "\\crash_disk_wrapped";
  MakeFolder(folder.c_str());
  const std::string path = folder + "\\full.doc";
  DeleteNamedFile(path.c_str());
  RemoveTempFiles(path);
  std::printf("disk: files are limited to %lu bytes by RLIMIT_FSIZE, set by the test's wrapper\n", limit);
  if (SaveVersion(path, 1, 1)) {
    Fail("the first save (below the limit) failed");
    return 1;
  }
  std::vector<uint8_t> old, now;
  ReadAll(path, &old);
  const StatusCode st = SaveVersion(path, 2);
  ReadAll(path, &now);
  std::printf("the save past the limit answered status %d\n", static_cast<int>(st));
  if (st == kStatusOk) Fail("the save past the limit reported success");
  if (now != old) Fail("the old file changed (%lu bytes, was %lu)", static_cast<unsigned long>(now.size()),
                       static_cast<unsigned long>(old.size()));
  std::string why;
  if (LoadedVersion(path, &why, 1) != 1) Fail("the old file does not load after the failed save: %s", why.c_str());
  if (!TempFiles(path).empty()) Fail("the failed save left a temporary file");
  return g_failures ? 1 : 0;
}

#ifndef _WIN32
// A small file system at `folder`, made in this process: a tmpfs mounted as
// root, or in a user and mount namespace of its own. False when neither may.
bool MountSmallFileSystem(const std::string& host, std::string* how) {
  const char* options = "size=512k,nr_inodes=64";
  // As root in a mount namespace of this process's own, so that the mount
  // is seen by nobody else and goes with the process.
  if (geteuid() == 0 && unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
      mount("tmpfs", host.c_str(), "tmpfs", 0, options) == 0) {
    *how = "a 512 KB tmpfs (as root)";
    return true;
  }
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  auto put = [](const char* file, const std::string& text) {
    int fd = open(file, O_WRONLY);
    if (fd < 0) return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
  };
  put("/proc/self/setgroups", "deny");
  if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
    return false;
  if (mount("tmpfs", host.c_str(), "tmpfs", 0, options) != 0) return false;
  *how = "a 512 KB tmpfs (in a user namespace)";
  return true;
}

std::string HostOf(const std::string& path) {
  std::string host = path.size() > 2 && path[1] == ':' ? path.substr(2) : path;
  for (char& c : host)
    if (c == '\\') c = '/';
  return host;
}

// Fills the file system of `path` up: the bytes written.
size_t FillUp(const std::string& path) {
  FILE* f = std::fopen(HostOf(path).c_str(), "wb");
  if (!f) return 0;
  static char block[4096];
  size_t total = 0;
  while (std::fwrite(block, 1, sizeof block, f) == sizeof block) total += sizeof block;
  while (std::fwrite(block, 1, 1, f) == 1) ++total;
  std::fclose(f);
  return total;
}

// Runs in a process of its own (the mount or the limit stay there).
int FullDiskScenario() {
  const char* disk = std::getenv("CRASHTEST_DISK");  // "limit": RLIMIT_FSIZE even where a file system can be made
  const bool limitAsked = disk && std::strcmp(disk, "limit") == 0;
  const std::string folder = TestFolder() + (limitAsked ? "\\crash_disk_limit" : "\\crash_disk");
  MakeFolder(folder.c_str());
  std::string how;
  bool small = !limitAsked && MountSmallFileSystem(HostOf(folder), &how);
  const std::string path = folder + "\\full.doc";
  DeleteNamedFile(path.c_str());
  RemoveTempFiles(path);
  const std::string filler = folder + "\\filler.bin";
  DeleteNamedFile(filler.c_str());

  // The old file: a small return.
  if (SaveVersion(path, 1, 1)) {
    Fail("the first save failed");
    return 1;
  }
  std::vector<uint8_t> old;
  ReadAll(path, &old);
  rlimit limit = {};
  if (small) {
    const size_t filled = FillUp(filler);
    std::printf("disk: %s, filled with %zu bytes beside a document of %zu\n", how.c_str(), filled, old.size());
  } else {
    getrlimit(RLIMIT_FSIZE, &limit);
    rlimit lower = limit;
    lower.rlim_cur = old.size() + 4096;
    signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &lower) != 0) {
      std::printf("SKIPPED: no small file system can be made here (no root, no user namespace) and "
                  "RLIMIT_FSIZE cannot be set: the full-disk case does not run\n");
      return kSkippedExit;
    }
    std::printf("disk: %s: files are limited to %zu bytes by RLIMIT_FSIZE\n",
                limitAsked ? "RLIMIT_FSIZE asked for" : "no small file system can be made here (no root, no user namespace)",
                static_cast<size_t>(lower.rlim_cur));
  }
  // The larger save cannot be written whole.
  const StatusCode st = SaveVersion(path, 2);
  std::vector<uint8_t> now;
  ReadAll(path, &now);
  std::printf("the save on the full disk answered status %d\n", static_cast<int>(st));
  if (st == kStatusOk) Fail("the save on a full disk reported success");
  if (now != old) Fail("the old file changed (%zu bytes, was %zu)", now.size(), old.size());
  std::string why;
  if (LoadedVersion(path, &why, 1) != 1) Fail("the old file does not load after the failed save: %s", why.c_str());
  if (!TempFiles(path).empty()) Fail("the failed save left %zu temporary files", TempFiles(path).size());
  // With room again the same save succeeds.
  if (small) {
    DeleteNamedFile(filler.c_str());
  } else {
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (SaveVersion(path, 2) != kStatusOk) Fail("the save with room again failed");
  if (LoadedVersion(path, &why) != 2) Fail("the save with room again does not load: %s", why.c_str());
  if (small) umount(HostOf(folder).c_str());
  return g_failures ? 1 : 0;
}

int RunFullDisk() {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    int result = FullDiskScenario();
    std::fflush(stdout);
    _exit(result);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc >= 5 && std::strcmp(argv[1], "child") == 0) {
    g_returnFile = argc >= 6 && std::strcmp(argv[5], "return") == 0;
    return RunChild(argv[2], std::atoi(argv[3]), argv[4]);
  }
  g_returnFile = argc >= 2 && std::strcmp(argv[1], "return-kills") == 0;
  if (argc >= 3 && (std::strcmp(argv[1], "kills") == 0 || g_returnFile)) {
#ifdef _WIN32
    char self[MAX_PATH + 1];
    if (!GetModuleFileNameA(nullptr, self, sizeof self)) return 2;
    return RunKills(self, std::atoi(argv[2]));
#else
    return RunKills(argv[0], std::atoi(argv[2]));
#endif
  }
  if (argc >= 2 && std::strcmp(argv[1], "full-disk") == 0) {
    if (const char* limit = std::getenv("CRASHTEST_FSIZE_LIMIT")) return LimitedScenario(std::strtoul(limit, nullptr, 10));
#ifdef _WIN32
    std::printf("SKIPPED: no file-size limit was set for this process (CRASHTEST_FSIZE_LIMIT): the full-disk "
                "case does not run\n");
    return kSkippedExit;
#else
    return RunFullDisk();
#endif
  }
  std::printf("usage: crash_save kills N | return-kills N | full-disk\n");
  return 2;
}
