/*
 * Tests a growable array of pointers and the iterator that walks it. Sorting switches the array
 * into a sorted mode, in which added items go to their place by comparison; SetAt and Swap switch
 * it off again. Other tests cover growth and compaction, null slots, destructors that change the
 * array during DeleteAll, and the iterator's filter, wrapping and sorted view. The fixture owns
 * the Num items it hands out, so the stored pointers stay valid until the test body has ended.
 */
#include "foundation/PtrArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/Memory.h"

namespace {

class Num : public RootObject {
public:
  explicit Num(int v) : v_(v) {}
  // Orders by value, which is what an array without a callback sorts by here. The cast is
  // unchecked, so both sides must be Num.
  int16_t Compare(const RootObject* other) const override {
    int b = static_cast<const Num*>(other)->v_;
    return v_ < b ? -1 : (v_ > b ? 1 : 0);
  }
  int v() const { return v_; }

private:
  int v_;
};

// Calls through the pointer, so it must not be given a null slot.
int V(const void* p) { return static_cast<const Num*>(p)->v(); }

// Gives the sign of key minus item, so larger items come first: for item 3 and key 1 the
// difference is -2 and the result -1, which places 3 before 1.
int16_t Descending(const void* item, const void* key, uint32_t) {
  return static_cast<int16_t>(V(key) - V(item) > 0 ? 1 : (V(key) == V(item) ? 0 : -1));
}

// Keeps the items of one test alive.
class PtrArrayTest : public ::testing::Test {
protected:
  Num* N(int v) {
    nums_.emplace_back(new Num(v));
    return nums_.back().get();
  }
  void Fill(PtrArray& a, const std::vector<int>& values) {
    // A failed ASSERT leaves only this helper; the calling test runs on with a partly filled
    // array.
    for (int v : values) ASSERT_EQ(a.Append(N(v)), kStatusOk);
  }
  static std::vector<int> Values(const PtrArray& a) {
    std::vector<int> out;
    // A null slot is shown as -1, so the item values used with this helper should not be negative.
    for (uint16_t i = 0; i < a.Count(); ++i) out.push_back(a.At(i) ? V(a.At(i)) : -1);
    return out;
  }
  std::vector<std::unique_ptr<Num>> nums_;
};

TEST_F(PtrArrayTest, InitialSizeZeroAllocatesOneSlot) {
  PtrArray a(0, 3, nullptr, 0);
  ASSERT_EQ(a.Add(N(1)), kStatusOk);
  EXPECT_EQ(a.Capacity(), 1);
  ASSERT_EQ(a.Add(N(2)), kStatusOk);
  // The second add grows the array by its step: 1 + 3 = 4.
  EXPECT_EQ(a.Capacity(), 4);
  PtrArray plain;
  ASSERT_EQ(plain.Add(N(1)), kStatusOk);
  EXPECT_EQ(plain.Capacity(), 1);
  {
    AllocFailScope fail(0);
    EXPECT_EQ(plain.Add(N(2)), kStatusNoMemory);
  }
  EXPECT_EQ(Values(plain), (std::vector<int>{1}));
}

TEST_F(PtrArrayTest, NullItemsGive118) {
  PtrArray a;
  Fill(a, {3, 1});
  // The cast picks the overload. The void* form stores the null in a slot, while the RootObject*
  // form may refuse it.
  ASSERT_EQ(a.Add(static_cast<void*>(nullptr)), kStatusOk);
  ASSERT_EQ(a.Add(N(2)), kStatusOk);
  // Static, so that the lambda can count without a capture and still convert to a plain function
  // pointer. It is set to 0 separately because a static keeps its value if the test is repeated in
  // one process.
  static int visited = 0;
  visited = 0;
  auto visit = [](void*, uint32_t) -> int16_t { ++visited; return 0; };
  EXPECT_EQ(a.ForEach(visit, 0), kStatusNullItem);
  EXPECT_EQ(visited, 2) << "the walk stops at the null slot";
  EXPECT_EQ(a.Sort(), kStatusNullItem);
  EXPECT_FALSE(a.IsSorted()) << "a partly sorted array must not claim to be sorted";
  EXPECT_EQ(a.Count(), 4);
  uint16_t index = 9;
  Num key(2);
  EXPECT_FALSE(a.IndexOf(&key, &index)) << "a null item met on the way gives 0";
  EXPECT_FALSE(a.IndexOf(nullptr, &index));
  EXPECT_EQ(a.FindWith(&key, nullptr), nullptr);
}

TEST_F(PtrArrayTest, ObjectFormRefusesNullOnlyWhenSorted) {
  PtrArray a;
  Fill(a, {2, 1});
  ASSERT_EQ(a.Sort(), kStatusOk);
  // A sorted array has to compare a new item to find its place, and a null cannot be compared. The
  // unsorted array below stores it.
  EXPECT_EQ(a.Add(static_cast<RootObject*>(nullptr)), kStatusNullItem);
  EXPECT_EQ(a.AddFirst(static_cast<RootObject*>(nullptr)), kStatusNullItem);
  EXPECT_EQ(a.InsertAt(0, static_cast<RootObject*>(nullptr)), kStatusNullItem);
  EXPECT_EQ(a.Count(), 2);
  PtrArray b;
  EXPECT_EQ(b.Add(static_cast<RootObject*>(nullptr)), kStatusOk);
  EXPECT_EQ(b.Count(), 1);
  EXPECT_EQ(b.At(0), nullptr);
}

TEST_F(PtrArrayTest, SortedModeAndSearches) {
  PtrArray a;
  Fill(a, {50, 20, 40, 10, 30, 20});
  ASSERT_EQ(a.Sort(), kStatusOk);
  EXPECT_EQ(Values(a), (std::vector<int>{10, 20, 20, 30, 40, 50}));
  ASSERT_EQ(a.Add(N(35)), kStatusOk);
  // In sorted mode the requested position gives way to the order: 60 is added first but lands
  // last.
  ASSERT_EQ(a.AddFirst(N(60)), kStatusOk);
  ASSERT_EQ(a.InsertAt(0, N(5)), kStatusOk);
  EXPECT_EQ(Values(a), (std::vector<int>{5, 10, 20, 20, 30, 35, 40, 50, 60}));
  Num twenty(20), missing(33);
  uint16_t index = 99;
  EXPECT_TRUE(a.IndexOf(&twenty, &index));
  EXPECT_EQ(V(a.At(index)), 20);
  EXPECT_FALSE(a.IndexOf(&missing, &index));
  // The missing 33 belongs between 30 at index 4 and 35 at index 5.
  EXPECT_EQ(index, 5) << "the insertion index";
  EXPECT_EQ(a.CountEqual(&twenty, nullptr), 2);
  EXPECT_EQ(a.CountEqual(&missing, nullptr), 0);
  EXPECT_EQ(V(a.Find(&twenty)), 20);
  EXPECT_EQ(V(a.Remove(&twenty)), 20);
  EXPECT_EQ(a.Count(), 8);
  EXPECT_TRUE(a.IsSorted()) << "removal keeps the order";

  Num* old = static_cast<Num*>(a.At(0));
  // SetAt hands back the pointer it replaced. The array is no longer sorted, since 99 now stands
  // before smaller values.
  EXPECT_EQ(a.SetAt(0, N(99)), old);
  EXPECT_FALSE(a.IsSorted());
  EXPECT_EQ(a.SetAt(50, N(1)), nullptr);
  ASSERT_EQ(a.Sort(), kStatusOk);
  EXPECT_EQ(a.Swap(0, 1), kStatusOk);
  EXPECT_FALSE(a.IsSorted());
  // Eight items remain after the removal, so 8 is the first index out of range.
  EXPECT_EQ(a.Swap(0, 8), kStatusBadIndex);
}

TEST_F(PtrArrayTest, CallbackOrderAndLinearFindWith) {
  PtrArray a(4, 4, Descending, 0);
  Fill(a, {1, 3, 2});
  ASSERT_EQ(a.Sort(), kStatusOk);
  EXPECT_EQ(Values(a), (std::vector<int>{3, 2, 1}));
  // The callback below orders upwards while the items lie 3, 2, 1. With the sorted state dropped,
  // the search does not depend on the two agreeing.
  a.MarkUnsorted();
  Num two(2);
  auto byValue = [](const void* item, const void* key, uint32_t) -> int16_t {
    return static_cast<int16_t>(V(item) - V(key));
  };
  EXPECT_EQ(V(a.FindWith(&two, byValue)), 2);
  EXPECT_EQ(a.CountEqual(&two, byValue), 1);
}

TEST_F(PtrArrayTest, Sorts65535ItemsWithinTheSpanStack) {
  PtrArray a(0xFFFF, 1, nullptr, 0);
  std::vector<Num> nums;
  nums.reserve(0xFFFF);
  // The values run down from 65535 to 1, the exact reverse of the wanted order, so after the sort
  // index i must hold i + 1.
  for (int i = 0; i < 0xFFFF; ++i) nums.emplace_back(0xFFFF - i);
  for (Num& n : nums) ASSERT_EQ(a.Append(&n), kStatusOk);
  SortSpanStack stack;
  ASSERT_EQ(a.QuickSort(&stack), kStatusOk);
  EXPECT_LE(stack.MaxDepth(), 15);
  for (uint16_t i = 0; i < a.Count(); ++i) ASSERT_EQ(V(a.At(i)), i + 1) << i;
}

// An item whose destructor takes other items out of the array that is deleting it. The array, the
// list of children and the counter are borrowed and must outlive the object.
class SelfRemoving : public RootObject {
public:
  SelfRemoving(PtrArray* array, std::vector<SelfRemoving*>* owned, int* destroyed)
      : array_(array), owned_(owned), destroyed_(destroyed) {}
  ~SelfRemoving() override {
    ++*destroyed_;
    // A parent destroys its children, which leave the array as they go.
    for (SelfRemoving* child : *owned_) {
      // The child leaves the array before it is deleted; otherwise DeleteAll would meet a dangling
      // pointer and delete it again.
      array_->RemovePointer(child);
      delete child;
    }
    owned_->clear();
  }

private:
  PtrArray* array_;
  std::vector<SelfRemoving*>* owned_;
  int* destroyed_;
};

TEST_F(PtrArrayTest, DeleteAllSurvivesDestructorsThatRemoveItems) {
  PtrArray a;
  int destroyed = 0;
  std::vector<SelfRemoving*> none, children;
  SelfRemoving* c1 = new SelfRemoving(&a, &none, &destroyed);
  SelfRemoving* c2 = new SelfRemoving(&a, &none, &destroyed);
  children = {c1, c2};
  SelfRemoving* parent = new SelfRemoving(&a, &children, &destroyed);
  SelfRemoving* other = new SelfRemoving(&a, &none, &destroyed);
  ASSERT_EQ(a.Add(c1), kStatusOk);
  ASSERT_EQ(a.Add(other), kStatusOk);
  ASSERT_EQ(a.Add(static_cast<void*>(nullptr)), kStatusOk);
  ASSERT_EQ(a.Add(c2), kStatusOk);
  // The parent's list still names c1 and c2, so the test relies on DeleteAll reaching the parent,
  // added last, before either of them. In the other order the children would be deleted twice.
  ASSERT_EQ(a.Add(parent), kStatusOk);
  EXPECT_EQ(a.DeleteAll(), kStatusOk);
  // The parent, its two children and the unrelated item; the null slot adds nothing.
  EXPECT_EQ(destroyed, 4);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.Capacity(), 0);
}

