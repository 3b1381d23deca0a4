/*
 * Exercises the small-block allocator in layers: a free list that cuts chunks into equal blocks, a
 * pool that marks its blocks with their owner, objects created in such a pool with placement new,
 * and a counted pool of list nodes. Running out of memory is simulated with AllocFailScope, which
 * acts until its scope ends. The expected sizes and offsets hold for 4-byte pointers.
 */
#include "foundation/BlockPool.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "foundation/Memory.h"

namespace {

TEST(BlockFreeList, CarvesChunksIntoBlocks) {
  struct Case { uint16_t asked; uint16_t size; uint16_t perChunk; };
  // The counts equal (2048 - 4) / size rounded down, the 4 bytes being the link to the previous
  // chunk: 2044 / 12 gives 170. Requests of 0 and 2 are raised to 4.
  const Case cases[] = {{12, 12, 170}, {2, 4, 511}, {0, 4, 511}, {100, 100, 20}, {2044, 2044, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    BlockFreeList list;
    list.Init(c.asked);
    EXPECT_EQ(list.blockSize, c.size);
    EXPECT_EQ(list.BlocksPerChunk(), c.perChunk);
    std::vector<char*> blocks;
    for (uint16_t i = 0; i < c.perChunk; ++i) {
      blocks.push_back(static_cast<char*>(list.Allocate()));
      ASSERT_NE(blocks.back(), nullptr);
    }
    // Must be saved here, because the allocation that follows the full chunk changes list.chunks.
    void* firstChunk = list.chunks;
    char* base = static_cast<char*>(firstChunk);
    for (uint16_t i = 0; i < c.perChunk; ++i) {
      ASSERT_EQ(blocks[i], base + 4 + i * c.size) << "blocks in address order after the link";
    }
    EXPECT_EQ(list.freeHead, nullptr);
    void* next = list.Allocate();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(list.chunks, firstChunk) << "the next block takes a second chunk";
    EXPECT_EQ(*static_cast<void**>(list.chunks), firstChunk);
    list.FreeAll();
    EXPECT_EQ(list.chunks, nullptr);
  }
}

TEST(BlockFreeList, ReusesTheMostRecentlyFreedBlock) {
  BlockFreeList list;
  list.Init(16);
  void* a = list.Allocate();
  void* b = list.Allocate();
  list.Free(a);
  list.Free(b);
  // Freeing null must leave b at the head, or the next Allocate would not return it.
  list.Free(nullptr);
  EXPECT_EQ(list.Allocate(), b);
  EXPECT_EQ(list.Allocate(), a);
  list.FreeAll();
}

TEST(BlockFreeList, OutOfMemory) {
  BlockFreeList list;
  list.Init(12);
  {
    AllocFailScope fail(0);
    EXPECT_EQ(list.Refill(), kStatusNoMemory);
    EXPECT_EQ(list.Allocate(), nullptr);
  }
  EXPECT_EQ(list.chunks, nullptr);
  EXPECT_NE(list.Allocate(), nullptr);
  list.FreeAll();
}

TEST(BlockPool, RecordsItselfInEachBlock) {
  BlockPool pool(12, 1, 2);
  void* block = pool.Allocate();
  ASSERT_NE(block, nullptr);
  // The pool's address sits in the second pointer of the block.
  EXPECT_EQ(static_cast<BlockPool**>(block)[1], &pool);
  pool.Free(block);
  EXPECT_EQ(pool.Allocate(), block);
}

class Pooled : public PooledObject {
public:
  explicit Pooled(int v) : value(v) { ++alive; }
  ~Pooled() override { --alive; }
  int value;
  static int alive;
};
int Pooled::alive = 0;

class TooBig : public PooledObject {
public:
  char payload[64];
};

TEST(PooledObject, ComesFromAndReturnsToItsPool) {
  BlockPool pool(sizeof(Pooled));
  Pooled* a = new (pool) Pooled(1);
  Pooled* b = new (pool) Pooled(2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->Pool(), &pool);
  EXPECT_EQ(a->value, 1);
  EXPECT_EQ(Pooled::alive, 2);
  // Deleting through the base relies on the virtual destructor to reach ~Pooled; the block then
  // goes back to the pool it came from.
  RootObject* asRoot = b;
  delete asRoot;
  EXPECT_EQ(Pooled::alive, 1);
  Pooled* c = new (pool) Pooled(3);
  EXPECT_EQ(static_cast<void*>(c), static_cast<void*>(b)) << "the freed block is handed out again";
  EXPECT_EQ(c->Pool(), &pool);
  delete a;
  delete c;
  EXPECT_EQ(Pooled::alive, 0);

  EXPECT_EQ(new (pool) TooBig(), nullptr) << "a type larger than the blocks is refused";
  AllocFailScope fail(0);
  BlockPool empty(16);
  EXPECT_EQ(new (empty) Pooled(4), nullptr);
  EXPECT_EQ(Pooled::alive, 0) << "no constructor runs without memory";
}

TEST(ListNodePool, HandsOutClearedNodes) {
  // The count is static, so it is compared with its earlier value and not with 0.
  uint32_t before = ListNodePool::InUse();
  ListNode* node = ListNodePool::Allocate();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->next, nullptr);
  EXPECT_EQ(node->previous, nullptr);
  EXPECT_EQ(node->item, nullptr);
  EXPECT_EQ(ListNodePool::InUse(), before + 1);
  // Dirties the node, so that the nulls seen after reuse prove it was cleared again.
  node->item = node;
  node->next = node;
  ListNodePool::Free(node);
  ListNode* again = ListNodePool::Allocate();
  EXPECT_EQ(again, node);
  EXPECT_EQ(again->item, nullptr);
  EXPECT_EQ(again->next, nullptr);
  ListNodePool::Free(again);
  EXPECT_EQ(ListNodePool::InUse(), before);
  EXPECT_EQ(sizeof(ListNode), 12u);
}

}  // namespace
