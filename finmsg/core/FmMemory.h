#pragma once
// The financial-message library's heap: the C run time's allocator behind a
// countdown that tests use to make allocations fail. Every object the library
// creates (elements, strings, records, blocks) is allocated here, so a failed
// allocation is a null result, never an exception.
#include <cstddef>

void* FmAlloc(size_t size) noexcept;
void* FmRealloc(void* block, size_t size) noexcept;
void FmFree(void* block) noexcept;

// Test control: after `count` more successful allocations every further one
// fails, until a negative count switches the countdown off.
void FmSetAllocFailCountdown(long count) noexcept;

class FmAllocFailScope {
public:
  explicit FmAllocFailScope(long count) noexcept { FmSetAllocFailCountdown(count); }
  ~FmAllocFailScope() { FmSetAllocFailCountdown(-1); }
  FmAllocFailScope(const FmAllocFailScope&) = delete;
  FmAllocFailScope& operator=(const FmAllocFailScope&) = delete;
};

// Base of the library's heap objects: `new` yields null when memory runs out
// (the constructor is then not run) and `delete` returns the block to FmFree.
class FmObject {
public:
  static void* operator new(size_t size) noexcept { return FmAlloc(size); }
  static void operator delete(void* p) noexcept { FmFree(p); }
  static void* operator new(size_t, void* place) noexcept { return place; }
  static void operator delete(void*, void*) noexcept {}
};
