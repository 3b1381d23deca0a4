// TDSVCHLP.DLL stand-in: the function called before a file list is sent.
#include <windows.h>

#include "service/ServiceExports.h"
#include "standins/service/StandinService.h"

extern "C" int TD_SERVICE_CALL TdhPrepareSend(const char* text, const char* path) {
  standin::Log("PrepareSend \"%s\" \"%s\"", text != nullptr ? text : "", path != nullptr ? path : "");
  return 1;
}
