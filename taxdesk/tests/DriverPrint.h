#pragma once
// What a driver test that prints needs: whether the test printer is the
// default printer, and the printer's file once the program has written it.
#include <windows.h>

#include <string>

#include "framework/PrintDialog.h"

namespace driver {

// The default printer is the test printer.
inline bool HaveTestPrinter() {
  CPrintDialog defaults(TRUE);
  const bool found = defaults.GetDefaults() && std::string(defaults.GetDeviceName()) == "taxdesk Test PS";
  defaults.ReleaseSetup();
  return found;
}

// The printer's file once its size has stayed put for a second (at most
// `tenths` tenths of a second); its size, or -1 when it never came.
inline long WaitForPrint(const std::string& path, int tenths = 600) {
  long last = -1;
  int steady = 0;
  for (int i = 0; i < tenths && steady < 10; ++i) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    const long size = GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ? long(data.nFileSizeLow) : -1;
    steady = size > 0 && size == last ? steady + 1 : 0;
    last = size;
    Sleep(100);
  }
  return steady >= 10 ? last : -1;
}

}  // namespace driver
