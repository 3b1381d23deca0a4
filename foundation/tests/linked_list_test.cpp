/*
 * Exercises a doubly linked list whose nodes come from a pool shared by all lists. Tests usually
 * build a list with Fill, read it back with Values and check the links with ExpectLinked. Sorting
 * and searching go by the compare function given to the list, or by the items' own Compare when
 * there is none. Because the pool outlives each test, node counts are taken relative to a starting
 * value, and tests that drain the pool give the nodes back.
 */
#include "foundation/LinkedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "foundation/Memory.h"
#include "foundation/tests/value_items.h"

namespace {

using namespace value_items;

std::vector<uintptr_t> Values(const LinkedList& list) {
  std::vector<uintptr_t> v;
  for (ListNode* n = list.Head(); n; n = n->next) v.push_back(Value(n->item));
  return v;
}

// The links agree in both directions and with the count.
void ExpectLinked(const LinkedList& list) {
  uint32_t n = 0;
  ListNode* previous = nullptr;
  for (ListNode* node = list.Head(); node; node = node->next, ++n) {
    // The first node must have nothing before it, since previous starts as null. On failure ASSERT
    // leaves only this helper, not the test that called it.
    ASSERT_EQ(node->previous, previous) << "node " << n;
    previous = node;
  }
  EXPECT_EQ(list.Tail(), previous);
  EXPECT_EQ(n, list.Count());
}

// Uses Append, so the values stay in the given order even in a list that has been sorted.
void Fill(LinkedList& list, const std::vector<uintptr_t>& values) {
  for (uintptr_t v : values) ASSERT_EQ(list.Append(Item(v)), kStatusOk);
}

TEST(LinkedList, AddsAtBothEndsAndAtAnIndex) {
  LinkedList list(ByValue);
  ASSERT_EQ(list.Add(Item(2)), kStatusOk);
  ASSERT_EQ(list.AddFirst(Item(1)), kStatusOk);
  ASSERT_EQ(list.InsertAt(2, Item(4)), kStatusOk) << "index == count appends";
  ASSERT_EQ(list.InsertAt(2, Item(3)), kStatusOk);
  EXPECT_EQ(list.InsertAt(5, Item(9)), kStatusBadIndex);
  EXPECT_EQ(Values(list), (std::vector<uintptr_t>{1, 2, 3, 4}));
  ExpectLinked(list);
  EXPECT_EQ(Value(list.FirstItem()), 1u);
  EXPECT_EQ(Value(list.LastItem()), 4u);
  EXPECT_EQ(list.SetAt(4, Item(7)), kStatusBadIndex);
  ASSERT_EQ(list.SetAt(3, Item(7)), kStatusOk);
  EXPECT_EQ(Value(list.At(3)), 7u);
}

TEST(LinkedList, NodeAtWalksFromTheNearerEnd) {
  LinkedList list;
  Fill(list, {0, 1, 2, 3, 4});
  EXPECT_EQ(list.NodeAt(0), list.Head());
  EXPECT_EQ(list.NodeAt(2), list.Head()->next->next);
  EXPECT_EQ(list.NodeAt(3), list.Tail()->previous);
  EXPECT_EQ(list.NodeAt(4), list.Tail());
  EXPECT_EQ(list.NodeAt(5), nullptr);
  for (uint16_t i = 0; i < 5; ++i) EXPECT_EQ(Value(list.At(i)), i);
}

TEST(LinkedList, RemovesAndReturnsNodesToThePool) {
  // Other tests use the same pool, so only the difference counts.
  uint32_t before = ListNodePool::InUse();
  {
    LinkedList list(ByValue);
    Fill(list, {5, 6, 7, 6, 8});
    EXPECT_EQ(ListNodePool::InUse(), before + 5);
    EXPECT_EQ(Value(list.Remove(Item(6))), 6u);
    EXPECT_EQ(Values(list), (std::vector<uintptr_t>{5, 7, 6, 8}));
    EXPECT_EQ(Value(list.RemoveAt(1)), 7u);
    EXPECT_EQ(Value(list.RemoveFirst()), 5u);
    EXPECT_EQ(Value(list.RemoveLast()), 8u);
    EXPECT_EQ(list.Remove(Item(9)), nullptr);
    EXPECT_EQ(list.RemoveAt(1), nullptr);
    EXPECT_EQ(Value(list.RemoveLast()), 6u);
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.RemoveFirst(), nullptr);
    Fill(list, {1, 2});
  }
  EXPECT_EQ(ListNodePool::InUse(), before) << "the destructor unlinks every node";
}

