#pragma once
// Names that link texts of a reference collection carry (pictures, items to
// add, worksheets) are data, never paths: only a plain name inside the
// program's data folder is taken.
#include <cstddef>

// 1 for a relative name without a drive, a leading backslash or slash, a
// ".." part or a character a file name cannot hold; at most maxLength
// characters.
int IsPlainDataName(const char* name, size_t maxLength = 255);
