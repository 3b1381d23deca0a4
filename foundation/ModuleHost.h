#pragma once
// Win32 only. What the DLL modules ask of the application: its program
// folder and its resource module. Until the application shell installs its
// own answers, the program folder is the folder of the running program's
// file and the resource module is the program's instance (AfxGetInstanceHandle).
#include <windows.h>

#include <cstddef>

// Writes the program folder (no trailing backslash) into out; false when it
// does not fit or cannot be had.
typedef bool (*ProgramFolderSource)(char* out, size_t size);
// The application's resource module: its loaded resource library, else its
// instance.
typedef HINSTANCE (*ResourceHandleSource)();

// Null restores the default answer.
void SetProgramFolderSource(ProgramFolderSource source);
void SetResourceHandleSource(ResourceHandleSource source);

bool GetProgramFolder(char* out, size_t size);
HINSTANCE GetApplicationResourceHandle();
