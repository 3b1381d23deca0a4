#include "finmsg/core/FmMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define FM_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define FM_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define FM_POISON(p, n) ((void)(p), (void)(n))
#define FM_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {
long g_failCountdown = -1;

bool AllocationAllowed() noexcept {
  if (g_failCountdown < 0) return true;
  if (g_failCountdown == 0) return false;
  --g_failCountdown;
  return true;
}

// A chunk: its count of live blocks (plus one while blocks are cut from it),
// then the blocks.
struct alignas(8) Chunk {
  uint32_t live;
};

// In front of every block: its chunk (null for a block of its own from the
// C run time) and the bytes it can hold.
struct alignas(8) Head {
  Chunk* chunk;
  uint32_t size;
};

constexpr size_t kChunkBytes = 64 * 1024;
constexpr size_t kFirstBlock = (sizeof(Chunk) + 7) & ~size_t(7);

int g_scopes = 0;
Chunk* g_current = nullptr;  // the chunk blocks are cut from
size_t g_used = 0;           // bytes of it used
size_t g_liveChunks = 0;

Head* HeadOf(void* block) { return static_cast<Head*>(block) - 1; }

void Release(Chunk* c) noexcept {
  if (--c->live == 0) {
    --g_liveChunks;
    FM_UNPOISON(c, kChunkBytes);
    std::free(c);
  }
}

void* Own(size_t size) noexcept {
  Head* h = static_cast<Head*>(std::malloc(sizeof(Head) + (size ? size : 1)));
  if (!h) return nullptr;
  h->chunk = nullptr;
  h->size = uint32_t(size);
  return h + 1;
}

void* Cut(size_t size) noexcept {
  const size_t need = sizeof(Head) + ((size + 7) & ~size_t(7));
  if (!g_current || g_used + need > kChunkBytes) {
    Chunk* c = static_cast<Chunk*>(std::malloc(kChunkBytes));
    if (!c) return nullptr;
    c->live = 1;
    ++g_liveChunks;
    FM_POISON(reinterpret_cast<char*>(c) + kFirstBlock, kChunkBytes - kFirstBlock);
    if (g_current) Release(g_current);
    g_current = c;
    g_used = kFirstBlock;
  }
  char* at = reinterpret_cast<char*>(g_current) + g_used;
  g_used += need;
  FM_UNPOISON(at, need);
  Head* h = reinterpret_cast<Head*>(at);
  h->chunk = g_current;
  h->size = uint32_t(need - sizeof(Head));
  ++g_current->live;
  return h + 1;
}

void* Allocate(size_t size) noexcept {
  return g_scopes > 0 && size <= FmArenaScope::kMaxBlock ? Cut(size) : Own(size);
}
}  // namespace

void* FmAlloc(size_t size) noexcept {
  if (!AllocationAllowed()) return nullptr;
  return Allocate(size);
}

void* FmRealloc(void* block, size_t size) noexcept {
  if (!AllocationAllowed()) return nullptr;
  if (!block) return Allocate(size);
  Head* h = HeadOf(block);
  if (!h->chunk) {
    Head* grown = static_cast<Head*>(std::realloc(h, sizeof(Head) + (size ? size : 1)));
    if (!grown) return nullptr;
    grown->size = uint32_t(size);
    return grown + 1;
  }
  if (size <= h->size) return block;
  void* moved = Allocate(size);
  if (!moved) return nullptr;
  std::memcpy(moved, block, h->size);
  FmFree(block);
  return moved;
}

void FmFree(void* block) noexcept {
  if (!block) return;
  Head* h = HeadOf(block);
  if (!h->chunk) {
    std::free(h);
    return;
  }
  Chunk* c = h->chunk;
  FM_POISON(h, sizeof(Head) + h->size);
  Release(c);
}

void FmSetAllocFailCountdown(long count) noexcept { g_failCountdown = count; }

FmArenaScope::FmArenaScope() noexcept { ++g_scopes; }

FmArenaScope::~FmArenaScope() {
  if (--g_scopes > 0 || !g_current) return;
  Release(g_current);
  g_current = nullptr;
  g_used = 0;
}

size_t FmArenaScope::LiveChunks() noexcept { return g_liveChunks; }
