// The system alert on a host without message boxes: the text goes to standard
// error and the box counts as failed.
#include "foundation/Alert.h"

#include <csignal>
#include <cstdio>

int AlertSystemBox(const char* text, const char* caption, uint32_t) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  return kAlertAnswerFailed;
}

void AlertDebugOutput(const char* text) { std::fputs(text, stderr); }

void AlertDebugBreak() { std::raise(SIGTRAP); }
