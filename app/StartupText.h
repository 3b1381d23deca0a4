#pragma once
// The pure parts of the start-up: the program's command line and the
// outcome text of a start-up status.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Status.h"

// The words of a command line as the C run-time splits argv: blanks
// separate, double quotes group (and are dropped), 2n backslashes before a
// quote give n backslashes and a quote that groups, 2n+1 give n and a
// literal quote; other backslashes stay.
std::vector<std::string> SplitCommandLine(const char* line);

struct StartupCommandLine {
  uint32_t command = 0;     // 10033 or 10032 after a prefix, else 0
  std::string path;         // the first word after any prefix; empty: none
  size_t moreWords = 0;     // words after the path (only the first opens)
};

// printPrefix (text 10642, command 10033) and viewPrefix (text 10643, command
// 10032) are matched on the upper-cased raw line; the rest of the line, in
// its own case, is split into words.
StartupCommandLine ParseStartupCommandLine(const char* line, const char* printPrefix,
                                           const char* viewPrefix);

// The outcome text id of a start-up status and whether the status number
// goes into its placeholder; 0 for 1004, which records nothing. fallbackId
// is the caller's text (10630 or 10631) for statuses without one.
uint16_t StartupOutcomeText(StatusCode status, uint16_t fallbackId, bool* withNumber);