TEST(LinkedList, AddingAndRemovingNeedNoHeapWhileThePoolHasNodes) {
  std::vector<ListNode*> warm;
  // Taking 300 nodes and giving them back leaves them free in the pool, enough for the 300 adds
  // below.
  for (int i = 0; i < 300; ++i) warm.push_back(ListNodePool::Allocate());
  for (ListNode* n : warm) ListNodePool::Free(n);
  LinkedList list(ByValue);
  AllocFailScope fail(0);
  for (uintptr_t i = 0; i < 300; ++i) ASSERT_EQ(list.Add(Item(300 - i)), kStatusOk) << i;
  EXPECT_EQ(list.Sort(), kStatusNoMemory) << "the sort's range stack needs the heap";
  EXPECT_FALSE(list.IsSorted());
  EXPECT_EQ(list.Count(), 300);
  while (list.Count()) list.RemoveFirst();
}

TEST(LinkedList, OutOfMemoryLeavesTheListUnchanged) {
  LinkedList list;
  // Use up the free nodes so that the next node needs a fresh chunk.
  std::vector<ListNode*> hold;
  for (int i = 0; i < 200; ++i) hold.push_back(ListNodePool::Allocate());
  Fill(list, {1});
  {
    AllocFailScope fail(0);
    StatusCode status = kStatusOk;
    // Nodes left over in the pool may let some appends through before one needs the heap, so the
    // loop runs until the first failure.
    for (int i = 0; i < 200 && status == kStatusOk; ++i) status = list.Append(Item(2));
    EXPECT_EQ(status, kStatusNoMemory);
  }
  ExpectLinked(list);
  while (list.Count() > 1) list.RemoveLast();
  EXPECT_EQ(Values(list), (std::vector<uintptr_t>{1}));
  for (ListNode* n : hold) ListNodePool::Free(n);
}

TEST(LinkedList, SortedModeInsertsBeforeEqualItems) {
  LinkedList list(ByTens);
  Fill(list, {30, 10, 20, 21});
  ASSERT_EQ(list.Sort(), kStatusOk);
  EXPECT_TRUE(list.IsSorted());
  // 25 equals 20 and 21 when compared by tens, so it goes in at index 1, right after 10.
  ASSERT_EQ(list.Add(Item(25)), kStatusOk);
  std::vector<uintptr_t> v = Values(list);
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[1], 25u) << "before the first equal item";
  // In a sorted list the order overrides the requested place: 99 ends up last although it is added
  // with AddFirst.
  ASSERT_EQ(list.AddFirst(Item(99)), kStatusOk);
  ASSERT_EQ(list.InsertAt(0, Item(0)), kStatusOk);
  EXPECT_EQ(Value(list.FirstItem()), 0u);
  EXPECT_EQ(Value(list.LastItem()), 99u);
  // 55 doesn't stay at index 0 but moves to its place between 30 and 99.
  ASSERT_EQ(list.SetAt(0, Item(55)), kStatusOk);
  EXPECT_TRUE(list.IsSorted());
  v = Values(list);
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end(),
                             [](uintptr_t a, uintptr_t b) { return a / 10 < b / 10; }));
  ASSERT_EQ(list.Append(Item(1)), kStatusOk);
  EXPECT_EQ(Value(list.LastItem()), 1u) << "Append ignores the order";
  ExpectLinked(list);
}

// Broke: 16-bit pending ranges pushed 0xFFFF when a pivot stayed at position
// 0 (any list whose first item is the smallest) and sorted past the end.
TEST(LinkedList, SortsSortedReversedRandomAndEqualInput) {
  std::mt19937 random(11);
  struct Case { const char* name; std::vector<uintptr_t> in; };
  std::vector<Case> cases(5);
  cases[0].name = "sorted";
  cases[1].name = "reversed";
  cases[2].name = "random";
  cases[3].name = "all equal";
  cases[4].name = "smallest first";
  for (uintptr_t i = 0; i < 2500; ++i) {
    cases[0].in.push_back(i);
    cases[1].in.push_back(2500 - i);
    cases[2].in.push_back(random() % 400);
  }
  // With all items equal no compare can tell a range's halves apart, yet the sort must still come
  // to an end.
  cases[3].in.assign(1000, 7);
  cases[4].in = {1, 9, 4, 7, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkedList list(ByValue);
    Fill(list, c.in);
    ASSERT_EQ(list.Sort(), kStatusOk);
    std::vector<uintptr_t> want = c.in;
    std::sort(want.begin(), want.end());
    EXPECT_TRUE(Values(list) == want);
    ExpectLinked(list);
  }
}

