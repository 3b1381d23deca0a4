// The compiled-program reader: any image is refused cleanly or reads into a
// library that writes back to the same bytes and runs to rest on a small return.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/FormEngine.h"
#include "engine/tests/FixtureHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CalcLibrary lib;
  if (ReadCalcLibrary(data, size, lib) != kStatusOk) return 0;
  const std::vector<uint8_t> again = WriteCalcLibrary(lib);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  if (lib.forms.size() > 16) return 0;
  FixtureHost host(lib);
  FormEngine engine(&host);
  if (engine.UseLibrary(lib) != kStatusOk) std::abort();
  host.SetEngine(&engine);
  const ReturnId ret = host.AddReturn();
  for (uint16_t f = 0; f < lib.forms.size(); ++f) {
    const InstanceId a = host.Add(ret, f);
    host.Add(ret, f, a, 1);
    for (uint16_t fld = 1; fld <= lib.forms[f].fieldScale.size() && fld < 8; ++fld) host.UserStore(a, fld, true, fld * 7 - 20);
  }
  engine.ActivateReturn(ret);
  engine.RunAll();
  return 0;
}
