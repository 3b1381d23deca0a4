/*
 * Opens a module purely as a source of string-table texts: it is mapped as data, so none of its
 * code runs, and a failed lookup yields an empty string.
 */
#include "foundation/DataModule.h"

#include <windows.h>

DataModuleHandle DataModuleLoad(const char* path) {
  return LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
}

void DataModuleFree(DataModuleHandle module) {
  if (module) FreeLibrary(static_cast<HMODULE>(module));
}

int DataModuleLoadText(DataModuleHandle module, uint16_t id, char* buffer, int size) {
  if (size <= 0) return 0;
  buffer[0] = 0;
  int n = LoadStringA(static_cast<HMODULE>(module), id, buffer, size);
  if (n <= 0) {
    buffer[0] = 0;
    return 0;
  }
  return n;
}
