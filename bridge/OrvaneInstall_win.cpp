#include "bridge/OrvaneInstall.h"

#include <windows.h>

#include <cctype>
#include <cstring>

#include "bridge/BridgeSupport.h"

bool OrvaneInstallFolder(char* folder, size_t size) {
  char value[251];
  GetProfileStringA("Brennick", "PranvelW", "", value, sizeof value);
  return InstallFolderOf(value, folder, size);
}

bool OrvaneInstallFile(const char* name, char* path, size_t size) {
  return OrvaneInstallFolder(path, size) && AppendText(path, size, name);
}
