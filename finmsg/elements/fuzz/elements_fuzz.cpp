// Reads outside text into element classes (any element id at the top opens
// its class), writes the tree, and checks that the written text reads back
// into a tree that writes the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "finmsg/elements/tests/ElementTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 100000) return 0;
  DiagnosticLog::Instance().SetEnabled(0);
  std::string text(reinterpret_cast<const char*>(data), size);
  Envelope first;
  ReadInto(first, text);
  int32_t result = 0;
  std::string written = Written(first, &result, true);
  if (result != 0) return 0;  // content the classes refuse to write
  Envelope second;
  ReadInto(second, written);
  if (Written(second, nullptr, true) != written) std::abort();
  return 0;
}
