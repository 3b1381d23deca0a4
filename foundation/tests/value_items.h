#pragma once
// Container tests keep small numbers as the item pointers themselves.
#include <cstdint>

namespace value_items {

inline void* Item(uintptr_t v) { return reinterpret_cast<void*>(v); }
inline uintptr_t Value(const void* p) { return reinterpret_cast<uintptr_t>(p); }

inline int16_t ByValue(const void* item, const void* key, uint32_t) {
  uintptr_t a = Value(item), b = Value(key);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Orders by value / 10, so that 31 and 35 compare equal.
inline int16_t ByTens(const void* item, const void* key, uint32_t) {
  return ByValue(Item(Value(item) / 10), Item(Value(key) / 10), 0);
}

}  // namespace value_items
