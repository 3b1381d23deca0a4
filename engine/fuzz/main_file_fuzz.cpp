// Feeds arbitrary bytes to the engine as its main file: the engine starts
// with the file's tax year, or refuses it with 580; never a crash or a year
// read from a file it refused.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/FormEngine.h"
#include "foundation/FilePath.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

bool WriteInput(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char kName[] = "main_file_fuzz.prf";
  if (size > 4096 || !WriteInput(kName, data, size)) return 0;
  StatusCode s = kStatusOk;
  FilePath path(&s, kName);
  Check(s == kStatusOk);
  FormEngine engine(&s, path, nullptr);
  const bool valid = size == 8 && std::memcmp(data, "XPRF", 4) == 0 && data[4] == 0 && data[5] == kMainFileVersion;
  Check(valid ? s == kStatusOk : s == kStatusMainFile);
  if (valid) Check(engine.TaxYear() == (data[6] << 8 | data[7]));
  std::remove(kName);
  return 0;
}
