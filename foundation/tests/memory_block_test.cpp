/*
 * Checks an object that owns one movable memory handle, from sizing and locking to handing the
 * handle over and running out of memory. The data can be reached only between Lock and Unlock, and
 * locks are counted, so Free does nothing until the last one is released. Watched counts the
 * change notices that Resize, SetData and Attach send.
 */
#include "foundation/MemoryBlock.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/Memory.h"

namespace {

class Watched : public MemoryBlock {
public:
  void OnMemoryChanged() override { ++changes; }
  int changes = 0;
};

TEST(MemoryBlock, ResizeAndSetData) {
  Watched block;
  EXPECT_TRUE(block.IsEmpty());
  EXPECT_EQ(block.Size(), 0u);
  EXPECT_EQ(block.Lock(), nullptr);
  ASSERT_EQ(block.Resize(100), kStatusOk);
  EXPECT_EQ(block.Size(), 100u);
  EXPECT_EQ(block.changes, 1);
  const char text[] = "movable memory keeps its data when it grows";
  // sizeof counts the ending zero, so the copied text is a complete string.
  ASSERT_EQ(block.SetData(sizeof text, text), kStatusOk);
  EXPECT_EQ(block.changes, 2);
  EXPECT_FALSE(block.IsLocked());
  ASSERT_EQ(block.Resize(4000), kStatusOk);
  char* p = static_cast<char*>(block.Lock());
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, text);
  block.Unlock();
}

TEST(MemoryBlock, CountsItsLocks) {
  MemoryBlock block;
  ASSERT_EQ(block.Resize(64), kStatusOk);
  void* first = block.Lock();
  void* second = block.Lock();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(block.LockCount(), 2);
  block.Unlock();
  EXPECT_TRUE(block.IsLocked());
  block.Free();
  EXPECT_FALSE(block.IsEmpty()) << "a locked block is not freed";
  // One lock is left, so the second Unlock has nothing to release and the count must stop at 0.
  block.Unlock();
  block.Unlock();
  EXPECT_EQ(block.LockCount(), 0);
  block.Free();
  EXPECT_TRUE(block.IsEmpty());
}

TEST(MemoryBlock, DestructionUnlocksFirst) {
  MemoryBlock* block = new MemoryBlock;
  ASSERT_EQ(block->Resize(32), kStatusOk);
  block->Lock();
  block->Lock();
  delete block;  // must free the memory: leak checkers see a leak otherwise
}

TEST(MemoryBlock, TakesOverHandles) {
  MemoryHandle handle = MovableMemory::Alloc(48);
  ASSERT_NE(handle, nullptr);
  char* p = static_cast<char*>(MovableMemory::Lock(handle));
  std::strcpy(p, "handed over");
  MovableMemory::Unlock(handle);

  MemoryBlock block(handle);
  // The constructor takes the handle over and clears the caller's variable, leaving a single
  // owner.
  EXPECT_EQ(handle, nullptr);
  EXPECT_GE(block.Size(), 48u) << "the system's size while no resize has set it";
  EXPECT_STREQ(static_cast<char*>(block.Lock()), "handed over");
  block.Unlock();

  Watched other;
  MemoryHandle second = MovableMemory::Alloc(8);
  other.Attach(second);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(other.changes, 1);
  MemoryHandle detached = other.Detach();
  EXPECT_TRUE(other.IsEmpty());
  ASSERT_NE(detached, nullptr);
  // Detach gives up ownership, so the test has to free the memory itself.
  MovableMemory::Free(detached);
}

TEST(MemoryBlock, FailedResizeLeavesNoMemory) {
  MemoryBlock block;
  ASSERT_EQ(block.Resize(16), kStatusOk);
#ifdef _WIN32
  const uint32_t tooBig = 0xFFFFFF00u;
  EXPECT_EQ(block.Resize(tooBig), kStatusNoMemory);
#else
  {
    AllocFailScope fail(0);
    EXPECT_EQ(block.Resize(32), kStatusNoMemory);
  }
#endif
  // The old 16 bytes are gone too, but the block can be sized again.
  EXPECT_TRUE(block.IsEmpty());
  EXPECT_EQ(block.Size(), 0u);
  ASSERT_EQ(block.Resize(8), kStatusOk);
}

}  // namespace
