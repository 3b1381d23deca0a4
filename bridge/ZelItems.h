#pragma once
// The record layouts of the accounting program's interface library
// (ZEL32.DLL) that the bridge's portable record code reads.
#include <cstdint>

// One 8-byte sum entry of ZEL_SumTxByAccnt: units + cents / 100, negated when
// the negative flag is set.
#pragma pack(push, 1)
struct ZelSumEntry {
  uint8_t flags;   // kZelSumNegative
  uint8_t cents;   // 0 to 99
  uint16_t unused;
  uint32_t units;  // whole units
};
#pragma pack(pop)
static_assert(sizeof(ZelSumEntry) == 8, "sum entry is 8 bytes");
enum : uint8_t { kZelSumNegative = 2 };
