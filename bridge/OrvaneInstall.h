#pragma once
// Where the accounting program is installed, as its own settings say: WIN.INI
// [Brennick] PranvelW holds the full path of the program's main file. Its
// folder holds the interface library ZEL32.DLL (loaded from there by full
// path, never through the search path), the program library PLVIN.DLL and the
// program's settings PLV.INI.
#include <cstddef>

#include "bridge/BridgeSettings.h"

// The folder with its final backslash; false when the setting is missing, not
// an absolute path, or too long for size.
bool OrvaneInstallFolder(char* folder, size_t size);
// folder + name; false when the folder is unknown or the path does not fit.
bool OrvaneInstallFile(const char* name, char* path, size_t size);
