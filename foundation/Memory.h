#pragma once
// The foundation's heap. Every allocation of the program's own objects and
// buffers goes through MemAlloc, which yields null on failure (never throws).
// Tests can make allocations fail to reach the out-of-memory paths.
#include <cstddef>

void* MemAlloc(size_t size) noexcept;
void* MemRealloc(void* block, size_t size) noexcept;
void MemFree(void* block) noexcept;

// Test control: after `count` more successful allocations every further one
// fails, until the countdown is switched off with a negative count.
void SetAllocFailCountdown(long count) noexcept;

// Scope that makes allocations fail after `count` successes, restoring on exit.
class AllocFailScope {
public:
  explicit AllocFailScope(long count) noexcept { SetAllocFailCountdown(count); }
  ~AllocFailScope() { SetAllocFailCountdown(-1); }
  AllocFailScope(const AllocFailScope&) = delete;
  AllocFailScope& operator=(const AllocFailScope&) = delete;
};
