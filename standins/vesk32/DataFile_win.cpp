#include "standins/vesk32/DataFile.h"

#include <windows.h>

bool ReplacePfDataFile(const std::string& temp, const char* path) {
  if (MoveFileExA(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  DeleteFileA(temp.c_str());
  return false;
}
