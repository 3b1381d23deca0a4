// Lookup over several source files, the item cache's storage classes and its
// maintenance, and typed-resource handles over the cache.
#include <gtest/gtest.h>

#include "foundation/IndexedFileHandle.h"
#include "resources/ResourceSet.h"
#include "resources/ResourceStatus.h"
#include "resources/TypedResource.h"
#include "resources/tests/ResourceTestFiles.h"

namespace {

using restest::Item;
using restest::Join;

// Each test gets three small resource files and a set that searches them in the order 0, 1, 2. The
// set is bound to sub-id 7, so an item stored under another sub-id is not its own.
class ResourceSetTest : public ::testing::Test {
protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder carries the test's name, which keeps the files of one test away from those of
    // another.
    folder_ = restest::ScratchFolder(std::string("set_") + info->name());
    // Sub-id 7 holds the set's items; type 500 is in the first and third file.
    std::vector<uint8_t> bytes13(13, 1), bytes14(14, 2), bytes256(256, 3), bytes257(257, 4);
    Write(0, {{500, 7, {1, 2, 3}}, {600, 7, bytes13}, {601, 7, bytes14}, {602, 7, bytes256},
              {603, 7, bytes257}, {700, 7, restest::Strings({"zero", "one"})}}, 0);
    Write(1, {{501, 7, {9}}, {500, 8, {5}}}, 1);
    Write(2, {{500, 7, {4, 5}}}, 0);
    // The order of these calls is the search order, and the occurrence numbers in the tests depend
    // on it.
    for (int i = 0; i < 3; ++i) set_.AddSource(ResourceSourceRef::Make(&paths_[i], 7));
  }
  void TearDown() override {
    // The shared module outlives a single test, so files left open here would otherwise carry over
    // into the next one.
    SharedResourceModule().Close();
    IndexedFileHandle::CloseAllUnused();
  }

  void Write(int i, const std::vector<Item>& items, uint8_t order) {
    files_[i] = Join(folder_, "S" + std::to_string(i) + ".RES");
    // A failed ASSERT in this helper leaves only the helper, not the test that called it.
    ASSERT_EQ(restest::WriteResourceFile(files_[i], items, order), 0);
    StatusCode s = 0;
    paths_[i].SetText(restest::ProgramPath(files_[i]).c_str());
    ASSERT_EQ(s, 0);
  }

  // Makes every source file unreadable, so that a lookup that reaches a file fails.
  void HideFiles() {
    // Closing comes before removing: on some systems an open file cannot be deleted, and on others
    // an open handle would go on reading the deleted file.
    SharedResourceModule().Close();
    IndexedFileHandle::CloseAllUnused();
    for (const std::string& f : files_) std::remove(f.c_str());
  }

  std::string folder_;
  std::string files_[3];
  FilePath paths_[3];
  // Declared after paths_ and so destroyed before it, since the sources in the set are made from
  // pointers into that array.
  ResourceSet set_;
};

TEST_F(ResourceSetTest, TypeThatNoSourceHoldsIsCachedAsMissing) {
  ResourceItem* item = nullptr;
  // A type found nowhere is not an error: the status is 0 and the item is null. Callers have to
  // test both.
  EXPECT_EQ(set_.Lookup(999, 0, &item), 0);
  EXPECT_EQ(item, nullptr);
  ResourceItem* marker = set_.FindCached(999, 0);
  ASSERT_NE(marker, nullptr);
  EXPECT_TRUE(marker->IsMissing());
  HideFiles();
  EXPECT_EQ(set_.Lookup(999, 0, &item), 0) << "answered from the cache, no file opened";
  EXPECT_EQ(item, nullptr);
  // A file that cannot be read is a failure and not proof of absence. If it were cached as
  // missing, the item would stay hidden even after the file came back.
  EXPECT_EQ(set_.Lookup(500, 0, &item), kStatusFileNotFound) << "an uncached key reaches the file";
  EXPECT_EQ(set_.FindCached(500, 0), nullptr) << "nothing cached for a failed read";
}

