#pragma once
// Helpers shared by the stand-in DLLs: the tab-separated lines of their data
// files (TabFields.h) and the file times their programs report.
#include <windows.h>

#include <string>
#include <vector>

#include "standins/common/TabFields.h"

namespace standin {

// Seconds since 1970 of a file's creation or last write; 0 when unknown.
inline DWORD FileSeconds(const char* path, bool creation) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!path || !*path || !GetFileAttributesExA(path, GetFileExInfoStandard, &info)) return 0;
  const FILETIME& ft = creation ? info.ftCreationTime : info.ftLastWriteTime;
  ULARGE_INTEGER t;
  t.LowPart = ft.dwLowDateTime;
  t.HighPart = ft.dwHighDateTime;
  const unsigned long long kEpoch = 116444736000000000ULL;
  return t.QuadPart < kEpoch ? 0 : static_cast<DWORD>((t.QuadPart - kEpoch) / 10000000ULL);
}

}  // namespace standin
