#pragma once
// The preparer's switches of the form view's entry, read once from the
// program's INI file (section "Field Entry"):
//   SideButtons=1  the line's buttons stand beside an open field (the
//                  statement button, the transactions button); 0 hides them
//   OpenLists=0    1 drops a choice list as soon as its field opens
// A missing value, or one other than 0 or 1, keeps the default.
#include <cstdint>

struct FieldEntryOptions {
  uint16_t sideButtons = 1;
  uint16_t openLists = 0;

  // The values of the INI file (null: the program's own).
  static FieldEntryOptions Read(const char* iniFile = nullptr);
  // "0" or "1", blanks around them allowed; anything else gives the fallback.
  static uint16_t ParseSwitch(const char* text, uint16_t fallback);
};

// The program's options: read from its INI file on first use.
const FieldEntryOptions& GetFieldEntryOptions();
// Replaces them (start-up, tests).
void SetFieldEntryOptions(const FieldEntryOptions& options);
