// Warm start of taxdesk.exe to its idle main window (input idle and the
// frame visible) against a minimal window-and-loop program, alternated in
// one run; each is closed with WM_CLOSE and waited for. The first run of
// each is reported apart (cold caches), then the medians of the rest and
// their ratio (goal: at most 1.5).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Search {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK FindVisible(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<Search*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == s->pid && IsWindowVisible(w) && GetWindow(w, GW_OWNER) == nullptr) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

// Milliseconds from CreateProcess to a visible idle top-level window; -1 on failure.
double StartOnce(const std::string& exe) {
  std::string line = "\"" + exe + "\"";
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  LARGE_INTEGER f, t0, t1;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t0);
  if (!CreateProcessA(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  WaitForInputIdle(pi.hProcess, 30000);
  Search s = {pi.dwProcessId, nullptr};
  for (int i = 0; i < 30000 && s.found == nullptr; ++i) {
    EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&s));
    if (s.found == nullptr) Sleep(1);
  }
  QueryPerformanceCounter(&t1);
  double ms = s.found != nullptr ? double(t1.QuadPart - t0.QuadPart) * 1000.0 / double(f.QuadPart) : -1;
  if (s.found != nullptr) PostMessageA(s.found, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return ms;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 9;
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string peer(self);
  peer = peer.substr(0, peer.find_last_of('\\') + 1) + "startup_peer.exe";
  const std::string program = TD_PROGRAM_EXE;
  const double firstProgram = StartOnce(program);
  const double firstPeer = StartOnce(peer);
  std::vector<double> a, b;
  for (int i = 0; i < runs; ++i) {
    const double x = StartOnce(program);
    const double y = StartOnce(peer);
    if (x < 0 || y < 0) {
      fprintf(stderr, "a start failed (run %d)\n", i);
      return 1;
    }
    a.push_back(x);
    b.push_back(y);
  }
  const double ma = Median(a), mb = Median(b);
  printf("benchmark,metric,value\n");
  printf("startup,first_taxdesk_ms,%.1f\n", firstProgram);
  printf("startup,first_peer_ms,%.1f\n", firstPeer);
  printf("startup,median_taxdesk_ms,%.1f\n", ma);
  printf("startup,median_peer_ms,%.1f\n", mb);
  printf("startup,ratio,%.2f\n", mb > 0 ? ma / mb : 0);
  return 0;
}
