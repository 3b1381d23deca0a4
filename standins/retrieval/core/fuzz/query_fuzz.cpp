// Query parser: any text parses leniently; what runs, runs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "standins/retrieval/core/Query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (int mode = 0; mode < 2; ++mode) {
    ret::ParsedQuery q = ret::ParseQuery(text, mode);
    if (q.root) ret::FormatQuery(*q.root);
  }
  return 0;
}