TEST(LinkedList, SortsWithTheItemsOwnCompare) {
  class Num : public RootObject {
  public:
    explicit Num(int v) : v(v) {}
    int16_t Compare(const RootObject* o) const override {
      return static_cast<int16_t>(v - static_cast<const Num*>(o)->v);
    }
    int v;
  };
  Num a(3), b(1), c(2);
  // Without a compare function the list calls the items' virtual Compare. The items live on the
  // stack, so the list must not delete them when it goes.
  LinkedList list;
  ASSERT_EQ(list.Add(&a), kStatusOk);
  ASSERT_EQ(list.Add(&b), kStatusOk);
  ASSERT_EQ(list.Add(&c), kStatusOk);
  ASSERT_EQ(list.Sort(), kStatusOk);
  EXPECT_EQ(list.At(0), &b);
  EXPECT_EQ(list.At(2), &a);
  Num key(2);
  EXPECT_EQ(list.Find(&key), &c);
}

TEST(LinkedList, CollectsDistinctItemsAndRuns) {
  LinkedList list(ByValue);
  Fill(list, {3, 1, 3, 2, 1});
  LinkedList distinct(ByValue);
  ASSERT_EQ(list.CollectDistinct(distinct), kStatusOk);
  EXPECT_EQ(Values(distinct), (std::vector<uintptr_t>{1, 2, 3}));
  LinkedList pairs(ByValue);
  // 1 and 3 occur twice and 2 once, so only 1 and 3 qualify, with one item for each run.
  ASSERT_EQ(list.CollectRunsOfLength(2, pairs), kStatusOk);
  EXPECT_EQ(Values(pairs), (std::vector<uintptr_t>{1, 3}));

  LinkedList tens(ByTens);
  Fill(tens, {11, 12, 35, 13, 31});
  LinkedList last(ByValue);
  // By tens, 11, 12 and 13 form a run of three, and 35 and 31 a run of two. Which of the three
  // comes last depends on how the sort leaves equal items, so only the tens are checked.
  ASSERT_EQ(tens.CollectRunsOfLength(3, last), kStatusOk);
  ASSERT_EQ(last.Count(), 1);
  EXPECT_EQ(Value(last.FirstItem()) / 10, 1u) << "the last item of the run of three";
}

