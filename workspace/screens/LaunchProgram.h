#pragma once
// The closing screen's hand-over: the program named by string 21504 in the
// folder the program INI file names (section 10595, key 10596).
#include <windows.h>

enum LaunchResult {
  kLaunchStarted,
  kLaunchNoName,       // string 21504 is empty: nothing to start
  kLaunchNoFolder,     // no value, or not an existing absolute folder
  kLaunchNoProgram,    // the file is not in that folder
  kLaunchFailed,       // the system could not start it
};

// Starts folder\name with CreateProcess (the file as the application, its
// quoted path as the command line); iniFile null: the program INI file.
// Under the test hook the start is answered from its queue.
LaunchResult LaunchNamedProgram(HMODULE strings, const char* iniFile = nullptr);

// Posts WM_CLOSE to the unowned top-level windows of the class other than
// the main window; the number of windows closed.
int CloseOtherFrames(const char* className, HWND main);