TEST_F(PtrArrayTest, CompactAndCapacity) {
  PtrArray a(2, 10, nullptr, 0);
  Fill(a, {1, 2, 3});
  EXPECT_EQ(a.Capacity(), 12);
  ASSERT_EQ(a.Compact(), kStatusOk);
  EXPECT_EQ(a.Capacity(), 3);
  a.RemoveLast();
  a.RemoveLast();
  ASSERT_EQ(a.Compact(), kStatusOk);
  EXPECT_EQ(a.Capacity(), 2) << "never below initialSize";
  ASSERT_EQ(a.SetCapacity(30), kStatusOk);
  {
    AllocFailScope fail(0);
    // Shrinking needs an allocation too, so it can fail. The array then keeps its 30 slots and its
    // item.
    EXPECT_EQ(a.Compact(), kStatusNoMemory);
  }
  EXPECT_EQ(a.Capacity(), 30);
  EXPECT_EQ(Values(a), (std::vector<int>{1}));
}

TEST_F(PtrArrayTest, AddAllStopsAtTheFirstFailure) {
  PtrArray from;
  Fill(from, {1, 2, 3});
  PtrArray to;
  ASSERT_EQ(to.Add(N(0)), kStatusOk);
  ASSERT_EQ(to.Sort(), kStatusOk);
  // Fill made the items 1, 2 and 3 as nums_[0] to nums_[2], so the pointer handed back is item 2.
  ASSERT_EQ(from.SetAt(1, nullptr), nums_[1].get());
  // The target is sorted and refuses the null. Item 1, added before it, stays, and item 3 is not
  // reached.
  EXPECT_EQ(to.AddAll(from), kStatusNullItem);
  EXPECT_EQ(Values(to), (std::vector<int>{0, 1}));
}

