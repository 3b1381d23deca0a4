// The system alert's box and debugger output on Win32.
#include "foundation/Alert.h"

#include <windows.h>

int AlertSystemBox(const char* text, const char* caption, uint32_t style) {
  return MessageBoxA(nullptr, text, caption, style);
}

void AlertDebugOutput(const char* text) { OutputDebugStringA(text); }

void AlertDebugBreak() { DebugBreak(); }
