// Feeds arbitrary bytes to the field-rule and choice-list readers as a 2110
// and a 2120 item: no read outside the item, and every row of an opened list
// can be read.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "document/value/FieldRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 0xFFFF) return 0;
  uint16_t key = static_cast<uint16_t>(data[0] % 8);
  // An exact-size copy, so a read past the item's end is caught.
  std::vector<uint8_t> item(data + 1, data + size);
  const uint32_t n = static_cast<uint32_t>(item.size());
  FieldRule rule;
  StatusCode st = FindFieldRule(item.data(), n, key, rule);
  if (st == kStatusOk && rule.lower.Length() > n) std::abort();
  ChoiceSource list;
  if (list.OpenBytes(item.data(), n, key) == kStatusOk) {
    for (uint16_t i = 0; i < list.Count(); ++i) {
      TextString value, display;
      if (list.Choice(i, &value, &display) != kStatusOk) std::abort();
      if (value.Length() > n || display.Length() > n) std::abort();
    }
    TextString value;
    if (list.Choice(list.Count(), &value, nullptr) == kStatusOk) std::abort();
  }
  return 0;
}