TEST(LinkedList, SearchesAndWalks) {
  LinkedList list(ByTens);
  Fill(list, {15, 22, 27, 31});
  uint16_t index = 0;
  EXPECT_TRUE(list.IndexOf(Item(29), &index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.IndexOf(Item(40), &index));
  EXPECT_TRUE(list.Contains(Item(10)));
  EXPECT_EQ(Value(list.FindItem(Item(30))), 31u);
  // A lambda passed as a plain function can't capture, so the record of visited items is static.
  // It is cleared in case the test runs again in the same process.
  static std::vector<uintptr_t> seen;
  seen.clear();
  auto upToTwenties = [](void* item, uint32_t) -> int16_t {
    seen.push_back(Value(item));
    // A nonzero result ends the walk and becomes ForEach's result: 22 gives 5, so 27 and 31 are
    // not visited.
    return Value(item) / 10 == 2 ? 5 : 0;
  };
  EXPECT_EQ(list.ForEach(upToTwenties, 0), 5);
  EXPECT_EQ(seen, (std::vector<uintptr_t>{15, 22}));
}

TEST(LinkedList, AddAllMoveAllAndRemoveAllOf) {
  LinkedList a(ByValue), b(ByValue);
  Fill(a, {1, 2});
  Fill(b, {3, 4, 3});
  ASSERT_EQ(a.AddAll(b), kStatusOk);
  EXPECT_EQ(Values(a), (std::vector<uintptr_t>{1, 2, 3, 4, 3}));
  // The walk has to stop at the item that was last at the start; if it followed the new nodes it
  // would never end.
  ASSERT_EQ(a.AddAll(a), kStatusOk) << "adding a list to itself ends";
  EXPECT_EQ(a.Count(), 10);
  LinkedList c(ByValue);
  Fill(c, {3, 1});
  // Removes each equal item, not just the first: four 3s and two 1s go, and ten items shrink to
  // four.
  a.RemoveAllOf(c);
  EXPECT_EQ(Values(a), (std::vector<uintptr_t>{2, 4, 2, 4}));
  ASSERT_EQ(a.MoveAll(b), kStatusOk);
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(Values(a), (std::vector<uintptr_t>{2, 4, 2, 4, 3, 4, 3}));
  ExpectLinked(a);
  ExpectLinked(b);
}

TEST(LinkedList, MoveAllThatFailsKeepsTheItem) {
  std::vector<ListNode*> hold;
  for (int i = 0; i < 200; ++i) hold.push_back(ListNodePool::Allocate());
  LinkedList from, to;
  Fill(from, {1, 2, 3});
  // Use up the free nodes left in the current chunk.
  std::vector<ListNode*> rest;
  {
    AllocFailScope fail(0);
    // Takes nodes until the pool is empty and can't get a new chunk, so that MoveAll fails on its
    // first item. A node for the target must be obtained before the item leaves its old list.
    for (ListNode* n = ListNodePool::Allocate(); n; n = ListNodePool::Allocate()) rest.push_back(n);
    EXPECT_EQ(to.MoveAll(from), kStatusNoMemory);
  }
  EXPECT_EQ(Values(from), (std::vector<uintptr_t>{1, 2, 3})) << "the failed item stays put";
  EXPECT_EQ(to.Count(), 0);
  for (ListNode* n : rest) ListNodePool::Free(n);
  for (ListNode* n : hold) ListNodePool::Free(n);
}

TEST(LinkedList, DeleteAllDestroysTheItems) {
  static int destroyed = 0;
  class Dying : public RootObject {
  public:
    ~Dying() override { ++destroyed; }
  };
  LinkedList list;
  ASSERT_EQ(list.Add(new Dying), kStatusOk);
  // A null item is allowed and DeleteAll passes over it, so three items give two destructor calls.
  ASSERT_EQ(list.Add(static_cast<void*>(nullptr)), kStatusOk);
  ASSERT_EQ(list.Add(new Dying), kStatusOk);
  list.DeleteAll();
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(list.Count(), 0);
}

TEST(LinkedList, SortItemsSortsRecords) {
  struct Rec { int key; char tag; };
  Rec recs[] = {{3, 'c'}, {1, 'a'}, {2, 'b'}};
  SortItems(recs, 3, sizeof(Rec), [](const void* a, const void* b) {
    return static_cast<const Rec*>(a)->key - static_cast<const Rec*>(b)->key;
  });
  EXPECT_EQ(recs[0].tag, 'a');
  EXPECT_EQ(recs[2].tag, 'c');
}

TEST(LinkedListIterator, WalksTheListOrItsSortedView) {
  LinkedList list(nullptr, 3);
  Fill(list, {20, 30, 10});
  LinkedListIterator it(&list);
  EXPECT_EQ(it.First(), Item(20));
  EXPECT_EQ(it.Next(), Item(30));
  EXPECT_EQ(it.Next(), Item(10));
  EXPECT_EQ(it.Next(), nullptr);
  EXPECT_EQ(it.Next(), nullptr) << "null stays null";
  EXPECT_EQ(it.Last(), Item(10));
  EXPECT_EQ(it.Previous(), Item(30));
  EXPECT_EQ(it.UserData(), 3u);

  // Only the iterator sees the sorted order; the list keeps 20, 30, 10. The 8 replaces the user
  // data 3 that came from the list.
  ASSERT_EQ(it.SortedView(ByValue, 8), kStatusOk);
  EXPECT_EQ(it.CompareCallback(), ByValue);
  EXPECT_EQ(it.UserData(), 8u);
  std::vector<uintptr_t> seen;
  for (void* p = it.First(); p; p = it.Next()) seen.push_back(Value(p));
  EXPECT_EQ(seen, (std::vector<uintptr_t>{10, 20, 30}));
  EXPECT_EQ(Values(list), (std::vector<uintptr_t>{20, 30, 10}));
  it.SetFilter([](void* item, uint32_t) -> int16_t { return Value(item) > 15; }, 0);
  EXPECT_EQ(it.FirstMatch(), Item(20));
  // Attach drops the view, so First gives 20 from the list's order again and not 10.
  it.Attach(&list);
  EXPECT_FALSE(it.HasView());
  EXPECT_EQ(it.First(), Item(20));
}

}  // namespace
