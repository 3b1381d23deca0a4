// The video support library's stand-in: SetVideoMode(mode) appends
// "SetVideoMode <mode>" to VIDSUP32.LOG in the DLL's folder and answers 0.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {
HMODULE g_module = nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  return TRUE;
}

extern "C" LONG WINAPI SetVideoMode(LONG mode) {
  char path[MAX_PATH] = "";
  DWORD n = ::GetModuleFileNameA(g_module, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 1;
  char* slash = std::strrchr(path, '\\');
  if (!slash || size_t(slash - path) + 14 >= MAX_PATH) return 1;
  std::strcpy(slash + 1, "VIDSUP32.LOG");
  std::FILE* f = std::fopen(path, "a");
  if (!f) return 1;
  std::fprintf(f, "SetVideoMode %ld\n", long(mode));
  std::fclose(f);
  return 0;
}