TEST_F(ResourceSetTest, OccurrencesWalkTheSourcesInOrder) {
  ResourceItem* item = nullptr;
  uint16_t count = 0;
  // The first file gives occurrence 1. The second holds type 500 only under sub-id 8 and is passed
  // over, so the third file gives occurrence 2.
  EXPECT_EQ(set_.FindOccurrence(500, 2, &count, &item), 0);
  EXPECT_EQ(count, 2);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->DataSize(), 2u) << "the third file's item";
  ResourceItem* first = set_.FindCached(500, 1);
  ASSERT_NE(first, nullptr) << "a placeholder for the first file, made on the way";
  EXPECT_TRUE(first->IsEmpty());
  // Asking for more occurrences than exist also succeeds, with a null item and the number that was
  // found.
  EXPECT_EQ(set_.FindOccurrence(500, 3, &count, &item), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(item, nullptr);
  EXPECT_EQ(set_.CountOccurrences(500, 3), 2);

  ResourceItem* one = set_.AcquireItem(500, 0);  // occurrence 1: the placeholder, read now
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->DataSize(), 3u);
  set_.ReleaseItem(one);
  // Leaving out the second argument is not the same as passing 0: it selects occurrence 0, an
  // entry of its own in the cache.
  ResourceItem* zero = set_.AcquireItem(500);
  ASSERT_NE(zero, nullptr);
  EXPECT_NE(zero, one) << "occurrence 0 and 1 are different keys";
  set_.ReleaseItem(zero);
}

TEST_F(ResourceSetTest, StorageClassFollowsTheSize) {
  // The sizes sit on both sides of the two limits. Up to 13 bytes the capacity equals the size,
  // from 14 to 256 it is 65535, and from 257 on it is 2147483647.
  struct Case { uint16_t type; uint32_t size; uint32_t capacity; } cases[] = {
      {600, 13, 13}, {601, 14, 65535}, {602, 256, 65535}, {603, 257, 2147483647u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ResourceItem* item = set_.AcquireItem(c.type);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->DataSize(), c.size);
    EXPECT_EQ(item->Capacity(), c.capacity);
    EXPECT_TRUE(item->IsLocked());
    EXPECT_NE(item->Data(), nullptr);
    set_.ReleaseItem(item);
    // The pointer may still be used after the release because the cache keeps the unlocked item
    // until a trim.
    EXPECT_FALSE(item->IsLocked());
  }
}

TEST_F(ResourceSetTest, DiscardAndTrimKeepLockedItems) {
  ResourceItem* big = set_.AcquireItem(603);
  ResourceItem* small = set_.AcquireItem(600);
  ASSERT_NE(big, nullptr);
  int32_t before = set_.ChangeTime();
  EXPECT_EQ(set_.DiscardAll(), 0);
  EXPECT_EQ(set_.ChangeTime(), before) << "nothing was discarded: both items are locked";
  set_.ReleaseItem(small);
  set_.ReleaseItem(big);
  EXPECT_EQ(set_.DiscardAll(), 0);
  // Discarding drops the data but leaves the item object in the cache, so big can still be asked.
  // Trim goes further and removes unlocked entries.
  EXPECT_TRUE(big->IsEmpty());
  // The comparison includes the moment of the change itself: a caller who noted exactly this time
  // is still told to look again.
  EXPECT_TRUE(set_.ChangedSince(set_.ChangeTime()));
  ResourceItem* again = set_.AcquireItem(603);
  ASSERT_NE(again, nullptr) << "read again from its file";
  EXPECT_EQ(again->DataSize(), 257u);
  set_.Trim();
  EXPECT_EQ(set_.CachedCount(), 1) << "only the locked item stays";
  set_.ReleaseItem(again);
  // After this trim the item pointers taken earlier must not be used any more.
  set_.Trim();
  EXPECT_EQ(set_.CachedCount(), 0);
}

