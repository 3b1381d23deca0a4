#include "bridge/OrvaneInstall.h"

#include <windows.h>

#include <cctype>
#include <cstring>

#include "bridge/BridgeSupport.h"

bool IsAbsolutePath(const char* path) {
  if (!path) return false;
  if (isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\')
    return true;
  return path[0] == '\\' && path[1] == '\\' && path[2] != '\0';
}

bool OrvaneInstallFolder(char* folder, size_t size) {
  char value[251];
  GetProfileStringA("Brennick", "PranvelW", "", value, sizeof value);
  char* slash = strrchr(value, '\\');
  if (!slash || !IsAbsolutePath(value)) return false;
  slash[1] = '\0';
  return CopyText(folder, size, value) != 0;
}

bool OrvaneInstallFile(const char* name, char* path, size_t size) {
  return OrvaneInstallFolder(path, size) && AppendText(path, size, name);
}
