// The reference list readers over arbitrary bytes: the first byte picks the
// list kind. What a list writes must read whole and write the same again
// (the first write may differ: field keys are kept upper case).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "reference/ReferenceList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ReferenceList plain;
  NamedReferenceList named;
  ReferenceList& list = (data[0] & 1) ? static_cast<ReferenceList&>(named) : plain;
  StatusCode st = ReadListBytes(list, data + 1, size - 1);
  ByteWriter out;
  list.Write(out);
  (void)st;
  ReferenceList plain2;
  NamedReferenceList named2;
  ReferenceList& again = (data[0] & 1) ? static_cast<ReferenceList&>(named2) : plain2;
  if (ReadListBytes(again, out.Data(), out.Size()) != kStatusOk) std::abort();
  ByteWriter out2;
  again.Write(out2);
  if (out2.Size() != out.Size()) std::abort();
  for (size_t i = 0; i < out.Size(); ++i) {
    if (out.Data()[i] != out2.Data()[i]) std::abort();
  }
  return 0;
}
