// The catalogue reader over arbitrary bytes: the first half as the lines
// file (both kinds), the second as descriptions; then every lookup.
#include <cstddef>
#include <cstdint>
#include <string>

#include "link/TaxLineTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string all(reinterpret_cast<const char*>(data), size);
  std::string lines = all.substr(0, size / 2), descriptions = all.substr(size / 2);
  for (const char* code : {"", "1120"}) {
    TaxLineTable t = TaxLineTable::FromTexts(lines, descriptions, code);
    std::string text;
    for (size_t i = 0; i <= t.Count(); ++i) {
      uint16_t n = t.NumberAt(i);
      t.LineName(n, text);
      t.LineTitle(n, text);
      t.SectionName(n, text);
      t.NextNumberAbove(n);
      t.RenumberedLine(n);
      t.ToggleSection(i);
    }
    t.SelectSection(t.NumberAt(0));
  }
  return 0;
}