// Serves as a filter: a result other than 0 accepts the item.
int16_t Odd(void* item, uint32_t) { return V(item) % 2; }

TEST_F(PtrArrayTest, IteratorMatchesWrapAround) {
  PtrArray a;
  Fill(a, {1, 2, 3, 4, 5, 6});
  PtrArrayIterator it(&a);
  it.SetFilter(Odd, 0);
  EXPECT_EQ(V(it.FirstMatch()), 1);
  EXPECT_EQ(V(it.LastMatch()), 5);
  EXPECT_EQ(V(it.NextMatchWrapping()), 1) << "from the last accepted item to the first";
  EXPECT_EQ(V(it.PreviousMatchWrapping()), 5);
  EXPECT_EQ(V(it.PreviousMatch()), 3);
  // At ignores the filter: index 3 holds 4, which Odd rejects.
  EXPECT_EQ(V(it.At(3)), 4);
  EXPECT_EQ(it.At(6), nullptr);
}

TEST_F(PtrArrayTest, IteratorForEachMatchRestoresThePosition) {
  PtrArray a;
  Fill(a, {1, 2, 3, 4, 5, 6, 7});
  PtrArrayIterator it(&a);
  it.SetFilter(Odd, 0);
  it.At(3);
  static int calls = 0;
  calls = 0;
  // Odd items are visited as 1, 3, 5. The 9 returned at 5 ends the walk after three calls, yet
  // ForEachMatch itself returns 0.
  auto stopAtFive = [](void* item, uint32_t) -> int16_t { ++calls; return V(item) == 5 ? 9 : 0; };
  EXPECT_EQ(it.ForEachMatch(stopAtFive, 0), 0);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(it.Position(), 3);
  EXPECT_EQ(V(it.Current()), 4);
}