TEST_F(ResourceSetTest, HandlesReuseTheirItemUntilTheCacheChanges) {
  StringTableResource table(&set_, 700);
  ASSERT_EQ(table.Open(), 0);
  TextString t;
  EXPECT_EQ(table.GetString(1, t), 0);
  EXPECT_STREQ(t.Text(), "one");
  table.Close();
  // The item stays cached while the handle is closed, so the second Open is expected to work with
  // the very same object.
  ResourceItem* held = set_.FindCached(700, 0);
  ASSERT_EQ(table.Open(), 0);
  EXPECT_EQ(set_.FindCached(700, 0), held);
  table.Close();
  // The trim removes the unlocked item, and held is stale from here on. The handle must notice the
  // change and not reuse the item it remembers.
  set_.Trim();
  ASSERT_EQ(table.Open(), 0) << "after a trim the item is looked up afresh";
  EXPECT_EQ(table.GetString(0, t), 0);
  EXPECT_STREQ(t.Text(), "zero");
  table.Close();

  StringTableResource missing(&set_, 701);
  // The plain lookup reports an absent type as success with a null item; a handle turns that into
  // an error on Open.
  EXPECT_EQ(missing.Open(), kStatusResMissing);
}

TEST_F(ResourceSetTest, ItemInTheSameSourceAsItsAnchor) {
  ResourceItem* item = nullptr;
  // 501 is only in the second file; its companion 500 there is (500, 8)'s
  // sub-id 8, not the set's 7, so the second file does not hold the set's 500.
  EXPECT_EQ(set_.AcquireInSameSource(&item, 500, 501, 0xFFFF), kStatusResMissing);
  // The first file holds both 500 and 600, so the anchor 500 leads to its 13-byte item.
  EXPECT_EQ(set_.AcquireInSameSource(&item, 600, 500, 0xFFFF), 0);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->DataSize(), 13u);
  set_.ReleaseItem(item);
  // Without the anchor there is no source to look in, even though 500 itself exists in two of
  // them.
  EXPECT_EQ(set_.AcquireInSameSource(&item, 500, 999, 0xFFFF), kStatusResMissing);
}

TEST_F(ResourceSetTest, SplitListRowsSpreadOverTables) {
  std::vector<uint8_t> split;
  // The record is a version word, a counted name, the id of the first table, the number of tables
  // and the last row of each. Rows 0 to 4 are in 5601 and rows 5 to 9 in 5602, so row 5 is entry 5
  // - 4 - 1 = 0 of the second table.
  restest::Put16(split, 2);
  restest::PutCounted(split, "Split");
  restest::Put16(split, 5601);
  restest::Put16(split, 2);  // entries 4 and 9
  restest::Put16(split, 4);
  restest::Put16(split, 9);
  std::vector<uint8_t> badVersion = split;
  badVersion[0] = 3;
  // Replaces the second source's file before the set has looked anything up, so nothing from the
  // earlier file is cached.
  Write(1, {{5501, 7, split}, {5502, 7, badVersion},
            {5601, 7, restest::Strings({"r0", "r1", "r2", "r3", "r4"})},
            {5602, 7, restest::Strings({"r5", "r6", "r7", "r8", "r9"})}}, 0);
  SplitStringTable list(&set_, 5501);
  ASSERT_EQ(list.Open(), 0);
  TextString t;
  struct Case { uint16_t row; const char* text; } cases[] = {{0, "r0"}, {4, "r4"}, {5, "r5"}, {9, "r9"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(list.GetRowText(&set_, c.row, t), 0);
    EXPECT_STREQ(t.Text(), c.text);
  }
  // Row 10 lies behind the last listed row, 9, and belongs to no table.
  EXPECT_EQ(list.GetRowText(&set_, 10, t), kStatusResNoText);
  list.Close();
  SplitStringTable wrong(&set_, 5502);
  EXPECT_EQ(wrong.Open(), kStatusResWrongType);
}

TEST(ResourceSet, NullSourceAndNames) {
  ResourceSet set;
  // A null source is refused with a status, so the result of a failed Make can be passed straight
  // on.
  EXPECT_EQ(set.AddSource(nullptr), 103);
  EXPECT_EQ(set.AddSourceFirst(nullptr), 103);
  set.SetName("ABCDEFGHIJK");
  EXPECT_STREQ(set.NameText(), "ABCDEFGHI") << "nine characters are kept";
  TextString t;
  // A set without sources still answers a descriptor request with success and an empty text.
  EXPECT_EQ(set.GetDescriptorText(6, t), 0);
  EXPECT_STREQ(t.Text(), "");
  EXPECT_TRUE(set.ChangedSince(0));
}

}  // namespace
