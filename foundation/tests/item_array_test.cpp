/*
 * Checks `ItemArray`, a growable array of pointers with a 16-bit count, and the iterators that
 * walk it. Small integers stand in for pointers through `Item` and `Value`, so most tests need no
 * objects and can compare contents as number lists. `Fill` appends in the given order and `Values`
 * reads the result back. Whether the array is marked as sorted decides how additions and searches
 * behave, so many tests run the same calls before and after `Sort`. `AllocFailScope` makes
 * allocation fail to show what stays unchanged.
 */
#include "foundation/ItemArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "foundation/Memory.h"
#include "foundation/tests/value_items.h"

namespace {

using namespace value_items;

std::vector<uintptr_t> Values(const ItemArray& a) {
  std::vector<uintptr_t> v;
  // A 16-bit index is enough even for a full array: the count is at most 65535, so the loop ends
  // before the index could wrap.
  for (uint16_t i = 0; i < a.Count(); ++i) v.push_back(Value(a.At(i)));
  return v;
}

void Fill(ItemArray& a, const std::vector<uintptr_t>& values) {
  // `Append` puts the item at the end regardless of any comparison, so a test decides the starting
  // order itself.
  for (uintptr_t v : values) ASSERT_EQ(a.Append(Item(v)), kStatusOk);
}

// Counts destructions in an integer outside the object, which can still be read after the object
// is gone.
class Counted : public RootObject {
public:
  Counted(int value, int* destroyed) : value_(value), destroyed_(destroyed) {}
  ~Counted() override { ++*destroyed_; }
  int16_t Compare(const RootObject* other) const override {
    int b = static_cast<const Counted*>(other)->value_;
    // Returns -1, 0 or 1 instead of a difference, which might not fit into 16 bits.
    return value_ < b ? -1 : (value_ > b ? 1 : 0);
  }
  int value() const { return value_; }

private:
  int value_;
  int* destroyed_;
};

TEST(ItemArray, GrowsByStepAfterInitialSize) {
  ItemArray steps(false, 0, 4);
  EXPECT_EQ(steps.Capacity(), 0);
  ASSERT_EQ(steps.Add(Item(1)), kStatusOk);
  // The first addition allocates a whole step of 4, and the fifth item raises the capacity to 8.
  EXPECT_EQ(steps.Capacity(), 4);
  for (uintptr_t v = 2; v <= 4; ++v) ASSERT_EQ(steps.Add(Item(v)), kStatusOk);
  EXPECT_EQ(steps.Capacity(), 4);
  ASSERT_EQ(steps.Add(Item(5)), kStatusOk);
  EXPECT_EQ(steps.Capacity(), 8);

  ItemArray sized(false, 10, 3);
  ASSERT_EQ(sized.Add(Item(1)), kStatusOk);
  // The initial size applies to the first allocation; the step of 3 would matter from the eleventh
  // item on.
  EXPECT_EQ(sized.Capacity(), 10);
}

TEST(ItemArray, OutOfMemoryLeavesTheArrayAsItWas) {
  ItemArray a(false, 0, 2);
  // Two items fill the capacity of 2, so each addition below has to grow the array and meets the
  // failing allocator.
  Fill(a, {1, 2});
  {
    AllocFailScope fail(0);
    EXPECT_EQ(a.Add(Item(3)), kStatusNoMemory);
    EXPECT_EQ(a.AddFirst(Item(3)), kStatusNoMemory);
    EXPECT_EQ(a.SetCapacity(50), kStatusNoMemory);
  }
  EXPECT_EQ(Values(a), (std::vector<uintptr_t>{1, 2}));
  EXPECT_EQ(a.Capacity(), 2);
  ItemArray empty(false, 8, 1);
  {
    AllocFailScope fail(0);
    EXPECT_EQ(empty.Add(Item(1)), kStatusNoMemory);
  }
  EXPECT_EQ(empty.Count(), 0);
  // Still zero despite an initial size of 8: the constructor allocates nothing, and the first
  // addition does.
  EXPECT_EQ(empty.Capacity(), 0);
}

TEST(ItemArray, IndexErrors) {
  ItemArray a;
  Fill(a, {1, 2, 3});
  // With three items, inserting is allowed at 0 to 3, where 3 means the end, while `SetAt`, `At`
  // and `RemoveAt` stop at 2.
  EXPECT_EQ(a.InsertAt(4, Item(9)), kStatusBadIndex);
  EXPECT_EQ(a.SetAt(3, Item(9)), kStatusBadIndex);
  EXPECT_EQ(a.RemoveAt(3), nullptr);
  EXPECT_EQ(a.At(3), nullptr);
  EXPECT_EQ(a.InsertAt(3, Item(4)), kStatusOk);
  EXPECT_EQ(a.InsertAt(0, Item(0)), kStatusOk);
  EXPECT_EQ(Values(a), (std::vector<uintptr_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(Value(a.RemoveFirst()), 0u);
  EXPECT_EQ(Value(a.RemoveLast()), 4u);
  ItemArray empty;
  EXPECT_EQ(empty.RemoveFirst(), nullptr);
  EXPECT_EQ(empty.RemoveLast(), nullptr);
  EXPECT_EQ(empty.At(0), nullptr);
}

TEST(ItemArray, HoldsAtMost65535Items) {
  ItemArray a(false, 0, 0x4000);
  // Three growth steps give 49152 slots and a full fourth would give 65536, beyond a 16-bit
  // number, yet the array must still reach 65535.
  for (uint32_t i = 0; i < 0xFFFF; ++i) ASSERT_EQ(a.Append(Item(i)), kStatusOk) << i;
  EXPECT_EQ(a.Count(), 0xFFFF);
  EXPECT_EQ(a.Append(Item(1)), kStatusNoMemory) << "the 16-bit count would wrap";
  EXPECT_EQ(a.Count(), 0xFFFF);
}

// Records the pivot (second argument) of the first comparison of a sort.
const void* g_firstPivot = nullptr;
int16_t RecordFirstPivot(const void* item, const void* key, uint32_t) {
  // Later comparisons leave the recorded value alone, so a test has to reset it to null before
  // sorting.
  if (!g_firstPivot) g_firstPivot = key;
  return ByValue(item, key, 0);
}

TEST(ItemArray, SortsSmallSpansWithTheFirstItemAsPivot) {
  struct Case { const char* name; std::vector<uintptr_t> in; uintptr_t pivot; };
  const Case cases[] = {
      {"two", {2, 1}, 2},
      {"three", {2, 3, 1}, 2},
      {"four", {4, 1, 3, 2}, 4},
      {"five takes the middle", {5, 1, 3, 2, 4}, 3},
      {"six takes the middle", {6, 5, 1, 3, 2, 4}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ItemArray a(false, 0, 1, RecordFirstPivot);
    Fill(a, c.in);
    g_firstPivot = nullptr;
    a.Sort();
    // Below five items the pivot is the first one. Five items use index 2, which holds 3, and six
    // use (0 + 5) / 2 = 2, which holds 1.
    EXPECT_EQ(Value(g_firstPivot), c.pivot);
    std::vector<uintptr_t> want = c.in;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Values(a), want);
    EXPECT_TRUE(a.IsSorted());
  }
  ItemArray one(false, 0, 1, RecordFirstPivot);
  Fill(one, {7});
  g_firstPivot = nullptr;
  one.Sort();
  EXPECT_EQ(g_firstPivot, nullptr) << "one item is left alone";
  EXPECT_TRUE(one.IsSorted());
}

TEST(ItemArray, Sorts65535ItemsWithinTheSpanStack) {
  std::mt19937 random(7);
  struct Case { const char* name; std::vector<uintptr_t> in; };
  std::vector<Case> cases(4);
  cases[0].name = "descending";
  cases[1].name = "ascending";
  cases[2].name = "random";
  cases[3].name = "all equal";
  for (uint32_t i = 0; i < 0xFFFF; ++i) {
    cases[0].in.push_back(0xFFFF - i);
    cases[1].in.push_back(i);
    // Limiting the values to 1000 gives about 65 copies of each, so this case covers duplicates as
    // well as disorder.
    cases[2].in.push_back(random() % 1000);
    cases[3].in.push_back(5);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ItemArray a(false, 0xFFFF, 1, ByValue);
    Fill(a, c.in);
    SortSpanStack stack;
    // The bounds are inclusive, so 0xFFFE is the last of 65535 items. The test supplies the stack
    // itself in order to read its greatest depth afterwards.
    a.QuickSort(0, 0xFFFE, &stack);
    EXPECT_LE(stack.MaxDepth(), 15);
    std::vector<uintptr_t> want = c.in;
    std::sort(want.begin(), want.end());
    // A plain truth check, so that a failure does not print two lists of 65535 numbers.
    EXPECT_TRUE(Values(a) == want);
  }
}

TEST(ItemArray, SortingAndSearchingAllocateNothing) {
  ItemArray a(false, 0, 1, ByValue);
  // 7919 and 5000 have no common factor, so this yields each value from 0 to 4999 once, and after
  // sorting item i has the value i.
  for (uintptr_t i = 0; i < 5000; ++i) ASSERT_EQ(a.Append(Item((i * 7919) % 5000)), kStatusOk);
  // Placed after the additions, which do need memory, and in force until the test ends.
  AllocFailScope fail(0);
  a.Sort();
  for (uint16_t i = 0; i < a.Count(); ++i) ASSERT_EQ(Value(a.At(i)), i);
  uint16_t index = 0;
  EXPECT_TRUE(a.BinarySearch(Item(4321), &index, nullptr));
  EXPECT_EQ(index, 4321);
}

TEST(ItemArray, BinarySearchGivesTheInsertionIndex) {
  ItemArray empty(false, 0, 1, ByValue);
  uint16_t index = 99;
  EXPECT_FALSE(empty.BinarySearch(Item(5), &index, nullptr));
  EXPECT_EQ(index, 0);

  ItemArray a(false, 0, 1, ByValue);
  Fill(a, {10, 20, 30, 40});
  a.Sort();
  struct Case { uintptr_t key; bool found; uint16_t index; };
  const Case cases[] = {{5, false, 0}, {10, true, 0}, {15, false, 1}, {30, true, 2},
                        {35, false, 3}, {40, true, 3}, {45, false, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // 99 is not a possible answer here, so an index that was never written would be noticed.
    index = 99;
    EXPECT_EQ(a.BinarySearch(Item(c.key), &index, nullptr), c.found);
    EXPECT_EQ(index, c.index);
    index = 99;
    // On a sorted array `IndexOf` fills in the insertion index even when the key is missing: 35
    // gives 3, and 45 gives 4, the end.
    EXPECT_EQ(a.IndexOf(Item(c.key), &index), c.found);
    EXPECT_EQ(index, c.index);
  }
  // A search callback overrides the array's order.
  EXPECT_TRUE(a.BinarySearch(Item(33), &index, ByTens));
  EXPECT_EQ(index, 2);
}

TEST(ItemArray, SortedAdditionsKeepTheOrder) {
  ItemArray a(false, 0, 1, ByTens);
  Fill(a, {40, 10, 30, 20});
  a.Sort();
  ASSERT_EQ(a.Add(Item(31)), kStatusOk);
  EXPECT_EQ(Values(a), (std::vector<uintptr_t>{10, 20, 31, 30, 40}))
      << "an equal item goes before the equal item the search met";
  // In a sorted array the requested position is ignored: 50 was added as first item but ends up
  // last.
  ASSERT_EQ(a.AddFirst(Item(50)), kStatusOk);
  ASSERT_EQ(a.InsertAt(0, Item(0)), kStatusOk);
  EXPECT_EQ(Values(a), (std::vector<uintptr_t>{0, 10, 20, 31, 30, 40, 50}));
  ASSERT_EQ(a.SetAt(0, Item(45)), kStatusOk);
  EXPECT_TRUE(a.IsSorted());
  std::vector<uintptr_t> v = Values(a);
  // The new 45 ties with 40 by tens and may lie on either side of it, so the test checks the order
  // and not the exact list.
  for (size_t i = 1; i < v.size(); ++i) EXPECT_LE(v[i - 1] / 10, v[i] / 10) << i;
  ASSERT_EQ(a.Append(Item(1)), kStatusOk);
  EXPECT_TRUE(a.IsSorted()) << "Append leaves the flag to the caller";
  EXPECT_EQ(Value(a.At(a.Count() - 1)), 1u);

  a.SetCompare(ByValue);
  // Another comparison makes the existing order meaningless, so the sorted flag is cleared until
  // the next `Sort`.
  EXPECT_FALSE(a.IsSorted());
  a.Sort();
  a.Empty();
  EXPECT_FALSE(a.IsSorted());
  // `Empty` drops the items but keeps the storage, whereas `RemoveAll` gives the storage back too.
  EXPECT_GT(a.Capacity(), 0);
  a.RemoveAll();
  EXPECT_EQ(a.Capacity(), 0);
}

TEST(ItemArray, UnsortedSearchesAreLinear) {
  ItemArray a(false, 0, 1, ByTens);
  Fill(a, {35, 12, 31, 40, 33});
  uint16_t index = 77;
  EXPECT_TRUE(a.IndexOf(Item(30), &index));
  EXPECT_EQ(index, 0) << "the first equal item from the start";
  index = 77;
  EXPECT_FALSE(a.IndexOf(Item(90), &index));
  EXPECT_EQ(index, 77) << "out index untouched when not found";
  EXPECT_EQ(Value(a.Find(Item(41))), 40u);
  EXPECT_EQ(Value(a.FindWith(Item(33), ByValue)), 33u);
  // By tens, 35, 31 and 33 match 30. Passing null uses the array's own comparison, and the next
  // call overrides it.
  EXPECT_EQ(a.CountEqual(Item(30), nullptr), 3);
  EXPECT_EQ(a.CountEqual(Item(31), ByValue), 1);
  EXPECT_EQ(Value(a.Remove(Item(39))), 35u);
  EXPECT_EQ(Values(a), (std::vector<uintptr_t>{12, 31, 40, 33}));
  EXPECT_EQ(Value(a.RemovePointer(Item(40))), 40u);
  EXPECT_EQ(a.RemovePointer(Item(41)), nullptr);
  EXPECT_EQ(Values(a), (std::vector<uintptr_t>{12, 31, 33}));
}

TEST(ItemArray, CountEqualInASortedArrayWalksBothNeighbours) {
  ItemArray a(false, 0, 1, ByValue);
  Fill(a, {5, 31, 30, 39, 33, 20, 41, 35, 36});
  a.Sort();
  // Sorted by value, the thirties form one run: 30, 31, 33, 35, 36 and 39. A binary search may
  // land anywhere in it, so counting has to go both ways. This works because equal tens are
  // adjacent in value order.
  EXPECT_EQ(a.CountEqual(Item(30), ByTens), 6);
  EXPECT_EQ(a.CountEqual(Item(50), ByTens), 0);
  EXPECT_EQ(a.CountEqual(Item(5), nullptr), 1);
}

TEST(ItemArray, ForEachStopsAtTheFirstNonZeroResult) {
  ItemArray a;
  Fill(a, {1, 2, 3, 4});
  // Static because a lambda passed as a function pointer cannot capture. It is cleared below since
  // it would survive a repeated run.
  static std::vector<uintptr_t> seen;
  seen.clear();
  auto stopAtThree = [](void* item, uint32_t data) -> int16_t {
    seen.push_back(Value(item));
    return Value(item) == data ? 42 : 0;
  };
  EXPECT_EQ(a.ForEach(stopAtThree, 3), 42);
  EXPECT_EQ(seen, (std::vector<uintptr_t>{1, 2, 3}));
  EXPECT_EQ(a.ForEach(stopAtThree, 9), 0);
}

TEST(ItemArray, DefaultOrders) {
  int destroyed = 0;
  Counted* c3 = new Counted(3, &destroyed);
  Counted* c1 = new Counted(1, &destroyed);
  Counted* c2 = new Counted(2, &destroyed);
  {
    ItemArray objects(true);
    EXPECT_EQ(objects.CompareCallback(), nullptr);
    ASSERT_EQ(objects.Add(c3), kStatusOk);
    ASSERT_EQ(objects.Add(c1), kStatusOk);
    ASSERT_EQ(objects.Add(c2), kStatusOk);
    objects.Sort();
    EXPECT_EQ(objects.At(0), c1) << "object mode orders by RootObject::Compare";
    EXPECT_EQ(objects.At(2), c3);

    // Holds the same three pointers but without object mode and without a callback, so it orders
    // by address.
    ItemArray addresses;
    EXPECT_EQ(addresses.CompareCallback(), nullptr);
    ASSERT_EQ(addresses.Add(c3), kStatusOk);
    ASSERT_EQ(addresses.Add(c1), kStatusOk);
    ASSERT_EQ(addresses.Add(c2), kStatusOk);
    addresses.Sort();
    EXPECT_LT(Value(addresses.At(0)), Value(addresses.At(1)));
    EXPECT_LT(Value(addresses.At(1)), Value(addresses.At(2)));

    // This destroys the objects that `addresses` also points to; a `DeleteAll` on that array as
    // well would release them twice.
    objects.DeleteAll();
    EXPECT_EQ(destroyed, 3) << "DeleteAll destroys through the virtual destructor";
    EXPECT_EQ(objects.Count(), 0);
  }
  ItemArray blocks;
  ASSERT_EQ(blocks.Add(MemAlloc(16)), kStatusOk);
  ASSERT_EQ(blocks.Add(MemAlloc(8)), kStatusOk);
  // Without object mode the items are treated as raw blocks from `MemAlloc` and are freed without
  // a destructor.
  blocks.DeleteAll();
  EXPECT_EQ(blocks.Count(), 0);
}

TEST(ItemArray, CopySharesTheItemsUnderTheStatusConvention) {
  ItemArray a(false, 0, 3, ByValue, 17);
  Fill(a, {3, 1, 2});
  a.Sort();
  StatusCode status = kStatusOk;
  ItemArray b(&status, a);
  EXPECT_EQ(status, kStatusOk);
  EXPECT_EQ(Values(b), (std::vector<uintptr_t>{1, 2, 3}));
  // The copy takes over the order of the items, the callback and the user data, but not the sorted
  // flag.
  EXPECT_FALSE(b.IsSorted());
  EXPECT_EQ(b.UserData(), 17u);
  EXPECT_EQ(b.CompareCallback(), ByValue);

  status = kStatusNoMemory;
  // A status that already holds an error is kept, and the constructor leaves the array empty.
  ItemArray c(&status, a);
  EXPECT_EQ(status, kStatusNoMemory);
  EXPECT_EQ(c.Count(), 0);

  status = kStatusOk;
  AllocFailScope fail(0);
  ItemArray d(&status, a);
  EXPECT_EQ(status, kStatusNoMemory);
}

TEST(ItemArray, RemoveAllOfRemovesEachEqualItemOnce) {
  ItemArray a(false, 0, 1, ByValue);
  Fill(a, {1, 2, 3, 2, 4});
  ItemArray gone;
  Fill(gone, {2, 4, 9});
  a.RemoveAllOf(gone);
  // The 2 in the list removes the first 2 and leaves the second, and 9 matches nothing.
  EXPECT_EQ(Values(a), (std::vector<uintptr_t>{1, 3, 2}));
}

TEST(ItemArray, SetCapacityKeepsTheItems) {
  ItemArray a(false, 4, 1);
  Fill(a, {1, 2, 3});
  ASSERT_EQ(a.SetCapacity(20), kStatusOk);
  EXPECT_EQ(a.Capacity(), 20);
  ASSERT_EQ(a.SetCapacity(1), kStatusOk);
  EXPECT_EQ(a.Capacity(), 4) << "never below initialSize or count";
  EXPECT_EQ(Values(a), (std::vector<uintptr_t>{1, 2, 3}));
}

TEST(ItemArrayIterator, WalksAndClampsAtBothEnds) {
  ItemArray a;
  Fill(a, {1, 2, 3});
  ItemArrayIterator it(&a);
  EXPECT_EQ(Value(it.First()), 1u);
  EXPECT_EQ(Value(it.Next()), 2u);
  EXPECT_EQ(Value(it.Next()), 3u);
  EXPECT_EQ(it.Next(), nullptr);
  // Running off the end does not spoil the iterator; `Last` or `First` sets it to an item again.
  EXPECT_EQ(Value(it.Last()), 3u);
  EXPECT_EQ(Value(it.Previous()), 2u);
  EXPECT_EQ(Value(it.Previous()), 1u);
  EXPECT_EQ(it.Previous(), nullptr);
  ItemArray empty;
  ItemArrayIterator none(&empty);
  EXPECT_EQ(none.First(), nullptr);
  EXPECT_EQ(none.Last(), nullptr);
}

TEST(ItemArrayIterator, SortedViewIsAPrivateCopy) {
  ItemArray a(false, 0, 1, nullptr, 5);
  Fill(a, {30, 10, 20});
  ItemArrayIterator it(&a);
  EXPECT_EQ(it.CompareCallback(), nullptr);
  EXPECT_EQ(it.UserData(), 5u);
  ASSERT_EQ(it.SortedView(ByValue, 9), kStatusOk);
  EXPECT_EQ(it.CompareCallback(), ByValue);
  EXPECT_EQ(it.UserData(), 9u);
  std::vector<uintptr_t> seen;
  for (void* p = it.First(); p; p = it.Next()) seen.push_back(Value(p));
  EXPECT_EQ(seen, (std::vector<uintptr_t>{10, 20, 30}));
  EXPECT_EQ(Values(a), (std::vector<uintptr_t>{30, 10, 20})) << "the walked array is untouched";

  ASSERT_EQ(a.Add(Item(5)), kStatusOk);
  auto descending = [](const void* x, const void* y, uint32_t) -> int16_t {
    return static_cast<int16_t>(-ByValue(x, y, 0));
  };
  // A second view is sorted from the existing copy and not from the array, so the 5 added above is
  // missing.
  ASSERT_EQ(it.SortedView(descending, 0), kStatusOk);
  seen.clear();
  for (void* p = it.First(); p; p = it.Next()) seen.push_back(Value(p));
  EXPECT_EQ(seen, (std::vector<uintptr_t>{30, 20, 10})) << "later changes are not seen";

  it.Attach(&a);
  EXPECT_FALSE(it.HasView());
  // `Attach` drops the copy, so the walk is over the array itself again, where 5 was added at the
  // end.
  EXPECT_EQ(Value(it.Last()), 5u);
}

int16_t Even(void* item, uint32_t) { return Value(item) % 2 == 0; }
int16_t Never(void*, uint32_t) { return 0; }

TEST(IteratorBase, FilteredWalks) {
  ItemArray a;
  Fill(a, {1, 2, 3, 4, 5, 6, 7});
  ItemArrayIterator it(&a);
  EXPECT_EQ(it.FirstMatch(), it.First()) << "the default filter accepts all";
  it.SetFilter(Even, 0);
  EXPECT_EQ(Value(it.FirstMatch()), 2u);
  EXPECT_EQ(Value(it.NextMatch()), 4u);
  EXPECT_EQ(Value(it.LastMatch()), 6u);
  EXPECT_EQ(Value(it.PreviousMatch()), 4u);
  EXPECT_EQ(Value(it.PreviousMatch()), 2u);
  EXPECT_EQ(it.PreviousMatch(), nullptr);

  it.SetFilter(Never, 0);
  EXPECT_EQ(it.FirstMatch(), nullptr);
  EXPECT_EQ(it.LastMatch(), nullptr);
  // Puts the iterator on a real item first, so that `NextMatch` searches the rest and fails
  // because of the filter.
  it.First();
  EXPECT_EQ(it.NextMatch(), nullptr);
  it.Last();
  EXPECT_EQ(it.PreviousMatch(), nullptr);
  static int calls = 0;
  auto count = [](void*, uint32_t) -> int16_t { ++calls; return 0; };
  EXPECT_EQ(it.ForEachMatch(count, 0), 0);
  EXPECT_EQ(calls, 0);
}

TEST(IteratorBase, ForEachMatchStopsOnTheItemThatAnswered) {
  ItemArray a;
  Fill(a, {1, 2, 3, 4, 5, 6, 7, 8});
  ItemArrayIterator it(&a);
  it.SetFilter(Even, 0);
  static int accepted = 0;
  // The static counter has to start at zero again if the test is repeated in the same process.
  accepted = 0;
  auto thirdGivesSeven = [](void*, uint32_t) -> int16_t { return ++accepted == 3 ? 7 : 0; };
  EXPECT_EQ(it.ForEachMatch(thirdGivesSeven, 0), 7);
  // The filter lets 2, 4 and 6 through, so the third call sees 6, and the iterator stays there
  // instead of moving on.
  EXPECT_EQ(Value(it.Current()), 6u);
}

}  // namespace
