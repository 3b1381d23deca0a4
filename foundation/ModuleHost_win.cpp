/*
 * Answers where the program folder is and which module holds the resources, through one
 * replaceable function pointer each. A null pointer selects the built-in answer, so both getters
 * work before anything is installed.
 */
#include "foundation/ModuleHost.h"

#include <cstring>

#include "framework/App.h"

namespace {

ProgramFolderSource gFolderSource = nullptr;
ResourceHandleSource gHandleSource = nullptr;

bool ProgramFileFolder(char* out, size_t size) {
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  // A path that was cut off returns the full buffer size, so that counts as failure just as 0
  // does.
  if (n == 0 || n >= sizeof path) return false;
  char* slash = std::strrchr(path, '\\');
  if (!slash) return false;
  *slash = 0;
  if (std::strlen(path) + 1 > size) return false;
  std::strcpy(out, path);
  return true;
}

}  // namespace

void SetProgramFolderSource(ProgramFolderSource source) { gFolderSource = source; }
void SetResourceHandleSource(ResourceHandleSource source) { gHandleSource = source; }

bool GetProgramFolder(char* out, size_t size) {
  if (size == 0) return false;
  return gFolderSource ? gFolderSource(out, size) : ProgramFileFolder(out, size);
}

HINSTANCE GetApplicationResourceHandle() {
  return gHandleSource ? gHandleSource() : AfxGetInstanceHandle();
}
