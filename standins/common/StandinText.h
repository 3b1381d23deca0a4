#pragma once
// Helpers shared by the stand-in DLLs: the tab-separated lines of their data
// files and the file times their programs report.
#include <windows.h>

#include <string>
#include <vector>

namespace standin {

// The fields of a tab-separated line (an empty line is one empty field).
inline std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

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
