#pragma once
// The seam to a module of texts that is loaded as data, never run.
//
// Windows: a DLL loaded with LoadLibraryEx(LOAD_LIBRARY_AS_DATAFILE |
// LOAD_LIBRARY_AS_IMAGE_RESOURCE), its texts from its string table.
// Natively, where no DLL can be loaded, the same string table is read from a
// compiled resource file (.res, as windres -O res writes it) by a portable
// reader; a file of any other form loads nothing.
#include <cstdint>

typedef void* DataModuleHandle;

// The loaded module, or null when the file cannot be loaded in this form.
// `path` is in the Windows form.
DataModuleHandle DataModuleLoad(const char* path);
void DataModuleFree(DataModuleHandle module);
// Copies the string-table text of `id` into buffer (at most size - 1
// characters, terminated) and returns its length; an id without a text gives
// the empty text and 0.
int DataModuleLoadText(DataModuleHandle module, uint16_t id, char* buffer, int size);
