#include "standins/vesk32/DataFile.h"

#include <cstdio>

bool ReplacePfDataFile(const std::string& temp, const char* path) {
  if (std::rename(temp.c_str(), path) == 0) return true;
  std::remove(temp.c_str());
  return false;
}
