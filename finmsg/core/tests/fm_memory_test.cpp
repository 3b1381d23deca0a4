/*
 * Checks the arena allocator through fill patterns and the count of live chunks. Blocks are taken
 * inside a scope, outlive it and are freed one by one; the chunk count must then be back at its
 * starting value. Other tests cover resizing, forced failures and whole documents as users of the
 * arena.
 */
#include "finmsg/core/FmMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/MessageDocument.h"
#include "finmsg/core/TagString.h"

namespace {

void Fill(void* p, size_t n, int seed) {
  for (size_t i = 0; i < n; ++i) static_cast<unsigned char*>(p)[i] = static_cast<unsigned char>(seed + i);
}

// Compares modulo 256, as Fill writes, so a seed above 255 works. With n of 0 it returns true.
bool Holds(const void* p, size_t n, int seed) {
  for (size_t i = 0; i < n; ++i)
    if (static_cast<const unsigned char*>(p)[i] != static_cast<unsigned char>(seed + i)) return false;
  return true;
}

TEST(FmMemory, BlocksOfAScopeAreSeparateAndAligned) {
  const size_t before = FmArenaScope::LiveChunks();
  std::vector<std::pair<void*, size_t>> blocks;
  {
    FmArenaScope scope;
    // Sizes around the chunk limit and the block limit, enough to fill
    // several chunks.
    const size_t sizes[] = {0, 1, 7, 8, 9, 63, 255, FmArenaScope::kMaxBlock, FmArenaScope::kMaxBlock + 1, 5000};
    for (int round = 0; round < 200; ++round)
      for (size_t n : sizes) {
        void* p = FmAlloc(n);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        // The seed is the block's index, so an overlap with a neighbour would spoil a pattern that
        // is checked later.
        Fill(p, n, int(blocks.size()));
        blocks.push_back({p, n});
      }
    EXPECT_GT(FmArenaScope::LiveChunks(), before + 1);
  }
  // Runs after the scope has closed: its end must leave handed-out blocks intact.
  for (size_t i = 0; i < blocks.size(); ++i) EXPECT_TRUE(Holds(blocks[i].first, blocks[i].second, int(i))) << i;
  // Chunks go when their last block goes, in any order.
  for (size_t i = 0; i < blocks.size(); i += 2) FmFree(blocks[i].first);
  // The blocks with odd indices are still held, so some chunks must remain.
  EXPECT_GT(FmArenaScope::LiveChunks(), before);
  for (size_t i = 1; i < blocks.size(); i += 2) FmFree(blocks[i].first);
  EXPECT_EQ(FmArenaScope::LiveChunks(), before);
}

TEST(FmMemory, ReallocKeepsContentsAcrossKinds) {
  const size_t before = FmArenaScope::LiveChunks();
  struct Case {
    size_t from, to;
    bool inScope;
  };
  const Case cases[] = {
      {16, 8, true},     {16, 40, true},    {40, 2000, true}, {2000, 100, true},
      {2000, 9000, true}, {16, 40, false},  {3, 5000, false},
  };
  for (const Case& c : cases) {
    void* p;
    {
      FmArenaScope scope;
      // Every case starts with a block from a scope that is closed before the resize, so the old
      // chunk is not the current one.
      p = FmAlloc(c.from);
      ASSERT_NE(p, nullptr);
      Fill(p, c.from, 3);
    }
    void* q;
    if (c.inScope) {
      FmArenaScope scope;
      q = FmRealloc(p, c.to);
    } else {
      q = FmRealloc(p, c.to);
    }
    ASSERT_NE(q, nullptr) << c.from << " -> " << c.to;
    // The smaller size is what must survive: 40 to 2000 checks 40 bytes, 2000 to 100 checks 100.
    EXPECT_TRUE(Holds(q, c.from < c.to ? c.from : c.to, 3)) << c.from << " -> " << c.to;
    FmFree(q);
  }
  FmFree(nullptr);
  EXPECT_EQ(FmRealloc(nullptr, 0) != nullptr, true);
  EXPECT_EQ(FmArenaScope::LiveChunks(), before);
}

TEST(FmMemory, CountdownFailsBlocksOfAScope) {
  FmArenaScope scope;
  {
    // Two allocations succeed whatever their size, then further ones fail.
    FmAllocFailScope fail(2);
    void* a = FmAlloc(10);
    void* b = FmAlloc(5000);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(FmAlloc(10), nullptr);
    EXPECT_EQ(FmRealloc(a, 500), nullptr);
    // The failed resize left a valid, so it still has to be freed here.
    FmFree(a);
    FmFree(b);
  }
  TagString s("kept");
  EXPECT_STREQ(s.Text(), "kept");
}

TEST(FmMemory, ReadDocumentsGiveTheirChunksBack) {
  const char* text =
      "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>19981231"
      "<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1></OFX>";
  const size_t before = FmArenaScope::LiveChunks();
  auto* first = new ResponseDocument;
  auto* second = new ResponseDocument;
  ReadMessage(text, uint32_t(std::strlen(text)), *first);
  ReadMessage(text, uint32_t(std::strlen(text)), *second);
  EXPECT_GT(FmArenaScope::LiveChunks(), before);
  delete first;
  delete second;
  // Entries left in the log must not influence the chunk count compared next.
  DiagnosticLog::Instance().Clear();
  EXPECT_EQ(FmArenaScope::LiveChunks(), before);
}

}  // namespace
