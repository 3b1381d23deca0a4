// The imported-rows body over arbitrary bytes: a body read without error
// writes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "document/DocumentBytes.h"
#include "document/ImportedRows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ImportedRows rows;
  ByteReader in(data, size);
  if (rows.ReadBody(in) != 0) {
    if (!rows.Lines().empty()) std::abort();
    return 0;
  }
  ByteWriter out;
  rows.WriteBody(out);
  if (out.Size() != size || std::memcmp(out.Data(), data, size) != 0) std::abort();
  return 0;
}
