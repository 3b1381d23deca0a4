#include "foundation/RootObject.h"

#include "foundation/Memory.h"

int16_t ComparePointers(const void* a, const void* b, uint32_t) {
  uint32_t x = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(a));
  uint32_t y = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(b));
  if (x < y) return -1;
  return x == y ? 0 : 1;
}

int16_t RootObject::Compare(const RootObject* other) const {
  return ComparePointers(this, other, 0);
}

void* RootObject::operator new(size_t size) noexcept { return MemAlloc(size); }
void* RootObject::operator new[](size_t size) noexcept { return MemAlloc(size); }
void RootObject::operator delete(void* p) noexcept { MemFree(p); }
void RootObject::operator delete[](void* p) noexcept { MemFree(p); }
