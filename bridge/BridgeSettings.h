#pragma once
// The bridge's settings as it reads them from the profile files (portable; the
// profile functions themselves are the system's): the log mask of
// DORVLWIN.INI and the program paths of WIN.INI.
#include <cstddef>

// The mask of a setting: longer than 5 characters, "0x" or "0X", then four
// hexadecimal digits (later characters ignored). Anything else gives 0.
unsigned ParseLogMask(const char* setting);

// True for "X:\..." and "\\server\..." paths.
bool IsAbsolutePath(const char* path);

// The folder of a program's main file named by a setting, with its final
// backslash; false when the value is not an absolute path with a folder, or
// the folder does not fit size.
bool InstallFolderOf(const char* value, char* folder, size_t size);
