#pragma once
// The financial-message library's heap: the C run time's allocator behind a
// countdown that tests use to make allocations fail. Every object the library
// creates (elements, strings, records, blocks) is allocated here, so a failed
// allocation is a null result, never an exception.
//
// While an FmArenaScope is open (the tag reader keeps one open while it
// reads), small blocks are cut from shared chunks instead of being allocated
// one by one: a read makes thousands of elements and texts that mostly go
// together when the document is destroyed. Each block still belongs to its
// owner and is freed with FmFree like any other; a chunk goes back to the C
// run time when its last block is freed. Like the rest of the library, the
// heap is used from one thread.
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

// Small blocks come from chunks while at least one scope is open.
class FmArenaScope {
public:
  FmArenaScope() noexcept;
  ~FmArenaScope();
  FmArenaScope(const FmArenaScope&) = delete;
  FmArenaScope& operator=(const FmArenaScope&) = delete;

  // The largest block cut from a chunk.
  static constexpr size_t kMaxBlock = 1024;
  // Chunks holding live blocks (or being cut), for tests.
  static size_t LiveChunks() noexcept;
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
