#include "standins/zel32/CompanyFile.h"

#include <windows.h>

bool ReplaceCompanyFile(const std::string& temp, const char* path) {
  if (MoveFileExA(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  DeleteFileA(temp.c_str());
  return false;
}
