// The style-table token parser over arbitrary bytes, with a fixed bitmap size.
#include <cstddef>
#include <cstdint>

#include "render/StyleTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StyleTable table;
  ParseStyleTable(data, size, table, [](int32_t* w, int32_t* h) {
    *w = 90;
    *h = 40;
    return true;
  });
  RECT r;
  table.FindCell(1, &r, 1);
  return 0;
}