TEST_F(PtrArrayTest, IteratorSortedViewAndAssign) {
  PtrArray a;
  Fill(a, {2, 3, 1});
  PtrArrayIterator it(&a);
  // Sorts what the iterator sees and not the array, whose order is checked again after the walk.
  ASSERT_EQ(it.SortedView(Descending, 4), kStatusOk);
  EXPECT_EQ(it.CompareCallback(), Descending);
  EXPECT_EQ(it.UserData(), 4u);
  std::vector<int> seen;
  for (void* p = it.First(); p; p = it.Next()) seen.push_back(V(p));
  EXPECT_EQ(seen, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(Values(a), (std::vector<int>{2, 3, 1}));

  PtrArrayIterator copy(nullptr);
  it.SetFilter(Odd, 7);
  it.At(1);
  // Assign carries over the view, the position, the filter data and the comparison callback.
  ASSERT_EQ(copy.Assign(it), kStatusOk);
  EXPECT_TRUE(copy.HasView());
  EXPECT_EQ(copy.Position(), 1);
  EXPECT_EQ(copy.FilterData(), 7u);
  EXPECT_EQ(V(copy.First()), 3);
  EXPECT_EQ(copy.CompareCallback(), Descending);

  // Attaching again drops the sorted view, so First follows the array's own order and gives 2. The
  // Assign after it makes the copy lose its view as well.
  it.Attach(&a);
  EXPECT_FALSE(it.HasView());
  EXPECT_EQ(V(it.First()), 2);
  ASSERT_EQ(copy.Assign(it), kStatusOk);
  EXPECT_FALSE(copy.HasView());
  EXPECT_EQ(V(copy.First()), 2);

  PtrArray withNull;
  ASSERT_EQ(withNull.Add(N(1)), kStatusOk);
  ASSERT_EQ(withNull.Add(static_cast<void*>(nullptr)), kStatusOk);
  PtrArrayIterator nulls(&withNull);
  EXPECT_EQ(nulls.SortedView(Descending, 0), kStatusNullItem);
}

}  // namespace
