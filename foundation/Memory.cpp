/*
 * Wraps the C heap behind one countdown that MemAlloc and MemRealloc share. A request for 0 bytes
 * becomes 1, so that null always means failure.
 */
#include "foundation/Memory.h"

#include <cstdlib>

namespace {
// Negative means off. At 2, two requests pass and later ones fail, as the count stays at 0.
long g_failCountdown = -1;

bool AllocationAllowed() noexcept {
  if (g_failCountdown < 0) return true;
  if (g_failCountdown == 0) return false;
  --g_failCountdown;
  return true;
}
}  // namespace

void* MemAlloc(size_t size) noexcept {
  if (!AllocationAllowed()) return nullptr;
  return std::malloc(size ? size : 1);
}

void* MemRealloc(void* block, size_t size) noexcept {
  if (!AllocationAllowed()) return nullptr;
  return std::realloc(block, size ? size : 1);
}

void MemFree(void* block) noexcept { std::free(block); }

void SetAllocFailCountdown(long count) noexcept { g_failCountdown = count; }
