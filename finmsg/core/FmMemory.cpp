#include "finmsg/core/FmMemory.h"

#include <cstdlib>

namespace {
long g_failCountdown = -1;

bool AllocationAllowed() noexcept {
  if (g_failCountdown < 0) return true;
  if (g_failCountdown == 0) return false;
  --g_failCountdown;
  return true;
}
}  // namespace

void* FmAlloc(size_t size) noexcept {
  if (!AllocationAllowed()) return nullptr;
  return std::malloc(size ? size : 1);
}

void* FmRealloc(void* block, size_t size) noexcept {
  if (!AllocationAllowed()) return nullptr;
  return std::realloc(block, size ? size : 1);
}

void FmFree(void* block) noexcept { std::free(block); }

void FmSetAllocFailCountdown(long count) noexcept { g_failCountdown = count; }
