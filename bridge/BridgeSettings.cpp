#include "bridge/BridgeSettings.h"

#include <cctype>
#include <cstring>

#include "bridge/BridgeText.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

unsigned ParseLogMask(const char* setting) {
  if (!setting || strlen(setting) <= 5) return 0;
  if (setting[0] != '0' || (setting[1] != 'x' && setting[1] != 'X')) return 0;
  unsigned mask = 0;
  for (int i = 2; i < 6; ++i) {
    int digit = HexDigit(setting[i]);
    if (digit < 0) return 0;
    mask = (mask << 4) | static_cast<unsigned>(digit);
  }
  return mask;
}

bool IsAbsolutePath(const char* path) {
  if (!path) return false;
  if (isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\')
    return true;
  return path[0] == '\\' && path[1] == '\\' && path[2] != '\0';
}

bool InstallFolderOf(const char* value, char* folder, size_t size) {
  if (!value || !IsAbsolutePath(value)) return false;
  const char* slash = strrchr(value, '\\');
  if (!slash) return false;
  const size_t n = static_cast<size_t>(slash - value) + 1;
  if (!folder || size == 0 || n >= size) {
    if (folder && size) folder[0] = '\0';
    return false;
  }
  memcpy(folder, value, n);
  folder[n] = '\0';
  return true;
}
