/*
 * Checks the base class's order by address, and that creating and deleting objects goes through it
 * properly: a failed allocation gives null, and deletion through a base pointer runs the derived
 * destructor.
 */
#include "foundation/RootObject.h"

#include <gtest/gtest.h>

#include "foundation/Memory.h"

namespace {

TEST(ComparePointers, UnsignedThirtyTwoBitOrder) {
  const void* low = reinterpret_cast<const void*>(uintptr_t{0x00001000});
  // Made-up addresses, compared but never followed. With its top bit set, this one would be
  // negative as a signed number and sort first.
  const void* high = reinterpret_cast<const void*>(uintptr_t{0x80001000});
  EXPECT_EQ(ComparePointers(low, low, 0), 0);
  EXPECT_EQ(ComparePointers(low, high, 0), -1);
  EXPECT_EQ(ComparePointers(low, high, 0xFFFFFFFFu), -1);
  EXPECT_EQ(ComparePointers(high, low, 7), 1);
}

TEST(RootObject, OrdersByAddressUnlessOverridden) {
  RootObject pair[2];
  // Elements of one array have rising addresses, so the expected signs are certain.
  EXPECT_EQ(pair[0].Compare(&pair[1]), -1);
  EXPECT_EQ(pair[1].Compare(&pair[0]), 1);
  EXPECT_EQ(pair[0].Compare(&pair[0]), 0);
}

struct Counted : RootObject {
  static int constructed;
  static int destroyed;
  Counted() { ++constructed; }
  ~Counted() override { ++destroyed; }
};
int Counted::constructed = 0;
int Counted::destroyed = 0;

TEST(RootObject, FailedAllocationYieldsNullWithoutConstructing) {
  Counted::constructed = 0;
  RootObject* made;
  {
    AllocFailScope fail(0);
    // The language skips the constructor on a null result only if the operator new in use is
    // declared not to throw.
    made = new Counted;
  }
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(Counted::constructed, 0);
}

TEST(RootObject, DeletesThroughTheVirtualDestructor) {
  Counted::destroyed = 0;
  RootObject* made = new Counted;
  ASSERT_NE(made, nullptr);
  delete made;
  EXPECT_EQ(Counted::destroyed, 1);
}

}  // namespace
