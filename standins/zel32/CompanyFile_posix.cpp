#include "standins/zel32/CompanyFile.h"

#include <cstdio>

bool ReplaceCompanyFile(const std::string& temp, const char* path) {
  if (std::rename(temp.c_str(), path) == 0) return true;
  std::remove(temp.c_str());
  return false;
}
