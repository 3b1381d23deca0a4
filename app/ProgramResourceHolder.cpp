/*
 * Runs the base initialisation, then fills four bitmap keys from the resource library; the third
 * also draws on the module's current resource handle.
 */
#include "app/ProgramResourceHolder.h"

#include "framework/App.h"

StatusCode ProgramResourceHolder::Initialize() {
  const StatusCode status = ResourceHolder::Initialize();
  if (status != 0) return status;
  HMODULE library = GetResourceDll();
  keys_[0] = BitmapKey(111, library, 111, library);
  keys_[1] = BitmapKey(111, library, 111, library);
  keys_[2] = BitmapKey(114, library, 5650, AfxGetResourceHandle());
  keys_[3] = BitmapKey(112, library, 1500, library);
  return 0;
}
