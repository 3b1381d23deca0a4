/*
 * Checks the growing pointer arrays: how they enlarge, when they delete their items, and how they
 * behave when memory or index range runs out. A counter raised by the destructor of a test element
 * makes deletions visible, and the fixture resets it before each test.
 */
#include "finmsg/core/PointerArrays.h"

#include <gtest/gtest.h>

#include "finmsg/core/Element.h"

namespace {

int g_destroyed = 0;

class CountedElement : public Element {
public:
  ~CountedElement() override { ++g_destroyed; }
};

class PointerArrays : public ::testing::Test {
protected:
  void SetUp() override { g_destroyed = 0; }
};

TEST_F(PointerArrays, StoringPastTheEndGrowsAndLeavesGapsNull) {
  ElementArray a(1, 1);
  ASSERT_EQ(a.Set(5, new CountedElement), 1);
  EXPECT_EQ(a.Allocated(), 6);
  EXPECT_EQ(a.Count(), 6);
  for (uint16_t i = 0; i < 5; ++i) EXPECT_EQ(a.Get(i), nullptr) << i;
  EXPECT_NE(a.Get(5), nullptr);
  EXPECT_EQ(a.Get(6), nullptr);

  // A growth step of 0 must still reach the requested index, giving 3 slots for index 2.
  ElementArray zero(0, 0);
  ASSERT_EQ(zero.Set(2, new CountedElement), 1);
  EXPECT_EQ(zero.Allocated(), 3);

  ElementArray steps(1, 5);
  ASSERT_EQ(steps.Set(7, new CountedElement), 1);
  // Growth goes in whole steps: 1 + 5 = 6 slots do not cover index 7, so another 5 make 11.
  EXPECT_EQ(steps.Allocated(), 11);
}

TEST_F(PointerArrays, OwnershipOnReplaceClearAndDestroy) {
  {
    ElementArray a(1, 1);
    // Storing null is refused and does not raise the count.
    EXPECT_EQ(a.Set(0, nullptr), 0);
    EXPECT_EQ(a.Count(), 0);
    CountedElement* first = new CountedElement;
    ASSERT_EQ(a.Set(0, first), 1);
    ASSERT_EQ(a.Set(0, first), 1);
    EXPECT_EQ(g_destroyed, 0) << "storing the same item again must not destroy it";
    ASSERT_EQ(a.Set(0, new CountedElement), 1);
    EXPECT_EQ(g_destroyed, 1);
    ASSERT_EQ(a.Set(1, new CountedElement), 1);
  }
  // One item went on replacement and two more with the array, which owns what it holds.
  EXPECT_EQ(g_destroyed, 3);

  g_destroyed = 0;
  CountedElement kept[2];
  {
    ElementArray a(2, 2);
    a.Set(0, &kept[0]);
    a.Set(1, &kept[1]);
    // Clear() forgets the items without deleting them. These live on the stack, so a delete by the
    // array would be invalid.
    a.Clear();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Get(0), nullptr);
  }
  EXPECT_EQ(g_destroyed, 0);
}

TEST_F(PointerArrays, GetOrCreateMakesOneItemPerSlot) {
  StringArray strings(1, 8);
  TagString* s = strings.GetOrCreate(3);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->IsAllocated());
  EXPECT_EQ(strings.GetOrCreate(3), s);
  EXPECT_EQ(strings.Count(), 4);
  EXPECT_EQ(strings.Get(2), nullptr);

  ShortArray shorts(1, 1);
  EXPECT_EQ(shorts.SetValue(2, 77), 1);
  ASSERT_NE(shorts.Get(2), nullptr);
  EXPECT_EQ(*shorts.Get(2), 77);
  EXPECT_EQ(shorts.SetValue(2, 78), 1);
  EXPECT_EQ(*shorts.Get(2), 78);
  uint16_t* cell = shorts.GetOrCreate(0);
  ASSERT_NE(cell, nullptr);
  // Slot 0 was a gap until now, and a newly created value starts at 0.
  EXPECT_EQ(*cell, 0);
}

TEST_F(PointerArrays, FailedGrowthLeavesArrayUnchanged) {
  StringArray strings(1, 1);
  ASSERT_NE(strings.GetOrCreate(0), nullptr);
  {
    FmAllocFailScope fail(0);
    EXPECT_EQ(strings.GetOrCreate(4), nullptr);
    // Slot 0 is already filled, so returning it needs no allocation and works even while
    // allocations fail.
    EXPECT_EQ(strings.GetOrCreate(0) != nullptr, true);
  }
  EXPECT_EQ(strings.Count(), 1);
  EXPECT_EQ(strings.Allocated(), 1);

  ShortArray shorts(1, 1);
  FmAllocFailScope fail(0);
  EXPECT_EQ(shorts.SetValue(0, 1), 0);
  EXPECT_EQ(shorts.Count(), 0);
}

TEST_F(PointerArrays, IndexesStopAtSixteenBits) {
  ShortArray shorts(1, 1);
  EXPECT_EQ(shorts.SetValue(65534, 9), 1);
  EXPECT_EQ(shorts.Count(), 65535);
  // Index 65534 gives a count of 65535, the largest a uint16_t holds. One more would wrap the
  // count to 0, so index 65535 is refused.
  EXPECT_EQ(shorts.SetValue(65535, 9), 0);
  EXPECT_EQ(shorts.Count(), 65535);
}

}  // namespace
