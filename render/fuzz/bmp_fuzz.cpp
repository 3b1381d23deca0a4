// The .BMP file and packed-DIB checks over arbitrary bytes; an accepted file
// has every pixel row inside the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "render/BmpFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DibLayout l;
  if (CheckBmpFile(data, size, &l) == 0) {
    if (l.pixelOffset + l.imageSize > size) std::abort();
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < l.imageSize; i += l.stride) sum += data[l.pixelOffset + i];
  }
  if (CheckPackedDib(data, size, &l, size % 2 == 0) == 0 && l.pixelOffset + l.imageSize > size)
    std::abort();
  return 0;
}
