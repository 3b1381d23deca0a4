/*
 * Free blocks form a singly linked list whose links lie inside the blocks themselves, and MemAlloc
 * is asked for a new chunk when that list is empty. BlockPool wraps one such list and stamps its
 * own address into the blocks it hands out, which is how deleting a pooled object finds the right
 * pool. List nodes come from a separate process-wide list with a count of nodes in use, and that
 * count decides whether its chunks are freed at exit.
 */
#include "foundation/BlockPool.h"

#include <cstdlib>

#include "foundation/Memory.h"

static_assert(sizeof(void*) == 4, "blocks and nodes are laid out for 32-bit pointers");

namespace {
void*& LinkOf(void* block) { return *static_cast<void**>(block); }
}  // namespace

void BlockFreeList::Init(uint16_t size) {
  blockSize = size < 4 ? 4 : size;
  freeHead = nullptr;
  chunks = nullptr;
}

void* BlockFreeList::Allocate() {
  if (!freeHead && Refill() != kStatusOk) return nullptr;
  void* block = freeHead;
  freeHead = LinkOf(block);
  return block;
}

void BlockFreeList::Free(void* block) {
  if (!block) return;
  LinkOf(block) = freeHead;
  freeHead = block;
}

StatusCode BlockFreeList::Refill() {
  uint16_t n = BlocksPerChunk();
  // A blockSize above 2044 gives no blocks; leaving here keeps n - 1 below from going negative.
  if (n == 0) return kStatusNoMemory;
  char* chunk = static_cast<char*>(MemAlloc(kChunkSize));
  if (!chunk) return kStatusNoMemory;
  LinkOf(chunk) = chunks;
  chunks = chunk;
  char* first = chunk + 4;
  // With blockSize 12 a chunk has 2044 / 12 = 170 blocks: k runs from 0 to 168, and block 169 gets
  // the null link.
  for (uint16_t k = 0; k + 1 < n; ++k) LinkOf(first + k * blockSize) = first + (k + 1) * blockSize;
  LinkOf(first + (n - 1) * blockSize) = nullptr;
  freeHead = first;
  return kStatusOk;
}

void BlockFreeList::FreeAll() {
  while (chunks) {
    // The link lies inside the chunk, so it must be read before the chunk is freed.
    void* previous = LinkOf(chunks);
    MemFree(chunks);
    chunks = previous;
  }
  freeHead = nullptr;
}

BlockPool::BlockPool(uint16_t blockSize, uint32_t, uint32_t) { list_.Init(blockSize); }

BlockPool::~BlockPool() { list_.FreeAll(); }

void* BlockPool::Allocate() {
  void* block = list_.Allocate();
  // The stamp fills bytes 4 to 7, so smaller blocks go out without it.
  if (block && list_.blockSize >= 8) static_cast<BlockPool**>(block)[1] = this;
  return block;
}

void* PooledObject::operator new(size_t size, BlockPool& pool) noexcept {
  if (size > pool.BlockSize()) return nullptr;
  return pool.Allocate();
}

void PooledObject::operator delete(void* block, BlockPool& pool) noexcept { pool.Free(block); }

void PooledObject::operator delete(void* block) noexcept {
  if (block) static_cast<BlockPool**>(block)[1]->Free(block);
}

BlockPool* PooledObject::Pool() const { return reinterpret_cast<BlockPool* const*>(this)[1]; }

namespace {
// Constant-initialised, so that it is ready before any dynamic initialiser.
BlockFreeList g_nodePool = {sizeof(ListNode), nullptr, nullptr};
uint32_t g_nodesInUse = 0;
bool g_nodePoolFreed = false;

// At exit the chunks are freed once, and only when no node is in use: a list
// destroyed after this routine still unlinks its nodes safely.
void FreeNodePoolAtExit() {
  if (g_nodePoolFreed || g_nodesInUse != 0) return;
  g_nodePoolFreed = true;
  g_nodePool.FreeAll();
}

// The comma expression yields true whatever atexit returns.
const bool g_exitRegistered = (std::atexit(FreeNodePoolAtExit), true);
}  // namespace

ListNode* ListNodePool::Allocate() {
  (void)g_exitRegistered;
  ListNode* node = static_cast<ListNode*>(g_nodePool.Allocate());
  if (!node) return nullptr;
  node->next = nullptr;
  node->previous = nullptr;
  node->item = nullptr;
  ++g_nodesInUse;
  return node;
}

void ListNodePool::Free(ListNode* node) {
  if (!node) return;
  --g_nodesInUse;
  g_nodePool.Free(node);
}

uint32_t ListNodePool::InUse() { return g_nodesInUse; }
