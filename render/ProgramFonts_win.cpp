#include "render/ProgramFonts.h"

#include <string>

#include "foundation/ModuleHost.h"

int LoadProgramFonts() {
  char folder[MAX_PATH];
  if (!GetProgramFolder(folder, sizeof folder)) return 0;
  std::string dir = std::string(folder) + "\\fonts\\";
  WIN32_FIND_DATAA found;
  HANDLE h = ::FindFirstFileA((dir + "*.ttf").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return 0;
  int loaded = 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (::AddFontResourceExA((dir + found.cFileName).c_str(), FR_PRIVATE, nullptr) > 0) ++loaded;
  } while (::FindNextFileA(h, &found));
  ::FindClose(h);
  return loaded;
}
