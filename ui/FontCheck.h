#pragma once
// The required-font check: every font code of the page engine must name a
// TrueType font installed under its full name. When one is missing the user
// is told which and asked whether to close the program (text 10589 naming the
// fonts, then 10590); Yes sends the main window WM_CLOSE.
//
// It runs once at start-up, after the main frame shows: Install adds it to
// the shell's frame-shown hooks (kit/ShellHost.h). Under the framework's test
// hook the question is answered from the test's queue; the font list is the
// engine's (SetProgramFontCodes sets another).
#include <cstdint>
#include <string>
#include <vector>

enum : uint16_t {
  kIdsFontsMissing = 10589,      // %1: the missing fonts' full names
  kIdsFontsMissingClose = 10590, // follows 10589 directly: Yes closes the program
};

class FontCheckHandler {
 public:
  // The full names of the codes whose font is missing, each once, in list
  // order; `present` the number of codes found. A screen without a DC
  // finds none present.
  static std::vector<std::string> FindMissingFonts(int* present = nullptr);
  // Asks once when a font is missing. 1 when the user chose to close the
  // program (WM_CLOSE was posted to the main window), else 0.
  static int CheckFonts();
  // Runs CheckFonts once after the main frame first shows.
  static void Install();
};
