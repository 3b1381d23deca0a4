#pragma once
// Fixed-size blocks carved from 2048-byte chunks and taken back into a free
// list, so that many small objects of one size cost no heap call each.
//
// Chunk layout: a 4-byte link to the previous chunk, then floor(2044 /
// blockSize) blocks back to back; the bytes left over are not used. A free
// block's first word links to the next free block. Freed blocks go to the
// front, so the most recently freed block is handed out first. Chunks live
// until FreeAll; blocks are never returned to the heap one by one.
#include <cstddef>
#include <cstdint>

#include "foundation/RootObject.h"

struct BlockFreeList {
  static constexpr uint16_t kChunkSize = 2048;

  uint16_t blockSize;
  void* freeHead;
  void* chunks;

  // blockSize = max(size, 4); no free blocks, no chunks.
  void Init(uint16_t size);
  // The first free block (contents undefined), refilling first when there is
  // none; null when no chunk can be had.
  void* Allocate();
  // A null block is ignored; else it becomes the first free block.
  void Free(void* block);
  // Takes a fresh chunk and makes its blocks, in address order, the free
  // list; 3 when out of memory (nothing changed).
  StatusCode Refill();
  // Frees every chunk; the list holds nothing afterwards.
  void FreeAll();
  uint16_t BlocksPerChunk() const { return static_cast<uint16_t>((kChunkSize - 4) / blockSize); }
};

class BlockPool : public RootObject {
public:
  // The two further arguments are accepted and not used.
  explicit BlockPool(uint16_t blockSize, uint32_t unused1 = 0, uint32_t unused2 = 0);
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  // Frees every chunk: blocks still in use become invalid.
  ~BlockPool() override;

  // A block whose second 32-bit word records this pool; null when out of memory.
  void* Allocate();
  void Free(void* block) { list_.Free(block); }
  uint16_t BlockSize() const { return list_.blockSize; }

private:
  BlockFreeList list_;
};

// The process-wide pool of list nodes (sizeof(ListNode) bytes, 12 on the
// 32-bit targets). A node taken from it has null next, previous and item.
struct ListNode {
  ListNode* next;
  ListNode* previous;
  void* item;
};

namespace ListNodePool {
// Null when no chunk can be had.
ListNode* Allocate();
void Free(ListNode* node);
// Nodes handed out and not yet freed.
uint32_t InUse();
}  // namespace ListNodePool

// Base of objects whose memory is not pooled; freed from the general heap.
class PooledObjectBase : public RootObject {};

// An object carved from a BlockPool: made with `new (pool) Type(...)`, it
// gives its block back to that pool when deleted. Its first data field is
// the block's second 32-bit word, which BlockPool::Allocate fills with the
// pool before construction; the constructors leave it alone. A type larger
// than the pool's blocks yields null.
class PooledObject : public PooledObjectBase {
public:
  PooledObject() {}
  ~PooledObject() override {}

  static void* operator new(size_t size, BlockPool& pool) noexcept;
  static void operator delete(void* block, BlockPool& pool) noexcept;
  static void operator delete(void* block) noexcept;

  // The pool the object's block came from.
  BlockPool* Pool() const;

private:
  [[maybe_unused]] uint32_t poolWord_;  // written by BlockPool::Allocate, read through Pool()
};
