// The page-layout decoder over arbitrary bytes: a header of the field and
// group counts and the four item sizes, then the items one after another.
#include <cstddef>
#include <cstdint>

#include "render/PageLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  auto u16 = [&](size_t at) { return static_cast<uint16_t>(data[at] | (data[at + 1] << 8)); };
  const uint16_t fields = u16(0), groups = u16(2);
  uint32_t sizes[4] = {u16(4), u16(6), u16(8), u16(10)};
  const uint8_t* p = data + 12;
  size_t left = size - 12;
  const uint8_t* items[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (sizes[i] > left) sizes[i] = static_cast<uint32_t>(left);
    items[i] = sizes[i] ? p : nullptr;
    p += sizes[i];
    left -= sizes[i];
  }
  PageLayoutItems in;
  in.cells = items[0];
  in.cellsSize = sizes[0];
  in.tables = items[1];
  in.tablesSize = sizes[1];
  in.ops = items[2];
  in.opsSize = sizes[2];
  in.texts = items[3];
  in.textsSize = sizes[3];
  PageLayout layout;
  if (layout.Decode(in, fields, groups) == kStatusOk) {
    for (uint16_t f = 0; f <= layout.CellCount(); ++f) layout.Cell(f);
    for (const PageOp& op : layout.Ops()) layout.TextOf(op);
    layout.Table(0);
  }
  return 0;
}
