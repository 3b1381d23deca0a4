#pragma once
// What a driver test hands ReadMenus in the program's memory: the frame
// whose menu bar is read and the file the lines are written to.
#include <windows.h>

namespace menureader {

struct Request {
  HWND frame;
  char path[MAX_PATH];
};

}  // namespace menureader
