#pragma once
// Win32 only. The fonts the program ships in the fonts folder beside its
// file (Liberation Sans and Sans Narrow), loaded for this process only.
#include <windows.h>

// AddFontResourceEx(FR_PRIVATE) of every fonts\*.ttf beside the program;
// the number of files loaded.
int LoadProgramFonts();
